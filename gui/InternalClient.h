// The application object's internal interface, as the host's own modules below the application
// (the document windows among them) reach it: the application object registers itself here when it
// is built and marks its destruction, so these modules never include the application class.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "common/RT_ClientServerInterface.h"

class TDocumentPreviewHint;
class TDocumentPreviewManager;

// The application object's own operations beyond IClient, used by the host's commands, the
// hand-off reader, the changed-files watch and the document windows (host code only: it has no GUID and no server sees
// it). The numbers continue IClient's operations; the IClient part is the object's own IClient.
// Every operation that answers a status lets no exception out.
class IInternalClient {
 public:
  virtual HRESULT Quit(int32_t exitCode) = 0;                                                        // 105
  virtual HRESULT OpenAndShowDocumentFile(const std::string& path, IServerDocument** document) = 0;  // 106
  virtual HRESULT OpenObjectFile(const std::string& path, IServerDocument** document) = 0;           // 107
  // The flag goes to the registry writer: destroy every resource object once written.
  virtual HRESULT SaveUserResources(bool destroyAllResources) = 0;                                   // 108
  virtual HRESULT SkipResourceAllocationSave() = 0;                                                  // 109
  virtual HRESULT SavePreferencesToFile(const std::string& path) = 0;                                // 110
  virtual const std::deque<std::string>& GetCommandsLog() = 0;                                       // 111
  virtual TDocumentPreviewManager* GetDocumentPreviewManagerObject() = 0;                            // 112
  virtual TDocumentPreviewHint* GetDocumentPreviewHintObject() = 0;                                  // 113
  // The changed-files check's report (main thread): folders, changed files with and without unsaved
  // changes.
  virtual HRESULT ReportChangedFiles(const std::vector<std::string>& directories, const std::vector<std::string>& modified,
                                     const std::vector<std::string>& created) = 0;                  // 114
  // Restarts the file-check timer when files changed outside since the last call.
  virtual HRESULT CheckFilesChangedOutside() = 0;                                                    // 115
  virtual HRESULT RunExternalCommand(const std::string& processString, const std::string& parameters) = 0;  // 116

 protected:
  ~IInternalClient() = default;
};

// The application object while it exists, or nil.
IInternalClient* GetInternalClient();
// True once the destructor of an application object has started (until the next one is built).
bool IsClientDestroying();

// The application object's registration: itself when built (which also clears the destroying
// mark), nil when it goes; the mark when its destructor starts.
void SetInternalClient(IInternalClient* client);
void MarkClientDestroying();
