// The ribbon layer as the application object reaches it: the process-wide hook that answers a
// document window's current context, the ribbon manager's host interface, and the interface the
// application object hands to plug-ins.
//
// This build has no main ribbons yet: the manager keeps the server ribbon managers and context
// receivers that plug-ins register (until it is finalised), but there is no ribbon to build them
// into, no active tab and no context to change. The host interface raises on failure (it is used
// inside the host only); the plug-ins' interface answers statuses. Main thread only.
#pragma once

#include <string>

#include "common/RT_ClientServerInterface.h"
#include "common/ZebRibbonInterfaces.h"

class TDocumentForm;
class TMainRibbon;

// Answers the current context of a document window (its server document view; nil when none).
using TRibbonCurrentContextHook = IServerDocumentView* (*)(TDocumentForm* form);
// The application object installs the hook at start-up; nil removes it.
void SetRibbonCurrentContextHook(TRibbonCurrentContextHook hook);
TRibbonCurrentContextHook GetRibbonCurrentContextHook();
// The hook's answer for the window; nil without a hook.
IServerDocumentView* RibbonCurrentContext(TDocumentForm* form);

// The ribbon manager's host interface, in slot order (no identifier; not reference counted).
class IRibbonManagerClient {
 public:
  // Raises: no main ribbon can be initialised in this build.
  virtual void InitializeMainRibbon(TMainRibbon* ribbon) = 0;                                    // 3
  // Raises "Main ribbon was not initialized" for a ribbon never initialised.
  virtual void ReleaseMainRibbon(TMainRibbon* ribbon) = 0;                                       // 4
  // Finalises every main ribbon and drops the server ribbon managers and context receivers (a
  // server registered before may register again afterwards).
  virtual void FinalizeAll() = 0;                                                                // 5
  // Nothing unless the ribbon is given and initialised.
  virtual void SetContext(TMainRibbon* ribbon, const std::string& context) = 0;                 // 6

 protected:
  ~IRibbonManagerClient() = default;
};

// The process-wide ribbon manager as its host interface, made on first use.
IRibbonManagerClient* GetRibbonManagerClient();
// The same manager as plug-ins reach it, a counted reference.
ComPtr<IRibbonManager> GetRibbonManager();
// How often FinalizeAll has run (for the application object's tests of its destruction).
int RibbonFinalizeCount();
