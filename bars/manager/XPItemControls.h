// The item control kinds: buttons (click, toggle, drop-down part), the in-place window base with
// edits and combos (a real edit window over the field while focused), and sub-items, which open
// and close their menus (inside menus after a 400 ms delay). The registration of the five item
// classes with their control classes is here too.
#pragma once

#include <memory>

#include "bars/manager/XPBarControls.h"

class TCustomXPEdit;

namespace xpbars {

class TxpBarButton;
class TxpBarEdit;
class TxpBarSubItem;
class TCustomxpBarSubItem;
class TdxBarSubMenuControl;

// The controls' common sizes: the text row of the parent and the manager's button sizes.
class TdxBarButtonControl : public TdxBarItemControl {
 public:
  using TdxBarItemControl::TdxBarItemControl;
  // An open drop-down menu forgets it and closes.
  ~TdxBarButtonControl() override;
  TxpBarButton* Button() const;
  bool DroppedDown() const { return FDroppedDown; }
  // Only when not dropped down, enabled, DropDownEnabled and with a drop-down menu: the control is
  // dropped down and active, and the item opens its menu at the right-top corner (2 pixels higher
  // in menus) in menus and on vertical bars, else at the left-bottom corner.
  void DropDown(bool byMouse);
  // The drop-down menu closed.
  void DropDownClosed();
  int GetWidth() override;
  int GetHeight() override;
  void Draw(gui::HDC dc, const gui::TRect& r, TdxBarDrawMode mode) override;
  void Click() override;
  void MouseDown(bool byMouse) override;
  bool WantsKey(gui::WORD key) const override;
  void HandleKey(gui::WORD key) override;
  void Deactivate(bool immediately) override;
  bool ClosesMenusOnClick() const override;
  bool CapturesMouse() const override { return !FDroppedDown; }
  // The drop-down part's width (menus: the parent's arrow width; toolbars: the manager's).
  int GetArrowWidth() const;
  // Whether the button shows a caption on a toolbar (a standard button without glyph does).
  bool IsCaptioned() const;
  bool HasGlyph() const;

 protected:
  void DrawToolbar(gui::HDC dc, const gui::TRect& r, bool rotated);
  void DrawMenu(gui::HDC dc, const gui::TRect& r);
  bool FDroppedDown = false;
};

// Sub-items: the title of a menu on a bar or a row of a menu that opens another menu.
class TdxBarSubItemControl : public TdxBarItemControl {
 public:
  using TdxBarItemControl::TdxBarItemControl;
  ~TdxBarSubItemControl() override;
  TCustomxpBarSubItem* SubItem() const;
  int GetWidth() override;
  int GetHeight() override;
  void Draw(gui::HDC dc, const gui::TRect& r, TdxBarDrawMode mode) override;
  bool CanClickItem() const override { return false; }
  bool ClosesMenusOnClick() const override { return false; }
  bool IsSubMenuItem() const override { return true; }
  void Activate(bool immediately) override;
  void Deactivate(bool immediately) override;
  void MouseDown(bool byMouse) override;
  void Click() override {}
  bool WantsKey(gui::WORD key) const override;
  void HandleKey(gui::WORD key) override;
  TCustomdxBarControl* GetChildWindow() const override;
  TdxBarSubMenuControl* GetSubMenuControl() const;
  // Opens the menu now; with `selectFirst` its first selectable link is selected.
  void OpenSubMenu(bool selectFirst);
  // Closes the menu (the item's close-up fires).
  void CloseSubMenu();

  // The one pending sub-item of the process (opening or closing after the delay), nil when none.
  static TdxBarSubItemControl* PendingControl();

 private:
  bool IsMainMenuTitle() const;
  void StartTimer(bool opening);
};

// The base of items that show a real window over their field while focused.
class TdxBarWinControl : public TdxBarItemControl {
 public:
  explicit TdxBarWinControl(TdxBarItemLink* link);
  ~TdxBarWinControl() override;
  bool Focused() const { return FFocused; }
  // Shows the edit window over the field and gives it the focus; false hides it and gives the
  // focus back to the window that had it.
  virtual void SetFocused(bool value);
  // The whole text of the edit window (no length cut).
  std::string GetText() const;
  void SetText(std::string_view text);
  ::TCustomXPEdit* EditWindow() const { return FEdit.get(); }
  // The field's rectangle (the link's rectangle without the caption part).
  virtual gui::TRect FieldRect() const;
  // The rectangle the edit window covers.
  virtual gui::TRect WindowRect() const { return FieldRect(); }
  void BeforeDestroyParentHandle() override;
  bool CanClickItem() const override;
  bool ClosesMenusOnClick() const override { return false; }
  void Deactivate(bool immediately) override;
  void Click() override;
  // Whether a press at the client point of the bar window still goes to the control while its
  // edit window has the focus (a combo's drop button).
  virtual bool TakesPressWhileFocused(gui::TPoint p) const { (void)p; return false; }

