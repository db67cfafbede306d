// Creating .NET objects from assembly files for plug-ins: in the runtime's default application
// domain, or in a domain of their own when the assembly's configuration file asks for one. The
// runtime host comes from the program's export GetDotNetHost.
#pragma once

#include <memory>
#include <string>

#include "base/RT_Exceptions.h"
#include "platform/Variant.h"

class EDotNotException : public Exception {
 public:
  using Exception::Exception;
};
class EDotNotInitializationException : public EDotNotException {
 public:
  using EDotNotException::EDotNotException;
};
class EDotCreateInstanceException : public EDotNotException {
 public:
  using EDotNotException::EDotNotException;
};

class TDotNetServerSettings {
 public:
  bool RequiresOwnDomain = false;

  // The settings of the assembly's configuration file (the assembly's whole file name followed by
  // ".config"): nil when there is none or it cannot be read. In <configuration><appSettings> every
  // child whose "key" is "RequiresOwnDomain" and which has a "value" sets the property when the
  // value reads as a Boolean (true or false in any case, or a number, non-zero meaning true);
  // a later one wins.
  static std::unique_ptr<TDotNetServerSettings> GetServerSettings(const std::string& assemblyFile);
};

// The object of the type from the assembly, in the variant. In an own domain (named the type name
// followed by the calling thread's identifier) when the settings ask for it, else in the default
// domain. The support assemblies "Korvan.DotNetSupport.dll" and "Korvan.CrashReport.dll" are looked
// for only in the installation's System folder, by absolute path. Errors are EDotNotException kinds:
// "Cannot initialize .Net Host\r\n<inner text>" when the runtime does not start, "Unable to create
// .Net object <type> from assembly <file>\r\n\r\n<runtime's text>" when the object cannot be made.
void CreateDotNetPluginObject(const std::string& assemblyFile, const std::string& typeName, Variant& object);

// Names the dispatch bridge's managed half to the runtime binding: "ZebDotNetBridge.dll" in the
// installation's System folder, by absolute path (never the current folder).
void UseInstalledDotNetBridge();

// The calling thread's floating-point unit: every exception masked, extended precision, rounding
// to nearest.
void MaskFPUExceptions();
