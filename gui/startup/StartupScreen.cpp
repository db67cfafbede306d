/*
 * Sends start-up progress either to a product's own splash or to the built-in window, through one
 * static state shared by the free functions. When both are present, messages, version and closing
 * go to the custom splash. The kept messages do not depend on either display and outlast it.
 */
#include "gui/startup/StartupScreen.h"

#include <utility>

#include "gui/startup/StartupLogs.h"
#include "gui/startup/StartupWindow.h"
#include "vfs/VFSClientFiles.h"

namespace {

struct TStartupScreen {
  TStartUpWindow* Window = nullptr;
  ComPtr<ICustomSplashScreen> Custom;
  TKeptLines Messages;
};

TStartupScreen& State() {
  static TStartupScreen state;
  return state;
}

}  // namespace

void detail::StartupWindowDestroyed(TStartUpWindow* window) {
  // The comparison keeps the end of an older window from clearing the pointer to a newer one.
  if (State().Window == window) State().Window = nullptr;
}

void ShowStartupScreen(ICustomSplashScreen* custom) {
  TStartupScreen& s = State();
  if (custom) {
    s.Custom = custom;
    OleCheck(custom->ShowSplash(1));
    return;
  }
  if (s.Window) return;
  s.Window = new TStartUpWindow(nullptr);
  s.Window->ShowWithoutActivation();
}

void ShowStartupMessage(const std::string& text) {
  TStartupScreen& s = State();
  if (!text.empty()) s.Messages.Add(text);
  // An empty text is not kept, yet it still reaches whichever display is active.
  if (s.Custom) OleCheck(s.Custom->ShowSplashMessage(text));
  else if (s.Window) s.Window->ShowMessageLine(text);
}

void RefreshBuildVersion() {
  TStartupScreen& s = State();
  if (s.Custom) OleCheck(s.Custom->SetSplashValue("BuildVersion", GetProductHRIDVersion()));
  else if (s.Window) s.Window->ShowBuildVersion();
}

void CloseStartupWindow() {
  TStartupScreen& s = State();
  if (s.Custom) {
    // Moved out first, so the state no longer holds the splash while it closes, and the local
    // reference is released even if OleCheck throws.
    const ComPtr<ICustomSplashScreen> custom = std::move(s.Custom);
    OleCheck(custom->CloseSplash());
    return;
  }
  TStartUpWindow* window = std::exchange(s.Window, nullptr);
  if (!window) return;
  // Taken before Release, after which the window must not be touched.
  std::vector<std::string> lines = std::move(window->LogLines);
  // Both inserts go to the front, so the separator goes in first to end up below the finished
  // line.
  lines.insert(lines.begin(), LogSeparatorLine());
  lines.insert(lines.begin(), FormatLogTimeLine("ZEB Startup Finished"));
  window->Hide();
  window->CloseShadows();
  window->Release();
  WriteLogFile(kSplashScreenLogFileName, lines);
}

TStartUpWindow* StartupWindow() { return State().Window; }
ICustomSplashScreen* CustomSplashScreen() { return State().Custom.Get(); }

std::vector<std::string> StartupScreenLogLines() {
  return State().Window ? State().Window->LogLines : std::vector<std::string>{};
}

const std::vector<std::string>& StartupScreenMessages() { return State().Messages.Lines(); }
void ClearStartupScreenMessages() { State().Messages.Clear(); }
