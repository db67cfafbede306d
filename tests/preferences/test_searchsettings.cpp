// The text editor's last search in the client's options: defaults, the stored values in their
// order, reading them back, and nothing touched without a client.
#include <gtest/gtest.h>

#include "preferences/TextEditorSearchSettings.h"
#include "tests/preferences/PreferencesTestSupport.h"

namespace {

class SearchSettingsTest : public TPreferencesTest {
 protected:
  SearchSettingsTest() { client.OptionsManager = ComPtr<IOptionsManager>(NewInstance<TOptionsManager>()); }
  // The settings object outlives a test unless it is freed. By now the test's scoped client has
  // ended, so this late release has no client to write to.
  ~SearchSettingsTest() override { FreeTextEditorSearchSettings(); }

  static std::string Key() { return ServerKey("Client") + "\\SearchSettings"; }
  TPreferencesClient client;
};

TEST_F(SearchSettingsTest, AFirstStartGivesTheDefaultsAndFreeingWritesEveryValueInOrder) {
  TScopedClient scope(&client);
  // The reference points into the object that FreeTextEditorSearchSettings destroys, so it must
  // not be used after that call.
  TEasySearchSettings& s = GetEasySearchSettings();
  EXPECT_NE(nullptr, dynamic_cast<TTextEditorSearchSettings*>(&s));
  EXPECT_TRUE(s.PromptOnReplace);
  EXPECT_TRUE(s.ShowNotFound);
  EXPECT_EQ(estFolders, s.Target);
  EXPECT_EQ(esoEntireScope, s.Origin);
  EXPECT_FALSE(s.CaseSensitive);
  EXPECT_EQ(esdForward, s.Direction);

  // Freeing is what stores the values; there is no separate save step.
  FreeTextEditorSearchSettings();
  EXPECT_FALSE(EasySearchSettingsExist());
  TRegistry reg(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKeyReadOnly(Key()));
  const std::vector<std::string> expected = {
      "TextToFind",   "ReplaceWith",    "PromptOnReplace",  "CaseSensitive", "WholeWordsOnly",
      "RegularExpr",  "WrapSearch",     "ShowNotFound",     "ReplaceAll",    "InReplace",
      "FirstSearch",  "GotoLineNumber", "FileMask",         "IncludeSubDirs", "SearchHiddenText",
      "OpenInEditor", "Target",         "Direction",        "Scope",         "Origin"};
  // The vectors are compared position by position, so a new or moved value in the writing code has
  // to be matched here.
  EXPECT_EQ(expected, reg.GetValueNames());
  // Switches are stored as the strings "1" and "0", while the enumerations are stored as numbers:
  // estFolders as 2 and esoEntireScope as 1.
  EXPECT_EQ("s:1", UserValue(Key(), "PromptOnReplace"));
  EXPECT_EQ("s:1", UserValue(Key(), "ShowNotFound"));
  EXPECT_EQ("s:0", UserValue(Key(), "CaseSensitive"));
  EXPECT_EQ("n:2", UserValue(Key(), "Target"));
  EXPECT_EQ("n:1", UserValue(Key(), "Origin"));
  // An empty text is still written. It reads as "s:", whereas an absent value reads as "?".
  EXPECT_EQ("s:", UserValue(Key(), "TextToFind"));
}

TEST_F(SearchSettingsTest, ChangedValuesReadBackAfterRecreation) {
  TScopedClient scope(&client);
  {
    // The inner block ends the reference together with the object, so the checks below can only
    // use the recreated settings.
    TEasySearchSettings& s = GetEasySearchSettings();
    s.TextToFind = "Ωmega net";
    s.ReplaceWith = "VCC";
    s.PromptOnReplace = false;
    s.RegularExpr = true;
    s.GotoLineNumber = 42;
    s.FileMask = "*.SchDoc";
    s.Target = estOpenDocuments;
    s.Direction = esdBackward;
    s.Origin = esoFromCursor;
    FreeTextEditorSearchSettings();
  }
  TEasySearchSettings& s = GetEasySearchSettings();
  EXPECT_EQ("Ωmega net", s.TextToFind);
  EXPECT_EQ("VCC", s.ReplaceWith);
  EXPECT_FALSE(s.PromptOnReplace);
  EXPECT_TRUE(s.RegularExpr);
  // Not changed above, so its default of true must survive the round trip next to the changed
  // values.
  EXPECT_TRUE(s.ShowNotFound);
  EXPECT_EQ(42, s.GotoLineNumber);
  EXPECT_EQ("*.SchDoc", s.FileMask);
  EXPECT_EQ(estOpenDocuments, s.Target);
  EXPECT_EQ(esdBackward, s.Direction);
  EXPECT_EQ(esoFromCursor, s.Origin);
}

TEST_F(SearchSettingsTest, WithoutAClientNothingIsReadOrWritten) {
  // Stored beforehand so that a read without a client would show up as "stored" instead of the
  // empty default.
  WriteUserString(Key(), "TextToFind", "stored");
  TEasySearchSettings& s = GetEasySearchSettings();
  EXPECT_EQ("", s.TextToFind);
  s.ReplaceWith = "changed";
  FreeTextEditorSearchSettings();
  EXPECT_EQ("?", UserValue(Key(), "ReplaceWith"));
  FreeTextEditorSearchSettings();  // once more: nothing to free
}

}  // namespace
