// A frame: a plain container for a group of controls that paints nothing of its own, so its
// parent's background shows through it (panel frames and popups derive from it).
#pragma once

#include "platform/gui/Controls.h"

namespace gui {

class TFrame : public TCustomControl {
 public:
  // 320 x 240, no children, its parent's background.
  explicit TFrame(TComponent* owner);
  std::string ClassName() const override { return "TFrame"; }

 protected:
  void WndProc(TMessage& msg) override;
  void Paint() override {}
};

}  // namespace gui
