/*
 * Brings the control library up and takes it down again. Start-up sets colours and metrics before
 * substitute colours and form hooks; shutdown stops the fade timers first, then frees the control
 * manager, and after it the shared resources and the history registry.
 */
#include "xp/XPModule.h"

#include "xp/XPControlManager.h"
#include "xp/XPFadeTimer.h"
#include "xp/XPLookAndFeel.h"
#include "xp/controls/WinXPButtons.h"
#include "xp/controls/XPExtCtrlsResources.h"
#include "xp/controls/XPExtEdits.h"
#include "xp/controls/XPProgress.h"
#include "xp/controls/XPScrolls.h"
#include "xp/controls/XPTabSet.h"
#include "xp/edits/XPEditResources.h"
#include "xp/forms/ClientFont.h"

void StartControlLibrary() {
  InitControlMetrics();
  TXPControlManager::UseSubstColors();
  InstallBaseFormHooks();
}

void EndControlLibrary() {
  xpfade::TTimerManager::ShutDown();
  FreeControlManager();
  xpextctrls::FreeExtCtrlsResources();
  FreeEditResources();
  xpbuttons::FreeButtonResources();
  xpscrolls::FreeScrollResources();
  xpprogress::FreeProgressResources();
  FreeTabSetResources();
  FreeHistoryRegistry();
}
