// A plug-in whose configuration file asks for an application domain of its own.
namespace CSharpPlugin {
public class PluginFactory {
  public object InvokePluginFactory(object client) { return this; }
}
}
