// Small service routines of the form bases that other subsystems call: the status bar's panes,
// long operations and reset, opening a file or address with the desktop's opener, handing a key to
// the client's shortcuts, and two shared colours. Every routine that talks to the client does
// nothing without one. Main thread.
#pragma once

#include <functional>
#include <string>

#include "platform/gui/Graphics.h"

// Index 0 and above: that pane of the current document window's status bar; the negative indices
// are the GUI manager's status commands (-1 reset, -3 save, -4 restore, ...). Through the client's
// GUI manager; nothing without a client or GUI manager. A failing status of the GUI manager raises
// EOleError.
void SetStatusBarText(int index, const std::string& text);
// The pane's text; empty without a client or GUI manager.
std::string GetStatusBarText(int index);
// Every status bar back to its default texts (status index -1).
void ResetStatusBar();
// Every status bar saved (-3) and restored (-4); callers put their texts between the two.
void BeginStatusBarOperation();
void EndStatusBarOperation();

// Unless `skip`, opens the file or address with the desktop's opener ("xdg-open" with the name as
// its one argument, never through a shell, not waited for). An empty name does nothing; a failure
// to start the opener raises EOSError naming the file.
void ShellOpenFile(const std::string& fileName, bool skip = false);
// The opener ShellOpenFile uses (tests record the calls); an empty function puts the desktop's
// opener back. Answers the one it replaces.
using TShellOpenRoutine = std::function<void(const std::string& fileName)>;
TShellOpenRoutine SetShellOpenRoutine(TShellOpenRoutine routine);

// Asks the client's GUI manager whether the key with the current Alt, Shift and Ctrl states is
// bound to a command and, when it is, launches it; answers whether a binding was found (false
// without a client or GUI manager).
bool DispatchShortcutToClient(gui::WORD key);

// Both $DEDEDE.
void GetPanelGradientColors(TColor& beginColor, TColor& endColor);
// The button-face colour with each channel multiplied by 1.05.
TColor GetLightFaceColor();
