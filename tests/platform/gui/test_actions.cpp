// Actions and their links: a control takes its action's properties, linked properties follow the
// action while unlinked ones keep the control's value until the action changes, groups of checked actions, a link class of a
// control's own with Checked and GroupIndex, the action list's images, executing through a click,
// and freed actions and image lists.
#include <gtest/gtest.h>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

namespace {

// A control with a down state and a group, and a link that passes Checked and GroupIndex on while
// they show the action's values.
class TToggle : public TGraphicControl {
 public:
  explicit TToggle(TComponent* owner) : TGraphicControl(owner) {}
  bool Down = false;
  int GroupIndex = 0;
  int Changes = 0;
  bool LastCheckDefaults = false;

 protected:
  TControlActionLinkClass GetActionLinkClass() const override;
  void ActionChange(::TObject* sender, bool checkDefaults) override {
    TGraphicControl::ActionChange(sender, checkDefaults);
    ++Changes;
    LastCheckDefaults = checkDefaults;
    if (auto* a = dynamic_cast<TCustomAction*>(sender); a && (!checkDefaults || GroupIndex == 0)) GroupIndex = a->GroupIndex();
  }
};

class TToggleLink : public TControlActionLink {
 public:
  void AssignClient(::TObject* client) override {
    TControlActionLink::AssignClient(client);
    FToggle = dynamic_cast<TToggle*>(client);
    if (!FToggle) throw EInvalidOperation("not a toggle");
  }
  bool IsCheckedLinked() override {
    return TControlActionLink::IsCheckedLinked() && static_cast<TCustomAction*>(FAction)->Checked() == FToggle->Down;
  }
  bool IsGroupIndexLinked() override {
    return TControlActionLink::IsGroupIndexLinked() && static_cast<TCustomAction*>(FAction)->GroupIndex() == FToggle->GroupIndex;
  }
  void SetChecked(bool value) override {
    if (IsCheckedLinked()) FToggle->Down = value;
  }
  void SetGroupIndex(int value) override {
    if (IsGroupIndexLinked()) FToggle->GroupIndex = value;
  }

 private:
  TToggle* FToggle = nullptr;
};

TControlActionLinkClass TToggle::GetActionLinkClass() const {
  return [] { return std::make_unique<TToggleLink>(); };
}

}  // namespace

TEST(Actions, AControlTakesItsActionsPropertiesAndLinkedOnesFollow) {
  TForm form(nullptr);
  auto* action = new TAction(&form);
  action->SetCaption("Run");
  action->SetHint("Runs it");
  auto* label = new TLabel(&form);
  label->SetParent(&form);
  label->SetAction(action);
  EXPECT_EQ(label->Action(), action);
  EXPECT_EQ(label->Caption(), "Run");
  EXPECT_EQ(label->Hint, "Runs it");
  action->SetCaption("Run again");
  action->SetEnabled(false);
  action->SetVisible(false);
  EXPECT_EQ(label->Caption(), "Run again");
  EXPECT_FALSE(label->Enabled());
  EXPECT_FALSE(label->Visible());
  // A caption the control changed on its own no longer shows the action's: it is not linked, and the
  // next change takes the action's properties over again.
  label->SetCaption("Mine");
  EXPECT_FALSE(label->ActionLink()->IsCaptionLinked());
  EXPECT_TRUE(label->ActionLink()->IsEnabledLinked());
  action->SetHint("Other");
  EXPECT_EQ(label->Caption(), "Run again");
  label->SetAction(nullptr);
  EXPECT_EQ(label->ActionLink(), nullptr);
  EXPECT_EQ(action->LinkCount(), 0);
}

