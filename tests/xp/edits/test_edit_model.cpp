// The window-free edit model: filtering and limits of inserted text, the one-level undo, the number
// value in every type, word moves and the double-click word, the visible range through a measurer,
// OEM conversion and the password display.
#include <gtest/gtest.h>

#include <locale>
#include <string>

#include "xp/edits/XPEditModel.h"

namespace {

// Every character 7 pixels wide.
class TFixedMeasurer : public IXPEditTextMeasurer {
 public:
  int Calls = 0;
  void PartialExtents(std::u32string_view text, std::vector<int>& extents) override {
    ++Calls;
    EXPECT_LE(text.size(), 32u);
    for (std::size_t i = 0; i < text.size(); ++i) extents.push_back(static_cast<int>(i + 1) * 7);
  }
};

class TCountingHost : public IXPEditModelHost {
 public:
  explicit TCountingHost(TXPEditModel& model) : FModel(model) {}
  int Changes = 0, TextSets = 0;
  void EditChange() override { ++Changes; }
  void EditTextSet() override {
    ++TextSets;
    FModel.ResetAfterExternalText();
    ++Changes;
  }

 private:
  TXPEditModel& FModel;
};

struct EditModel : ::testing::Test {
  TXPEditModel model;
  TFixedMeasurer measurer;
  TCountingHost host{model};
  void SetUp() override {
    model.SetMeasurer(&measurer);
    model.SetHost(&host);
    model.SetAreaWidth(35);  // five characters
  }
  void Select(int start, int length) {
    model.SetSelStart(start);
    model.SetSelLength(length);
  }
};

// A global locale whose decimal separator is a comma.
struct TCommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

}  // namespace

TEST_F(EditModel, InsertFiltersLimitsAndCases) {
  // A letter beyond F in a hexadecimal edit: the selected digits go, nothing comes, one change.
  model.SetNumberType(ntUnsignedInt);
  model.SetNumberRadix(rdxHexadecimal);
  model.SetText("12AB");
  host.Changes = 0;
  Select(1, 2);
  EXPECT_TRUE(model.InsertText("G"));
  EXPECT_EQ(model.Text(), "1B");
  EXPECT_EQ(model.CaretPos(), 1);
  EXPECT_EQ(host.Changes, 1);
  // Nothing selected and everything filtered: no change to report.
  EXPECT_TRUE(model.InsertText("xyz"));
  EXPECT_EQ(host.Changes, 1);
  model.InsertText("f");
  EXPECT_EQ(model.Text(), "1fB");

  TXPEditModel free;
  free.SetText("");
  free.InsertText("12\t34");  // control characters become spaces
  EXPECT_EQ(free.Text(), "12 34");

  TXPEditModel limited;
  limited.SetMaxLength(5);
  limited.SetText("abc");
  limited.SetCaretPosition(3, false);
  limited.InsertText("defgh");
  EXPECT_EQ(limited.Text(), "abcde");
  limited.InsertText("x");  // the remaining text alone reaches the limit
  EXPECT_EQ(limited.Text(), "abcde");
  limited.SetSelStart(1);
  limited.SetSelLength(2);  // a selection makes room
  limited.InsertText("XYZ");
  EXPECT_EQ(limited.Text(), "aXYde");

  TXPEditModel upper;
  upper.SetCharCase(ecUpperCase);
  upper.InsertText("mixed Case");
  EXPECT_EQ(upper.Text(), "MIXED CASE");
  upper.SetCharCase(ecLowerCase);
  EXPECT_EQ(upper.Text(), "mixed case");

  TXPEditModel locked;
  locked.SetText("fixed");
  locked.SetReadOnly(true);
  locked.SetCaretPosition(5, false);
  EXPECT_FALSE(locked.InsertText("x"));
  locked.Backspace();
  locked.SelectAll();
  locked.DeleteSelection();
  EXPECT_EQ(locked.Text(), "fixed");
  locked.SetText("set by program");  // the property is not blocked
  EXPECT_EQ(locked.Text(), "set by program");
}

