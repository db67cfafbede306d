/*
 * Answers the start-up questions with fixed values, a normal start and no other instance, and
 * turns down opening files or running external commands with E_NOTIMPL.
 */
#include "client/Client2001Interim.h"

#include "client/Client2001.h"

TStartupMode GetStartupMode() { return TStartupMode::Normal; }
bool HandOverToRunningInstance() { return false; }
bool IsOtherInstanceRunning() { return false; }

// ---- The application object's command-line operations -------------------------------------------

void TClient2001::RunCommandLine() {}

HRESULT TClient2001::OpenAndShowDocumentFile(const std::string&, IServerDocument** document) {
  // Cleared before failing, so the caller does not keep an old pointer.
  if (document) *document = nullptr;
  return E_NOTIMPL;
}

HRESULT TClient2001::OpenObjectFile(const std::string&, IServerDocument** document) {
  if (document) *document = nullptr;
  return E_NOTIMPL;
}

HRESULT TClient2001::RunExternalCommand(const std::string&, const std::string&) { return E_NOTIMPL; }
