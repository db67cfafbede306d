// What text-input controls need of the windowing layer beyond the basic text calls: measuring a
// text's partial extents, placing the input method's composition window and giving it a font (its
// notifications included), the system's wheel setting, and the button styles and messages that
// owner-drawn buttons answer.
#pragma once

#include <string_view>
#include <vector>

#include "platform/gui/Winapi.h"

namespace gui {

// Measures the text in the DC's font. `partialExtents` (when not nil) receives one entry per
// character (code point): the width of the text up to and including it. `fit` (when not nil)
// receives how many characters fit wholly into maxExtent (-1: no limit, all of them); `size` the
// whole text's width and height. Answers 0 for an unknown DC.
BOOL GetTextExtentExPoint(HDC dc, std::string_view text, int maxExtent, int* fit, std::vector<int>* partialExtents,
                          TSize& size);

// ---- The input method ----

constexpr UINT WM_IME_NOTIFY = 0x0282;
constexpr WPARAM IMN_SETOPENSTATUS = 0x0008;
constexpr WPARAM IMN_SETCOMPOSITIONWINDOW = 0x000B;
constexpr DWORD CFS_DEFAULT = 0x0000;
constexpr DWORD CFS_POINT = 0x0002;

struct TCompositionForm {
  DWORD dwStyle = CFS_DEFAULT;
  TPoint ptCurrentPos;  // client coordinates of the context's window
  TRect rcArea;
};

// Where the input method shows what is being composed: with CFS_POINT at the point (the cursor
// rectangle the platform's input method is given starts there, as high as the composition font),
// with CFS_DEFAULT at the caret. The window gets WM_IME_NOTIFY with IMN_SETCOMPOSITIONWINDOW.
BOOL ImmSetCompositionWindow(HIMC context, const TCompositionForm& form);
// The font the input method composes in (its height gives the cursor rectangle's height).
BOOL ImmSetCompositionFont(HIMC context, const TLogFont& font);
// What the context holds; false for a context without a setting.
bool ImmGetCompositionWindow(HIMC context, TCompositionForm& form);
bool ImmGetCompositionFont(HIMC context, TLogFont& font);
// Opens or closes the input method of the context's window: the window gets WM_IME_NOTIFY with
// IMN_SETOPENSTATUS.
BOOL ImmSetOpenStatus(HIMC context, BOOL open);

// ---- System settings ----

constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
// SPI_GETWHEELSCROLLLINES: the lines one wheel notch scrolls (the platform's style hint) into the
// UINT at `value`. Other actions answer 0.
BOOL SystemParametersInfo(UINT action, UINT param, void* value, UINT winIni);

// ---- Buttons ----

// The caption of a push button or check control wraps into lines.
constexpr DWORD BS_MULTILINE = 0x00002000;
// lParam not 0: the button shows the shield icon of actions that need elevation.
constexpr UINT BCM_SETSHIELD = 0x160C;

}  // namespace gui
