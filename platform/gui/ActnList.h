// Actions: a command's user-interface state as menus and buttons show it.
#pragma once

#include <string>
#include <string_view>

#include "platform/gui/Classes.h"

namespace gui {

class TAction : public TComponent {
 public:
  explicit TAction(TComponent* owner) : TComponent(owner) {}
  std::string ClassName() const override { return "TAction"; }

  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string_view caption) { FCaption = std::string(caption); }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool value) { FChecked = value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool value) { FVisible = value; }

 private:
  std::string FCaption;
  bool FEnabled = true;
  bool FChecked = false;
  bool FVisible = true;
};

}  // namespace gui
