// The document bar: grouping by the most shared category, captions of grouped and pressed buttons,
// the group menu, widths and lines, the up-down, the bar height, drop indexes, removing items with
// delayed release, and the fade colours.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/documents/XPDocBar.h"
#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/controls/XPUpDown.h"

namespace docbar_test {

using namespace gui;

class DocBar : public ::testing::Test {
 protected:
  DocBar() {
    Application->Initialize();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 2200, 300);
    Bar = new TXPDocBarControl(Form.get());
    Bar->SetParent(Form.get());
    Bar->SetBounds(0, 0, 2000, 30);
    Form->Show();
    Bar->HandleNeeded();
  }
  // Items "<name>" of the kinds given, each with its kind as category.
  void AddItems(std::initializer_list<std::pair<const char*, const char*>> items) {
    for (const auto& [name, kind] : items)
      Bar->AddItem(name, std::string("/work/") + name, -1, nullptr, -1, std::string("All ") + kind,
                   std::string(kind) == "SCH" ? "Schematic" : "PCB", kind, -1);
  }
  int TextWidth(const std::string& text) {
    Bar->Canvas().SetFont(Bar->Font());
    return Bar->Canvas().TextWidth(text);
  }
  std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    for (int i = 0; i < Bar->GetButtonCount(); ++i) captions.push_back(Bar->GetButton(i)->Text());
    return captions;
  }

  std::unique_ptr<TForm> Form;
  TXPDocBarControl* Bar = nullptr;
};

TEST_F(DocBar, GroupsByTheMostSharedCategoryWhileShortOfRoom) {
  AddItems({{"a1.SchDoc", "SCH"}, {"b1.PcbDoc", "PCB"}, {"a2.SchDoc", "SCH"}, {"b2.PcbDoc", "PCB"}, {"a3.SchDoc", "SCH"}});
  Bar->SetGrouping(true);
  ASSERT_EQ(Bar->GetButtonCount(), 5);  // room for all
  int all = 0;
  for (int width : Bar->BtnWidths()) all += width;

  // Just too narrow: the schematics group first.
  Bar->SetWidth(all - 10);
  ASSERT_GE(Bar->GetButtonCount(), 3);
  EXPECT_EQ(Bar->GetButton(0)->Text(), "(3) Schematic");
  EXPECT_EQ(Bar->GetButton(0)->Hint, "(3) All SCH");
  EXPECT_EQ(Bar->GetButton(0)->GetItemCount(), 3);
  EXPECT_EQ(Bar->GetButton(1)->Text(), "b1.PcbDoc");

  // Still too narrow: the boards too.
  Bar->SetWidth(60);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"(3) Schematic", "(2) PCB"}));

  // Pressed, a grouped button shows its current document.
  Bar->SetActiveItemIndex(2);
  TXPDocBarButton* group = Bar->GetButton(0);
  EXPECT_TRUE(group->Down());
  EXPECT_EQ(group->Text(), "(3) a2.SchDoc");
  EXPECT_EQ(group->Hint, "(3) /work/a2.SchDoc");
  EXPECT_EQ(Bar->GetButton(1)->Text(), "(2) PCB");
  // Without grouping every document has its button again.
  Bar->SetGrouping(false);
  EXPECT_EQ(Bar->GetButtonCount(), 5);
}

TEST_F(DocBar, TheGroupMenuListsTheDocumentsAndActivatesTheChosenOne) {
  AddItems({{"R&D.SchDoc", "SCH"}, {"a2.SchDoc", "SCH"}, {"a3.SchDoc", "SCH"}});
  Bar->SetGrouping(true);
  Bar->SetWidth(60);
  ASSERT_EQ(Bar->GetButtonCount(), 1);
  int changes = 0;
  Bar->OnChange = [&](::TObject*) { ++changes; };
  Bar->FillGroupMenu(Bar->GetButton(0));
  TMenuItem* items = Bar->GroupPopupMenu()->Items();
  ASSERT_EQ(items->Count(), 3);
  EXPECT_EQ(items->Items(0)->Caption(), "R&&D.SchDoc");
  items->Items(2)->Click();
  EXPECT_EQ(Bar->ActiveItemIndex(), 2);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Bar->GetButton(0)->Text(), "(3) a3.SchDoc");
  // Activating the active item again only reports the activation.
  int activations = 0;
  Bar->OnItemActivate = [&](::TObject*) { ++activations; };
  Bar->SetActiveItemIndex(2);
  Bar->SetActiveItem(Bar->GetItem(2));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(activations, 1);
  // An index out of range sets none.
  Bar->SetActiveItemIndex(7);
  EXPECT_EQ(Bar->ActiveItem(), nullptr);
  EXPECT_FALSE(Bar->GetButton(0)->Down());
}

