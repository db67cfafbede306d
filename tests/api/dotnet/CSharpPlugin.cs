// The test plug-in's factory: the type the host creates from the assembly.
namespace CSharpPlugin {
public class PluginFactory {
  public static int Created;
  public PluginFactory() { Created++; }
  public object InvokePluginFactory(object client) { return this; }
}

// A type whose constructor fails.
public class Refusing {
  public Refusing() { throw new System.InvalidOperationException("refused by the constructor"); }
}
}
