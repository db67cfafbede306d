// What the document-kind table reads of the server registry: the installed servers' installation
// files and the window kinds (document editors) they declare, in registry order, and the server that
// implements the product. The registry records every server it installs here; tests do the same.
#pragma once

#include <string>
#include <vector>

struct TInstalledWindowKind {
  std::string Name;                         // used as the document kind
  std::string WindowKindDescription;
  std::vector<std::string> FileExtensions;  // each an extension alone, or extension "=" caption
};

struct TInstalledServerEntry {
  std::string Name;
  std::string InsPath;  // the full path of the server's installation file
  std::vector<TInstalledWindowKind> WindowKinds;
};

// Appends a server; a server whose name (without regard to case) is already there is ignored.
void RegisterInstalledServer(TInstalledServerEntry server);
// Forgets every server.
void ClearInstalledServers();

// The window kinds of all servers, in registry order.
int NumInstalledWindowKinds();
// Index outside 0..NumInstalledWindowKinds()-1: EListError.
TInstalledWindowKind GetInstalledWindowKind(int index);

// The installation file of the server that implements the product (the product descriptor's
// ImplementingServerName, through the application object); empty without an application object or
// descriptor, or when that server is not installed.
std::string GetImplementingServerInsPath();
