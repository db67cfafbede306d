// The dispatch bridge between the host's late-bound objects and managed objects, over the runtime
// of DotNetRuntime.h. There is no COM interop in the runtime, so the binding bridges both ways
// itself, with a small managed half of its own (the assembly ZebDotNetBridge.dll, namespace
// ZebBridge) that callers name by absolute path.
//
// A managed object reaching the host is one bridge IDispatch while that lives (the same object
// answers the same IDispatch), holding a handle that keeps the managed object alive:
// - GetIDsOfNames looks the first name up among the object's public methods, properties and fields
//   without regard to case; a member carrying DispIdAttribute n answers n, the others numbers
//   of their own from 100000 on; an unknown name, or further (named-argument) names, answer
//   DISP_E_UNKNOWNNAME.
// - Invoke by number calls the method whose parameters the arguments convert to (or reads or
//   writes the property or field): VT_I4, VT_BOOL, VT_BSTR and VT_R8 go in as int, bool, string
//   and double (the other integer kinds as int or long, the floating kinds as double); by-reference
//   arguments are passed to ref parameters and receive what the method left there; VT_DISPATCH and
//   VT_UNKNOWN arrive as host proxies (a bridge IDispatch of the same domain as its managed object
//   itself). Results map back the same way, a proxy giving its host object again and any other
//   object its bridge IDispatch. A managed exception answers DISP_E_EXCEPTION with its message as
//   the exception record's description; a wrong argument count DISP_E_BADPARAMCOUNT, an argument
//   that does not convert DISP_E_TYPEMISMATCH (with its index), an unknown number
//   DISP_E_MEMBERNOTFOUND.
//
// A host object reaching managed code is a ZebBridge.HostObject holding a counted reference,
// with Call (method or property read), Get and Set by name; a ZebBridge.HostRef argument travels
// by reference. A collected proxy's reference is released on the next bridge call of any thread,
// never on the collector's own thread. A host object that counts nothing (its AddRef and Release
// answer the same number) gets no reference and none is released: it must outlive every managed
// use, as for the reverse adapters of such objects.
#pragma once

#include <string>

// The managed half's file: an absolute path (a relative one is never looked up). Until it is given
// and exists, managed objects cannot reach the host.
void SetDotNetBridgeAssembly(const std::string& absoluteFile);
std::string DotNetBridgeAssembly();
