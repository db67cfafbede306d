// The history edit: where it keeps its list, confirming texts (the new spelling wins, empty texts
// add nothing, the cap), the older location read and then saved under the primary one, and Enter.
#include <gtest/gtest.h>

#include <string>

#include "common/Rt_RuntimeUtils.h"
#include "platform/Registry.h"
#include "tests/support/TestFolders.h"
#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/controls/XPExtEdits.h"

using namespace gui;

namespace {

class THistoryEditTestForm : public TForm {
 public:
  using TForm::TForm;
  // With an empty RegKey the edit stores its list under a key of this name, so the string has to
  // match the "TMyForm" used in Cleanup and in the Stored calls below.
  std::string ClassName() const override { return "TMyForm"; }
};

constexpr const char* kHistoryOlderKey = "Software\\Korvan2004 (Diviz UDE)\\Vevodez Ozivir\\Version 4.11\\EditHistory";

// Every test gets a shown form with one edit named "Edit1" and starts with the three keys removed,
// so whatever Stored returns was written by that test.
struct HistoryEditForm : ::testing::Test {
  // The user hive of this test process's own: tests running at once in other processes use the
  // same keys.
  TTestUserFolders userFolders;
  test::TFakeClock clock;
  // Members are destroyed in reverse order, so the form goes before userFolders. That order
  // matters because destroying a form with mrOk still saves the history, and this happens after
  // TearDown.
  THistoryEditTestForm form{nullptr};
  TXPHistoryEdit* edit = nullptr;

  void SetUp() override {
    Cleanup();
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 300, 200);
    edit = new TXPHistoryEdit(&form);
    // The name takes part in the storage: it is the value name when RegKey is empty, and with
    // "Prop" added the value name at the older location.
    edit->SetName("Edit1");
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 150, 21);
    form.Show();
    test::PumpPending();
  }
  void TearDown() override { Cleanup(); }
  static void Cleanup() {
    TRegistry reg(HKEY_CURRENT_USER);
    reg.DeleteKey(GetFormsRegistryKey() + "TMyForm");
    reg.DeleteKey(GetFormsRegistryKey() + "Search");
    reg.DeleteKey(kHistoryOlderKey);
  }
  static std::string Stored(const std::string& key, const std::string& value) {
    TRegistry reg(HKEY_CURRENT_USER);
    // The marker keeps a missing key or value apart from a stored empty string.
    if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(value)) return "<none>";
    return reg.ReadString(value);
  }
  // Confirms by a direct call instead of the Enter key. The two ways leave a different ItemIndex:
  // 0 after this one, -1 after Enter.
  void Confirm(const std::string& text) {
    edit->SetText(text);
    edit->AddToHistory();
  }
};

TEST_F(HistoryEditForm, Locations) {
  // An empty RegKey gives the form's class name as key and the control's name as value. A RegKey
  // with a backslash is split there: "Search\Recent" becomes key "Search" and value "Recent".
  struct Case {
    const char* regKey;
    std::string key, value;
  } cases[] = {
      {"", GetFormsRegistryKey() + "TMyForm", "Edit1"},
      {"Search\\Recent", GetFormsRegistryKey() + "Search", "Recent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.regKey);
    edit->RegKey = c.regKey;
    EXPECT_EQ(edit->PrimaryLocation(), std::make_pair(c.key, c.value));
    edit->EmptyHistory();
    Confirm("first");
    Confirm("second");
    edit->SaveHistory();
    // The newest entry comes first, and each entry ends with a line feed, the last one too.
    EXPECT_EQ(Stored(c.key, c.value), "second\nfirst\n");
  }
  edit->RegKey.clear();
  EXPECT_EQ(edit->OlderLocation(), std::make_pair(std::string(kHistoryOlderKey), std::string("Edit1Prop")));
}

TEST_F(HistoryEditForm, ConfirmingMovesToTheTopWithTheNewSpelling) {
  Confirm("alpha");
  Confirm("Beta");
  Confirm("gamma");
  // "beta" matches "Beta" without regard to case, so the old entry goes away and the count stays
  // at 3 instead of growing to 4.
  Confirm("beta");
  ASSERT_EQ(edit->Items().Count(), 3);
  EXPECT_EQ(edit->Items().Strings(0), "beta");
  EXPECT_EQ(edit->Items().Strings(1), "gamma");
  EXPECT_EQ(edit->Items().Strings(2), "alpha");
  EXPECT_EQ(edit->ItemIndex(), 0);
  Confirm("");
  EXPECT_EQ(edit->Items().Count(), 3);
}

TEST_F(HistoryEditForm, KeepsAtMostTheCap) {
  // The loop includes the cap itself, so it confirms one text too many: "entry 0" to "entry 100"
  // are 101 texts, and the oldest one, "entry 0", drops out.
  for (int i = 0; i <= kMaxHistoryEntries; ++i) Confirm("entry " + std::to_string(i));
  ASSERT_EQ(edit->Items().Count(), kMaxHistoryEntries);
  EXPECT_EQ(edit->Items().Strings(0), "entry 100");
  EXPECT_EQ(edit->Items().Strings(kMaxHistoryEntries - 1), "entry 1");
  // A longer stored list keeps its first entries.
  std::string stored;
  for (int i = 0; i < 150; ++i) stored += "line " + std::to_string(i) + "\n";
  {
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(GetFormsRegistryKey() + "TMyForm", true));
    reg.WriteString("Edit1", stored);
  }
  edit->LoadHistory();
  ASSERT_EQ(edit->Items().Count(), kMaxHistoryEntries);
  EXPECT_EQ(edit->Items().Strings(kMaxHistoryEntries - 1), "line 99");
}

