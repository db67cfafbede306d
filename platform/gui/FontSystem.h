// The questions font substitution asks the window system about logical fonts: whether a screen
// exists to make fonts for, which face a font made from a record really gets, which installed
// family the system substitutes for a face it lacks, the installed families, and the character set
// of the default user-interface font. The layer's back-end answers them; tests install a fake.
// Main thread.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/Winapi.h"

namespace gui {

class TFontSystem {
 public:
  virtual ~TFontSystem() = default;
  // Whether fonts can be made and measured (a screen exists).
  virtual bool HasScreen() = 0;
  // The face name the system reports for a font made from the record, as it spells it.
  virtual std::string ReportedFace(const TLogFont& font) = 0;
  // The installed family the system substitutes for the record's face, weight and slant; empty
  // when it cannot tell.
  virtual std::string SubstitutedFace(const TLogFont& font) = 0;
  // The installed font families for a character set.
  virtual std::vector<std::string> InstalledFamilies(BYTE charset) = 0;
  // The character set of the default user-interface font.
  virtual BYTE DefaultCharset() = 0;
};

// The installed font system: the back-end's unless a test installed another.
TFontSystem& GetFontSystem();
// Installs a font system (nil: the back-end's again); answers the one it replaces (nil for the
// back-end's). The caller keeps ownership.
TFontSystem* SetFontSystem(TFontSystem* system);

}  // namespace gui
