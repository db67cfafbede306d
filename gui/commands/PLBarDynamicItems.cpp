/*
 * Fills bar menus whose entries a command supplies at run time. The drop-down button receives the
 * whole list as one text in the command's extra state and rebuilds its menu when that text
 * changes. The sub-menu instead asks the command for counts and single entries, path by path, each
 * time it pops up with a dynamic command. Both produce buttons with a launcher of their own,
 * copied from the base command and extended by the entry's path, such as "1-0" for the first entry
 * in the second one's sub-menu. That path tells the command which entry was chosen.
 */
#include "gui/commands/PLBarDynamicItems.h"

#include <vector>

#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "base/RT_Numbers.h"
#include "catalog/PLProcessLaunchers.h"
#include "common/RT_StrUtils.h"
#include "common/Rt_Param.h"
#include "common/Rt_Util.h"
#include "gui/GUIDocumentWindow.h"
#include "platform/gui/Forms.h"

namespace plbars {

namespace {

// The context of commands asked for the manager's bars: its owner form's view when that is a
// document window.
IServerDocumentView* ManagerContext(xpbars::TxpBarManager* manager) {
  // The cast gives null when the owner is no document window, and the command is then asked
  // without a context.
  auto* window = manager ? dynamic_cast<IDocumentWindow*>(manager->Owner()) : nullptr;
  return window ? window->ContextView() : nullptr;
}

// The lines of a text (CR LF, LF or CR end a line); a final line break adds no empty line.
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    // Skips the LF of a CR LF pair, which would otherwise count as a second, empty line. Empty
    // lines between others are kept: "a", LF, LF, "b" gives three lines.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    lines.push_back(std::move(line));
    line.clear();
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Path "1-0" with parameters "X=5" gives "_Path_=1-0|X=5"; without parameters the "|" is left out
// too.
std::string EntryParameters(const std::string& path, const std::string& parameters) {
  return "_Path_=" + path + (parameters.empty() ? "" : "|" + parameters);
}

// A plain sub-menu of a dynamic list, owned by `owner` and shown by `manager`.
xpbars::TxpBarSubItem* NewSubMenu(gui::TComponent* owner, xpbars::TxpBarManager* manager, const TDynamicEntry& entry) {
  auto* sub = new xpbars::TxpBarSubItem(owner);
  if (manager) sub->SetBarManager(manager);
  sub->SetEmptyAction(xpbars::eNoActionOnEmpty);
  sub->SetCaption(entry.Caption);
  sub->SetImageIndex(ClientImageList().GetImageIndex(entry.ImageFile));
  return sub;
}

// A dynamic button of the base launcher for an entry, owned by `owner`.
TPLBarDynamicButton* NewDynamicButton(gui::TComponent* owner, xpbars::TxpBarManager* manager,
                                      const TProcessLauncher& base, const std::string& path, const TDynamicEntry& entry) {
  auto* button = new TPLBarDynamicButton(owner);
  // The manager must be set before Setup, which takes the form for the new action from it.
  if (manager) button->SetBarManager(manager);
  button->Setup(base, EntryParameters(path, entry.Parameters), entry);
  return button;
}

// The value of the first pair of that name, exactly as written: the runtime's reading trims values,
// which would drop the character 1 that opens a list beginning with a sub-menu. A list holds no
// "|" of its own (its fields are separated by character 2, and "~2" stands for "|").
bool UntrimmedParameterValue(const std::string& text, std::string_view name, std::string& value) {
  size_t start = 0;
  // Allowing start to equal the size examines an empty last pair once; after the last pair start
  // is size + 1 and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find('|', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view pair(text.data() + start, end - start);
    // Only the first "=" separates name and value, so the value may contain more of them.
    const size_t equals = pair.find('=');
    if (equals != std::string_view::npos && SameTextTrimmed(pair.substr(0, equals), name)) {
      value = std::string(pair.substr(equals + 1));
      return true;
    }
    start = end + 1;
  }
  return false;
}

// A separator is not an item but a flag on the next link, and it is used up here. Several
// separators in a row therefore make one group line, and one at the end of a menu makes none.
void AddLink(xpbars::TdxBarItemLinks* links, xpbars::TxpBarItem* item, bool& beginGroup) {
  xpbars::TdxBarItemLink* link = links->Add();
  link->SetItem(item);
  if (beginGroup) link->SetBeginGroup(true);
  beginGroup = false;
}

}  // namespace

