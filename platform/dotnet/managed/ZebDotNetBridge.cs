// The managed half of the host's dispatch bridge (the native half is platform/dotnet/DotNetBridge).
//
// Managed objects seen by the host: the native side asks DispatchBridge for member numbers and
// calls; members are looked up by name without regard to case, a member carrying DispIdAttribute n
// answers n, the others get numbers from FirstAssignedId on, in declaration order. Calls pick the
// overload whose parameters the arguments convert to; by-reference parameters come back in the
// argument array; a managed exception answers DISP_E_EXCEPTION with its message.
//
// Host objects seen by managed code: one proxy class, HostObject, with late-bound calls by name.
// A HostRef argument travels by reference and receives what the host leaves there.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZebBridge {

// A value handed to a host call by reference.
public sealed class HostRef {
  public object Value;
  public HostRef(object value) { Value = value; }
}

// A host call that failed: its status and the host's text.
public class HostCallException : Exception {
  public readonly int Status;
  public HostCallException(int status, string message) : base(message) { Status = status; }
}

// A host object: a counted reference to the host's object, released when the proxy is collected
// (none for host objects that do not count references).
public sealed class HostObject {
  readonly IntPtr native;
  readonly bool counted;

  internal HostObject(IntPtr native, bool counted) {
    this.native = native;
    this.counted = counted;
  }
  ~HostObject() {
    if (counted) ReleaseNative(native);
  }

  internal IntPtr Native { get { return native; } }

  // A method call (or a property read) by name.
  public object Call(string name, params object[] args) { return Invoke(name, 1 | 2, args); }
  // A property read by name.
  public object Get(string name, params object[] args) { return Invoke(name, 2, args); }
  // A property write by name.
  public void Set(string name, object value) { Invoke(name, 4, new object[] { value }); }

  object Invoke(string name, int flags, object[] args) {
    if (name == null) throw new ArgumentNullException("name");
    if (args == null) args = new object[0];
    object[] values = new object[args.Length];
    bool[] byRef = new bool[args.Length];
    for (int i = 0; i < args.Length; i++) {
      HostRef reference = args[i] as HostRef;
      values[i] = reference != null ? reference.Value : args[i];
      byRef[i] = reference != null;
    }
    object result;
    string error;
    int status = InvokeNative(native, name, flags, values, byRef, out result, out error);
    for (int i = 0; i < args.Length; i++)
      if (byRef[i]) ((HostRef)args[i]).Value = values[i];
    if (status < 0) throw new HostCallException(status, error);
    return result;
  }

  [MethodImpl(MethodImplOptions.InternalCall)]
  static extern int InvokeNative(IntPtr native, string name, int flags, object[] values, bool[] byRef,
                                 out object result, out string error);
  [MethodImpl(MethodImplOptions.InternalCall)]
  static extern void ReleaseNative(IntPtr native);
}

// What the native half calls.
static class DispatchBridge {
  const int DispatchMethod = 1, DispatchGet = 2, DispatchPut = 4, DispatchPutRef = 8;
  const int MemberNotFound = unchecked((int)0x80020003), TypeMismatch = unchecked((int)0x80020005);
  const int ExceptionStatus = unchecked((int)0x80020009), BadParamCount = unchecked((int)0x8002000E);
  const int Unknown = -1;
  const int FirstAssignedId = 100000;

  sealed class Member {
    public int Id;
    public readonly List<MethodInfo> Methods = new List<MethodInfo>();
    public PropertyInfo Property;
    public FieldInfo Field;
  }

  sealed class TypeTable {
    public readonly Dictionary<string, Member> ByName = new Dictionary<string, Member>(StringComparer.OrdinalIgnoreCase);
    public readonly Dictionary<int, Member> ById = new Dictionary<int, Member>();
  }

  sealed class IdentityComparer : IEqualityComparer<object> {
    public new bool Equals(object a, object b) { return ReferenceEquals(a, b); }
    public int GetHashCode(object o) { return RuntimeHelpers.GetHashCode(o); }
  }

  static readonly Dictionary<Type, TypeTable> tables = new Dictionary<Type, TypeTable>();
  static readonly Dictionary<object, IntPtr> wrappers = new Dictionary<object, IntPtr>(new IdentityComparer());

