/*
 * Checks the tokenizer for text files, from decoding bytes and splitting them into tokens to
 * reporting errors. Most tests write bytes to a file in a folder of their own, read it back
 * through a tokenizer and compare token codes, strings or line numbers. Dialogs and message boxes
 * are routed to recorders in the fixture, which lets a test script the user's answers and inspect
 * what was shown. The last test needs no file: it compares the reserved-word table with a plain
 * search.
 */
#include "catalog/FileTokenizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/RT_Text.h"
#include "xp/forms/ClientMessageDialog.h"
#include "platform/MessageBox.h"

namespace {

using B = TMessageDialogButton;

struct TToken {
  int code;
  std::string text;
  friend bool operator==(const TToken&, const TToken&) = default;
};

// Lets a failed comparison print tokens in readable form, such as (3 [Name]).
std::ostream& operator<<(std::ostream& out, const TToken& t) { return out << "(" << t.code << " [" << t.text << "])"; }

// A reader with a small keyword table.
class TKeywordTokenizer : public TFileTokenizer {
 public:
  using TFileTokenizer::TFileTokenizer;

 protected:
  // The base words come first, since the word End with code 0 is not added here. Additions are
  // bracketed by BeginUpdate and EndUpdate, after which the table is sorted for lookups.
  void AddReservedWords(TReservedWords& words) override {
    TFileTokenizer::AddReservedWords(words);
    words.BeginUpdate();
    words.Add("Server", 43);
    words.Add("UpdatesUI", 43);
    words.Add("Command", 45);
    words.Add("server", 99);  // a word added again keeps its first code
    words.EndUpdate();
  }
};

// Answers scripted results and keeps what it was shown.
class TScriptedPresenter : public IClientMessageDialogPresenter {
 public:
  TMessageDialogMetrics MeasureDialog(const std::string&) override { return {}; }
  // Answers are used up from the front, one for each dialog. When none are left the result is 7,
  // which the tokenizer takes as No, so a test without a script goes on after errors.
  int ShowModal(const TClientMessageForm& form) override {
    shown.push_back(form);
    const int answer = answers.empty() ? 7 : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return answer;
  }
  std::vector<int> answers;
  std::vector<TClientMessageForm> shown;
};

class Tokenizer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the test's name, so tests do not share files. It is removed first in case
    // an earlier run left something behind.
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("zeb-tokenizer-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    SetClientMessageDialogPresenter(&presenter);
    SetMessageBoxBackEnd([this](const TMessageBoxRequest& r) {
      boxes.push_back(r);
      return mrOk;
    });
  }
  // These hooks are global and two of them refer to this fixture, so they must be cleared before
  // it is destroyed. The file reader is reset here too, for the test that replaces it.
  void TearDown() override {
    SetClientMessageDialogPresenter(nullptr);
    SetMessageBoxBackEnd({});
    TFileTokenizer::SetFileReader({});
    std::filesystem::remove_all(folder_);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (folder_ / name).string();
    // Binary mode keeps line ends and zero bytes as given. The temporary stream closes at the end
    // of the statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Every token up to the end of the text, with its current string.
  std::vector<TToken> Tokens(const std::string& bytes, TFileTokenizer::TMode mode = TFileTokenizer::TMode::Normal) {
    TKeywordTokenizer tokenizer(Write("t.txt", bytes), mode);
    std::vector<TToken> tokens;
    // The limit of 100 tokens turns a tokenizer that never reaches the end into a failed
    // comparison instead of a hang. The end token itself is not recorded.
    for (int guard = 0; guard < 100 && tokenizer.GetNextToken() != tkEOF; ++guard)
      tokens.push_back({tokenizer.CurrentToken(), tokenizer.CurrentString()});
    return tokens;
  }

  std::filesystem::path folder_;
  TScriptedPresenter presenter;
  std::vector<TMessageBoxRequest> boxes;
};

TEST_F(Tokenizer, Grammar) {
  // In these rows 3 marks words, strings and single symbols, 4 integers, 1 the equals sign and 0
  // the word End; 43 and 45 come from the keyword table. A point or exponent counts only with a
  // digit after it: "1.5" is one token, but "1." gives 1 and a point. A quoted keyword stays a
  // string, and "//" starts a comment only where a token could start, not inside "a//b".
  const struct {
    const char* text;
    std::vector<TToken> tokens;
  } cases[] = {
      {"Name='it''s'", {{3, "Name"}, {1, "="}, {3, "it's"}}},
      {"12abc", {{4, "12"}, {3, "abc"}}},
      {"1.5 2E3 1e+5 -7.25e-3", {{3, "1.5"}, {3, "2E3"}, {3, "1e+5"}, {3, "-7.25e-3"}}},
      {"1. 3e x", {{4, "1"}, {3, "."}, {4, "3"}, {3, "e"}, {3, "x"}}},
      {"- -12", {{4, "-"}, {4, "-12"}}},
      {"eNd End", {{0, "eNd"}, {0, "End"}}},
      {"  // x\r\n", {}},
      {"a//b / //c", {{3, "a//b"}, {3, "/"}}},
      {"'abc\r\nx", {{3, "'abc"}, {3, "x"}}},  // an unclosed string ends at the line end
      {"'a\tb' '' ''''", {{3, "a\tb"}, {3, ""}, {3, "'"}}},
      {"'a'#13#$0A'b' c", {{3, "a'#13#$0A'b"}, {3, "c"}}},  // character codes stay as written
      {"SCH:Place C:\\a\\b.dll", {{3, "SCH:Place"}, {3, "C:\\a\\b.dll"}}},
      {"\"q\" a\"b", {{3, "\""}, {3, "q"}, {3, "\""}, {3, "a"}, {3, "\""}, {3, "b"}}},
      {"_x(1)=[y]", {{3, "_x(1)"}, {1, "="}, {3, "["}, {3, "y]"}}},
      {"server UPDATESUI Command 'Server'", {{43, "server"}, {43, "UPDATESUI"}, {45, "Command"}, {3, "Server"}}},
      {"a\x01" "b\tc", {{3, "a\x01" "b"}, {3, "c"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
  // The length is given because a string built from the bare literal would already stop at the
  // zero.
  EXPECT_EQ(Tokens(std::string("a\0b", 3)), (std::vector<TToken>{{3, "a"}})) << "the character 0 ends the text";
}

TEST_F(Tokenizer, Decodings) {
  using M = TFileTokenizer::TMode;
  using namespace std::string_literals;
  // The bytes are std::string literals because some contain zeros. Some literals are split since a
  // letter such as "a" or "c" right after a hex escape would be read as part of it. In the row
  // marked FF FE the low byte comes first, so A9 03 is U+03A9, which is CE A9 in UTF-8.
  const struct {
    std::string bytes;
    M mode;
    std::vector<TToken> tokens;
  } cases[] = {
      {"caf\xE9 \xE9"s, M::Normal, {{3, "caf\xC3\xA9"}, {3, "\xC3\xA9"}}},    // U+00E9 alone is a symbol
      {"\x80x"s, M::Normal, {{3, "\xE2\x82\xAC" "x"}}},                        // U+20AC starts a word
      {"\x80x"s, M::Raw, {{3, "\xC2\x80"}, {3, "x"}}},                          // U+0080 is a symbol
      {"caf\xC3\xA9"s, M::Unicode, {{3, "caf??"}}},                             // no mark: 7-bit
      {"\xEF\xBB\xBF" "caf\xC3\xA9 \xCE\xA9x"s, M::Unicode, {{3, "caf\xC3\xA9"}, {3, "\xCE\xA9x"}}},
      {"\xFF\xFE" "a\0=\0\xA9\x03"s, M::Unicode, {{3, "a"}, {1, "="}, {3, "\xCE\xA9"}}},
      {"\xFE\xFF\0a\0 \0e\0n\0d"s, M::Unicode, {{3, "a"}, {0, "end"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.bytes, c.mode), c.tokens) << c.bytes;
}

TEST_F(Tokenizer, LinesAndRawText) {
  TFileTokenizer tokenizer(Write("l.txt", "a\r\nb\n\rc\rd\n\ne 'f'"), TFileTokenizer::TMode::Normal);
  EXPECT_EQ(tokenizer.CurrentToken(), tkNone);
  std::vector<int> lines;
  while (tokenizer.GetNextToken() != tkEOF) lines.push_back(tokenizer.CurrentLine());
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 4, 6, 6}));
  EXPECT_EQ(tokenizer.GetNextToken(), tkEOF) << "the end of the text stays";

  TFileTokenizer quoted(Write("q.txt", "'it''s' -"), TFileTokenizer::TMode::Normal);
  quoted.GetNextToken();
  EXPECT_EQ(quoted.CurrentRawString(), "'it''s'");
  EXPECT_EQ(quoted.CurrentString(), "it's");
  quoted.GetNextToken();
  // A lone minus has the integer code but no digits, so its value is 0.
  EXPECT_EQ(quoted.CurrentInteger(), 0);
}

TEST_F(Tokenizer, CurrentInteger) {
  // The value depends on the text, not the token code, so quoted digits convert too. Anything that
  // is not a plain signed decimal number gives 0, as does 99999999999, which is above the 32-bit
  // limit of 2147483647. A result of 0 therefore does not prove that the text was a number.
  const struct {
    const char* text;
    int value;
  } cases[] = {{"12", 12}, {"-12", -12}, {"'34'", 34}, {"'+5'", 5}, {"x", 0}, {"'$10'", 0},
               {"'1 '", 0}, {"99999999999", 0}, {"1.5", 0}};
  for (const auto& c : cases) {
    TFileTokenizer tokenizer(Write("i.txt", c.text), TFileTokenizer::TMode::Normal);
    tokenizer.GetNextToken();
    EXPECT_EQ(tokenizer.CurrentInteger(), c.value) << c.text;
  }
}

TEST_F(Tokenizer, MissingFileIsAnEmptyText) {
  // A file that does not exist reads as empty text without any report, unlike one that exists but
  // cannot be read. FileName gives the name without its folder.
  TFileTokenizer tokenizer((folder_ / "none.INS").string(), TFileTokenizer::TMode::Normal);
  EXPECT_EQ(tokenizer.FileName(), "none.INS");
  EXPECT_EQ(tokenizer.GetNextToken(), tkEOF);
  EXPECT_EQ(tokenizer.CurrentLine(), 1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(Tokenizer, UnreadableFileIsReportedOnceWithTheReadersFlags) {
  const std::string path = Write("Bad.INS", "Server");
  // The file does exist; the replaced reader makes reading it fail. The exception's own text does
  // not appear in the report.
  TFileTokenizer::SetFileReader([](const std::string& p) -> std::string { throw Exception("cannot read " + p); });

  TFileTokenizer boxed(path, TFileTokenizer::TMode::Normal);
  EXPECT_TRUE(boxes.empty()) << "reported when the first token is asked for";
  EXPECT_EQ(boxed.GetNextToken(), tkEOF);
  EXPECT_EQ(boxed.GetNextToken(), tkEOF);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Message, "Error reading Bad.INS: file could not be opened for read.");
  EXPECT_EQ(boxes[0].Type, TMsgDlgType::Error);

  TFileTokenizer console(path, TFileTokenizer::TMode::Normal);
  // Setting the flag after construction is early enough, because the file error is reported only
  // when the first token is requested.
  console.ErrorsToConsole = true;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(console.GetNextToken(), tkEOF);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error reading Bad.INS: file could not be opened for read.\n");
  EXPECT_FALSE(console.UserCancelled()) << "a file-level error does not cancel";

  TFileTokenizer quiet(path, TFileTokenizer::TMode::Normal);
  quiet.IgnoreErrors = true;
  EXPECT_EQ(quiet.GetNextToken(), tkEOF);
  // Still the single box from the first tokenizer: the console one wrote to standard output and
  // the quiet one reported nothing.
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(Tokenizer, LineErrorsAskAndYesCancels) {
  const std::string path = Write("X.INS", "Server\r\n\r\nFoo Bar\r\nBaz Qux");
  TKeywordTokenizer tokenizer(path, TFileTokenizer::TMode::Normal);
  EXPECT_EQ(tokenizer.CheckNextToken({43}), 43);
  // One answer for each of the three errors to come: No for Foo, No for Baz and Yes for Qux. Bar
  // is read by GetNextString, which accepts it without a check.
  presenter.answers = {7, 7, 6};
  EXPECT_EQ(tokenizer.CheckNextToken({43}), tkString) << "No: the unexpected code comes back";
  ASSERT_EQ(presenter.shown.size(), 1u);
  const TClientMessageForm& form = presenter.shown[0];
  EXPECT_EQ(form.Caption, "Configuration Error");
  EXPECT_EQ(form.Message, "Error reading X.INS at line 3: unexpected token \"Foo\".\rCancel loading this file?");
  EXPECT_EQ(form.Kind, TMessageDialogKind::Error);
  ASSERT_EQ(form.Buttons.size(), 2u);
  EXPECT_EQ(form.Buttons[0].Button, B::Yes);
  EXPECT_EQ(form.Buttons[1].Button, B::No);

  std::string text;
  EXPECT_EQ(tokenizer.GetNextString(text), tkString);
  EXPECT_EQ(text, "Bar");
  EXPECT_EQ(tokenizer.CheckNextToken({tkInteger}), tkString);
  EXPECT_EQ(presenter.shown.size(), 2u) << "a second error after No is shown again";
  try {
    tokenizer.CheckNextToken({tkInteger});
    FAIL() << "Yes cancels loading";
  } catch (const EUserCancelled& e) {
    // The exception carries the message without the question that the dialog adds after the "\r".
    EXPECT_EQ(e.Message(), "Error reading X.INS at line 4: unexpected token \"Qux\".");
  }
  EXPECT_TRUE(tokenizer.UserCancelled());
  tokenizer.ShowErrorWithLineInfo("more");
  EXPECT_EQ(presenter.shown.size(), 3u) << "nothing more is shown after Yes";
}

TEST_F(Tokenizer, ConsoleModeCancelsAtTheFirstLineError) {
  TKeywordTokenizer tokenizer(Write("X.INS", "\n\nFoo"), TFileTokenizer::TMode::Normal);
  // With nobody to ask, the first line error cancels at once. The console line ends with "Loading
  // cancelled.", which the exception's message leaves out.
  tokenizer.ErrorsToConsole = true;
  ::testing::internal::CaptureStdout();
  try {
    tokenizer.CheckNextToken({tkEnd});
    FAIL() << "console mode cancels";
  } catch (const EUserCancelled& e) {
    EXPECT_EQ(e.Message(), "Error reading X.INS at line 3: unexpected token \"Foo\".");
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Error reading X.INS at line 3: unexpected token \"Foo\". Loading cancelled.\n");
  EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(Tokenizer, IgnoredErrorsGoOnSilently) {
  TKeywordTokenizer tokenizer(Write("X.INS", "Foo"), TFileTokenizer::TMode::Normal);
  tokenizer.IgnoreErrors = true;
  // Works as if the user had answered No: the unexpected code is returned, so the caller has to
  // cope with it.
  EXPECT_EQ(tokenizer.CheckNextToken({tkEnd}), tkString);
  EXPECT_TRUE(presenter.shown.empty());
  EXPECT_FALSE(tokenizer.UserCancelled());
}

// A reader that goes on after an unexpected end of the text never loops there.
TEST_F(Tokenizer, UnexpectedEndIsReportedOnceThenCancelsSilently) {
  // Both settings must end the same way; they differ only in whether the first unexpected end is
  // shown. The presenter is shared by the two rounds, so its record is cleared for each.
  for (const bool ignore : {false, true}) {
    presenter.shown.clear();
    TKeywordTokenizer tokenizer(Write("E.INS", "Command\n  Name"), TFileTokenizer::TMode::Normal);
    tokenizer.IgnoreErrors = ignore;
    tokenizer.GetNextToken();
    tokenizer.GetNextToken();
    EXPECT_EQ(tokenizer.CheckNextToken({tkEnd, tkString}), tkEOF) << "No: goes on with the end of the text";
    EXPECT_EQ(tokenizer.CheckNextToken({tkEOF}), tkEOF) << "an expected end is no error";
    // The second unexpected end throws even when errors are ignored. Otherwise a reader that loops
    // until it finds End would keep getting the end of the text forever.
    EXPECT_THROW(tokenizer.CheckNextToken({tkEnd}), EUserCancelled);
    EXPECT_TRUE(tokenizer.UserCancelled());
    if (ignore) {
      EXPECT_TRUE(presenter.shown.empty());
    } else {
      ASSERT_EQ(presenter.shown.size(), 1u) << "asked once";
      EXPECT_EQ(presenter.shown[0].Message,
                "Error reading E.INS at line 2: unexpected end of file.\rCancel loading this file?");
    }
  }
}

TEST_F(Tokenizer, FileNamesWithAmpersandsAreShownAsWritten) {
  TKeywordTokenizer tokenizer(Write("A&B.INS", "x"), TFileTokenizer::TMode::Normal);
  tokenizer.CheckNextToken({tkEnd});
  ASSERT_EQ(presenter.shown.size(), 1u);
  // The ampersand is doubled because a single one in a dialog text would mark a shortcut key. The
  // 24 characters are 14 for "Error reading ", 8 for the name and 2 for " a".
  EXPECT_EQ(presenter.shown[0].Message.substr(0, 24), "Error reading A&&B.INS a");
}

}  // namespace

// The reserved-word table finds a word exactly when SameText finds it among the words added, with
// the first code of equal words, during an update (unsorted) and after it.
TEST(ReservedWords, FindAgreesWithSameTextOverTheWordsAdded) {
  const std::vector<std::pair<std::string, uint8_t>> added = {
      {"End", 0}, {"EditorName", 14}, {"Server", 43}, {"server", 99}, {"K\xC3\xA4se", 7}, {"Kind", 8}, {"A", 9}};
  TReservedWords words;
  words.BeginUpdate();
  for (const auto& [word, code] : added) words.Add(word, code);
  // Besides differences in case, including a non-ASCII letter, the list holds near misses: a
  // trailing space, a prefix, a longer word, the empty word and one of 80 characters.
  const std::vector<std::string> asked = {"end", "END", "EditorNAME", "editorname ", "SERVER", "server", "k\xC3\x84SE",
                                          "\xE2\x84\xAAind", "kind", "a", "", "Endless", "En", "Z",
                                          std::string(80, 'e')};
  // The reference is a plain search in the order of adding, so it returns 43 for "server", not the
  // later 99.
  const auto expected = [&](const std::string& word) -> int {
    for (const auto& [w, code] : added)
      if (SameText(w, word)) return code;
    return -1;
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& word : asked) {
      SCOPED_TRACE(std::to_string(pass) + ": " + word);
      // Only a hit is judged by its code; a miss is compared as -1, whatever the variable holds
      // then.
      uint8_t code = 255;
      const bool found = words.Find(word, code);
      EXPECT_EQ(found ? code : -1, expected(word));
    }
    words.EndUpdate();  // the second pass looks the words up in the sorted table
  }
}
