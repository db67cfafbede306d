/*
 * Gives forms short routes to the client's GUI manager and to the desktop's opener. The manager is
 * fetched again for each call and not kept, so a client that appears or goes away is noticed at
 * the next one. A failing status bar call raises, whereas a failing key lookup merely counts as no
 * binding.
 */
#include "xp/forms/FormServices.h"

#include <utility>

#include "common/RT_ClientServerInterface.h"
#include "common/Rt_Util.h"
#include "xp/XPLabels.h"

namespace {

TShellOpenRoutine& OpenRoutine() {
  static TShellOpenRoutine routine;
  return routine;
}

bool KeyDown(int vk) { return gui::GetKeyState(vk) < 0; }

ComPtr<IGUIManager> ClientGUIManager() {
  const ComPtr<IClient> client = GetClient();
  ComPtr<IGUIManager> manager;
  // A failed request is treated like a client without a GUI manager.
  if (client && Failed(client->GetGUIManager(manager.Put()))) manager = nullptr;
  return manager;
}

}  // namespace

void SetStatusBarText(int index, const std::string& text) {
  if (const ComPtr<IGUIManager> manager = ClientGUIManager()) OleCheck(manager->SetStatusBarText(index, text));
}

std::string GetStatusBarText(int index) {
  std::string text;
  if (const ComPtr<IGUIManager> manager = ClientGUIManager()) OleCheck(manager->GetStatusBarText(index, text));
  return text;
}

void ResetStatusBar() { SetStatusBarText(sbcResetStatusBar, ""); }
void BeginStatusBarOperation() { SetStatusBarText(sbcPushStatusBar, ""); }
void EndStatusBarOperation() { SetStatusBarText(sbcPopStatusBar, ""); }

void ShellOpenFile(const std::string& fileName, bool skip) {
  if (skip || fileName.empty()) return;
  // Works on a copy, so a routine that installs another opener while it runs does not destroy
  // itself.
  if (const TShellOpenRoutine routine = OpenRoutine()) {
    routine(fileName);
    return;
  }
  OpenAddressExternally(fileName);
}

TShellOpenRoutine SetShellOpenRoutine(TShellOpenRoutine routine) { return std::exchange(OpenRoutine(), std::move(routine)); }

bool DispatchShortcutToClient(gui::WORD key) {
  const ComPtr<IGUIManager> manager = ClientGUIManager();
  if (!manager) return false;
  int32_t found = 0;
  if (Failed(manager->FindKeyBinding(key, KeyDown(gui::VK_MENU) ? 1 : 0, KeyDown(gui::VK_SHIFT) ? 1 : 0,
                                     KeyDown(gui::VK_CONTROL) ? 1 : 0, found)))
    return false;
  // Only a found binding is launched; the lookup above must come first, since the launch call
  // takes no key.
  if (found == 0) return false;
  manager->LaunchPendingProcessLauncher();
  return true;
}

void GetPanelGradientColors(TColor& beginColor, TColor& endColor) {
  beginColor = 0xDEDEDE;
  endColor = 0xDEDEDE;
}

// The system colour is resolved to real channel values before scaling: a channel of 200 becomes
// 210.
TColor GetLightFaceColor() { return ScaleColor(static_cast<TColor>(gui::ColorToRGBValue(gui::clBtnFace)), 1.05); }
