// The layer's pieces for the bar model: collections of owned items, the class register by name,
// the keyboard layout's keys for characters, the nearest screen colour (with a palette screen
// stood in for), image-list change links and an action's shortcut and hint question.
#include <gtest/gtest.h>

#include "platform/gui/ClassRegister.h"
#include "platform/gui/Collections.h"
#include "platform/gui/Forms.h"
#include "platform/gui/KeyboardLayout.h"
#include "platform/gui/ScreenColors.h"
#include "platform/gui/testing/GuiTesting.h"
#include "platform/gui/testing/XDisplayTesting.h"
#include "tests/support/TestFolders.h"

using namespace gui;

namespace {

class TNamedItem : public TCollectionItem {
 public:
  std::string Name;
  // The added apostrophe marks a copy: "x" arrives as "x'", so a test can tell an item copied
  // through Assign from one that was shared or set directly. A source of another type makes the
  // cast null and leaves Name as it was.
  void Assign(const TPersistent* source) override {
    if (auto* other = dynamic_cast<const TNamedItem*>(source)) Name = other->Name + "'";
  }
};

class TNamedItems : public TCollection {
 public:
  // Every item the collection makes comes from this factory, which is what makes the unchecked
  // static_cast in Item and in the tests valid.
  TNamedItems() : TCollection([] { return new TNamedItem(); }) {}
  TNamedItem* Item(int i) const { return static_cast<TNamedItem*>(Items(i)); }
  // Both records keep plain pointers that may outlive their items, as after `delete a` below;
  // compare or count the entries, but don't dereference them.
  std::vector<TCollectionItem*> Updates;
  std::vector<std::pair<TCollectionItem*, TCollectionNotification>> Notes;

 protected:
  void Update(TCollectionItem* item) override { Updates.push_back(item); }
  void Notify(TCollectionItem* item, TCollectionNotification action) override { Notes.push_back({item, action}); }
};

TEST(Collections, ItemsKnowTheirPlaceAndLeaveWhenFreed) {
  TNamedItems list;
  auto* a = static_cast<TNamedItem*>(list.Add());
  auto* b = static_cast<TNamedItem*>(list.Add());
  // Inserting at 0 moves the others up, so the order is now c, a, b.
  auto* c = static_cast<TNamedItem*>(list.Insert(0));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(c->Index(), 0);
  EXPECT_EQ(a->Index(), 1);
  EXPECT_EQ(list.FindItemID(b->ID()), b);
  EXPECT_NE(a->ID(), c->ID());

  // The order becomes b, c, a; deleting a then leaves b, c, and index 5 is out of range.
  b->SetIndex(0);
  EXPECT_EQ(list.Item(0), b);
  delete a;  // leaves by itself
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Notes.back().second, TCollectionNotification::cnExtracting);
  EXPECT_THROW(list.Items(5), EListError);

  TNamedItems other;
  // The same object changes collections and is not copied: c stays a valid pointer, and list keeps
  // only b.
  c->SetCollection(&other);
  EXPECT_EQ(c->Collection(), &other);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(other.Count(), 1);
}

TEST(Collections, UpdatesAreAnnouncedOnceOutsideBeginEndUpdate) {
  TNamedItems list;
  // Two additions inside the pair must give one Update at EndUpdate, not two.
  list.BeginUpdate();
  list.Add();
  list.Add();
  EXPECT_TRUE(list.Updates.empty());
  list.EndUpdate();
  EXPECT_EQ(list.Updates.size(), 1u);

  static_cast<TNamedItem*>(list.Items(0))->Name = "x";
  TNamedItems copy;
  // The item already there has to be replaced: appending the two from list would give a count of
  // 3.
  copy.Add();
  copy.Assign(&list);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Item(0)->Name, "x'");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(ClassRegister, FindsByNameAndRefusesAnotherClassOfTheSameName) {
  // The register hands back the very pointer it was given, so the infos are static to outlive
  // their registration. The two have equal contents but different addresses, and the address
  // decides whether a second registration is a repeat or a clash.
  static const TComponentClassInfo one = ComponentClassOf<TComponent>("TRegisterProbe");
  static const TComponentClassInfo two = ComponentClassOf<TComponent>("TRegisterProbe");
  RegisterClass(&one);
  RegisterClass(&one);  // again: nothing
  EXPECT_EQ(GetClass("TRegisterProbe"), &one);
  EXPECT_EQ(GetClass("tregisterprobe"), nullptr);
  EXPECT_THROW(RegisterClass(&two), EInvalidOperation);
  // Created without an owner, so the unique_ptr has to free it.
  std::unique_ptr<TComponent> made(FindClass("TRegisterProbe")->Create(nullptr));
  EXPECT_NE(made, nullptr);
  // The register is shared by the whole process; leaving the name in it would reach other tests.
  UnRegisterClass(&one);
  EXPECT_EQ(GetClass("TRegisterProbe"), nullptr);
  try {
    FindClass("TRegisterProbe");
    // Reached only if FindClass returns. GetClass answers null for an unknown name, while
    // FindClass throws.
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_STREQ(e.what(), "Class TRegisterProbe not found");
  }
}

