// Sizing a top-level window by an edge or corner: WM_SIZING carries the edge (WMSZ_*) in wParam
// and the screen rectangle the window is about to take in lParam (a TRect* the handler may
// adjust). Windows that snap their size while the user sizes them answer it.
#pragma once

#include "platform/gui/Winapi.h"

namespace gui {

constexpr UINT WM_SIZING = 0x0214;
constexpr WPARAM WMSZ_LEFT = 1;
constexpr WPARAM WMSZ_RIGHT = 2;
constexpr WPARAM WMSZ_TOP = 3;
constexpr WPARAM WMSZ_TOPLEFT = 4;
constexpr WPARAM WMSZ_TOPRIGHT = 5;
constexpr WPARAM WMSZ_BOTTOM = 6;
constexpr WPARAM WMSZ_BOTTOMLEFT = 7;
constexpr WPARAM WMSZ_BOTTOMRIGHT = 8;

}  // namespace gui
