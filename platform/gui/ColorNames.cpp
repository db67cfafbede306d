/*
 * Maps colours to names and back through one constant table, searched from the front in both
 * directions. Formatting first runs the installed conversion and falls back to hexadecimal digits;
 * parsing tries the names, then a whole number, and does not run the conversion. The conversion is
 * one value for the process, so its setter hands back the old one for the caller to restore.
 */
#include "platform/gui/ColorNames.h"

#include <cstdio>

#include "base/RT_Exceptions.h"
#include "base/RT_Numbers.h"
#include "base/RT_Text.h"

namespace gui {
namespace {

struct TColorName {
  TColor Color;
  const char* Name;
};

constexpr TColorName kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clHotLight, "clHotLight"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuBar, "clMenuBar"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};

// Built on first use, so that it exists even for a caller that runs during static initialisation.
TColorNameConversion& Conversion() {
  static TColorNameConversion conversion;
  return conversion;
}

}  // namespace

bool ColorToIdent(TColor color, std::string& ident) {
  // Calling an empty std::function throws, hence the test.
  if (Conversion()) color = Conversion()(color);
  for (const TColorName& entry : kColorNames)
    if (entry.Color == color) {
      ident = entry.Name;
      return true;
    }
  return false;
}

std::string ColorToString(TColor color) {
  std::string ident;
  if (ColorToIdent(color, ident)) return ident;
  char text[16];
  // Padded with zeros to 8 digits: a nameless 0x1234 gives "$00001234". With the dollar sign and
  // the terminating zero this takes 10 of the 16 bytes.
  std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(color));
  return text;
}

bool IdentToColor(std::string_view ident, TColor& color) {
  for (const TColorName& entry : kColorNames)
    if (AsciiSameText(ident, entry.Name)) {
      color = entry.Color;
      return true;
    }
  return false;
}

bool TryStringToColor(std::string_view text, TColor& color) {
  if (IdentToColor(text, color)) return true;
  // Parsed into a local, so that a failure leaves the caller's colour as it was.
  int32_t value = 0;
  if (!TryStrToInt(text, value)) return false;
  color = static_cast<TColor>(value);
  return true;
}

TColor StringToColor(std::string_view text) {
  TColor color = 0;
  if (!TryStringToColor(text, color)) throw EConvertError("'" + std::string(text) + "' is not a valid colour");
  return color;
}

TColorNameConversion SetColorNameConversion(TColorNameConversion conversion) {
  // The old function is moved out before its place is filled, so it can be answered without a
  // copy.
  TColorNameConversion previous = std::move(Conversion());
  Conversion() = std::move(conversion);
  return previous;
}

}  // namespace gui
