// Standard controls the dialogs use: labels, push buttons, panels, images, paint boxes and
// timers.
#pragma once

#include "platform/gui/Forms.h"

namespace gui {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout { tlTop, tlCenter, tlBottom };

class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* owner);
  std::string ClassName() const override { return "TLabel"; }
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
  bool ShowAccelChar = true;
  TWinControl* FocusControl = nullptr;
  void SetText(std::string_view text) override;
  void AdjustBounds();
  void Dispatch(TMessage& msg) override;

 protected:
  void Paint() override;
  UINT DrawTextFlags() const;
  TAlignment FAlignment = TAlignment::taLeftJustify;
  TTextLayout FLayout = TTextLayout::tlTop;
  bool FWordWrap = false;
  bool FAutoSize = true;
  bool FTransparent = false;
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
