// The GUI manager's key processing: which command a key with its Ctrl, Shift and Alt state stands
// for, the pending launcher, the system-level hot keys, the user process launchers that servers add
// at run time and the command trees popped up by key or on request; and the command information
// servers ask for: shortcut texts, the hot-key overview and the command being executed.
//
// Lookup order for one key: the user process launchers, then the bars of the current window kind
// whose bar layout is active in the current window's tools layout (in the kind's bar order), then
// the kind's user command tree, then the system-level tree; a key popup of an active bar is tried
// only when no command matched. Application-wide: keys arrive only while a window of the program
// has the focus.
#include "gui/GUIManager.h"
#include "gui/GUIManagerPrivate.h"

#include "base/RT_ScopedCounter.h"
#include "base/RT_Text.h"
#include "catalog/CommandTrees.h"
#include "catalog/HotKeyStrings.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ServerRecords.h"
#include "platform/SafeCall.h"
#include "gui/layout/GUIToolsLayout.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Winapi.h"

namespace {

constexpr int32_t kShiftKey = 16, kCtrlKey = 17, kAltKey = 18;
constexpr int32_t kSearchKey = 192;  // the key left of 1 on a US keyboard

// Shift is 1, Alt 2 and Ctrl 4, so Ctrl+Shift gives 5; GetKeyShortcutText reads the same bits.
int16_t MaskOf(bool alt, bool shift, bool ctrl) {
  return static_cast<int16_t>((shift ? 1 : 0) | (alt ? 2 : 0) | (ctrl ? 4 : 0));
}

// The high bit of the key state means "down" and makes the value negative; the toggle bit does not
// count.
bool IsDown(int vk) { return gui::GetKeyState(vk) < 0; }

// The lines, each followed by CR LF.
std::string LineSeparated(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace

// A registered "SystemLevel" tree wins over the manager's own. The registry is asked at each call,
// so a tree registered later takes over at once. A newly made tree is stored in FSysLevelHotkeys,
// where the next call finds it.
TPLTree* TGUIManager::SystemLevelTree() const {
  if (TPLTree* tree = TPLTree::PLTreeFromID("SystemLevel")) return tree;
  if (auto* own = static_cast<TPLTree*>(FSysLevelHotkeys->Get())) return own;
  // The registry was cleared under the GUI manager: an empty tree again.
  auto* fresh = new TPLTree("SystemLevel_", true);
  *FSysLevelHotkeys = TOwnedResource(fresh);
  return fresh;
}

// Collected anew for each request, because the current window and its layout can change between
// keys. Without a window, a kind or a layout the list is empty.
std::vector<TPLTree*> TGUIManager::ActiveBarTrees() const {
  std::vector<TPLTree*> trees;
  if (!LastActivatedDocForm) return trees;
  TServerWindowKind* kind = LastActivatedDocForm->WindowKind();
  TToolsLayout* layout = LastActivatedDocForm->ToolsLayout();
  if (!kind || !layout) return trees;
  std::vector<TServerWindowKind::TCreatedBar> bars;
  kind->GetAvailableBars(bars);
  for (const TServerWindowKind::TCreatedBar& bar : bars) {
    // A bar the layout does not know counts as inactive.
    const TBarLayout* barLayout = layout->GetBarLayoutByName(bar.ID, kind->Name);
    if (barLayout && barLayout->Active) trees.push_back(bar.Tree);
  }
  return trees;
}

// True means a launcher is pending in FPLToLaunch for LaunchPendingCore. False does not mean that
// nothing happened: the search control, the window's own key processing or a popup may have acted.
// The returns ahead of the lookup leave the pending launcher as it was.
bool TGUIManager::FindKeyBindingCore(int32_t key, bool alt, bool shift, bool ctrl) {
  IDocumentWindow* window = LastActivatedDocForm;
  if (!window) return false;
  // Counted before the next line turns the modifier keys away. Repeated key-down messages of a
  // held Ctrl each count.
  if (key == kCtrlKey) ++FControlPressedCount;
  if (key == kShiftKey || key == kCtrlKey || key == kAltKey) return false;
  // When the window has no search control to activate, the key goes on to the normal lookup.
  if (alt && key == kSearchKey && window->ActivateSearchControl()) return false;
  // The window gets a plain key first, and the lookup follows whatever it does with it.
  if (!alt && !shift && !ctrl) window->ProcessKey(key);
  const int16_t mask = MaskOf(alt, shift, ctrl);

  // A user launcher ends the search, so the bar trees are not even collected; the popup loop below
  // runs only without a match and then has the full list.
  TProcessLauncher* found = FUserPLs->GetPLForKey(key, mask);
  const std::vector<TPLTree*> bars = found ? std::vector<TPLTree*>() : ActiveBarTrees();
  for (TPLTree* tree : bars)
    if ((found = tree->GetPLForKey(key, mask))) break;
  if (!found)
    if (TServerWindowKind* kind = window->WindowKind()) found = kind->UserProcessLaunchers()->GetPLForKey(key, mask);
  if (!found) found = SystemLevelTree()->GetPLForKey(key, mask);
  // Pointer and ID are kept together so that LaunchPendingCore can tell whether the launcher still
  // exists. With no match both are emptied, so the command of an earlier key cannot run for this
  // one.
  FPLToLaunch = found;
  FPLToLaunchID = found ? found->ID() : std::string();
  if (found) return true;

  // Only the first matching popup is shown. The answer stays false because no launcher is pending.
  for (TPLTree* tree : bars)
    if (TPLTree* popup = tree->GetPopupMenuForKey(key, mask)) {
      TPoint cursor;
      gui::GetCursorPos(cursor);
      PopupTree(popup, cursor.X, cursor.Y);
      break;
    }
  return false;
}

// The counter is raised while the window shows the tree, which is what IsTreePopupShowing reports.
// Being a count, it stays above zero when an inner popup ends before the outer one.
void TGUIManager::PopupTree(TPLTree* tree, int32_t x, int32_t y) {
  if (!LastActivatedDocForm) return;
  RunWithCounterRaised(FTreePopupCount, [&] { LastActivatedDocForm->PopupTreeAtPoint(tree, x, y); });
}

void TGUIManager::LaunchPendingCore() {
  TProcessLauncher* launcher = FPLToLaunch;
  // The launcher may have been freed since the lookup, so the pointer is only compared, not
  // followed, until the registry returns the same object for its ID. Another launcher that took
  // over the ID is not run either.
  if (!launcher || TProcessLauncher::ProcessLauncherFromID(FPLToLaunchID) != launcher) return;
  IServerDocumentView* context = LastActivatedDocForm ? LastActivatedDocForm->ContextView() : nullptr;
  // The state is asked at launch time for the current document view, so a command that is disabled
  // or hidden by now does not run.
  bool enabled = true, visible = true, checked = false;
  std::string caption, imageFile, extraState;
  launcher->GetState(context, {}, enabled, visible, checked, caption, imageFile, extraState);
  if (enabled && visible) launcher->Launch(context, {});
}

// The second half of FindKeyBinding, for callers that look up and launch in separate steps. The
// launcher stays pending afterwards.
HRESULT TGUIManager::LaunchPendingProcessLauncher() {
  return SafeCall([&] { LaunchPendingCore(); });
}

// Looks up only and launches nothing.
HRESULT TGUIManager::FindKeyBinding(int32_t key, int32_t alt, int32_t shift, int32_t ctrl, int32_t& found) {
  found = 0;
  return SafeCall([&] { found = Bool32(FindKeyBindingCore(key, alt != 0, shift != 0, ctrl != 0)); });
}

// For callers that have just the key: the modifiers come from the current keyboard state.
HRESULT TGUIManager::HandleKey(int32_t key, int32_t& handled) {
  handled = 0;
  return SafeCall([&] {
    const bool found = FindKeyBindingCore(key, IsDown(gui::VK_MENU), IsDown(gui::VK_SHIFT), IsDown(gui::VK_CONTROL));
    if (found) LaunchPendingCore();
    // Follows the lookup, not the launch: a key whose command is disabled still counts as handled.
    handled = Bool32(found);
  });
}

HRESULT TGUIManager::HandleKeyMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, int32_t& handled) {
  handled = 0;
  return SafeCall([&] {
    // Windows sends WM_SYSKEYDOWN instead of WM_KEYDOWN while Alt is held, so Alt shortcuts need
    // both. Any other message, key-up included, is reported as not handled.
    if (message != gui::WM_KEYDOWN && message != gui::WM_SYSKEYDOWN) return;
    const TShiftState shift = gui::KeyDataToShiftState(static_cast<gui::LPARAM>(lParam));
    const bool found = FindKeyBindingCore(static_cast<int32_t>(wParam), shift.Contains(ssAlt),
                                          shift.Contains(ssShift), shift.Contains(ssCtrl));
    if (found) LaunchPendingCore();
    handled = Bool32(found);
  });
}

// Unlike FindKeyBindingCore this has no side effects, and it asks the system-level tree alone:
// keys of bars, window kinds and user launchers are not reported.
HRESULT TGUIManager::IsKeyBound(int32_t key, int32_t alt, int32_t shift, int32_t ctrl, int32_t& bound) {
  bound = 0;
  return SafeCall([&] {
    // FindKeyBindingCore offers this key to the search control before any tree, so it counts as
    // bound without a lookup, whatever Shift and Ctrl are.
    if (alt && key == kSearchKey) {
      bound = -1;
      return;
    }
    bound = Bool32(SystemLevelTree()->GetPLForKey(key, MaskOf(alt != 0, shift != 0, ctrl != 0)));
  });
}

// Hands out the live tree, not a copy, so changes to it affect the next key lookup.
HRESULT TGUIManager::GetSystemLevelHotkeys(TPLTree*& tree) {
  tree = SystemLevelTree();
  return S_OK;
}

HRESULT TGUIManager::GetControlPressedCount(int32_t& count) {
  count = FControlPressedCount;
  return S_OK;
}

HRESULT TGUIManager::IsTreePopupShowing(int32_t& showing) {
  showing = Bool32(FTreePopupCount > 0);
  return S_OK;
}

HRESULT TGUIManager::PopupTreeAtPoint(const std::string& treeId, int32_t x, int32_t y) {
  return SafeCall([&] {
    TPLTree* tree = TPLTree::PLTreeFromID(treeId);
    // An unknown tree or no current window is passed over without an error.
    if (tree && LastActivatedDocForm) PopupTree(tree, x, y);
  });
}

HRESULT TGUIManager::PopupTreeAtCursor(const std::string& treeId) {
  return SafeCall([&] {
    TPoint cursor;
    gui::GetCursorPos(cursor);
    // PopupTreeAtPoint reports failure by its result; OleCheck raises it again here, so it reaches
    // this method's caller.
    OleCheck(PopupTreeAtPoint(treeId, cursor.X, cursor.Y));
  });
}

HRESULT TGUIManager::GetProcessLauncherInfo(const std::string& launcherId, IProcessLauncherInfo** info) {
  return SafeCallInterface(info, [&] {
    // An unknown identifier gives an empty answer, not an error.
    TProcessLauncher* launcher = TProcessLauncher::ProcessLauncherFromID(launcherId);
    return launcher ? ComPtr<IProcessLauncherInfo>(NewInstance<TProcessLauncherInfo>(launcher))
                    : ComPtr<IProcessLauncherInfo>();
  });
}

HRESULT TGUIManager::GetWindowKindBars(const std::string& windowKind, const std::string& processString,
                                       const std::string& parameters, IProcessLauncherInfo** info) {
  // Answers with the first launcher of that command and those parameters on an active bar of the
  // named kind. Which bars are active is read from the current window's layout, even when that
  // window is of another kind.
  return SafeCallInterface(info, [&] {
    ComPtr<IProcessLauncherInfo> answer;
    TServerWindowKind* kind = InstalledServers().GetState_WindowKind_ByName(windowKind);
    TToolsLayout* layout = LastActivatedDocForm ? LastActivatedDocForm->ToolsLayout() : nullptr;
    if (!kind || !layout) return answer;
    std::vector<TServerWindowKind::TCreatedBar> bars;
    kind->GetAvailableBars(bars);
    for (const TServerWindowKind::TCreatedBar& bar : bars) {
      const TBarLayout* barLayout = layout->GetBarLayoutByName(bar.ID, kind->Name);
      if (!barLayout || !barLayout->Active) continue;
      if (TProcessLauncher* launcher = bar.Tree->GetPLByCommand(processString, parameters))
        return ComPtr<IProcessLauncherInfo>(NewInstance<TProcessLauncherInfo>(launcher));
    }
    return answer;
  });
}

HRESULT TGUIManager::AddUserProcessLauncher(const std::string& launcherId, const std::string& processString,
                                            const std::string& parameters, const std::string& caption,
                                            const std::string& description, const std::string& imageFile,
                                            const std::string& shortcut1, const std::string& shortcut2,
                                            IProcessLauncherInfo** info) {
  return SafeCallInterface(info, [&] {
    // The identifier is what RemoveUserProcessLauncher and GetShortcutText later find the launcher
    // by.
    if (launcherId.empty()) throw Exception("A user command needs an identifier");
    auto* launcher = new TProcessLauncher(launcherId, false);
    FUserPLs->Add(launcher);
    launcher->AssignServerCommand(processString);
    launcher->Parameters = parameters;
    launcher->Caption = caption;
    launcher->Description = description;
    launcher->ImageFile = imageFile;
    // FindKeyBindingCore asks FUserPLs first, so a shortcut given here takes its key from any bar,
    // window kind or system-level command.
    launcher->ShortCut1().SetText(shortcut1);
    launcher->ShortCut2().SetText(shortcut2);
    // The registry may have given another identifier when this one was taken: answer for the launcher made.
    return ComPtr<IProcessLauncherInfo>(NewInstance<TProcessLauncherInfo>(launcher));
  });
}

HRESULT TGUIManager::RemoveUserProcessLauncher(const std::string& launcherId) {
  return SafeCall([&] {
    TProcessLauncher* launcher = TProcessLauncher::ProcessLauncherFromID(launcherId);
    if (!launcher) return;
    // Dropped before the removal, so that no pending pointer outlives the launcher. The ID may
    // stay, since LaunchPendingCore stops at the null pointer.
    if (FPLToLaunch == launcher) FPLToLaunch = nullptr;
    FUserPLs->Remove(launcher);
  });
}

// ---- Command information --------------------------------------------------------------------------

HRESULT TGUIManager::GetShortcutText(const std::string& launcherId, std::string& text) {
  text.clear();
  return SafeCall([&] {
    TProcessLauncher* launcher = TProcessLauncher::ProcessLauncherFromID(launcherId);
    if (!launcher) return;
    // The launcher's own first shortcut wins; the second one is not consulted.
    if (!launcher->ShortCut1().Text().empty()) {
      text = launcher->ShortCut1().Text();
      return;
    }
    // Without an own shortcut, the first active bar that has a key path to the launcher decides.
    // If none has, the text stays empty.
    for (TPLTree* tree : ActiveBarTrees()) {
      std::string path;
      if (tree->GetKeyByPL(launcher->ID(), path)) {
        text = UpperCase(path);
        return;
      }
    }
  });
}

HRESULT TGUIManager::GetAvailableBars(std::string& shortcuts, std::string& descriptions) {
  shortcuts.clear();
  descriptions.clear();
  return SafeCall([&] {
    std::vector<std::string> keys, texts;
    // The bar trees come before the kind's user tree, in the order of the key lookup. User process
    // launchers and the system-level tree are not listed.
    for (TPLTree* tree : ActiveBarTrees()) tree->GetAllHotkeys(keys, texts, 1);
    if (LastActivatedDocForm)
      if (TServerWindowKind* kind = LastActivatedDocForm->WindowKind())
        kind->UserProcessLaunchers()->GetAllHotkeys(keys, texts, 1);
    shortcuts = LineSeparated(keys);
    descriptions = LineSeparated(texts);
  });
}

HRESULT TGUIManager::GetKeyShortcutText(const std::string& description, std::string& text) {
  text.clear();
  return SafeCall([&] {
    // A key still at -1 after the parsing means that none was recognised, and the text stays
    // empty.
    int key = -1, modifiers = 0;
    ShortcutTextToKey(description, key, modifiers);
    if (key < 0) return;
    TShiftState shift;
    // The bits of MaskOf turned back into a shift state: 5 gives Shift and Ctrl. The text is then
    // written anew by ShortCutToText, so different spellings of one shortcut come out alike.
    if (modifiers & 1) shift.Include(ssShift);
    if (modifiers & 2) shift.Include(ssAlt);
    if (modifiers & 4) shift.Include(ssCtrl);
    text = gui::ShortCutToText(gui::ShortCut(static_cast<gui::WORD>(key), shift));
  });
}

HRESULT TGUIManager::IsProcessLauncherExecuting(int32_t& executing) {
  executing = Bool32(GetCurrentExecutingResource<TProcessLauncher>());
  return S_OK;
}

HRESULT TGUIManager::GetExecutingResourceFlag(int32_t& shown) {
  shown = 0;
  return SafeCall([&] {
    // More than a flag being read: ShowProcessLauncherHelp is called for the executing launcher
    // and its answer returned. With none executing the result stays 0.
    if (TProcessLauncher* launcher = GetCurrentExecutingResource<TProcessLauncher>())
      shown = Bool32(ShowProcessLauncherHelp(launcher));
  });
}
