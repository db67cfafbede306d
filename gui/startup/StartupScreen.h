// The start-up screen: the borderless window (TStartUpWindow, gui/startup/StartupWindow.h) that shows
// the product picture, the build version, the copyright and the last two progress messages while
// the host starts, or a product's own splash (ICustomSplashScreen) in its place. The screen keeps
// its messages as timed lines (LogLines) and writes them to "ZEB_SplashScreen.log" in
// SpecialFolder_KorvanLocalApplicationData when it closes. Main thread.
#pragma once

#include <string>
#include <vector>

#include "common/RT_ClientServerInterface.h"

class TStartUpWindow;

inline constexpr const char* kSplashScreenLogFileName = "ZEB_SplashScreen.log";

// With a custom splash (the product information hands it over as a plain IInterface pointer to an
// ICustomSplashScreen; static_cast it): it is kept as the process-wide custom splash and shown (slot 3 with 1);
// nothing else. Otherwise the start-up window is created, shown without activation and centred in
// the work area of its monitor (nothing when it is already shown).
void ShowStartupScreen(ICustomSplashScreen* custom = nullptr);
// With a custom splash, slot 5 gets the text. Otherwise, when the window exists and the text is not
// empty: line 2 takes line 1, line 1 takes the text, and a timed line (against the screen's own
// clock) is added to LogLines. Every non-empty text is also kept (StartupScreenMessages), screen
// or not.
void ShowStartupMessage(const std::string& text);
// With a custom splash, slot 6 gets "BuildVersion" and the product version text; otherwise the
// window's build label shows "Version " + that text.
void RefreshBuildVersion();
// With a custom splash, slot 4 closes it and it is released; nothing else. Otherwise, when the
// window exists: the separator and then "ZEB Startup Finished At ..." go to the top of LogLines
// (the finished line first), the lines are written to "ZEB_SplashScreen.log", and the window is
// closed and released. A log that cannot be written raises EFCreateError after the window is gone.
void CloseStartupWindow();

// The shown window; nil before ShowStartupScreen and after CloseStartupWindow.
TStartUpWindow* StartupWindow();
// The process-wide custom splash; nil without one.
ICustomSplashScreen* CustomSplashScreen();
// The window's timed lines; empty without a window.
std::vector<std::string> StartupScreenLogLines();
// The latest non-empty messages given to ShowStartupMessage (at most kKeptLogMessages,
// StartupLogs.h), oldest first; ClearStartupLogs forgets them. The screen itself shows the last
// two and keeps its own timed lines for "ZEB_SplashScreen.log" while it is shown (LogLines).
const std::vector<std::string>& StartupScreenMessages();
void ClearStartupScreenMessages();
