// What a control changes while the mouse is over it: the font colour, the font style and the
// cursor, each switched on by its own Track property.
#pragma once

#include <string>

#include "platform/gui/Controls.h"

class TXPHotTrack : public gui::TPersistent {
 public:
  std::string ClassName() const override { return "TXPHotTrack"; }
  // From another TXPHotTrack: all six properties; anything else as a persistent object does.
  void Assign(const gui::TPersistent* source) override;

  bool TrackFontColor = false;
  TColor HotFontColor = gui::clHotLight;
  bool TrackFontStyle = false;
  gui::TFontStyles HotFontStyle = gui::fsUnderline;
  bool TrackCursor = false;
  gui::TCursor HotCursor = gui::crHandPoint;
};