TEST_F(EditModel, UndoIsOneLevelWithSavePoints) {
  model.SetText("abc");
  EXPECT_FALSE(model.CanUndo());
  EXPECT_FALSE(model.Undo());  // Text is a save point
  EXPECT_EQ(model.Text(), "abc");

  model.SetCaretPosition(3, false);
  model.InsertText("d");
  model.InsertText("e");
  ASSERT_TRUE(model.CanUndo());
  host.Changes = 0;
  EXPECT_TRUE(model.Undo());
  EXPECT_EQ(model.Text(), "abc");  // back to before the first change since the save point
  EXPECT_EQ(model.SelStart(), 0);
  EXPECT_EQ(model.SelLength(), 3);
  EXPECT_EQ(host.Changes, 1);
  EXPECT_TRUE(model.Undo());
  EXPECT_EQ(model.Text(), "abcde");  // the second undo restores what the first replaced

  model.SetReadOnly(true);
  EXPECT_FALSE(model.CanUndo());
  model.SetReadOnly(false);
  model.Clear();
  EXPECT_EQ(model.Text(), "");
  EXPECT_EQ(model.CaretPos(), 0);
  EXPECT_TRUE(model.Undo());  // Clear goes through the assignment: undo brings the text back
  EXPECT_EQ(model.Text(), "abcde");
}

TEST_F(EditModel, NumberValueInEveryType) {
  const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new TCommaPunct));
  struct TCase {
    TNumberTypeEx type;
    TRadix radix;
    int precision;
    double value;
    const char* text;
  } cases[] = {
      {ntSignedInt, rdxDecimal, 3, 2.5, "2"},     {ntSignedInt, rdxDecimal, 3, 3.5, "4"},
      {ntSignedInt, rdxDecimal, 3, -7.5, "-8"},   {ntFloat, rdxDecimal, 2, 1, "1.00"},
      {ntFloat, rdxDecimal, 3, 1.5, "1.500"},     {ntFloat, rdxDecimal, 0, 2.5, "2"},
      {ntUnsignedInt, rdxBinary, 3, 5, "101"},    {ntUnsignedInt, rdxOctal, 3, 8, "10"},
      {ntUnsignedInt, rdxHexadecimal, 3, 0, "0"}, {ntUnsignedInt, rdxHexadecimal, 3, -3, "0"},
  };
  for (const TCase& c : cases) {
    TXPEditModel edit;
    edit.SetNumberType(c.type);
    edit.SetNumberRadix(c.radix);
    edit.SetNumberPrecision(c.precision);
    edit.SetNumberValue(c.value);
    EXPECT_EQ(edit.Text(), c.text) << c.value;
  }
  std::locale::global(saved);

  TXPEditModel edit;
  edit.SetNumberType(ntUnsignedInt);
  edit.SetNumberValue(255);
  EXPECT_EQ(edit.Text(), "255");
  edit.SetNumberRadix(rdxHexadecimal);  // re-expressed
  EXPECT_EQ(edit.Text(), "FF");
  edit.SetText("ff");
  EXPECT_EQ(edit.NumberValue(), 255);
  edit.SetText("1Z");  // a character that is no digit counts as 0
  EXPECT_EQ(edit.NumberValue(), 16);

  // A radix other than decimal makes a signed edit unsigned; a signed type makes the radix decimal.
  TXPEditModel signedEdit;
  signedEdit.SetNumberType(ntSignedInt);
  EXPECT_TRUE(signedEdit.SetNumberRadix(rdxOctal));
  EXPECT_EQ(signedEdit.NumberType(), ntUnsignedInt);
  signedEdit.SetNumberType(ntFloat);
  EXPECT_EQ(signedEdit.NumberRadix(), rdxDecimal);

  for (TNumberTypeEx type : {ntSignedInt, ntFloat, ntNone}) {
    TXPEditModel text;
    text.SetNumberType(type);
    text.SetText("not a number");
    EXPECT_EQ(text.NumberValue(), 0) << type;
  }
}

