// Command items whose entries the command supplies: the drop-down button with the menu its command
// lists in "_ListItems_", the dynamic sub-menu that asks its command entry by entry ("_GetCount_",
// "_GetItem_", "_Path_"), and the dynamic button both make for a command entry, which runs the
// command with the entry's parameters through a private launcher of its own.
#pragma once

#include <memory>
#include <string>

#include "gui/commands/PLBarItems.h"
#include "bars/manager/XPBarPopupMenu.h"
#include "bars/manager/XPBarSubItems.h"

class TProcessLauncher;

namespace plbars {

// One entry of a command's dynamic list: caption, hint, parameters and image file.
struct TDynamicEntry {
  std::string Caption, Hint, Parameters, ImageFile;
};
// The four fields of a text separated by the character with code 2 (missing fields empty).
TDynamicEntry SplitDynamicEntry(const std::string& text);

// A button for one entry of a dynamic list: a private launcher copied from the base launcher (a
// dynamic resource under the base's ID), with the base's parameters, "|" and the entry's; the
// entry's caption, hint and image. It runs through its own server action on the bar manager's main
// form. Made without a base it is a plain button.
class TPLBarDynamicButton : public TPLBarButton {
 public:
  explicit TPLBarDynamicButton(gui::TComponent* owner) : TPLBarButton(owner) {}
  ~TPLBarDynamicButton() override;
  std::string ClassName() const override { return "TPLBarDynamicButton"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }

  // Makes the private launcher and the action (once).
  void Setup(const TProcessLauncher& base, const std::string& entryParameters, const TDynamicEntry& entry);
  TProcessLauncher* ProcessLauncher() const { return FProcessLauncher.get(); }

 private:
  std::unique_ptr<TProcessLauncher> FProcessLauncher;
};

// A drop-down button whose menu is the command's "_ListItems_": lines of four fields separated by
// character 2 (each unescaped); a caption of character 1 and a name opens a sub-menu, character 1
// alone closes it, "-" starts a group. Entries are numbered per level from 0; the path of an entry
// in a sub-menu is the sub-menu's path, "-" and its number. The same list again (in any letter
// case) builds nothing.
class TPLBarDropDownButton : public TPLBarItem<xpbars::TxpBarButton> {
 public:
  explicit TPLBarDropDownButton(gui::TComponent* owner);
  ~TPLBarDropDownButton() override;
  std::string ClassName() const override { return "TPLBarDropDownButton"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }

  // The last list taken.
  const std::string& StateString() const { return FStateString; }
  // Asks the launcher for the list first ("_ListItems_" in the form's current context), then opens
  // the menu.
  void DropDown(xpbars::TdxBarButtonControl* control, int x, int y, bool byMouse) override;
  int MenuRebuilds() const { return FRebuilds; }

 protected:
  // Keeps the current action for the same action or the same launcher (the same object, or IDs
  // equal without regard to case); otherwise moves the registration without passing the state.
  void BindServerAction(TCustomServerAction* action) override;
  void TakeExtraState(const std::string& extraState) override;

 private:
  void RebuildMenu();
  std::string FStateString;
  bool FRebuilding = false;
  int FRebuilds = 0;
};

// A sub-menu whose entries the dynamic command of its action supplies, asked again each time it is
// about to open (inside the bar manager's items-loading state). An entry with a count above 0
// nests a sub-menu; nesting stops at 16 levels, reported once through the application's error
// handling, and the menu opens with what was built.
class TZebDynamicSubItem : public xpbars::TxpBarSubItem {
 public:
  explicit TZebDynamicSubItem(gui::TComponent* owner);
  std::string ClassName() const override { return "TZebDynamicSubItem"; }
  static const gui::TComponentClassInfo Class;
  gui::TComponentClass ClassType() const override { return &Class; }
  void Popup() override;
  // Clears and rebuilds the entries (what Popup does for a dynamic command).
  void Rebuild();

  static constexpr int kMaxLevels = 16;

 private:
  int Count(const std::string& path);
  TDynamicEntry Entry(const std::string& path);
  std::string Ask(const std::string& extraParameters, std::string_view name);
  void Fill(xpbars::TdxBarItemLinks* links, const std::string& parentPath, int level, std::string& tooDeep);
};

}  // namespace plbars
