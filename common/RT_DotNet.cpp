/*
 * Turns an assembly file and a type name into a .NET object held in a variant.
 * CreateDotNetPluginObject drives the work in a fixed order: it names the bridge assembly, reads
 * the optional configuration file, obtains the runtime host, picks an application domain, resets
 * the floating-point unit and creates the support objects before the plug-in's own. Failed runtime
 * statuses leave here as exceptions of the EDotNotException family.
 */
#include "common/RT_DotNet.h"

#include <cstdlib>
#include <filesystem>

#include "base/RT_Text.h"
#include "platform/SafeCall.h"
#include "common/Rt_Locations.h"
#include "platform/ExportBinding.h"
#include "platform/FloatingPoint.h"
#include "platform/SystemInfo.h"
#include "platform/XmlDocument.h"
#include "platform/dotnet/DotNetBridge.h"
#include "platform/dotnet/DotNetRuntime.h"

namespace {

using TGetDotNetHost = HRESULT (*)(const char* version, ICorRuntimeHost** host);

// The platform's text-to-Boolean rule.
bool TryTextToBool(const std::string& text, bool& value) {
  if (AsciiSameText(text, "true")) return value = true, true;
  if (AsciiSameText(text, "false")) return value = false, true;
  // The number must use up the whole text: "12x" stops at the x and is refused, while "-1" reads
  // as true and "0" as false. A refused text leaves value untouched.
  char* end = nullptr;
  const long long number = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || end != text.c_str() + text.size()) return false;
  value = number != 0;
  return true;
}

// Gathers the reason for a failed start in inner, whether it came as a status, a null host or an
// exception, so that one throw at the end words them alike. A missing export is reported
// separately, before the try block.
ComPtr<ICorRuntimeHost> RuntimeHost() {
  auto getHost = BindProgramExport<TGetDotNetHost>("GetDotNetHost");
  if (!getHost) throw EDotNotInitializationException("Unable to get address : GetDotNetHost");
  ComPtr<ICorRuntimeHost> host;
  std::string inner;
  try {
    const HRESULT status = getHost("v4.0.30319", host.Put());
    std::string source, description;
    if (Failed(status) || !host)
      inner = TakeThreadErrorInfo(source, description) && !description.empty() ? description : RuntimeErrorText(status);
  } catch (const std::exception& error) {
    inner = error.what();
  }
  if (!inner.empty()) throw EDotNotInitializationException("Cannot initialize .Net Host\r\n" + inner);
  return host;
}

// Creation takes two steps: the domain answers a handle to the new object, and Unwrap puts the
// object itself into the variant. A failure of the first names type and assembly; a failure of the
// second carries the runtime's text only.
void CreateOne(IAppDomain& domain, const std::string& assemblyFile, const std::string& typeName, Variant& object) {
  ComPtr<IObjectHandle> handle;
  const HRESULT status = domain.CreateInstanceFrom(assemblyFile, typeName, handle.Put());
  if (Failed(status) || !handle)
    throw EDotCreateInstanceException("Unable to create .Net object " + typeName + " from assembly " + assemblyFile +
                                      "\r\n\r\n" + RuntimeErrorText(status));
  const HRESULT unwrapped = handle->Unwrap(object);
  if (Failed(unwrapped)) throw EDotNotException(RuntimeErrorText(unwrapped));
}

}  // namespace

std::unique_ptr<TDotNetServerSettings> TDotNetServerSettings::GetServerSettings(const std::string& assemblyFile) {
  const std::string configFile = assemblyFile + ".config";
  std::error_code ec;
  // The error_code form keeps a file system error from throwing; such an error counts as no
  // configuration file. The caller treats a null result like default settings and uses the default
  // domain.
  if (!std::filesystem::is_regular_file(configFile, ec)) return nullptr;
  TXmlDocument document;
  TXmlParseError error;
  if (!document.LoadFile(configFile, error)) return nullptr;
  auto settings = std::make_unique<TDotNetServerSettings>();
  const TXmlElement appSettings = document.FirstTopLevelElement("configuration").FirstChildElement("appSettings");
  for (const TXmlElement& child : appSettings.ChildElements()) {
    if (child.Attribute("key") != "RequiresOwnDomain" || !child.HasAttribute("value")) continue;
    bool parsed = false;
    // A value that does not parse leaves the earlier one standing: "true" followed by "maybe"
    // still asks for an own domain.
    if (TryTextToBool(child.Attribute("value"), parsed)) settings->RequiresOwnDomain = parsed;
  }
  return settings;
}

void UseInstalledDotNetBridge() {
  const std::string system = SpecialFolder_KorvanSystem();
  // Without a System folder the bridge name is left as it was, rather than set to a relative path.
  if (system.empty()) return;
  SetDotNetBridgeAssembly(std::filesystem::absolute(std::filesystem::path(system) / "ZebDotNetBridge.dll").string());
}

void CreateDotNetPluginObject(const std::string& assemblyFile, const std::string& typeName, Variant& object) {
  UseInstalledDotNetBridge();
  const std::unique_ptr<TDotNetServerSettings> settings = TDotNetServerSettings::GetServerSettings(assemblyFile);
  ComPtr<ICorRuntimeHost> host = RuntimeHost();
  ComPtr<IAppDomain> domain;
  if (settings && settings->RequiresOwnDomain) {
    // For the type "Demo.Plugin" on thread 42 the name is "Demo.Plugin42"; a second call for that
    // type on the same thread uses the same name again.
    const std::string name = typeName + std::to_string(GetCurrentThreadId());
    const HRESULT status = host->CreateDomain(name, domain.Put());
    if (Failed(status)) throw EDotNotInitializationException(RuntimeErrorText(status));
    if (!domain) throw EDotNotInitializationException("Unable to create AppDomain " + name);
  } else {
    const HRESULT status = host->GetDefaultDomain(domain.Put());
    if (Failed(status)) throw EDotNotInitializationException(RuntimeErrorText(status));
    if (!domain) throw EDotNotInitializationException("The .NET runtime gave no default domain");
  }
  // This comes before the first CreateOne, so the constructors of the support and plug-in objects
  // start with floating-point exceptions masked on this thread.
  MaskFPUExceptions();
  // Support assemblies come only from the installation, never from the current folder.
  const std::string system = SpecialFolder_KorvanSystem();
  const std::pair<const char*, const char*> support[] = {
      {"Korvan.DotNetSupport.dll", "Korvan.DotNetSupport.Initializer"},
      {"Korvan.CrashReport.dll", "Korvan.CrashReport.CrashReporter"}};
  std::error_code ec;
  // A support file that is absent is skipped, but one that is present and fails to create its
  // object throws, and the plug-in object is then not made. The objects themselves are dropped at
  // once; they are created for what their construction does. This runs on every call.
  for (const auto& [file, type] : support) {
    const std::string path = system.empty() ? "" : (std::filesystem::path(system) / file).string();
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) continue;
    Variant dropped;
    CreateOne(*domain, path, type, dropped);
  }
  CreateOne(*domain, assemblyFile, typeName, object);
}

void MaskFPUExceptions() { ResetFloatingPointControl(); }
