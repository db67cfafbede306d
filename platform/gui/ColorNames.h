// Colour names: the standard colours ("clRed") and the system colours ("clBtnFace") by name and
// back, and colours as text ("clWindow", or "$00FF8040" for a colour without a name).
//
// An installable conversion runs on every colour before it is named (the program installs the
// older form of system colours, $80000000 to $80FFFFFF, as $FF000000 plus the low 24 bits). Main
// thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/gui/Graphics.h"

namespace gui {

// The name of the colour (after the installed conversion); false when it has none.
bool ColorToIdent(TColor color, std::string& ident);
// The name, else "$" and 8 upper-case hexadecimal digits.
std::string ColorToString(TColor color);
// The colour of a name (without regard to case); false for a name outside the table.
bool IdentToColor(std::string_view ident, TColor& color);
// The reverse of ColorToString: a name, else a whole number (decimal, or hexadecimal after "$");
// false (the colour untouched) for any other text.
bool TryStringToColor(std::string_view text, TColor& color);
// As TryStringToColor; raises EConvertError "'x' is not a valid colour" for another text.
TColor StringToColor(std::string_view text);

using TColorNameConversion = std::function<TColor(TColor)>;
// Installs the conversion (empty: none); answers the one it replaces.
TColorNameConversion SetColorNameConversion(TColorNameConversion conversion);

}  // namespace gui
