// Scaling by the form's text height, the image scale, and the tree list's default sort order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/edits/XPFormScaling.h"
#include "xp/edits/XPTreeListSort.h"

using namespace gui;

namespace {

// Gives the form a font whose "0" is `height` pixels high; false when no size does.
bool SetFontToTextHeight(TForm& form, int height) {
  // The height asked for and the height measured may differ, so sizes 8 to 30 are tried until one
  // measures right, and the form keeps that font.
  for (int h = -8; h >= -30; --h) {
    form.Font().SetHeight(h);
    form.Canvas().SetFont(form.Font());
    if (form.Canvas().TextHeight("0") == height) return true;
  }
  return false;
}

}  // namespace

TEST(FormScaling, ScalesByCurrentOverStoredTextHeight) {
  TForm form(nullptr);
  ASSERT_TRUE(SetFontToTextHeight(form, 16));
  EXPECT_EQ(ScaleToFormFont(&form, 100), 100);  // stored 0: unscaled
  int current = 0, stored = 0;
  EXPECT_FALSE(GetFormTextHeights(&form, current, stored));
  SetFormTextHeight(&form, 13);
  ASSERT_TRUE(GetFormTextHeights(&form, current, stored));
  EXPECT_EQ(current, 16);
  EXPECT_EQ(stored, 13);
  // 100 * 16 / 13 is 123.08, which gives 123.
  EXPECT_EQ(ScaleToFormFont(&form, 100), 123);
  EXPECT_EQ(ScaleToFormFont(nullptr, 100), 100);

  auto* a = new TPanel(&form);
  a->SetBounds(13, 26, 130, 13);
  auto* b = new TPanel(&form);
  b->SetBounds(0, 0, 13, 13);
  auto* untouched = new TPanel(&form);
  untouched->SetBounds(0, 0, 13, 13);
  std::array<TControl*, 2> span{a, b};
  ScaleControlsToFormFont(&form, span);
  // Times 16/13, left 13, top 26, width 130 and height 13 become 16, 32, 160 and 16, so the right
  // edge is 16 + 160 = 176 and the bottom 32 + 16 = 48.
  EXPECT_EQ(a->BoundsRect(), Rect(16, 32, 176, 48));
  EXPECT_EQ(b->Width(), 16);
  // The form owns this panel too, but it is not in the span, so it keeps its size.
  EXPECT_EQ(untouched->Width(), 13);
  EXPECT_EQ(GetImageScaleMode(), 0);
}

namespace {

// Past its last column a node answers a null value and an empty text, so it can be asked for more
// columns than it has.
struct TNode : ITreeListSortNode {
  std::vector<std::string> texts;
  explicit TNode(std::vector<std::string> t) : texts(std::move(t)) {}
  int ValueCount() const override { return static_cast<int>(texts.size()); }
  Variant Values(int i) const override { return i < ValueCount() ? Variant(texts[static_cast<std::size_t>(i)]) : Variant::Null(); }
  std::string Texts(int i) const override { return i < ValueCount() ? texts[static_cast<std::size_t>(i)] : std::string(); }
};

// Sorts pointers, so the records themselves stay in place, and writes a null key as "<null>" to
// tell it from an empty text.
std::vector<std::string> SortedFirstTexts(std::vector<TNodeVariant>& records) {
  std::vector<const TNodeVariant*> order;
  for (const TNodeVariant& r : records) order.push_back(&r);
  std::sort(order.begin(), order.end(), [](const TNodeVariant* x, const TNodeVariant* y) { return TreeListDefaultCompare(x, y) < 0; });
  std::vector<std::string> out;
  for (const TNodeVariant* r : order) out.push_back(r->Value.IsNull() ? "<null>" : r->Value.AsString());
  return out;
}

}  // namespace

TEST(TreeListSort, KeysNumberAwareNullsFirstDescendingOnlyKeys) {
  TNode n1({"item10"}), n2({"item2"}), n3({""}), n4({"Item2"});
  std::vector<TNodeVariant> records = {{&n1, n1.Values(0), false, nullptr}, {&n2, n2.Values(0), false, nullptr},
                                       {&n3, Variant::Null(), false, nullptr}};
  // Read as numbers, 2 comes before 10; character by character "item10" would come first, as '1'
  // is below '2'.
  EXPECT_EQ(SortedFirstTexts(records), (std::vector<std::string>{"<null>", "item2", "item10"}));
  for (TNodeVariant& r : records) r.Desc = true;
  EXPECT_EQ(SortedFirstTexts(records), (std::vector<std::string>{"item10", "item2", "<null>"}));

  // Equal keys: the cell texts without case, then the nodes' fixed order, whatever the direction.
  TNode t1({"a", "x"}), t2({"a", "Y"});
  TNodeVariant k1{&t1, Variant(5), true, nullptr}, k2{&t2, Variant(5), true, nullptr};
  // Key 5 and text "a" tie, then "x" comes before "Y" without case, so k1 is first although both
  // records are descending.
  EXPECT_LT(TreeListDefaultCompare(&k1, &k2), 0);
  EXPECT_GT(TreeListDefaultCompare(&k2, &k1), 0);
  TNode same1({"q"}), same2({"Q"});
  TNodeVariant s1{&same1, Variant(1), false, nullptr}, s2{&same2, Variant(1), false, nullptr};
  // "q" and "Q" tie without case as well, which leaves the nodes' own order. The test does not fix
  // which comes first, only that swapping the two swaps the sign.
  const int r12 = TreeListDefaultCompare(&s1, &s2), r21 = TreeListDefaultCompare(&s2, &s1);
  EXPECT_NE(r12, 0);
  EXPECT_EQ(r12, -r21);
  EXPECT_EQ(TreeListDefaultCompare(&s1, &s1), 0);

  // A second sorted column decides when the first ties.
  TNodeVariant second1{&n1, Variant("10"), false, nullptr}, second2{&n2, Variant("9"), false, nullptr};
  TNodeVariant first1{&n1, Variant("x"), false, &second1}, first2{&n2, Variant("x"), false, &second2};
  // Both first keys are "x", so the linked records decide: 10 is above 9 as a number, though "10"
  // is below "9" as text.
  EXPECT_GT(TreeListDefaultCompare(&first1, &first2), 0);
  (void)n4;
}
