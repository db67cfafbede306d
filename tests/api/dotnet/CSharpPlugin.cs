// The test plug-in: the factory the host creates from the assembly, the module it hands back with
// its command launcher and process control, and a probe of the dispatch bridge.
using System;
using System.Runtime.InteropServices;
using ZebBridge;

namespace CSharpPlugin {
public class PluginFactory {
  public static int Created;
  public PluginFactory() { Created++; }
  [DispId(7)]
  public object InvokePluginFactory(object client) { return new Module((HostObject)client); }
}

public class Module {
  readonly HostObject client;
  readonly Launcher launcher = new Launcher();
  readonly ProcessControl control = new ProcessControl();
  public int Idles;
  public int Notifications;

  public Module(HostObject client) { this.client = client; }

  [DispId(116)] public void ApplicationIdle() { Idles++; }
  [DispId(117)] public void ReceiveNotification(object notification) { Notifications++; }
  [DispId(121)] public object GetCommandLauncher() { return launcher; }
  [DispId(124)] public int GetHandle() { return 0; }
  [DispId(125)] public string GetModuleName() { return "CSharpServer"; }
  [DispId(126)] public object GetProcessControl() { return control; }
  public object Client() { return client; }
}

public class Launcher {
  [DispId(135)]
  public void LaunchCommand(string command, ref string parameters, object context) {
    if (command != "Answer") throw new InvalidOperationException("Unknown command " + command);
    parameters = "Server=CSharpServer|Received=" + parameters;
  }
  [DispId(136)]
  public void GetCommandState(string command, ref string parameters, object context, ref bool enabled,
                              ref bool isChecked, ref bool visible, ref string caption, ref string imageFile) {
    enabled = command == "Answer";
    isChecked = false;
    visible = true;
    caption = "Answer " + parameters;
  }
}

public class ProcessControl {
  int depth;
  [DispId(137)] public int GetProcessDepth() { return depth; }
  [DispId(138)] public void PostProcess(object context, string parameters) { depth--; }
  [DispId(139)] public void PreProcess(object context, string parameters) { depth++; }
  [DispId(140)] public void SetProcessDepth(int value) { depth = value; }
}

// What the bridge tests call.
public class Probe {
  public string Text = "start";
  public double Scale { get; set; }
  [DispId(42)] public int Numbered() { return 42; }
  public string Describe(int number, bool flag, string text, double real) {
    return number + "/" + flag + "/" + text + "/" + real.ToString(System.Globalization.CultureInfo.InvariantCulture);
  }
  public int Count() { return 0; }
  public int Count(int a, int b) { return 2; }
  public void Twice(ref int number, ref string text) { number *= 2; text += text; }
  public void Fail() { throw new ArgumentException("the probe refuses"); }
  public object Echo(object value) { return value; }
  public object Same() { return this; }
  public object Other() { return new Probe(); }
  public bool IsHost(object value) { return value is HostObject; }
  public void Collect() {
    GC.Collect();
    GC.WaitForPendingFinalizers();
  }
  public object CallHost(object host, string name, object argument) { return ((HostObject)host).Call(name, argument); }
  public object CallHostByRef(object host, string name) {
    HostRef reference = new HostRef(5);
    ((HostObject)host).Call(name, reference);
    return reference.Value;
  }
  public string CallHostFailing(object host, string name) {
    try {
      ((HostObject)host).Call(name);
      return "no error";
    } catch (HostCallException e) {
      return e.Message;
    }
  }
}

// A type whose constructor fails.
public class Refusing {
  public Refusing() { throw new System.InvalidOperationException("refused by the constructor"); }
}
}