TEST_F(DocBar, MeasuredAndEqualWidths) {
  AddItems({{"one.txt", "T"}, {"second.txt", "T"}, {"third-file.txt", "T"}, {"4.txt", "T"}, {"five.txt", "T"}});
  const char* names[] = {"one.txt", "second.txt", "third-file.txt", "4.txt", "five.txt"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Bar->BtnWidths()[static_cast<size_t>(i)], 4 + TextWidth(names[i]) + 1 + 6) << i;

  Bar->SetEqualBtnWidths(true);
  struct TWidthCase {
    int barWidth;
    int expected;  // with the gap
    bool upDown;
  } cases[] = {
      {2000, 301, false},  // 1997 / 5 - 1 = 398, at most 300
      {1000, 199, false},  // 997 / 5 - 1 = 198
      {520, 103, false},   // 517 / 5 - 1 = 102
      {300, 101, true},    // the line does not hold every button: 100 each, the up-down shows
  };
  for (const TWidthCase& c : cases) {
    Bar->SetWidth(c.barWidth);
    for (int width : Bar->BtnWidths()) EXPECT_EQ(width, c.expected) << c.barWidth;
    EXPECT_EQ(Bar->UpDown()->Visible(), c.upDown) << c.barWidth;
  }
}

TEST_F(DocBar, LinesUpDownHeightAndDropIndex) {
  Bar->SetEqualBtnWidths(true);
  AddItems({{"a", "T"}, {"b", "T"}, {"c", "T"}, {"d", "T"}, {"e", "T"}});
  // 2 x 101 fit beside the up-down within 300 - 4 + 1 - 20 = 277.
  Bar->SetWidth(300);
  EXPECT_EQ(Bar->LineIndexes(), (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(Bar->TopIndex(), 0);
  EXPECT_TRUE(Bar->GetButton(1)->Visible());
  EXPECT_FALSE(Bar->GetButton(2)->Visible());
  Bar->UpDown()->OnDownClick(nullptr);
  EXPECT_EQ(Bar->TopIndex(), 2);
  EXPECT_TRUE(Bar->GetButton(2)->Visible());
  Bar->UpDown()->OnDownClick(nullptr);
  Bar->UpDown()->OnDownClick(nullptr);  // stays at the last line
  EXPECT_EQ(Bar->TopIndex(), 4);
  Bar->UpDown()->OnUpClick(nullptr);
  EXPECT_EQ(Bar->TopIndex(), 2);

  // The line of the top index: its first index plus the buttons whose middle is not beyond x.
  struct TDropCase {
    int x, y, expected;
  } drops[] = {{0, 5, 2}, {2 + 50, 5, 3}, {2 + 49, 5, 2}, {2 + 101 + 50, 5, 4}, {280, 5, 4}};
  for (const TDropCase& c : drops) EXPECT_EQ(Bar->GetDropIndexAt(c.x, c.y), c.expected) << c.x;

  // Height on one line: the binder view's settings give 24 + 3.
  Bar->SetBtnHeight(24);
  Bar->SetGap(0);
  Bar->SetMargin(0);
  EXPECT_EQ(Bar->BarHeight(), 27);
  EXPECT_EQ(Bar->Height(), 27);
  // Several lines: every line counts; a row below the last line has no drop index.
  Bar->SetMultiline(true);
  EXPECT_EQ(Bar->TopIndex(), 0);
  const int lines = static_cast<int>(Bar->LineIndexes().size());
  EXPECT_EQ(Bar->BarHeight(), lines * 24 + 3);
  EXPECT_EQ(Bar->GetDropIndexAt(0, 24 * lines + 3 + 1), -1);
  EXPECT_EQ(Bar->GetDropIndexAt(0, 24 + 3 + 1), Bar->LineIndexes()[1]);
  // Auto-hide: no buttons and the auto-hide height.
  Bar->SetAutoHide(true);
  EXPECT_EQ(Bar->Height(), 8);
  EXPECT_FALSE(Bar->BtnPanel()->Visible());
}

TEST_F(DocBar, RemovedItemsAndDelayedButtons) {
  AddItems({{"a", "T"}, {"b", "T"}, {"c", "T"}});
  int data = 0;
  Bar->AddItem("d", "/work/d", 1, &data, -1, "", "", "", -1);
  EXPECT_EQ(Bar->GetItemIndexByData(&data), 1);
  EXPECT_EQ(Bar->GetItemIndexByData(nullptr), 0);
  Bar->SetActiveItemIndex(1);
  TXPDocBarButton* pressed = Bar->GetButton(1);
  ++pressed->FSuppressRelease;  // as inside its own click
  Bar->RemoveItemByData(&data);
  EXPECT_EQ(Bar->ActiveItem(), nullptr);
  EXPECT_EQ(Bar->GetItemCount(), 3);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(pressed->Visible());  // waiting, not freed
  --pressed->FSuppressRelease;
  Bar->RemoveItem(9);  // ignored
  Bar->RemoveItem(0);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"b", "c"}));

  // Moving the items to another bar empties this one.
  auto* other = new TXPDocBarControl(Form.get());
  other->SetParent(Form.get());
  other->HandleNeeded();
  Bar->MoveItemsTo(other);
  EXPECT_EQ(Bar->GetItemCount(), 0);
  EXPECT_EQ(other->GetItemCount(), 2);
  EXPECT_EQ(other->GetItem(1)->FullName(), "/work/c");
  const std::vector<TXPDocBarControl*>& bars = DocBarControls();
  EXPECT_NE(std::find(bars.begin(), bars.end(), other), bars.end());
  delete other;
  EXPECT_EQ(std::find(bars.begin(), bars.end(), other), bars.end());
}

