// Drawing and string utilities: clip regions, parent backgrounds, the design-time frame, caption
// and sort texts, and the system, font and image-list routines.
#include <gtest/gtest.h>

#include "base/RT_Classes.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/XPGraphics.h"
#include "xp/XPUtils.h"

using namespace gui;

// Every row pins an exact -1, 0 or 1, so a comparison that answered a difference such as -3 would
// fail here.
TEST(XPUtilsText, NaturalCompareOrdersRunsByNumber) {
  struct Case {
    const char* a;
    const char* b;
    bool caseSensitive;
    int expected;
  } cases[] = {
      {"file7", "file10", false, -1},   // 7 before 10
      {"file10", "file7", false, 1},
      {"a007", "a7", false, -1},        // runs equal with leading zeros: the plain comparison decides
      {"ab c", "abc", false, -1},       // an inner blank: runs equal, the plain comparison decides
      {"ABC", "abc", false, 0},
      {"Abc", "abd", false, -1},        // only A to Z fold
      {"Abc", "abc", true, -1},
      {"", "a", false, -1},
      {"x2y", "x2z", false, -1},
      {"\xC3\x84", "\xC3\xA4", false, -1},  // Ä and ä: compared by code point, not folded
  };
  // Each check prints its two texts, because the loop goes on after a failure and the line alone
  // would not tell which row broke.
  for (const Case& c : cases) EXPECT_EQ(NaturalCompare(c.a, c.b, c.caseSensitive), c.expected) << c.a << " / " << c.b;
}

// Numbers count by value here, so "1.5" equals "1.50", and letter case does not decide ("abc"
// before "ABD"). In "a 10" against "a9" the 10 outweighs the 9, although a blank sorts before a
// digit in a plain comparison.
TEST(XPUtilsText, NumberAwareCompareReadsNumbersAndTokens) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"9", "10", -1}, {"a9", "a10", -1}, {"-5", "3", -1}, {"1.5", "1.50", 0}, {"abc", "ABD", -1},
      {"x", "x", 0},   {"b", "A", 1},     {"a 10", "a9", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberAwareCompare(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

TEST(XPUtilsText, AmpersandsSeparatorsAndPositions) {
  std::string s = "&Save && Exit";
  // The single ampersand goes and the doubled one becomes one literal ampersand.
  EXPECT_EQ(StripAmpersandsInPlace(s), 1);
  EXPECT_EQ(s, "Save & Exit");
  EXPECT_EQ(StripAmpersands("No&ne"), "None");
  EXPECT_EQ(DoubleAmpersands("a&b"), "a&&b");
  // An empty path stays empty, since a lone backslash would mean the root folder.
  EXPECT_EQ(AddTrailingBackslash(""), "");
  EXPECT_EQ(AddTrailingBackslash("a"), "a\\");
  // Just one backslash is taken off, so two at the end leave one.
  EXPECT_EQ(RemoveTrailingBackslash("a\\\\"), "a\\");
  std::string text = "a,b,c", head;
  // The cut is at the first separator, which is dropped; the text keeps the remainder, so repeated
  // calls can walk a list.
  SplitAtSeparator(text, ",", head);
  EXPECT_EQ(head, "a");
  EXPECT_EQ(text, "b,c");
  ::TStringList list;
  SplitTextToStrings("x;y;z", U';', list);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Strings(2), "z");
  // Positions count from 1 and the search runs back from the given one: from 5 it meets the dot at
  // 4, from 3 the dot at 2. Zero means nothing was found.
  EXPECT_EQ(BackwardPos(".", "a.b.c", 5), 4);
  EXPECT_EQ(BackwardPos(".", "a.b.c", 3), 2);
  EXPECT_EQ(BackwardPos("", "abc", 3), 0);
  EXPECT_EQ(BackwardPos("é", "aéb", 3), 2);  // characters, not bytes
  EXPECT_EQ(WideToAnsi("A\xE2\x82\xAC\xE4\xB8\xAD"), std::string("A\x80?"));  // € maps, 中 does not
  EXPECT_EQ(AnsiBytesToUnicode("\xE9"), "\xC3\xA9");
  // Starts at 1 so that the check for 0 proves that the empty text stores a value.
  double v = 1;
  EXPECT_TRUE(TryTextToFloat("", v));
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(TryTextToFloat("x1", v));
  EXPECT_FALSE(TryTextToFloat("1x", v));
  EXPECT_TRUE(TryTextToFloat("-2.5", v));
  EXPECT_EQ(v, -2.5);
}

TEST(XPUtilsSystem, VersionFontsAndImageLists) {
  EXPECT_TRUE(IsWindowsXPOrLater());
  EXPECT_TRUE(IsWindowsVistaOrLater());
  EXPECT_TRUE(IsWindows7OrLater());
  TFont a, b;
  EXPECT_TRUE(IsSameFont(&a, &b));
  // The changed letter case of the name must not make the fonts differ, while the style set below
  // must.
  b.SetName("TAHOMA");
  EXPECT_TRUE(IsSameFont(&a, &b));
  b.SetStyle(fsBold);
  EXPECT_FALSE(IsSameFont(&a, &b));
  EXPECT_FALSE(IsSameFont(&a, nullptr));
  HICON icon = GetStockIconHandle(SIID_WARNING, true);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(GetIconSize(icon).cx, GetSystemMetrics(SM_CXICON));
  // The caller owns the icon handle and has to destroy it.
  DestroyIcon(icon);
  EXPECT_EQ(GetStockIconHandle(12345, false), nullptr);

  TImageList list(nullptr);
  list.SetSize(16, 16);
  // 8 pixels cannot fill a 16 pixel wide image, so the call has to raise; the failure line is
  // reached only when it does not.
  TBitmap small(8, 16, TPixelFormat::pf32bit);
  try {
    AddAlphaBitmapToImageList(&list, &small);
    ADD_FAILURE();
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "Invalid image size");
  }
  // 32 by 16 pixels hold two 16 by 16 images: the answer is the index of the first, 0, and the
  // count rises to 2.
  TBitmap alpha(32, 16, TPixelFormat::pf32bit);
  EXPECT_EQ(AddAlphaBitmapToImageList(&list, &alpha), 0);
  EXPECT_EQ(list.Count(), 2);
}

