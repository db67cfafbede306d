// Thumbnails and icons of links, painted offscreen and read back pixel by pixel.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/Rt_Locations.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Messages.h"
#include "tests/vfs/docdata/DocDataTestSupport.h"
#include "vfs/docdata/DocumentDataImages.h"
#include "vfs/docdata/DocumentDataLinks.h"

using namespace docdata_test;
using namespace gui;
namespace fs = std::filesystem;

namespace {

// Builds thumbnails and icons for views and compares single pixels with exact colours. Views are
// given windows of one flat colour, and a view may also paint itself in a different colour, so the
// colour read back tells which of the two ways drew the thumbnail. The fixture keeps the windows
// until the test body has ended, and ExpectDrawnAt checks where the scaled picture starts and
// stops. The last test takes the longer path: a link is created from a view, and its icon and
// thumbnail are loaded back from the files written beside it.
constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;
constexpr TColor kBackground = static_cast<TColor>(kThumbnailBackground);

// The pixel of a bitmap of any bit count as a colour (red in the low byte).
TColor Pixel(TBitmap& bitmap, int x, int y) {
  // ReadPixels gives rows of 32-bit values with blue in the low byte, while a TColor has red
  // there, so the two outer bytes change places: 0x00FF0000 as read becomes 0x0000FF, which is
  // kRed. The index is y * Width + x, so x has to lie inside the row; a larger x would read from
  // the next row without an error.
  const TPixels32 pixels = ReadPixels(bitmap.Handle());
  const uint32_t p = pixels.Pixels.at(static_cast<size_t>(y) * pixels.Width + x);
  return static_cast<TColor>(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16));
}

// A window that fills its client area with one colour when asked to print.
HWND CreateColourWindow(HWND parent, int x, int y, int w, int h, TColor colour) {
  const DWORD style = (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE;
  // The colour is captured by value because the window procedure is still called long after this
  // function has returned.
  return CreateWindowEx(0, "ZebThumbnailTest", "", style, x, y, w, h, parent,
                        [colour](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
                          // Only the print request paints here, so the colour shows up when a
                          // window is drawn through WM_PRINT into the device context passed in
                          // wParam.
                          if (msg != WM_PRINT) return DefWindowProc(hwnd, msg, wParam, lParam);
                          HDC dc = reinterpret_cast<HDC>(wParam);
                          HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(colour));
                          TRect client;
                          GetClientRect(hwnd, client);
                          FillRect(dc, client, brush);
                          DeleteObject(brush);
                          return 1;
                        });
}

// A view that paints itself through the painting interface, or answers that it did not.
class TPaintingView : public TTestView, public IViewPaintTo {
 public:
  // With false, PaintTo reports that it drew nothing, and the caller has to fall back to printing
  // the window.
  bool Paints = true;
  TColor Colour = kRed;
  int Calls = 0;

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    // The cast matters with two base classes: the caller receives a bare pointer and will use it
    // as an IViewPaintTo, which does not start where the TTestView part does.
    if (iid == IViewPaintTo::IID) return *obj = static_cast<IViewPaintTo*>(this), S_OK;
    return TTestView::QueryInterface(iid, obj);
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT PaintTo(HDC__* dc, bool& painted) override {
    // Counted before the refusal, so a test can tell a view that declined from one that was not
    // asked.
    ++Calls;
    painted = Paints;
    if (!Paints) return S_OK;
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(Colour));
    TRect client;
    GetClientRect(Window, client);
    FillRect(dc, client, brush);
    DeleteObject(brush);
    return S_OK;
  }
};

class DocDataImages : public TDocDataTest {
 protected:
  // Runs after the test body, also when an ASSERT left it early, so the views that hold these
  // handles are gone by then.
  ~DocDataImages() override {
    for (HWND window : FWindows) DestroyWindow(window);
  }
  HWND Keep(HWND window) {
    FWindows.push_back(window);
    return window;
  }
  // Whether the pixels inside the rectangle are `inside` and the ones just around it the background.
  static void ExpectDrawnAt(TBitmap& thumbnail, const TRect& r, TColor inside) {
    // Right and Bottom are exclusive. For the rectangle 3, 6, 93, 66 the last pixel inside is (92,
    // 65) and the centre is (48, 36).
    for (TPoint p : {TPoint{r.Left, r.Top}, TPoint{r.Right - 1, r.Top}, TPoint{r.Left, r.Bottom - 1},
                     TPoint{r.Right - 1, r.Bottom - 1}, TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}})
      EXPECT_EQ(inside, Pixel(thumbnail, p.X, p.Y)) << p.X << "," << p.Y;
    // These points lie one pixel outside the rectangle, so it needs a margin of at least one pixel
    // on every side to keep them within the bitmap.
    for (TPoint p : {TPoint{r.Left - 1, r.Top}, TPoint{r.Right, r.Bottom - 1}, TPoint{r.Left, r.Top - 1},
                     TPoint{r.Right - 1, r.Bottom}, TPoint{0, 0}, TPoint{thumbnail.Width() - 1, thumbnail.Height() - 1}})
      EXPECT_EQ(kBackground, Pixel(thumbnail, p.X, p.Y)) << p.X << "," << p.Y;
  }

 private:
  std::vector<HWND> FWindows;
};

