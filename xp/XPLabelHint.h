// The hint window of a label that reveals its caption while the label is too narrow to show it
// (TXPCustomLabel::ShowRevealHint): the label's caption in the label's font, colour, alignment and
// layout, inset by the window's border width at the left and top.
#pragma once

#include "platform/gui/Hints.h"

class TXPCustomLabel;

class TLabelHintWindow : public gui::THintWindow {
 public:
  // `label` outlives the window (the label owns it).
  TLabelHintWindow(gui::TComponent* owner, TXPCustomLabel* label);
  std::string ClassName() const override { return "TLabelHintWindow"; }
  TXPCustomLabel* Label() const { return FLabel; }
  // Answers the erase-background message without erasing: Paint covers the whole window.
  void Dispatch(gui::TMessage& msg) override;

 protected:
  // Transparent for input as well (layered and transparent): the window lies over the label, and
  // the pointer moving on over it stays over the label.
  void CreateParams(gui::TCreateParams& params) override;
  // The active style's tooltip background over the client rectangle grown by 4, or without a style
  // the window's colour over the client rectangle; then the caption with DrawControlText into the
  // client rectangle less BorderWidth at the left and top (dcfMultiline when the label wraps
  // words, no ellipsis, line spacing 100).
  void Paint() override;

 private:
  TXPCustomLabel* FLabel;
};