TEST(XPUtilsClip, BeginAndEndClipRectRestoreTheClipRegion) {
  TBitmap b(20, 20, TPixelFormat::pf32bit);
  HDC dc = b.Canvas().Handle();
  // Made before the live count is taken and deleted after the last comparison, so the probe does
  // not disturb the balance.
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  const int live = GetLiveGdiObjectCount();
  HRGN saved;
  BeginClipRect(dc, Rect(2, 2, 5, 5), saved, false);
  // A null saved region records that the context had no clip region, which tells EndClipRect to
  // remove the clipping altogether.
  EXPECT_EQ(saved, nullptr);
  EXPECT_EQ(GetClipRgn(dc, probe), 1);
  EndClipRect(dc, saved);
  EXPECT_EQ(GetClipRgn(dc, probe), 0);  // no clip region again

  IntersectClipRect(dc, 0, 0, 10, 10);
  // Now a clip region exists, so it is saved as a real handle. EndClipRect must put it back and
  // free the copy, or the live count below would be off.
  BeginClipRect(dc, Rect(2, 2, 5, 5), saved, true);
  ASSERT_NE(saved, nullptr);
  EndClipRect(dc, saved);
  TRect box;
  GetClipBox(dc, box);
  EXPECT_EQ(box, Rect(0, 0, 10, 10));
  EXPECT_EQ(GetLiveGdiObjectCount(), live);
  DeleteObject(probe);
}

namespace {

// A form whose client area shows a horizontal gradient.
class TGradientForm : public TForm {
 public:
  using TForm::TForm;

 protected:
  void Paint() override { DrawGradientRect(Canvas().Handle(), ClientRect(), clRed, clBlue, true); }
};

// A control without a background of its own.
class TTransparentChild : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_ERASEBKGND) {
      PaintParentBackground(this, m.DC());
      // A result of 1 reports the background as erased; returning here keeps the inherited
      // handling from painting over it.
      m.Result = 1;
      return;
    }
    TCustomControl::Dispatch(m);
  }
};

class TDesignBox : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;

 protected:
  // Called unconditionally: the routine itself checks the design state, which is what the last
  // test relies on.
  void Paint() override { DrawDesignTimeFrame(this); }
};

}  // namespace

TEST(XPUtilsPaint, TransparentChildShowsTheParentsGradient) {
  TGradientForm form(nullptr);
  form.SetBorderStyle(TFormBorderStyle::bsNone);
  form.SetBounds(0, 0, 200, 60);
  auto* child = new TTransparentChild(&form);
  child->SetBounds(50, 10, 40, 30);
  child->SetParent(&form);
  form.Show();
  test::GetWindowImage(form.Handle());  // canvases make their pens, brushes and fonts once
  child->Invalidate();
  const int live = GetLiveGdiObjectCount();
  auto image = test::GetWindowImage(form.Handle());
  // The child covers columns 50 to 89 and rows 10 to 39. Row 20 lies inside it and row 5 above it,
  // and a horizontal gradient has one colour per column, so both rows must match.
  for (int x : {50, 70, 89}) EXPECT_EQ(test::PixelAt(*image, x, 20), test::PixelAt(*image, x, 5)) << x;
  // Rules out a match that comes merely from a form painted in one colour.
  EXPECT_NE(test::PixelAt(*image, 50, 20), test::PixelAt(*image, 89, 20));
  // Released first, so that whatever the picture holds does not count as live.
  image.reset();
  EXPECT_EQ(GetLiveGdiObjectCount(), live);
}

TEST(XPUtilsPaint, DesignTimeFrameOnlyWhileDesigning) {
  TForm form(nullptr);
  form.SetBorderStyle(TFormBorderStyle::bsNone);
  form.SetBounds(0, 0, 60, 60);
  form.SetColor(clWhite);
  auto* box = new TDesignBox(&form);
  box->SetBounds(10, 10, 20, 20);
  box->SetParent(&form);
  form.Show();
  auto plain = test::GetWindowImage(form.Handle());
  EXPECT_EQ(test::PixelAt(*plain, 10, 10), clWhite);
  box->SetDesigning(true);
  box->Invalidate();
  auto designed = test::GetWindowImage(form.Handle());
  // The box starts at (10, 10), so this pixel is on its frame, while (20, 20) below is inside and
  // must stay white.
  EXPECT_EQ(static_cast<COLORREF>(test::PixelAt(*designed, 10, 10)), GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(test::PixelAt(*designed, 20, 20), clWhite);
}
