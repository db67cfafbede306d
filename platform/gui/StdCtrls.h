// Standard controls the dialogs use: labels, push buttons, panels, images, paint boxes and
// timers.
#pragma once

#include "platform/gui/Forms.h"

namespace gui {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout { tlTop, tlCenter, tlBottom };

// A caption on its parent's surface (no window of its own). With AutoSize the label takes the size
// of its caption whenever the caption, the font or WordWrap change: measured on a screen DC with the
// expand-tabs flag (and word breaks when WordWrap), the new bounds follow the alignment rule:
// a right-justified label keeps its right edge; a label aligned to the top or bottom of its parent
// changes only its height, one aligned to the left or right only its width, and a client-aligned
// one neither. Its access key ("&" when ShowAccelChar) focuses FocusControl.
class TCustomLabel : public TGraphicControl {
 public:
  explicit TCustomLabel(TComponent* owner);
  std::string ClassName() const override { return "TCustomLabel"; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment a);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout l);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool w);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool a);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool t);
  // Where a caption that does not fit is shortened (only while AutoSize is off).
  TEllipsisPosition EllipsisPosition() const { return FEllipsisPosition; }
  void SetEllipsisPosition(TEllipsisPosition e);
  bool ShowAccelChar = true;
  TWinControl* FocusControl = nullptr;
  void SetText(std::string_view text) override;
  // Resizes the label to its caption by the rule above; nothing without AutoSize or while loading.
  virtual void AdjustBounds();
  void Loaded() override;
  void Dispatch(TMessage& msg) override;

 protected:
  // Fills the background unless transparent, then draws the caption with DoDrawText into the client
  // rectangle with the label's flags (DrawTextFlags).
  void Paint() override;
  // The text-drawing step, on Canvas() (its DC is the paint DC, or the screen DC while AdjustBounds
  // measures). With DT_CALCRECT in `flags` it only measures: `rect` keeps its top left and takes
  // the caption's size (an empty caption measures as one space). Otherwise it draws the caption in
  // `rect` with the label's font, placed by Layout (top, centred or at the bottom), shortened by
  // EllipsisPosition, and etched (highlight one pixel down and right under shadow) when disabled.
  // Descendants replace it to draw (and measure) their captions their own way.
  virtual void DoDrawText(TRect& rect, UINT flags);
  // The flags Paint hands to DoDrawText: expand tabs, word breaks with WordWrap, the alignment, and
  // no prefix without ShowAccelChar.
  UINT DrawTextFlags() const;
  TAlignment FAlignment = TAlignment::taLeftJustify;
  TTextLayout FLayout = TTextLayout::tlTop;
  TEllipsisPosition FEllipsisPosition = TEllipsisPosition::epNone;
  bool FWordWrap = false;
  bool FAutoSize = true;
  bool FTransparent = false;
};

class TLabel : public TCustomLabel {
 public:
  explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
  std::string ClassName() const override { return "TLabel"; }
};

// A push button with the classic face: it takes the focus when pressed, clicks on Space, on its
// access key and, as the form's dialog keys, on Enter while it is the active button (focused, or
// the Default one while no button has the focus) and on Escape when it is the Cancel button; a
// click sets the form's ModalResult.
class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* owner);
  std::string ClassName() const override { return "TButton"; }
  bool Default() const { return FDefault; }
  void SetDefault(bool d);
  bool Cancel = false;
  TModalResult ModalResult = mrNone;
  bool Down() const { return FDown; }
  // Focused, or the default button while the focus is on no button.
  bool IsActiveButton();
  void Click() override;
  void Dispatch(TMessage& msg) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void PaintWindow(HDC dc) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyUp(WORD& key, TShiftState shift) override;
  bool FDefault = false;
  bool FDown = false;
};

}  // namespace gui
