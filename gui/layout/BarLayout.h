// The placement of one toolbar of one window kind in a document window.
#pragma once

#include <cstdint>
#include <string>

#include "gui/layout/LayoutTypes.h"

class TBarLayout {
 public:
  std::string BarName;  // the command tree's name
  TBarState State = eBSDocked;
  TDockSite DockSite = eDSTop;
  int32_t DockRow = 0;
  // Pixels from the row's start; 10000 minus a small number marks a bar aligned to the row's right
  // end (the layout file's "BarAlign").
  int32_t DockOffset = 0;
  int32_t FloatLeft = 0;
  int32_t FloatTop = 0;
  int32_t FloatWidth = 1000;  // also the docked extent when right alignment is decided
  bool Active = true;
  std::string Hotkey;
  std::string DocumentKind;  // the window kind the placement belongs to
};
