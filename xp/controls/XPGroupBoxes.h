// Group boxes and radio groups of the control library (module XPGroupBoxes).
//
// TXPGroupBox frames a group of controls under a caption, drawn by the look-and-feel mode: 0 an
// etched frame in the system colours, 1 a flat frame with cut corners in the scheme's shadow colour
// and the caption in blue, 2 the active framework style (the layer has no group-box element, so the
// classic drawing stands in; the mode is never taken). Captions are antialiased with SmoothDraw.
//
// TXPRadioGroup builds one TXPGroupButton (the library's radio button bound to the group) per
// string of Items, arranges them in Columns and keeps the one of ItemIndex checked. While the
// group is loading (between BeginLoading and Loaded) ItemIndex is only stored; Loaded builds the
// buttons. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gui/StringLists.h"
#include "xp/XPControlBases.h"
#include "xp/controls/WinXPButtons.h"

using TXPGroupBoxOptions = uint8_t;
// The caption keeps the control's font in the framework style's drawing.
constexpr TXPGroupBoxOptions xgbIgnoreThemeFont = 1;

class TXPCustomGroupBox : public TXPCustomControl {
 public:
  explicit TXPCustomGroupBox(gui::TComponent* owner);
  std::string ClassName() const override { return "TXPCustomGroupBox"; }

  TXPGroupBoxOptions Options() const { return FOptions; }
  // Stores a changed value; repaints when a framework style draws.
  void SetOptions(TXPGroupBoxOptions value);

  void Dispatch(gui::TMessage& msg) override;

 protected:
  void CreateParams(gui::TCreateParams& params) override;
  // The framework's rectangle with its top moved down by the text height of "0" in the control's
  // font, then shrunk by 1 on every side, and by 1 more with Ctl3D.
  void AdjustClientRect(TRect& rect) override;
  void Paint() override;
  // The height of `text` in the control's font, measured on the screen.
  int FontTextHeight(std::string_view text);

 private:
  void PaintClassic();
  void PaintOwnLook();
  void StyleDrawGroupBox();
  // The caption rectangle (8, 0, 8 + text width, text height) of the stripped caption; empty
  // without a caption.
  TRect CaptionRect();
  void DrawCaption(const TRect& rect, TColor color);
  void WMNCCalcSize(gui::TMessage& msg);

  TXPGroupBoxOptions FOptions = 0;
};

class TXPGroupBox : public TXPCustomGroupBox {
 public:
  explicit TXPGroupBox(gui::TComponent* owner) : TXPCustomGroupBox(owner) {}
  std::string ClassName() const override { return "TXPGroupBox"; }
};

class TXPCustomRadioGroup;

// A radio button that belongs to one radio group: made and freed by the group only.
class TXPGroupButton : public TXPRadioButton {
 public:
  // Made with the group as owner and parent, appended to its list, hidden, with the group's
  // Enabled, Color and SmoothDraw, left 8 and the group's width less 16.
  explicit TXPGroupButton(TXPCustomRadioGroup* group);
  // Removes the button from its group's list.
  ~TXPGroupButton() override;
  std::string ClassName() const override { return "TXPGroupButton"; }

  void Dispatch(gui::TMessage& msg) override;

 protected:
  // The button's own handling, then the group's (so the group's key events fire).
  void KeyDown(gui::WORD& key, gui::TShiftState shift) override;
  void KeyPress(char16_t& key) override;

 private:
  TXPCustomRadioGroup* FGroup;
  bool FInClick = false;
};

class TXPCustomRadioGroup : public TXPCustomGroupBox {
 public:
  explicit TXPCustomRadioGroup(gui::TComponent* owner);
  ~TXPCustomRadioGroup() override;
  std::string ClassName() const override { return "TXPCustomRadioGroup"; }

  gui::TStringList& Items() { return *FItems; }
  // Assigns the strings, then updates the buttons.
  void SetItems(const gui::TStrings* items);
  int ItemIndex() const { return FItemIndex; }
  // While loading only stored; otherwise clamped to -1 .. button count - 1 and, when it differs,
  // the old button unchecked and the new one checked.
  void SetItemIndex(int value);
  int Columns() const { return FColumns; }
  // Clamped to 1..16; a change arranges the buttons and repaints.
  void SetColumns(int value);
  int ButtonCount() const { return static_cast<int>(FButtons.size()); }
  // The button of an item; raises EListError for an index out of range.
  TXPGroupButton* GetButtons(int index) const;

  // Places the buttons in columns in one deferred batch and shows them; only with a window, at
  // least one button, and not while loading.
  void ArrangeGroupButtons();
  // The buttons follow Items (count and captions), the one of ItemIndex is checked without a
  // click of the group, then they are arranged and the group repaints.
  void UpdateGroupButtons();

  void Loaded() override;
  void Dispatch(gui::TMessage& msg) override;
  void SmoothDrawChanged() override;

 protected:
  void CreateHandle() override;
  void Resize() override;

 private:
  friend class TXPGroupButton;
  void SetGroupButtonCount(int count);
  void ItemsChange();
  // A button was checked: unless updating, ItemIndex becomes its index, then CM_CHANGED and Click.
  void GroupButtonClick(TXPGroupButton* button);
  bool Reading() const;

  std::unique_ptr<gui::TStringList> FItems;
  std::vector<TXPGroupButton*> FButtons;
  int FItemIndex = -1;
  int FColumns = 1;
  bool FUpdating = false;
};

class TXPRadioGroup : public TXPCustomRadioGroup {
 public:
  explicit TXPRadioGroup(gui::TComponent* owner) : TXPCustomRadioGroup(owner) {}
  std::string ClassName() const override { return "TXPRadioGroup"; }
};