  static TypeTable TableOf(Type type) {
    lock (tables) {
      TypeTable table;
      if (tables.TryGetValue(type, out table)) return table;
      table = new TypeTable();
      List<Member> order = new List<Member>();
      foreach (MemberInfo info in type.GetMembers(BindingFlags.Public | BindingFlags.Instance)) {
        MethodInfo method = info as MethodInfo;
        if (method != null && method.IsSpecialName) continue;
        if (method == null && !(info is PropertyInfo) && !(info is FieldInfo)) continue;
        Member member;
        if (!table.ByName.TryGetValue(info.Name, out member)) {
          member = new Member();
          member.Id = Unknown;
          table.ByName.Add(info.Name, member);
          order.Add(member);
        }
        if (method != null) member.Methods.Add(method);
        else if (info is PropertyInfo) { if (member.Property == null) member.Property = (PropertyInfo)info; }
        else if (member.Field == null) member.Field = (FieldInfo)info;
        DispIdAttribute id = (DispIdAttribute)Attribute.GetCustomAttribute(info, typeof(DispIdAttribute));
        if (id != null && member.Id == Unknown && !table.ById.ContainsKey(id.Value)) {
          member.Id = id.Value;
          table.ById.Add(id.Value, member);
        }
      }
      int next = FirstAssignedId;
      foreach (Member member in order) {
        if (member.Id != Unknown) continue;
        while (table.ById.ContainsKey(next)) next++;
        member.Id = next;
        table.ById.Add(next, member);
      }
      tables.Add(type, table);
      return table;
    }
  }

  static int GetDispId(object target, string name) {
    Member member;
    return name != null && TableOf(target.GetType()).ByName.TryGetValue(name, out member) ? member.Id : Unknown;
  }

  // The value as the host's variant kinds take it: integers up to 32 bits as int, wider ones as
  // long, floating-point numbers as double; everything else as it is.
  static object Normalise(object value) {
    if (value == null || value is int || value is bool || value is double || value is string || value is long)
      return value;
    if (value is Enum) value = Convert.ChangeType(value, Enum.GetUnderlyingType(value.GetType()), CultureInfo.InvariantCulture);
    if (value is sbyte || value is byte || value is short || value is ushort) return Convert.ToInt32(value, CultureInfo.InvariantCulture);
    if (value is uint || value is ulong) return unchecked((long)Convert.ToUInt64(value, CultureInfo.InvariantCulture));
    if (value is float || value is decimal) return Convert.ToDouble(value, CultureInfo.InvariantCulture);
    if (value is char) return value.ToString();
    if (value is IntPtr) return ((IntPtr)value).ToInt64();
    return value;
  }

  static bool TryConvert(object value, Type type, out object converted) {
    if (type.IsByRef) type = type.GetElementType();
    converted = value;
    if (value == null) return !type.IsValueType || Nullable.GetUnderlyingType(type) != null;
    if (type.IsInstanceOfType(value)) return true;
    try {
      if (type == typeof(IntPtr) && (value is int || value is long)) {
        converted = new IntPtr(Convert.ToInt64(value, CultureInfo.InvariantCulture));
        return true;
      }
      if (type.IsEnum) {
        converted = Enum.ToObject(type, Convert.ChangeType(value, Enum.GetUnderlyingType(type), CultureInfo.InvariantCulture));
        return true;
      }
      if (value is IConvertible && typeof(IConvertible).IsAssignableFrom(type)) {
        converted = Convert.ChangeType(value, type, CultureInfo.InvariantCulture);
        return true;
      }
    } catch (Exception) {
    }
    converted = null;
    return false;
  }

  // The arguments converted to the parameters; false with the first failing argument's index.
  static bool TryConvertAll(ParameterInfo[] parameters, object[] args, out object[] converted, out int failing) {
    converted = new object[parameters.Length];
    failing = -1;
    for (int i = 0; i < parameters.Length; i++) {
      if (i >= args.Length) {
        converted[i] = parameters[i].DefaultValue;
        continue;
      }
      if (!TryConvert(args[i], parameters[i].ParameterType, out converted[i])) {
        failing = i;
        return false;
      }
    }
    return true;
  }