TEST_F(DocBar, AFileHeldOverAButtonClicksItOnceAndItsDropGoesToTheOwner) {
  test::TFakeClock clock;
  AddItems({{"a", "T"}, {"b", "T"}});
  Bar->SetActiveItemIndex(0);
  TXPDocBarButton* button = Bar->GetButton(1);
  button->HandleNeeded();
  IDropTarget* target = button->OleDropTarget();
  ASSERT_TRUE(target);
  int changes = 0;
  Bar->OnChange = [&](::TObject*) { ++changes; };
  TXPDocBarButton* droppedOn = nullptr;
  Bar->OnButtonOleDragDrop = [&](TXPDocBarControl*, TXPDocBarButton* on, IDataObject*) { droppedOn = on; };

  DWORD effect = DROPEFFECT_MOVE;
  EXPECT_EQ(target->DragEnter(nullptr, 0, TPoint{5, 5}, &effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  effect = DROPEFFECT_MOVE;
  target->DragOver(0, TPoint{6, 5}, &effect);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  clock.Advance(99);
  EXPECT_EQ(changes, 0);
  clock.Advance(1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Bar->ActiveItemIndex(), 1);
  // Once only while it stays.
  target->DragOver(0, TPoint{7, 5}, &effect);
  clock.Advance(300);
  EXPECT_EQ(changes, 1);
  // Leaving stops the wait: a drag that leaves early clicks nothing.
  target->DragLeave();
  Bar->SetActiveItemIndex(0);
  changes = 0;
  target->DragEnter(nullptr, 0, TPoint{5, 5}, &effect);
  target->DragOver(0, TPoint{6, 5}, &effect);
  clock.Advance(50);
  target->DragLeave();
  clock.Advance(100);
  EXPECT_EQ(changes, 0);
  // The drop goes to the bar's owner.
  target->DragEnter(nullptr, 0, TPoint{5, 5}, &effect);
  effect = DROPEFFECT_MOVE;
  EXPECT_EQ(target->Drop(nullptr, 0, TPoint{5, 5}, &effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  EXPECT_EQ(droppedOn, button);
}

TEST(DocBarColours, FadeStepsPerChannel) {
  struct TFadeCase {
    TColor normal, hot;
    int step;
    bool fadingIn;
    TColor expected;
  } cases[] = {
      {0x000000, 0xFFFFFF, 0, true, 0x000000},  {0x000000, 0xFFFFFF, 8, true, 0xFFFFFF},
      {0x000000, 0xFFFFFF, 4, true, 0x808080},  {0x000000, 0xFFFFFF, 4, false, 0x808080},
      {0x000000, 0x0000FF, 1, true, 0x000020},  {0x000000, 0x0000FF, 1, false, 0x0000DF},
      {0xA9A9A9, 0xDEDEDE, 3, true, 0xBDBDBD},
  };
  for (const TFadeCase& c : cases)
    EXPECT_EQ(DocBarFadeColor(c.normal, c.hot, c.step, c.fadingIn), c.expected) << c.step << c.fadingIn;
}

}  // namespace docbar_test
