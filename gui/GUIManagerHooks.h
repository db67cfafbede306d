// The process-wide hooks that lead to a GUI manager, bound in this order: the process-wide
// reference GUIManagerObject answers, the bar manager's hook after it showed or hid its floating
// bars (the manager's floating windows follow), the application's message handler (a WM_NULL
// message runs the queued main-thread calls), the layout model's view queries (the previous ones
// kept) and the popup buttons of unpinned panel frames.
//
// The program's start routine (InitializeProgramModules) installs them once, before the
// application object makes its manager: from then on every manager CreateGUIManager makes is bound
// to them as it is made, and each gives them back as it goes. A manager made while they are not
// installed (a test without the start routine) touches none of them; a test that needs them
// installs them for its scope (tests/support/ScopedGUIManagerHooks.h) or binds its own manager.
// Main thread only.
#pragma once

class TGUIManager;

// Managers CreateGUIManager makes from now on are bound to the hooks.
void InstallGUIManagerHooks();
// Managers made from now on are not; the ones bound keep the hooks until they go.
void RemoveGUIManagerHooks();
bool GUIManagerHooksInstalled();

// Binds the hooks to the manager (a later binding of another manager takes them over); nothing when
// it is bound already.
void BindGUIManagerHooks(TGUIManager& manager);
// Gives back what the manager holds, in the order they were bound: the view queries return to the
// ones before it while they are still its (a later manager that replaced them returns to those
// when it goes); the other hooks are cleared while the manager is still the process-wide one.
// Nothing for a manager never bound. The manager's destructor calls it.
void ReleaseGUIManagerHooks(TGUIManager& manager);

// The process-wide GUI manager (the last one bound that still exists); nil when none. For the GUI
// manager's own files and its tests: other code asks the application object (GetGUIManager).
TGUIManager* GUIManagerObject();