  static bool Accepts(ParameterInfo[] parameters, int count) {
    if (count > parameters.Length) return false;
    for (int i = count; i < parameters.Length; i++)
      if (!parameters[i].IsOptional) return false;
    return true;
  }

  static int CallMethod(object target, List<MethodInfo> methods, object[] args, out object result, out int argErr) {
    result = null;
    argErr = -1;
    bool counted = false;
    foreach (MethodInfo method in methods) {
      ParameterInfo[] parameters = method.GetParameters();
      if (!Accepts(parameters, args.Length)) continue;
      counted = true;
      object[] converted;
      int failing;
      if (!TryConvertAll(parameters, args, out converted, out failing)) {
        if (argErr < 0) argErr = failing;
        continue;
      }
      result = Normalise(method.Invoke(target, converted));
      for (int i = 0; i < args.Length; i++)
        if (parameters[i].ParameterType.IsByRef) args[i] = Normalise(converted[i]);
      argErr = -1;
      return 0;
    }
    return counted ? TypeMismatch : BadParamCount;
  }

  static int CallProperty(object target, Member member, int flags, object[] args, out object result, out int argErr) {
    result = null;
    argErr = -1;
    bool put = (flags & (DispatchPut | DispatchPutRef)) != 0;
    if (member.Field != null) {
      if (args.Length != (put ? 1 : 0)) return BadParamCount;
      if (!put) {
        result = Normalise(member.Field.GetValue(target));
        return 0;
      }
      object value;
      if (!TryConvert(args[0], member.Field.FieldType, out value)) {
        argErr = 0;
        return TypeMismatch;
      }
      member.Field.SetValue(target, value);
      return 0;
    }
    MethodInfo accessor = put ? member.Property.GetSetMethod() : member.Property.GetGetMethod();
    if (accessor == null) return MemberNotFound;
    List<MethodInfo> one = new List<MethodInfo>();
    one.Add(accessor);
    return CallMethod(target, one, args, out result, out argErr);
  }

  static int Invoke(object target, int dispId, int flags, object[] args, out object result, out string error,
                    out int argErr) {
    result = null;
    error = null;
    argErr = -1;
    Member member;
    if (!TableOf(target.GetType()).ById.TryGetValue(dispId, out member)) return MemberNotFound;
    try {
      bool put = (flags & (DispatchPut | DispatchPutRef)) != 0;
      bool hasProperty = member.Property != null || member.Field != null;
      if (!put && (flags & DispatchMethod) != 0 && member.Methods.Count > 0)
        return CallMethod(target, member.Methods, args, out result, out argErr);
      if (hasProperty && (put || (flags & DispatchGet) != 0))
        return CallProperty(target, member, flags, args, out result, out argErr);
      if (!put && (flags & DispatchGet) != 0 && member.Methods.Count > 0)
        return CallMethod(target, member.Methods, args, out result, out argErr);
      return MemberNotFound;
    } catch (TargetInvocationException e) {
      error = (e.InnerException ?? e).Message;
      return ExceptionStatus;
    } catch (Exception e) {
      error = e.Message;
      return ExceptionStatus;
    }
  }

  // The one native wrapper of each managed object while it lives.
  static IntPtr WrapperOf(object target) {
    lock (wrappers) {
      IntPtr wrapper;
      return wrappers.TryGetValue(target, out wrapper) ? wrapper : IntPtr.Zero;
    }
  }

  static void Remember(object target, IntPtr wrapper) {
    lock (wrappers) wrappers[target] = wrapper;
  }

  static void Forget(object target, IntPtr wrapper) {
    lock (wrappers) {
      IntPtr current;
      if (wrappers.TryGetValue(target, out current) && current == wrapper) wrappers.Remove(target);
    }
  }

  static object MakeHost(IntPtr native, bool counted) { return new HostObject(native, counted); }

  static IntPtr NativeOf(object value) {
    HostObject host = value as HostObject;
    return host != null ? host.Native : IntPtr.Zero;
  }
}
}
