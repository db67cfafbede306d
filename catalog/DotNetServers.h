// Servers written for .NET, named in installation files: telling their assembly from a server
// library, and creating their module through the process's one .NET runtime (the application
// object's path; plug-ins have LoadDotNetPlugin).
#pragma once

#include <string>

#include "common/RT_ClientServerInterface.h"

// The assembly file a server record's library path names: the path with "\" read as "/".
std::string DotNetServerAssemblyFile(const std::string& exePath);

// True when the record's library path names a .NET assembly: no shared object answers the path
// and the file there has a CLI header.
bool IsDotNetServer(const std::string& exePath);

// The server's module: the runtime loaded on first need and bound as version "v4.0.30319", flavour
// "svr", start-up flags 4, then started; a domain "CSharpPlugin" + the calling thread's identifier;
// in it the object "CSharpPlugin.PluginFactory" from the assembly, whose "InvokePluginFactory" is
// called late-bound with the client's IDispatch; the plug-in object it answers becomes an
// IServerModule through the late-binding library. Nil when any step yields nothing, with the reason
// in `failure`; never raises.
ComPtr<IServerModule> CreateDotNetServerModuleFrom(const std::string& assemblyFile, IDispatch* client,
                                                   std::string& failure);
