/*
 * Tells .NET server assemblies from native libraries by their path, and turns such an assembly
 * into an IServerModule. Creation is one straight chain of runtime, host, application domain,
 * factory object, plug-in object and adapter, where a link can only be made from the one before
 * it. A step that fails throws inside the chain; the handlers at its end turn that into text in
 * `failure` and a null result, so callers test the pointer.
 */
#include "catalog/DotNetServers.h"

#include <algorithm>

#include "common/RT_AbstractObject.h"
#include "common/RT_DotNet.h"
#include "platform/Dispatch.h"
#include "platform/DynamicLibrary.h"
#include "platform/SystemInfo.h"
#include "platform/dotnet/AssemblyFiles.h"
#include "platform/dotnet/DotNetRuntime.h"

namespace {

constexpr uint32_t kMultiDomainLoaderFlags = 4;

// A step's failing status: the runtime's text for it.
[[noreturn]] void StepFailed(const std::string& step, HRESULT status) {
  throw Exception(step + ": " + RuntimeErrorText(status));
}

}  // namespace

std::string DotNetServerAssemblyFile(const std::string& exePath) {
  std::string file = exePath;
  std::replace(file.begin(), file.end(), '\\', '/');
  return file;
}

bool IsDotNetServer(const std::string& exePath) {
  // The library lookup comes first, so a path that a shared library answers is not examined for a
  // CLI header, and an empty path is refused before either test.
  if (exePath.empty() || !FindSharedLibraryFile(exePath).empty()) return false;
  return HasCliHeader(DotNetServerAssemblyFile(exePath));
}

ComPtr<IServerModule> CreateDotNetServerModuleFrom(const std::string& assemblyFile, IDispatch* client,
                                                   std::string& failure) {
  failure.clear();
  try {
    if (!client) throw Exception("The client offers no dispatch interface");
    LoadDotNetRuntime();
    UseInstalledDotNetBridge();
    ComPtr<ICorRuntimeHost> host;
    HRESULT status = CorBindToRuntimeEx("v4.0.30319", "svr", kMultiDomainLoaderFlags, CLSID_CorRuntimeHost,
                                        ICorRuntimeHost::IID, host.PutVoid());
    // A good status alone is not enough: a null host also ends the chain here, before it is used.
    // The domain and the factory handle are tested the same way.
    if (Failed(status) || !host) StepFailed("Unable to bind to CLR", status);
    if (Failed(status = host->Start())) StepFailed("The .NET runtime did not start", status);
    MaskFPUExceptions();
    // On thread 4120 the name is "CSharpPlugin4120"; a second call on that thread uses the same
    // name again.
    const std::string domainName = "CSharpPlugin" + std::to_string(GetCurrentThreadId());
    ComPtr<IAppDomain> domain;
    if (Failed(status = host->CreateDomain(domainName, domain.Put())) || !domain)
      StepFailed("Unable to create AppDomain " + domainName, status);
    ComPtr<IObjectHandle> handle;
    status = domain->CreateInstanceFrom(assemblyFile, "CSharpPlugin.PluginFactory", handle.Put());
    if (Failed(status) || !handle)
      StepFailed("Unable to create .Net object CSharpPlugin.PluginFactory from assembly " + assemblyFile, status);
    Variant factory;
    if (Failed(status = handle->Unwrap(factory))) StepFailed("The .NET factory object cannot reach the host", status);
    ComPtr<IDispatch> factoryObject = factory.AsDispatch();
    if (!factoryObject) throw Exception("The .NET factory object is no dispatch object");
    Variant plugin;
    std::string errorText;
    status = DispatchCallByName(factoryObject.Get(), "InvokePluginFactory", DISPATCH_METHOD, {Variant(client)}, &plugin,
                                &errorText);
    if (Failed(status)) throw EOleError(status, "InvokePluginFactory failed: " + errorText);
    ComPtr<IDispatch> pluginObject = plugin.AsDispatch();
    if (!pluginObject) throw Exception("InvokePluginFactory gave no object");
    IInterface* adapter = nullptr;
    OleCheck(SDKGetHardInterfaceByDispatch(IServerModule::IID, pluginObject.Get(), &adapter));
    // The answer is the interface asked for, as an untyped reference.
    ComPtr<IServerModule> module = ComPtr<IServerModule>::Adopt(reinterpret_cast<IServerModule*>(adapter));
    if (!module) throw Exception("The .NET plug-in object is no server module");
    return module;
  } catch (const std::exception& error) {
    // An exception derived from std::exception hands over its own text; anything else gets the
    // fixed sentence below.
    failure = error.what();
  } catch (...) {
    failure = "The .NET server module could not be created";
  }
  return nullptr;
}
