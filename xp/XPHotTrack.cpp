// What a control changes while the mouse is over it.
#include "xp/XPHotTrack.h"

void TXPHotTrack::Assign(const gui::TPersistent* source) {
  if (const auto* other = dynamic_cast<const TXPHotTrack*>(source)) {
    TrackFontColor = other->TrackFontColor;
    HotFontColor = other->HotFontColor;
    TrackFontStyle = other->TrackFontStyle;
    HotFontStyle = other->HotFontStyle;
    TrackCursor = other->TrackCursor;
    HotCursor = other->HotCursor;
    return;
  }
  gui::TPersistent::Assign(source);
}
