// The .NET runtime as the host reaches it: the runtime host (start it, make application domains,
// the default domain), the collector control, application domains that create objects from
// assembly files, and object handles. The runtime behind them is Mono, loaded with dlopen on first
// use (the program does not link it and starts without it) and started once per process.
//
// One runtime: whatever version and flavour the callers name, the first start initialises the one
// runtime (with signal chaining, so the host's own fault handlers still see faults that are not
// the runtime's), and later binds answer the same host. Every call attaches the calling thread to
// the runtime first.
//
// Objects cross to the host through the dispatch bridge (DotNetBridge.h): Unwrap answers the
// object's bridge IDispatch.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ComBase.h"
#include "platform/Variant.h"

struct IObjectHandle : IInterface {
  static constexpr GUID IID = MakeGUID("{EA675B47-64E0-3B5F-9BE7-F7DC2990730D}");
  // The object as a dispatch object in the variant.
  virtual HRESULT Unwrap(Variant& object) = 0;

 protected:
  ~IObjectHandle() = default;
};

struct IAppDomain : IInterface {
  static constexpr GUID IID = MakeGUID("{05F696DC-2B29-3663-AD8B-C4389CF2A713}");
  // Loads the assembly file into the domain and creates an object of the type (its namespace and
  // name joined by "."), running its constructor without arguments. A failure's text becomes the
  // thread's error information (RuntimeErrorText).
  virtual HRESULT CreateInstanceFrom(const std::string& assemblyFile, const std::string& typeName,
                                     IObjectHandle** handle) = 0;
  virtual HRESULT GetFriendlyName(std::string& name) = 0;

 protected:
  ~IAppDomain() = default;
};

struct ICorRuntimeHost : IInterface {
  static constexpr GUID IID = MakeGUID("{CB2F6722-AB3A-11D2-9C40-00C04FA30A3E}");
  virtual HRESULT Start() = 0;
  // A new domain of that name (no evidence); domains are never unloaded.
  virtual HRESULT CreateDomain(const std::string& name, IAppDomain** domain) = 0;
  virtual HRESULT GetDefaultDomain(IAppDomain** domain) = 0;

 protected:
  ~ICorRuntimeHost() = default;
};

struct IGCHost : IInterface {
  static constexpr GUID IID = MakeGUID("{FAC34F6E-0DCD-47B5-8021-531BC5ECCA63}");
  // Collects generation min(generation, the runtime's largest); -1 collects every generation.
  virtual HRESULT Collect(int32_t generation) = 0;

 protected:
  ~IGCHost() = default;
};

// The runtime-host class.
inline constexpr GUID CLSID_CorRuntimeHost = MakeGUID("{CB2F6723-AB3A-11D2-9C40-00C04FA30A3E}");

// The library the binding loads; tests point it elsewhere before the first use.
void SetDotNetRuntimeLibrary(const std::string& fileName);
const std::string& DotNetRuntimeLibrary();
// Whether the runtime library is mapped into the process.
bool DotNetRuntimeLoaded();

// Loads the runtime library and binds its entries (once; a failure is retried on the next call).
// Raises Exception "Unable to load library : <file>" or "Unable to get address : <entry>".
void LoadDotNetRuntime();

// Binds the runtime: the runtime host (the class above) as the interface asked for, ICorRuntimeHost
// or IGCHost. Loads the library first (its errors raise as above). Unknown classes or interfaces
// answer E_NOINTERFACE.
HRESULT CorBindToRuntimeEx(const std::string& version, const std::string& flavour, uint32_t startupFlags,
                           const GUID& clsid, const GUID& iid, void** out);

// The text of the last failing runtime call on this thread (the thread's error information).
std::string RuntimeErrorText(HRESULT status);