TEST_F(EditModel, WordMovesAndDoubleClickWord) {
  model.SetText("ab cd");
  EXPECT_EQ(model.WordLeft(4), 3);  // after the first letter of the second word: its start
  EXPECT_EQ(model.WordLeft(3), 0);  // from there: the start of the text
  EXPECT_EQ(model.WordRight(0), 3);
  EXPECT_EQ(model.WordRight(3), 5);

  model.SetText("one  two ");
  const struct {
    int at;
    std::pair<int, int> word;
  } words[] = {{1, {0, 3}}, {3, {0, 3}}, {4, {0, 3}}, {5, {5, 8}}, {9, {5, 8}}};
  for (const auto& w : words) EXPECT_EQ(model.WordAt(w.at), w.word) << w.at;
  model.SetText("  lead");
  EXPECT_EQ(model.WordAt(0), (std::pair<int, int>{2, 6}));  // no word before the spaces
  model.SelectWordAt(3);
  EXPECT_EQ(model.SelText(), "lead");
  EXPECT_EQ(model.CaretPos(), 6);
}

TEST_F(EditModel, VisibleRangeFollowsTheCaret) {
  model.SetText("0123456789");  // set from outside: the caret goes to the end
  EXPECT_EQ(model.CaretPos(), 10);
  EXPECT_EQ(model.FirstChar(), 5);
  EXPECT_EQ(model.CharVisibleCount(), 5);
  EXPECT_EQ(model.CharPartialVisibleCount(), 5);
  model.SetCaretPosition(2, false);
  EXPECT_EQ(model.FirstChar(), 2);
  EXPECT_EQ(model.CharPartialVisibleCount(), 6);  // the first one that does not fit counts too
  model.SetCaretPosition(8, false);  // beyond the wholly visible ones: the caret at the right edge
  EXPECT_EQ(model.FirstChar(), 3);
  // Boundaries under the mouse: past half a character counts it.
  EXPECT_EQ(model.PositionAtX(3), 3);
  EXPECT_EQ(model.PositionAtX(4), 4);
  EXPECT_EQ(model.PositionAtX(-2), 3);
  EXPECT_EQ(model.PositionAtX(-4), 2);  // one back, never further
  EXPECT_EQ(model.PositionAtX(500), 9);  // up to the partly visible ones

  // Shift-like extension keeps the anchor.
  model.SetCaretPosition(6, true);
  EXPECT_EQ(model.SelStart(), 6);
  EXPECT_EQ(model.SelLength(), 2);
  // Deleting at the end with everything visible scrolls back.
  model.SetText("abcdefg");
  model.DeleteBackward(3);
  EXPECT_EQ(model.Text(), "abcd");
  EXPECT_EQ(model.FirstChar(), 0);

  // Long texts are measured in chunks of at most 32 characters.
  model.SetText(std::string(100, 'x'));
  EXPECT_EQ(model.TextWidth(0, 100), 700);
}

TEST_F(EditModel, OemConversionAndPasswordDisplay) {
  model.SetOEMConvert(true);
  model.SetText("caf\xC3\xA9 \xE2\x82\xAC");  // "café €": the euro sign is not in code page 437
  EXPECT_EQ(model.Text(), "caf\xC3\xA9 ");

  TXPEditModel secret;
  secret.SetText("pass");
  secret.SetPasswordChar(U'*');
  EXPECT_EQ(secret.DisplayText(), U"****");
  EXPECT_EQ(secret.Text(), "pass");
  secret.SetText("p\xF0\x9F\x98\x80");  // a character outside the Basic Multilingual Plane is one
  EXPECT_EQ(secret.DisplayText(), U"**");
}