 protected:
  // The edit window's messages before its own handling; false swallows the message.
  virtual bool EditMessage(gui::TMessage& msg);
  // Commits the window's text to the item (Return, Tab).
  virtual void Commit();
  // The user changed the window's text: the item's current-text event.
  virtual void EditTextChanged();
  void DestroyEditWindow();
  std::unique_ptr<::TCustomXPEdit> FEdit;
  bool FFocused = false;
  bool FFocusing = false;
  gui::HWND FPrevFocusedWnd = nullptr;
};

class TdxBarEditControl : public TdxBarWinControl {
 public:
  using TdxBarWinControl::TdxBarWinControl;
  TxpBarEdit* Edit() const;
  int GetWidth() override;
  int GetHeight() override;
  int GetMinWidth() override;
  void Draw(gui::HDC dc, const gui::TRect& r, TdxBarDrawMode mode) override;
  gui::TRect FieldRect() const override;
  // The caption part's width (caption width + 11 where the caption shows, else 0).
  int CaptionPartWidth() const;
  bool ShowsCaption() const;

 protected:
  virtual void DrawField(gui::HDC dc, const gui::TRect& field, bool hot);
};

class TCustomdxBarComboControl : public TdxBarEditControl {
 public:
  using TdxBarEditControl::TdxBarEditControl;
  bool DroppedDown() const { return FDroppedDown; }
  // Not for read-only items. Opening asks the item to show its drop-down window at the field's
  // right-top corner in menus and on vertical bars, else at its left-bottom corner; closing
  // hides it and fires the item's close-up.
  void SetDroppedDown(bool value);
  gui::TRect DropDownButtonRect() const;
  gui::TRect WindowRect() const override;
  void Deactivate(bool immediately) override;
  void SetFocused(bool value) override;
  // A press on the drop button (anywhere on the field when the item shows no editor) opens the
  // drop-down; the release toggles only when it was already open at the press.
  void MouseDown(bool byMouse) override;
  void Click() override;
  bool OwnsWindow(gui::HWND hwnd) const override;
  bool TakesPressWhileFocused(gui::TPoint p) const override { return DropDownButtonRect().Contains(p); }

 protected:
  void DrawField(gui::HDC dc, const gui::TRect& field, bool hot) override;
  bool EditMessage(gui::TMessage& msg) override;
  bool FDroppedDown = false;
  bool FOnPressDroppedDown = false;
  bool FPressOnDropButton = false;
};

class TdxBarComboControl : public TCustomdxBarComboControl {
 public:
  using TCustomdxBarComboControl::TCustomdxBarComboControl;
  int LocalItemIndex() const { return FLocalItemIndex; }
  // Keeps the local index on the text: a negative index, an empty list or an entry that differs
  // from the text gives the text's best match.
  void SyncLocalItemIndex();
  // A row chosen in the drop-down list: the local index, with its entry in the field.
  void ChooseLocalItemIndex(int index);
  void SetFocused(bool value) override;

 protected:
  bool EditMessage(gui::TMessage& msg) override;
  void Commit() override;
  void EditTextChanged() override;
  int FLocalItemIndex = -1;
};

// The control classes of the register.
extern const TdxBarItemControlClassInfo ButtonControlClass;
extern const TdxBarItemControlClassInfo EditControlClass;
extern const TdxBarItemControlClassInfo CustomComboControlClass;
extern const TdxBarItemControlClassInfo ComboControlClass;
extern const TdxBarItemControlClassInfo SubItemControlClass;

// Registers the button, edit, custom combo, combo and sub-item classes with their controls
// (the module does it when its state is made).
void RegisterStandardItemControls();

}  // namespace xpbars