TEST_F(DocDataImages, ASmallViewIsScaledUpToTheThumbnailLessThreePixels) {
  TPaintingView view;
  view.Window = Keep(CreateColourWindow(nullptr, 0, 0, 45, 30, kBlue));
  TBitmap thumbnail;
  ASSERT_TRUE(MakeViewThumbnail(&view, thumbnail));
  EXPECT_EQ(1, view.Calls);
  ASSERT_EQ(96, thumbnail.Width());
  ASSERT_EQ(72, thumbnail.Height());
  // The margin of 3 leaves 90 by 66 for the picture. Width allows a factor of 90 / 45 = 2 and
  // height 66 / 30 = 2.2; the smaller one wins, giving 90 by 60, centred from y = (72 - 60) / 2 =
  // 6. Red instead of the window's blue shows that the view painted itself.
  ExpectDrawnAt(thumbnail, TRect{3, 6, 93, 66}, kRed);
}

TEST_F(DocDataImages, AViewThatDoesNotPaintItselfIsPrintedWindowByWindow) {
  TPaintingView view;
  view.Paints = false;
  view.Window = Keep(CreateColourWindow(nullptr, 0, 0, 45, 30, kBlue));
  // The child is not handed to Keep; the fixture destroys its parent alone.
  CreateColourWindow(view.Window, 5, 5, 15, 10, kGreen);
  TBitmap thumbnail;
  ASSERT_TRUE(MakeWindowThumbnail(view.Window, &view, TSize{96, 72}, thumbnail));
  EXPECT_EQ(1, view.Calls);
  // The window at twice its size from (3, 6), its child at (5, 5) inside it.
  EXPECT_EQ(kBlue, Pixel(thumbnail, 3, 6));
  EXPECT_EQ(kBlue, Pixel(thumbnail, 92, 65));
  EXPECT_EQ(kGreen, Pixel(thumbnail, 3 + 10, 6 + 10));
  // Doubled, the child covers 10 to 40 across and 10 to 30 down within the picture, so (39, 29) is
  // its last pixel and (41, 31) shows the parent again.
  EXPECT_EQ(kGreen, Pixel(thumbnail, 3 + 39, 6 + 29));
  EXPECT_EQ(kBlue, Pixel(thumbnail, 3 + 41, 6 + 31));
  EXPECT_EQ(kBackground, Pixel(thumbnail, 2, 6));
}

TEST_F(DocDataImages, AWideViewIsLimitedByItsWidthAndCentred) {
  TTestView view;
  view.Window = Keep(CreateColourWindow(nullptr, 0, 0, 300, 100, kGreen));
  TBitmap thumbnail;
  ASSERT_TRUE(MakeViewThumbnail(&view, thumbnail));
  // Here the width decides: 90 / 300 = 0.3 makes the picture 90 by 30, and (72 - 30) / 2 = 21 puts
  // it in the middle.
  ExpectDrawnAt(thumbnail, TRect{3, 21, 93, 51}, kGreen);
}

TEST_F(DocDataImages, AViewWithoutAWindowHasNoThumbnail) {
  TTestView view;
  TBitmap thumbnail;
  EXPECT_FALSE(MakeViewThumbnail(&view, thumbnail));
  // A window without width counts like no window, as there is nothing to scale.
  view.Window = Keep(CreateColourWindow(nullptr, 0, 0, 0, 10, kGreen));
  EXPECT_FALSE(MakeViewThumbnail(&view, thumbnail));
}

TEST_F(DocDataImages, ALinkMadeFromAViewGetsItsIconAndThumbnailAsBitmapFiles) {
  TBitmap image(16, 16, TPixelFormat::pf24bit);
  image.Canvas().Brush().SetColor(kRed);
  image.Canvas().FillRect(TRect{0, 0, 16, 16});
  fs::create_directories(SpecialFolder_KorvanSystemDocumentImages());
  // The icon is looked up by document kind, so the file name has to match the "SCH" given to the
  // document below.
  image.SaveToFile(SpecialFolder_KorvanSystemDocumentImages() + "SCH.bmp");

  TTestDocument document("/d/Board.SchDoc", "SCH");
  document.View.Window = Keep(CreateColourWindow(nullptr, 0, 0, 45, 30, kBlue));
  TDocumentDataCollection collection(Root() + "coll");
  auto* link = new TDocumentView(&collection, "N", "", "a");
  // Creating the item from a view writes the picture files as well as the link; the other tests
  // pass null and get the link alone.
  link->CreateItem(&document.View);

  TBitmap icon, thumbnail;
  icon.LoadFromFile(Root() + "coll/N.ViewIcon");
  thumbnail.LoadFromFile(Root() + "coll/N.ViewThumbnail");
  EXPECT_EQ(16, icon.Width());
  EXPECT_EQ(kRed, Pixel(icon, 8, 8));
  EXPECT_EQ(96, thumbnail.Width());
  EXPECT_EQ(kBlue, Pixel(thumbnail, 48, 36));
  EXPECT_EQ(kBackground, Pixel(thumbnail, 0, 0));

  // A document kind without an image gives no icon; the link and its thumbnail are there.
  document.Kind = "PCB";
  auto* other = new TDocumentView(&collection, "O", "", "b");
  other->CreateItem(&document.View);
  EXPECT_TRUE(fs::exists(Root() + "coll/O.View"));
  EXPECT_FALSE(fs::exists(Root() + "coll/O.ViewIcon"));
  EXPECT_TRUE(fs::exists(Root() + "coll/O.ViewThumbnail"));
}

}  // namespace
