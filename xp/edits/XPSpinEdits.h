// Two families on the own-drawn edit (xp/edits/XPEdits.h). The spin edit (TXPSpinEdit) is an
// integer edit with an up-down pair (xp/controls/XPUpDown.h) inside its right edge, stepping by
// Increment within optional bounds (none while MinValue and MaxValue are both 0). The button edit
// (TXPCustomButtonEdit) holds one push button inside its right edge and draws it in the library's
// looks with a glyph its descendants choose (TXPButtonEdit: the ellipsis). A transparent edit
// shows its button only while it is focused or under the mouse. Main thread.
#pragma once

#include "platform/gui/SpeedButton.h"
#include "xp/controls/XPSpinEditTarget.h"
#include "xp/controls/XPUpDown.h"
#include "xp/edits/XPEdits.h"

class TBaseXPSpinEdit : public TCustomXPEdit, public IXPSpinEditTarget {
 public:
  explicit TBaseXPSpinEdit(gui::TComponent* owner);
  std::string ClassName() const override { return "TBaseXPSpinEdit"; }

  bool EditorEnabled() const { return FEditorEnabled; }
  void SetEditorEnabled(bool v) { FEditorEnabled = v; }
  TXPUpDown* Button() const { return FUpDown; }

  TRect GetEditRect() override;
  TRect GetButtonRect() override;
  int GetAutoWidth() override;
  void Dispatch(gui::TMessage& msg) override;

  // ---- IXPSpinEditTarget ----
  bool SpinReadOnly() override { return ReadOnly(); }
  void SpinStepUp() override { StepUp(); }
  void SpinStepDown() override { StepDown(); }

 protected:
  virtual void ValidateValue() = 0;
  virtual void StepUp() = 0;
  virtual void StepDown() = 0;
  // "+", "-", a digit, ".", or a control character other than Enter; without EditorEnabled no
  // printable character and no Backspace.
  virtual bool IsValidChar(char16_t c);
  // The up-down shows unless the edit is transparent and neither designed, focused, hot nor under
  // the mouse inside the up-down.
  void UpdateButtonVisibility() override;

  void AdjustClientRect(TRect& rect) override;
  void Paint() override;
  void KeyDown(gui::WORD& key, gui::TShiftState shift) override;
  void KeyPress(char16_t& key) override;

  bool FEditorEnabled = true;
  TXPUpDown* FUpDown = nullptr;

 private:
  bool FConstructed = false;
};

class TCustomXPSpinEdit : public TBaseXPSpinEdit {
 public:
  explicit TCustomXPSpinEdit(gui::TComponent* owner) : TBaseXPSpinEdit(owner) {}
  std::string ClassName() const override { return "TCustomXPSpinEdit"; }

  int MinValue() const { return FMinValue; }
  void SetMinValue(int v) { FMinValue = v; }
  int MaxValue() const { return FMaxValue; }
  void SetMaxValue(int v) { FMaxValue = v; }
  int Increment = 1;
  // The trimmed text as an integer; an empty or non-integer text reads as MinValue.
  int Value();
  // When it differs from Value: the text becomes the value brought into the bounds.
  void SetValue(int v);
  // The value brought into the bounds (unchanged without bounds).
  int CheckValue(int v) const;

 protected:
  void ValidateValue() override;
  void StepUp() override;
  void StepDown() override;

  int FMinValue = 0, FMaxValue = 0;
};

class TXPSpinEdit : public TCustomXPSpinEdit {
 public:
  explicit TXPSpinEdit(gui::TComponent* owner) : TCustomXPSpinEdit(owner) {}
  std::string ClassName() const override { return "TXPSpinEdit"; }
};

// The button inside a button edit: its state for images is 4 disabled, 3 pressed, 2 hot, else 1.
class TXPEditButton : public gui::TSpeedButton {
 public:
  explicit TXPEditButton(gui::TComponent* owner);
  std::string ClassName() const override { return "TXPEditButton"; }
  bool Hot() const { return FHot; }
  int ButtonState() const;
  void Dispatch(gui::TMessage& msg) override;

 protected:
  // The parent edit draws the button.
  void Paint() override;
  void MouseEnter(gui::TMessage& msg) override;
  void MouseLeave(gui::TMessage& msg) override;

 private:
  bool FHot = false;
};

class TXPCustomButtonEdit : public TCustomXPEdit {
 public:
  explicit TXPCustomButtonEdit(gui::TComponent* owner);
  ~TXPCustomButtonEdit() override;
  std::string ClassName() const override { return "TXPCustomButtonEdit"; }

  bool ShowButton() const { return FShowButton; }
  void SetShowButton(bool v);
  TColor HotColor() const { return FHotColor; }
  void SetHotColor(TColor c) { FHotColor = c; }
  TAlphaBitmap& ButtonImage() { return *FButtonImage; }
  TAlphaBitmap& DropDownGlyph() { return *FDropDownGlyph; }
  bool WantsReturn = false;
  bool StretchButtonImage = true;
  TXPEditButton* Button() const { return FButton; }
  gui::TNotifyEvent OnButtonClick;

  TRect GetEditRect() override;
  TRect GetButtonRect() override;
  int GetAutoWidth() override;
  // Clicks the button when ShowButton is on.
  virtual void ClickButton();
  // Draws the button into its canvas: the face in the look, then the glyph.
  virtual void DrawButton(TXPEditButton* button);
  void Dispatch(gui::TMessage& msg) override;

 protected:
  virtual void AdjustButtonArea(TRect& rect);
  virtual void DrawButtonGlyph(TXPEditButton* button, const TRect& rect);
  virtual bool IsButtonVisible(TXPEditButton* button, bool shown);
  virtual void DoButtonClick() {}
  virtual gui::TGraphic* GetButtonGlyph(TXPEditButton* button) = 0;
  void UpdateButtonVisibility() override;

  void AdjustClientRect(TRect& rect) override;
  void Paint() override;
  void KeyDown(gui::WORD& key, gui::TShiftState shift) override;

  TXPEditButton* FButton = nullptr;

 private:
  friend class TXPEditButton;
  void ButtonClicked();
  bool FShowButton = true;
  TColor FHotColor = gui::clDefault;
  std::unique_ptr<TAlphaBitmap> FButtonImage, FDropDownGlyph;
};

// The button edit with the ellipsis button.
class TXPButtonEdit : public TXPCustomButtonEdit {
 public:
  explicit TXPButtonEdit(gui::TComponent* owner) : TXPCustomButtonEdit(owner) {}
  std::string ClassName() const override { return "TXPButtonEdit"; }

 protected:
  gui::TGraphic* GetButtonGlyph(TXPEditButton* button) override;
};