TDynamicEntry SplitDynamicEntry(const std::string& text) {
  std::string fields[4];
  size_t field = 0;
  for (char c : text) {
    if (c == '\x02') {
      // Stops before a fifth field, which the array has no room for; whatever follows is dropped.
      // Fields missing at the end stay empty.
      if (++field == 4) break;
      continue;
    }
    fields[field] += c;
  }
  return {fields[0], fields[1], fields[2], fields[3]};
}

// ---- Dynamic button ----

const gui::TComponentClassInfo TPLBarDynamicButton::Class = PLClassInfoOf<TPLBarDynamicButton>("TPLBarDynamicButton");

TPLBarDynamicButton::~TPLBarDynamicButton() {
  // Freeing the launcher frees its action, which unbinds this button.
  FProcessLauncher.reset();
}

// Works once: a second call leaves the button as it is. The launcher is a separate copy, so the
// entry's texts and parameters never change the base command, and fields the entry leaves empty
// fall back to the base's.
void TPLBarDynamicButton::Setup(const TProcessLauncher& base, const std::string& entryParameters,
                                const TDynamicEntry& entry) {
  if (FProcessLauncher) return;
  auto launcher = std::make_unique<TProcessLauncher>(base.ID(), base.IsSystemResource);
  launcher->IsDynamicResource = true;
  launcher->SetServerCommand(base.ServerCommand());
  launcher->Caption = entry.Caption.empty() ? base.Caption : entry.Caption;
  launcher->Description = entry.Hint.empty() ? base.Description : entry.Hint;
  launcher->ImageFile = entry.ImageFile.empty() ? base.ImageFile : entry.ImageFile;
  launcher->EditorWidth = base.EditorWidth;
  launcher->EditorKind = base.EditorKind;
  launcher->DefaultEnabled = base.DefaultEnabled;
  launcher->DefaultVisible = base.DefaultVisible;
  launcher->DefaultChecked = base.DefaultChecked;
  // The base's own parameters come first: "A=1" with "_Path_=0" becomes "A=1|_Path_=0".
  launcher->Parameters = base.Parameters.empty() ? entryParameters : base.Parameters + "|" + entryParameters;
  // Stored before the action is made, because the action is given a pointer to the launcher this
  // button now owns.
  FProcessLauncher = std::move(launcher);
  gui::TCustomForm* form = BarManager() ? BarManager()->MainForm() : nullptr;
  auto* action = new TServerAction(FProcessLauncher.get(), form);
  SetServerAction(action);
  SetAction(action);
  SetHint(FProcessLauncher->Hint());
}

// ---- Drop-down button ----

const gui::TComponentClassInfo TPLBarDropDownButton::Class = PLClassInfoOf<TPLBarDropDownButton>("TPLBarDropDownButton");

TPLBarDropDownButton::TPLBarDropDownButton(gui::TComponent* owner) : TPLBarItem(owner) {
  SetButtonStyle(xpbars::bsDropDown);
}

// RebuildMenu gives the menu another component as owner, not this button, so the menu would
// outlive the button if it were not deleted here.
TPLBarDropDownButton::~TPLBarDropDownButton() { delete DropDownMenu(); }

// Keeps the button registered with at most one action. An action whose launcher is the same, or
// has the same ID, does not replace the present one; null always unbinds.
void TPLBarDropDownButton::BindServerAction(TCustomServerAction* action) {
  if (action == FServerAction) return;
  if (action && FServerAction) {
    TProcessLauncher* now = FServerAction->ProcessLauncher();
    TProcessLauncher* next = action->ProcessLauncher();
    if (now == next || (now && next && SameText(now->ID(), next->ID()))) return;
  }
  if (FServerAction) FServerAction->UnregisterExtraStateHandler(this);
  if (action) action->RegisterExtraStateHandler(this);
  FServerAction = action;
}

// Extra state that arrives during a rebuild is turned away, so a rebuild cannot start inside
// another. State without a list, or with the list already shown, leaves the menu as built.
void TPLBarDropDownButton::TakeExtraState(const std::string& extraState) {
  if (FRebuilding) return;
  std::string list;
  if (!UntrimmedParameterValue(extraState, "_ListItems_", list) || SameText(list, FStateString)) return;
  // RebuildMenu reads the list from this field, so it is stored first.
  FStateString = list;
  WhileChanging(FRebuilding, [&] { RebuildMenu(); });
}

