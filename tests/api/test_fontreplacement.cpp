/*
 * Runs the font replacement against a scripted font system, so the results do not depend on the
 * fonts of the machine that runs the tests. The fixture installs the fake and empties the
 * replacement cache around each test. Records then go to ReplaceFont, which edits them in place
 * and returns whether it changed anything. What was decided shows in the record, and whether the
 * font system was asked shows in the fake's counter. One test also saves the cache to the options
 * store and resets it, to stand for a restart.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "api/Api.h"
#include "api/TranslationExports.h"
#include "common/RT_ApiImports.h"
#include "common/RT_FontReplacement.h"
#include "platform/gui/FontSystem.h"
#include "tests/common/LocationsTestSupport.h"

namespace font_replacement_tests {

using gui::TLogFont;

// A machine with a few faces; a face it lacks reports and substitutes "DejaVu Sans", except the
// faces listed as having no substitute.
class TFakeFontSystem : public gui::TFontSystem {
 public:
  bool Screen = true;
  std::set<std::string> Installed{"Arial", "Microsoft Sans Serif", "Courier New", "Tahoma", "DejaVu Sans"};
  std::set<std::string> NoSubstitute;
  // Counts the calls of SubstitutedFace; a count that stays the same across ReplaceFont shows that
  // the substitute came from somewhere else.
  int Substitutions = 0;

  bool HasScreen() override { return Screen; }
  // The set lookup is exact, so "tahoma" would be reported as "DejaVu Sans" although "Tahoma" is
  // installed.
  std::string ReportedFace(const TLogFont& font) override {
    return Installed.count(font.lfFaceName) ? font.lfFaceName : "DejaVu Sans";
  }
  std::string SubstitutedFace(const TLogFont& font) override {
    ++Substitutions;
    return NoSubstitute.count(font.lfFaceName) ? "" : "DejaVu Sans";
  }
  std::vector<std::string> InstalledFamilies(gui::BYTE) override { return {Installed.begin(), Installed.end()}; }
  gui::BYTE DefaultCharset() override { return gui::ANSI_CHARSET; }
};

TLogFont FontRecord(const std::string& face, gui::BYTE charset, int weight = gui::FW_NORMAL, bool italic = false) {
  TLogFont font;
  font.lfFaceName = face;
  font.lfCharSet = charset;
  font.lfWeight = weight;
  font.lfItalic = italic ? 1 : 0;
  return font;
}

class FontReplacement : public TInstallationTest {
 protected:
  // The options manager is bound because the cache is saved and read back through it.
  FontReplacement() {
    BindClientAPI_GetOptionsManager(&ClientAPI_GetOptionsManager);
    ResetFontReplacementCache();
    gui::SetFontSystem(&Fonts);
  }
  // The body runs before the member Fonts is destroyed, so the pointer to it is withdrawn while
  // the object still exists.
  ~FontReplacement() override {
    gui::SetFontSystem(nullptr);
    ResetFontReplacementCache();
    UnbindClientAPI();
  }
  TFakeFontSystem Fonts;
};

TEST_F(FontReplacement, LegacyFacesInstalledFacesAndCharacterSets) {
  const struct {
    const char* Face;
    gui::BYTE Charset;
    const char* NewFace;
    gui::BYTE NewCharset;
    bool Changed;
  } cases[] = {
      {"Helv", gui::ANSI_CHARSET, "Arial", gui::ANSI_CHARSET, true},
      {"helv", gui::DEFAULT_CHARSET, "Arial", gui::ANSI_CHARSET, true},
      {"MS Sans Serif", gui::DEFAULT_CHARSET, "Microsoft Sans Serif", gui::ANSI_CHARSET, true},
      {"Courier", gui::DEFAULT_CHARSET, "Courier New", gui::ANSI_CHARSET, true},
      {"Tahoma", gui::DEFAULT_CHARSET, "Tahoma", gui::DEFAULT_CHARSET, false},
      {"Tahoma", gui::ANSI_CHARSET, "Tahoma", gui::ANSI_CHARSET, false},
      {"Tahoma", 238, "Tahoma", gui::ANSI_CHARSET, true},
      {"Made Up Face", gui::DEFAULT_CHARSET, "DejaVu Sans", gui::ANSI_CHARSET, true},
  };
  // A replaced face turns DEFAULT_CHARSET into ANSI_CHARSET, while an installed face keeps it.
  // Tahoma with 238 keeps its face, but the new character set alone counts as a change.
  for (const auto& c : cases) {
    TLogFont font = FontRecord(c.Face, c.Charset);
    EXPECT_EQ(ReplaceFont(font), c.Changed) << c.Face << "/" << int(c.Charset);
    EXPECT_EQ(font.lfFaceName, c.NewFace) << c.Face;
    EXPECT_EQ(font.lfCharSet, c.NewCharset) << c.Face << "/" << int(c.Charset);
  }
  // A face without a substitute stays, and only the character set may change.
  Fonts.NoSubstitute = {"Lonely"};
  TLogFont lonely = FontRecord("Lonely", gui::DEFAULT_CHARSET);
  EXPECT_FALSE(ReplaceFont(lonely));
  EXPECT_EQ(lonely.lfFaceName, "Lonely");
}

TEST_F(FontReplacement, WithoutAScreenNothingChanges) {
  Fonts.Screen = false;
  // Both the face and the character set of this record would be changed if there were a screen.
  TLogFont font = FontRecord("Helv", 238);
  EXPECT_FALSE(ReplaceFont(font));
  EXPECT_EQ(font.lfFaceName, "Helv");
  EXPECT_EQ(font.lfCharSet, 238);
}

TEST_F(FontReplacement, CacheKeys) {
  EXPECT_EQ(FontCacheKey("Tahoma", kFontStyleBold | kFontStyleItalic), "Tahoma, Bold, Italic");
  EXPECT_EQ(FontCacheKey("Arial", kFontStyleUnderline), "Arial, Underline");
  EXPECT_EQ(FontCacheKey("Arial", 0), "Arial");
  EXPECT_EQ(FontCacheKey("Arial", 15), "Arial, Bold, Italic, Underline, StrikeOut");
  // Weight 700 gives the bold bit and 600 does not.
  EXPECT_EQ(FontStyleBits(FontRecord("A", 0, 700, true)), kFontStyleBold | kFontStyleItalic);
  EXPECT_EQ(FontStyleBits(FontRecord("A", 0, 600)), 0);
  // The section ends in the system locale id, which keeps decisions made under different locales
  // apart.
  EXPECT_EQ(FontCacheSection(), "FontSubstitution\\" + std::to_string(GetSystemDefaultLCID()));
}

TEST_F(FontReplacement, DecisionsAreCachedAndReadBackAtTheNextStart) {
  TLogFont bold = FontRecord("Made Up Face", gui::DEFAULT_CHARSET, 700, true);
  EXPECT_TRUE(ReplaceFont(bold));
  EXPECT_EQ(Fonts.Substitutions, 1);
  // The different case must still find the entry made for "Made Up Face", otherwise the counter
  // would go to 2.
  TLogFont again = FontRecord("made up face", gui::DEFAULT_CHARSET, 700, true);
  EXPECT_TRUE(ReplaceFont(again));
  EXPECT_EQ(again.lfFaceName, "DejaVu Sans");
  EXPECT_EQ(Fonts.Substitutions, 1);  // from the cache
  TLogFont tahoma = FontRecord("Tahoma", gui::DEFAULT_CHARSET);
  EXPECT_FALSE(ReplaceFont(tahoma));  // remembered as itself

  SaveFontReplacementCache();
  ComPtr<IOptionsReader> reader;
  ASSERT_EQ(CallClientAPI_GetOptionsManager()->GetOptionsReader("Client", "", reader.Put()), S_OK);
  std::string value;
  // The value name is the cache key, with the face spelled as in the first request and its styles
  // appended.
  ASSERT_EQ(reader->ReadString(FontCacheSection(), "Made Up Face, Bold, Italic", "", value), S_OK);
  EXPECT_EQ(value, "DejaVu Sans");
  ASSERT_EQ(reader->ReadString(FontCacheSection(), "Tahoma", "", value), S_OK);
  EXPECT_EQ(value, "Tahoma");

  // The next start: the machine no longer substitutes, the stored decision still holds.
  ResetFontReplacementCache();
  // With no substitute on offer any more, a changed record can come from nothing but the stored
  // decision.
  Fonts.NoSubstitute = {"Made Up Face"};
  TLogFont next = FontRecord("Made Up Face", gui::DEFAULT_CHARSET, 700, true);
  EXPECT_TRUE(ReplaceFont(next));
  EXPECT_EQ(next.lfFaceName, "DejaVu Sans");
  EXPECT_EQ(Fonts.Substitutions, 1);
  // Another style of the same face was never decided.
  TLogFont plain = FontRecord("Made Up Face", gui::DEFAULT_CHARSET);
  // The key without styles has no stored entry, so the font system's present answer counts, and
  // that is now none.
  EXPECT_FALSE(ReplaceFont(plain));
}

TEST_F(FontReplacement, TheExportAnswersMinusOneForAChange) {
  TLogFont helv = FontRecord("Helv", gui::DEFAULT_CHARSET);
  EXPECT_EQ(ClientAPI_UpdateFont(&helv), -1);
  EXPECT_EQ(helv.lfFaceName, "Arial");
  TLogFont tahoma = FontRecord("Tahoma", gui::DEFAULT_CHARSET);
  EXPECT_EQ(ClientAPI_UpdateFont(&tahoma), 0);
  // A null record is answered like an unchanged font.
  EXPECT_EQ(ClientAPI_UpdateFont(nullptr), 0);
}

}  // namespace font_replacement_tests
