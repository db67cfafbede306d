// The options page bases: modified tracking over the controls' value state, loading and applying,
// and the page wrapper's forwarding.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/gui/ExtCtrls.h"
#include "tests/support/NullClient.h"
#include "xp/edits/XPEdits.h"
#include "xp/forms/OptionsForm.h"

using namespace gui;

namespace optionsform_test {

// A page with one edit in a panel; its settings are one text.
class TTextOptionsForm : public TOptionsForm {
 public:
  TTextOptionsForm() : TOptionsForm(nullptr) {
    Box = new TPanel(this);
    Box->SetParent(this);
    Edit = new TXPEdit(this);
    Edit->SetParent(Box);
  }
  HRESULT GetStateControls() override {
    if (Raise) throw std::runtime_error("the setting cannot be written");
    Setting = Edit->Text();
    return S_OK;
  }
  std::string Setting = "stored";
  bool Raise = false;
  // A change event of the edit marks the page while the settings load.
  bool MarkWhileLoading = false;
  TPanel* Box;
  TXPEdit* Edit;

 protected:
  void DoSetStateControls() override {
    Edit->SetText(Setting);
    if (MarkWhileLoading) SetModified(true);
  }
};

class TPreferencesClient : public TNullClient {
 public:
  HRESULT SetPreferencesChanged(bool changed) override {
    Changed += changed ? 1 : 0;
    return S_OK;
  }
  int Changed = 0;
};

bool ModifiedOf(IOptionsPage& page) {
  bool modified = false;
  EXPECT_EQ(page.GetModified(modified), S_OK);
  return modified;
}

TEST(OptionsForm, AnEditedControlMarksThePageUntilItsValuesAreStored) {
  TTextOptionsForm form;
  ASSERT_EQ(form.SetStateControls(), S_OK);
  EXPECT_EQ(form.Edit->Text(), "stored");
  EXPECT_FALSE(ModifiedOf(form)) << "loading stores the loaded values";
  form.Edit->SetText("edited");
  EXPECT_TRUE(ModifiedOf(form)) << "an unmarked page with a changed edit is modified";
  EXPECT_EQ(form.SetModified(false), S_OK);
  EXPECT_FALSE(ModifiedOf(form));
  EXPECT_EQ(form.SetModified(true), S_OK);
  EXPECT_TRUE(ModifiedOf(form));

  form.SetModified(false);
  form.MarkWhileLoading = true;
  ASSERT_EQ(form.SetStateControls(), S_OK);
  EXPECT_FALSE(ModifiedOf(form)) << "SetModified (true) during SetStateControls is ignored";
  EXPECT_FALSE(form.InSetStateControls());
}

TEST(OptionsForm, APageTallerThanItsRoomScrollsFollowingTheDraggedThumb) {
  TTextOptionsForm form;
  form.SetBorderStyle(TFormBorderStyle::bsNone);
  form.SetBounds(0, 0, 300, 100);
  form.Box->SetBounds(10, 200, 100, 60);
  form.Show();
  form.UpdateScrollRange();
  EXPECT_TRUE(form.AutoScroll());
  ASSERT_TRUE(GetWindowLong(form.Handle(), GWL_STYLE) & WS_VSCROLL);
  SendMessage(form.Handle(), WM_VSCROLL, static_cast<WPARAM>(MAKELPARAM(SB_THUMBTRACK, 120)), 0);
  EXPECT_EQ(form.Box->Top(), 80) << "the page moves while the thumb is dragged";
}

TEST(OptionsForm, ApplyingAnswersAFailureStatusWhenWritingRaises) {
  TTextOptionsForm form;
  form.Edit->SetText("new");
  bool applied = false;
  EXPECT_EQ(form.TryApplyFormOptions(applied), S_OK);
  EXPECT_TRUE(applied);
  EXPECT_EQ(form.Setting, "new");
  form.Raise = true;
  applied = false;
  EXPECT_TRUE(Failed(form.TryApplyFormOptions(applied)));
  EXPECT_FALSE(applied);
  int32_t code = 0;
  EXPECT_EQ(form.GetNotificationCode(code), S_OK);
  EXPECT_EQ(code, -1);
}

TEST(OptionsForm, ThePageForwardsToItsFormAndReportsChangedPreferences) {
  TPreferencesClient client;
  TScopedClient scoped(&client);
  TTextOptionsForm* form = nullptr;
  ComPtr<IOptionsPage> page = CreateOptionsPage([&] { return form = new TTextOptionsForm(); });
  ASSERT_TRUE(page && form);
  EXPECT_EQ(page->SetStateControls(), S_OK);
  EXPECT_EQ(page->SetDefaultState(), S_OK);
  EXPECT_EQ(client.Changed, 2);
  form->Edit->SetText("edited");
  EXPECT_TRUE(ModifiedOf(*page));
  ComPtr<IOptionsFormDataManager> first, second;
  EXPECT_EQ(page->OptionsFormDataManager(first.Put()), S_OK);
  EXPECT_EQ(page->OptionsFormDataManager(second.Put()), S_OK);
  EXPECT_TRUE(first && second && first.Get() != second.Get());
  EXPECT_EQ(first->LoadSettingsFromPreviousVersion(3), S_OK);
  EXPECT_FALSE(CreateOptionsPage(nullptr));

  ComPtr<TOptionsPage> empty(NewInstance<TOptionsPage>(nullptr));
  bool applied = true;
  EXPECT_EQ(empty->TryApplyFormOptions(applied), S_OK);
  EXPECT_TRUE(applied) << "without a form the value stays as the caller set it";
  int32_t code = 0;
  EXPECT_EQ(empty->GetNotificationCode(code), S_OK);
  EXPECT_EQ(code, -1);
}

}  // namespace optionsform_test