void TPLBarDropDownButton::RebuildMenu() {
  ++FRebuilds;
  xpbars::TdxBarPopupMenu* menu = DropDownMenu();
  if (!menu) {
    menu = new xpbars::TdxBarPopupMenu(BarManager() ? static_cast<gui::TComponent*>(BarManager()->Owner()) : Owner());
    SetDropDownMenu(menu);
  }
  xpbars::TdxBarItemLinks* top = menu->ItemLinks();
  top->BeginUpdate();
  try {
    // The links go before the items they point to are destroyed; the items are owned by the menu.
    top->Clear();
    menu->DestroyComponents();
    TProcessLauncher* base = FServerAction ? FServerAction->ProcessLauncher() : nullptr;
    struct TLevel {
      xpbars::TdxBarItemLinks* Links;
      std::string Path;  // the sub-menu's path, empty at the top
      int Next = 0;
      bool BeginGroup = false;
    };
    // A stack of open menus, the innermost last. With character 1 written as ^, the lines "A",
    // "^Sub", "B", "^", "-", "C" give A the path 0, Sub 1, B 1-0 and C 3, where C begins a group:
    // the separator uses up number 2, the closing line none.
    std::vector<TLevel> levels{{top, "", 0, false}};
    for (const std::string& line : TextLines(FStateString)) {
      TDynamicEntry entry = SplitDynamicEntry(line);
      // Unescaping comes after the text is cut into lines and fields, so a line break inside a
      // field cannot end its line.
      for (std::string* field : {&entry.Caption, &entry.Hint, &entry.Parameters, &entry.ImageFile})
        *field = UnescapeLineBreaks(*field);
      // Character 1 alone closes the innermost sub-menu. The top level is never popped, so surplus
      // closing lines do no harm and back() stays valid.
      if (entry.Caption == "\x01") {
        if (levels.size() > 1) levels.pop_back();
        continue;
      }
      TLevel& level = levels.back();
      const std::string path = (level.Path.empty() ? "" : level.Path + "-") + std::to_string(level.Next++);
      if (entry.Caption == "-") {
        level.BeginGroup = true;
        continue;
      }
      // More text follows the character here, since a caption of character 1 alone was dealt with
      // above.
      if (!entry.Caption.empty() && entry.Caption[0] == '\x01') {
        entry.Caption.erase(0, 1);
        xpbars::TxpBarSubItem* sub = NewSubMenu(menu, BarManager(), entry);
        AddLink(level.Links, sub, level.BeginGroup);
        // Adding to the vector may move its elements, so `level` must not be used after this.
        levels.push_back({sub->ItemLinks(), path, 0, false});
        continue;
      }
      // Without a launcher to copy, no button can be made; the entry has still taken its number,
      // so later paths do not shift.
      if (!base) continue;
      AddLink(level.Links, NewDynamicButton(menu, BarManager(), *base, path, entry), level.BeginGroup);
    }
  } catch (...) {
    // Balances BeginUpdate before the exception goes on.
    top->EndUpdate();
    throw;
  }
  top->EndUpdate();
}

// Asks the command for its current list before the base class opens the menu. Only the extra state
// of the answer is used.
void TPLBarDropDownButton::DropDown(xpbars::TdxBarButtonControl* control, int x, int y, bool byMouse) {
  if (FServerAction && FServerAction->ProcessLauncher()) {
    bool enabled = true, visible = true, checked = false;
    std::string caption, image, extraState;
    FServerAction->ProcessLauncher()->GetState(FServerAction->Context(), "_ListItems_=", enabled, visible, checked,
                                               caption, image, extraState);
    ExtraStateChanged(extraState);
  }
  TPLBarItem::DropDown(control, x, y, byMouse);
}

// ---- Dynamic sub-menu ----

const gui::TComponentClassInfo TZebDynamicSubItem::Class = PLClassInfoOf<TZebDynamicSubItem>("TZebDynamicSubItem");

TZebDynamicSubItem::TZebDynamicSubItem(gui::TComponent* owner) : xpbars::TxpBarSubItem(owner) {
  SetEmptyAction(xpbars::eNoActionOnEmpty);
}