TEST_F(HistoryEditForm, OlderLocationIsReadThenSavedUnderThePrimaryOne) {
  {
    TRegistry reg(HKEY_CURRENT_USER);
    // Only the older key is filled. SetUp removed the primary one, which is why LoadHistory gets
    // to this list.
    ASSERT_TRUE(reg.OpenKey(kHistoryOlderKey, true));
    reg.WriteString("Edit1Prop", "one\ntwo\n");
  }
  edit->LoadHistory();
  ASSERT_EQ(edit->Items().Count(), 2);
  EXPECT_EQ(edit->Items().Strings(1), "two");
  edit->SaveHistory();
  EXPECT_EQ(Stored(GetFormsRegistryKey() + "TMyForm", "Edit1"), "one\ntwo\n");
  // Saving copies the list to the primary location and leaves the older value as it was.
  EXPECT_EQ(Stored(kHistoryOlderKey, "Edit1Prop"), "one\ntwo\n");
  // Nothing anywhere empties the list.
  Cleanup();
  edit->LoadHistory();
  EXPECT_EQ(edit->Items().Count(), 0);
}

TEST_F(HistoryEditForm, EnterConfirmsAndLeavesNoCurrentItem) {
  int hits = 0;
  edit->OnEnterHit = [&](::TObject*) { ++hits; };
  edit->SetFocus();
  test::PumpPending();
  test::TypeText(edit->Handle(), "query");
  test::PumpPending();
  test::KeyClick(edit->Handle(), VK_RETURN);
  test::PumpPending();
  EXPECT_EQ(hits, 1);
  ASSERT_EQ(edit->Items().Count(), 1);
  EXPECT_EQ(edit->Items().Strings(0), "query");
  // The confirmed text is in the list but is not selected there, while the edit goes on showing
  // it.
  EXPECT_EQ(edit->ItemIndex(), -1);
  EXPECT_EQ(edit->Text(), "query");
}

TEST_F(HistoryEditForm, ClosingTheFormWithOkAddsAndSaves) {
  edit->SetText("kept");
  form.SetModalResult(mrOk);
  // The message is sent by hand, so the edit adds and saves while the form and the edit still
  // exist. The modal result has to be set before it.
  edit->Perform(WM_DESTROY, 0, 0);
  EXPECT_EQ(Stored(GetFormsRegistryKey() + "TMyForm", "Edit1"), "kept\n");
}

TEST_F(HistoryEditForm, DestroyingTheFormSavesUnderItsClassName) {
  // On the heap, so that the test can delete it and look at the registry afterwards. It shares the
  // class name, and so the key, with the fixture's form; "Edit2" keeps the values apart.
  auto* closing = new THistoryEditTestForm(nullptr);
  auto* other = new TXPHistoryEdit(closing);
  other->SetName("Edit2");
  other->SetParent(closing);
  closing->Show();
  test::PumpPending();
  other->SetText("confirmed");
  closing->SetModalResult(mrOk);
  // In C++ a virtual call from a base class destructor no longer reaches the override. Finding the
  // value under "TMyForm" therefore shows that the name was taken before the derived part of the
  // form was gone.
  delete closing;
  EXPECT_EQ(Stored(GetFormsRegistryKey() + "TMyForm", "Edit2"), "confirmed\n");
}

}  // namespace