TEST(Actions, CheckedAndGroupFollowTheLinkOfTheControlsOwnClass) {
  TForm form(nullptr);
  TActionList list(nullptr);
  auto* first = new TAction(&form);
  auto* second = new TAction(&form);
  first->SetActionList(&list);
  second->SetActionList(&list);
  first->SetGroupIndex(3);
  second->SetGroupIndex(3);
  auto* toggle = new TToggle(&form);
  toggle->SetParent(&form);
  toggle->SetAction(first);
  ASSERT_NE(dynamic_cast<TToggleLink*>(toggle->ActionLink()), nullptr);
  EXPECT_EQ(toggle->GroupIndex, 3);  // taken on linking
  first->SetChecked(true);
  EXPECT_TRUE(toggle->Down);
  // Checking the other action of the group unchecks the first, and the toggle goes up with it.
  second->SetChecked(true);
  EXPECT_FALSE(first->Checked());
  EXPECT_FALSE(toggle->Down);
  first->SetGroupIndex(4);
  EXPECT_EQ(toggle->GroupIndex, 4);
  // Actions of another group, and those in no list, stay as they are.
  auto* loose = new TAction(&form);
  loose->SetGroupIndex(4);
  loose->SetChecked(true);
  first->SetChecked(true);
  EXPECT_TRUE(toggle->Down);
  EXPECT_TRUE(second->Checked());
  EXPECT_TRUE(loose->Checked());
}

TEST(Actions, LinkingWhileLoadingChecksDefaults) {
  TForm form(nullptr);
  auto* action = new TAction(&form);
  action->SetCaption("From action");
  action->SetGroupIndex(2);
  auto* toggle = new TToggle(&form);
  toggle->SetCaption("Own");
  toggle->GroupIndex = 5;
  toggle->BeginLoading();
  toggle->SetAction(action);
  EXPECT_TRUE(toggle->LastCheckDefaults);
  EXPECT_EQ(toggle->Caption(), "Own");
  EXPECT_EQ(toggle->GroupIndex, 5);
  toggle->Loaded();
  action->SetHint("changed");  // a change of the action: no defaults checked
  EXPECT_FALSE(toggle->LastCheckDefaults);
  EXPECT_EQ(toggle->Caption(), "From action");
  EXPECT_EQ(toggle->GroupIndex, 2);
}

TEST(Actions, ImagesOfTheListAreAnnouncedAndForgottenWhenFreed) {
  TForm form(nullptr);
  TActionList list(nullptr);
  auto* images = new TImageList(&form);
  auto* action = new TAction(&form);
  action->SetActionList(&list);
  action->SetImageIndex(0);
  auto* toggle = new TToggle(&form);
  toggle->SetAction(action);
  const int before = toggle->Changes;
  list.SetImages(images);
  EXPECT_EQ(list.Images(), images);
  EXPECT_EQ(toggle->Changes, before + 1);
  delete images;
  EXPECT_EQ(list.Images(), nullptr);
  EXPECT_EQ(toggle->Changes, before + 2);
  EXPECT_THROW(list.Actions(1), EListError);
}

TEST(Actions, AClickExecutesTheEnabledActionUnlessTheControlHasItsOwnHandler) {
  TForm form(nullptr);
  auto* action = new TAction(&form);
  int executed = 0, clicked = 0;
  action->OnExecute = [&](::TObject*) { ++executed; };
  auto* label = new TLabel(&form);
  label->SetAction(action);
  label->Click();
  EXPECT_EQ(executed, 1);
  action->SetEnabled(false);
  label->Click();
  EXPECT_EQ(executed, 1);
  action->SetEnabled(true);
  label->OnClick = [&](::TObject*) { ++clicked; };
  label->Click();
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(clicked, 1);
}

TEST(Actions, AFreedActionUnlinksItsControls) {
  TForm form(nullptr);
  auto* action = new TAction(&form);
  auto* label = new TLabel(&form);
  label->SetAction(action);
  delete action;
  EXPECT_EQ(label->Action(), nullptr);
  EXPECT_EQ(label->ActionLink(), nullptr);
  label->Click();  // nothing to execute, nothing to crash on
}

TEST(Actions, ALinkClassRefusesAClientOfTheWrongKind) {
  TToggleLink link;
  TForm form(nullptr);
  auto* label = new TLabel(&form);
  EXPECT_THROW(link.AssignClient(label), EInvalidOperation);
  EXPECT_THROW(link.AssignClient(&form.Font()), EInvalidOperation);
}