TEST(KeyboardLayout, CharactersMapToTheirKeysAndShiftState) {
  struct Case {
    char16_t ch;
    int vk;
    int shift;
  } cases[] = {{u'a', 'A', 0}, {u'Z', 'Z', 1}, {u'7', '7', 0}, {u'&', '7', 1}, {u'/', VK_OEM_2, 0},
               {u'?', VK_OEM_2, 1}, {u' ', VK_SPACE, 0}, {u'"', VK_OEM_7, 1}};
  for (const Case& c : cases) {
    // The low byte is the key and the high byte the shift state: '&' is Shift with the 7 key,
    // 0x100 | 0x37 = 0x137.
    const SHORT scan = VkKeyScan(c.ch);
    EXPECT_EQ(scan & 0xFF, c.vk) << static_cast<int>(c.ch);
    EXPECT_EQ((scan >> 8) & 0xFF, c.shift) << static_cast<int>(c.ch);
  }
  // Compared whole, because -1 split into bytes would read as 0xFF for both key and shift state.
  EXPECT_EQ(VkKeyScan(u'\u00e9'), -1);
}

// Other layouts: letters keep their letter's key wherever they lie, the number row and the
// punctuation keys keep their places, AltGr is Ctrl+Alt, and the lowest shift state wins.
TEST(KeyboardLayout, ADisplaysLayoutDecidesKeysAndShiftStates) {
  // A symbol's position is its shift state: slot 0 plain, slot 1 with Shift, slot 4 with AltGr.
  // That is why '@' in the fifth place of key 24 is expected as 'Q' | 0x600, Ctrl (2) plus Alt (4)
  // in the high byte.
  auto key = [](uint8_t code, std::initializer_list<uint32_t> symbols) {
    TKeyboardMapKey k;
    k.KeyCode = code;
    size_t i = 0;
    for (uint32_t s : symbols) k.Symbols[i++] = s;
    return k;
  };
  // Key 10 gives '&' plain and '1' with Shift, yet both map to the '1' key. Key 24 carries 'a' and
  // so maps to 'A', whatever its place.
  const TKeyboardMap azerty = {key(10, {'&', '1'}), key(11, {0xE9, '2'}), key(24, {'a', 'A'}), key(38, {'q', 'Q'})};
  // Key 29 lists only 'z', but 'Z' is still expected as that key with Shift. No key here has '%',
  // hence -1.
  const TKeyboardMap qwertz = {key(24, {'q', 'Q', 0, 0, '@'}), key(29, {'z'}), key(47, {0xF6, 0xD6}),
                               key(52, {'y', 'Y'}), key(16, {'7', '/'}), key(61, {'-', '_'})};
  struct Case {
    const TKeyboardMap* Map;
    char16_t Ch;
    int Scan;
  } cases[] = {{&azerty, u'1', '1' | 0x100}, {&azerty, u'&', '1'},          {&azerty, u'\u00e9', '2'},
               {&azerty, u'a', 'A'},         {&azerty, u'Q', 'Q' | 0x100},   {&qwertz, u'Z', 'Z' | 0x100},
               {&qwertz, u'@', 'Q' | 0x600}, {&qwertz, u'\u00f6', VK_OEM_1}, {&qwertz, u'/', '7' | 0x100},
               {&qwertz, u'y', 'Y'},         {&qwertz, u'-', VK_OEM_2},      {&qwertz, u'%', -1}};
  for (const Case& c : cases) EXPECT_EQ(VkKeyScanInMap(c.Ch, *c.Map), c.Scan) << static_cast<int>(c.Ch);
}

