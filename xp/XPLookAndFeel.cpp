// The look-and-feel mode, the scheme colours and the control metrics.
#include "xp/XPLookAndFeel.h"

#include "platform/gui/Themes.h"
#include "xp/XPLookSwitch.h"

using namespace gui;

TColor XPWindowColor = clWindow;
TColor XPFaceColor = clBtnFace;
TColor XPSelectionColor = clHighlight;
TColor XPSelectionTextColor = clHighlightText;
TColor XPShadowColor = clBtnShadow;
TColor XPLightColor = clBtnHighlight;
TColor XPDisabledTextColor = clGrayText;

namespace {

// Set by the first InitControlMetrics call; the two sizes below are zero until then.
bool gMetricsDone = false;
TSize gCheckBoxSize{0, 0};
int gScrollBarSize = 0;

// The system's check-box bitmap divided into its 4 x 3 cells; the classic 13 x 13 cell when the
// system has no such bitmap.
TSize MeasureCheckBox() {
  HBITMAP bitmap = LoadBitmap(nullptr, OBM_CHECKBOXES);
  if (!bitmap) return {13, 13};
  TBitmapData data;
  // GetObject copies the dimensions into data, so the bitmap can be deleted before the result is
  // tested and both paths free it.
  const bool measured = GetObject(bitmap, data) != 0;
  DeleteObject(bitmap);
  if (!measured) return {13, 13};
  // A 52 x 39 bitmap gives 52 / 4 = 13 by 39 / 3 = 13.
  return {data.bmWidth / 4, data.bmHeight / 3};
}

}  // namespace

TLookAndFeelMode GetLookAndFeelMode() {
  // Tested first, so an active style wins whatever the look switch says.
  if (IsStyleActive()) return TLookAndFeelMode::lmStyle;
  return GetXPLookSwitch() ? TLookAndFeelMode::lmOwnLook : TLookAndFeelMode::lmClassic;
}

void InitColorScheme() {
  if (GetLookAndFeelMode() == TLookAndFeelMode::lmOwnLook) {
    XPWindowColor = RGBColor(255, 255, 255);
    XPFaceColor = RGBColor(239, 235, 222);
    XPSelectionColor = RGBColor(49, 106, 197);
    XPSelectionTextColor = RGBColor(255, 255, 255);
    XPShadowColor = RGBColor(196, 195, 191);
    XPLightColor = RGBColor(241, 241, 237);
    XPDisabledTextColor = RGBColor(161, 161, 146);
    return;
  }
  // Written again on each call, so that leaving lmOwnLook replaces the flat palette.
  XPWindowColor = clWindow;
  XPFaceColor = clBtnFace;
  XPSelectionColor = clHighlight;
  XPSelectionTextColor = clHighlightText;
  XPShadowColor = clBtnShadow;
  XPLightColor = clBtnHighlight;
  XPDisabledTextColor = clGrayText;
}

void InitControlMetrics() {
  if (gMetricsDone) return;
  // Set before the work, so a second call returns at once even if a step below failed by throwing.
  gMetricsDone = true;
  InitColorScheme();
  gCheckBoxSize = MeasureCheckBox();
  // Fixed from here on: a later change of mode can renew the colours through InitColorScheme, but
  // not this size.
  gScrollBarSize = GetLookAndFeelMode() == TLookAndFeelMode::lmOwnLook ? 17 : GetSystemMetrics(SM_CXHSCROLL);
}

TSize GetCheckBoxSize() { return gCheckBoxSize; }

int GetScrollBarSize() { return gScrollBarSize; }