// The rebuild comes before the base class pops up the menu, so that it opens with the fresh
// entries. A command that is not dynamic keeps the items already there.
void TZebDynamicSubItem::Popup() {
  auto* action = dynamic_cast<TCustomServerAction*>(GetAction());
  if (action && action->ProcessLauncher() && action->ProcessLauncher()->IsDynamic()) Rebuild();
  xpbars::TxpBarSubItem::Popup();
}

// Needs a bound server action with a launcher; Rebuild checks for both before it calls Fill.
std::string TZebDynamicSubItem::Ask(const std::string& extraParameters, std::string_view name) {
  auto* action = dynamic_cast<TCustomServerAction*>(GetAction());
  bool enabled = true, visible = true, checked = false;
  std::string caption, image, extraState, value;
  action->ProcessLauncher()->GetState(ManagerContext(BarManager()), extraParameters, enabled, visible, checked,
                                      caption, image, extraState);
  GetParameterValueFromString(extraState, name, value);
  return value;
}

// For path "1-0" the question is "_GetCount_=|_Path_=1-0". An answer that is no number counts as
// 0, which makes the entry a plain button.
int TZebDynamicSubItem::Count(const std::string& path) {
  return StrToIntDef(Ask("_GetCount_=|_Path_=" + path, "_GetCount_"), 0);
}

TDynamicEntry TZebDynamicSubItem::Entry(const std::string& path) {
  return SplitDynamicEntry(Ask("_GetItem_=|_Path_=" + path, "_GetItem_"));
}

// Calls itself for each sub-menu, with `level` 1 for the top menu. The path uses the entry's index
// among all entries, separators included, so it matches the command's own numbering.
void TZebDynamicSubItem::Fill(xpbars::TdxBarItemLinks* links, const std::string& parentPath, int level,
                              std::string& tooDeep) {
  const int count = Count(parentPath);
  const TProcessLauncher& base = *dynamic_cast<TCustomServerAction*>(GetAction())->ProcessLauncher();
  bool beginGroup = false;
  for (int i = 0; i < count; ++i) {
    const std::string path = (parentPath.empty() ? "" : parentPath + "-") + std::to_string(i);
    const TDynamicEntry entry = Entry(path);
    if (entry.Caption == "-") {
      beginGroup = true;
      continue;
    }
    // An entry is a sub-menu only if the command reports children for its path.
    if (Count(path) <= 0) {
      AddLink(links, NewDynamicButton(this, BarManager(), base, path, entry), beginGroup);
      continue;
    }
    // Ends the recursion even if a command reports children without end. Buttons on the deepest
    // level are still added; only entries with children are left out, and the first such path is
    // kept for the message.
    if (level >= kMaxLevels) {
      if (tooDeep.empty()) tooDeep = path;
      continue;
    }
    xpbars::TxpBarSubItem* sub = NewSubMenu(this, BarManager(), entry);
    AddLink(links, sub, beginGroup);
    Fill(sub->ItemLinks(), path, level + 1, tooDeep);
  }
}

void TZebDynamicSubItem::Rebuild() {
  auto* action = dynamic_cast<TCustomServerAction*>(GetAction());
  if (!action || !action->ProcessLauncher()) return;
  xpbars::TxpBarManager* manager = BarManager();
  std::string tooDeep;
  // Each way out below must reach EndItemsLoading, hence the catch that repeats it.
  if (manager) manager->BeginItemsLoading();
  try {
    ItemLinks()->BeginUpdate();
    ItemLinks()->Clear();
    // Destroys the buttons and sub-menus of the last popup, which this item owns; their links are
    // cleared first.
    DestroyComponents();
    ItemLinks()->EndUpdate();
    Fill(ItemLinks(), "", 1, tooDeep);
  } catch (...) {
    if (manager) manager->EndItemsLoading();
    throw;
  }
  if (manager) manager->EndItemsLoading();
  if (tooDeep.empty()) return;
  // Thrown and caught on the spot so that HandleException has a current exception to report. The
  // menu still opens with the entries that were added.
  try {
    throw Exception("The menu of the command \"" + action->ProcessLauncher()->ServerCommand() +
                    "\" nests deeper than " + std::to_string(kMaxLevels) + " levels at \"" + tooDeep +
                    "\"; the deeper entries are left out.");
  } catch (const Exception&) {
    if (gui::Application) gui::Application->HandleException(this);
  }
}

}  // namespace plbars