TEST(KeyboardLayout, AnXDisplaysKeyMapIsReadAndWithoutADisplayNothing) {
  {
    TScopedEnv noDisplay("DISPLAY", std::nullopt);
    EXPECT_TRUE(ReadDisplayKeyboardMap().empty());
  }
  test::TPrivateXDisplay display;
  if (display.Name().empty()) GTEST_SKIP() << "Xvfb cannot be started here";
  // Declared after display, so it is destroyed first, while the server still exists.
  TScopedEnv onDisplay("DISPLAY", display.Name());
  const TKeyboardMap map = ReadDisplayKeyboardMap();
  ASSERT_FALSE(map.empty());
  // The test server's layout is the US one.
  for (const char16_t ch : std::u16string_view(u"aZ7&/? "))
    EXPECT_EQ(VkKeyScanInMap(ch, map), VkKeyScanInMap(ch, UsKeyboardMap())) << static_cast<int>(ch);
}

TEST(ScreenColors, NearestColourIsTheColourAboveEightBits) {
  EXPECT_EQ(GetNearestColor(nullptr, 0x123456), 0x123456u);
  // The override holds for the whole process until the call with 0 lifts it, which must come
  // before the checks on the real screen.
  OverrideScreenBitsPerPixel(8);
  EXPECT_EQ(ScreenBitsPerPixel(), 8);
  // Each channel goes to the nearest step of 51: 10 to 0, 30 to 51 (21 away, against 30 from 0),
  // 250 to 255.
  EXPECT_EQ(GetNearestColor(nullptr, RGB(10, 30, 250)), RGB(0, 51, 255));
  OverrideScreenBitsPerPixel(0);
  EXPECT_GT(ScreenBitsPerPixel(), 8);
  EXPECT_EQ(GetSystemMetrics(SM_SWAPBUTTON), 0);
  EXPECT_GT(GetSystemMetrics(SM_CYSMCAPTION), 0);
  // The small caption font's text fits the small caption band.
  ASSERT_NE(Screen, nullptr);
  TBitmap band(1, 1);
  band.Canvas().Font().Assign(&Screen->SmallCaptionFont());
  const int textHeight = band.Canvas().TextHeight("Ag");
  EXPECT_GT(textHeight, 0);
  EXPECT_LT(textHeight, GetSystemMetrics(SM_CYSMCAPTION));
}

TEST(ImageListChangeLinks, RegisteredLinksHearChangesUntilTheyGo) {
  auto list = std::make_unique<TImageList>(nullptr);
  int heard = 0;
  auto link = std::make_unique<TChangeLink>();
  link->OnChange = [&](::TObject* sender) {
    EXPECT_EQ(sender, list.get());
    ++heard;
  };
  list->RegisterChanges(link.get());
  EXPECT_EQ(link->Sender(), list.get());
  TBitmap bmp(16, 16);
  list->Add(&bmp, nullptr);
  EXPECT_EQ(heard, 1);
  // The list must drop its pointer to the link here; otherwise the next Add would call into a
  // freed object.
  link.reset();  // unregisters itself
  list->Add(&bmp, nullptr);
  EXPECT_EQ(heard, 1);

  TChangeLink outlived;
  list->RegisterChanges(&outlived);
  // The opposite order: the dying list has to clear the link's sender, or the link would be left
  // pointing at it.
  list.reset();
  EXPECT_EQ(outlived.Sender(), nullptr);
}

TEST(ActionShortCutAndHint, ShortCutChangesReachLinksAndTheHintQuestionMayRefuse) {
  TAction action(nullptr);
  TActionLink link;
  int changes = 0;
  link.OnChange = [&](::TObject*) { ++changes; };
  // The handler is already set here, so the later count of 1 also shows that linking alone is not
  // reported as a change.
  link.SetAction(&action);
  action.SetShortCut(0x4000 | 'S');
  EXPECT_EQ(action.ShortCut(), 0x4000 | 'S');
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(link.IsShortCutLinked());

  std::string hint = "Save";
  // With no handler set, the answer is yes and the text is unchanged.
  EXPECT_TRUE(action.DoHint(hint));
  action.OnHint = [](std::string& h, bool& canShow) {
    h += "!";
    // "Save!" has 5 characters, so this refuses; the changed text still reaches the caller.
    canShow = h.size() < 4;
  };
  EXPECT_FALSE(action.DoHint(hint));
  EXPECT_EQ(hint, "Save!");
}

}  // namespace
