// Preview images: fitting, building from the recorded picture, the thumbnail task, drawing, the
// adapter, and the preview file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/RT_PreviewImage.h"
#include "common/RT_PreviewImageTasks.h"
#include "base/RT_Numbers.h"
#include "common/korvanzlib.h"
#include "platform/IniFiles.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Winapi.h"
#include "tests/support/TestFolders.h"

namespace {

// A COLORREF keeps red in its lowest byte and a bitmap pixel keeps blue there, so the same colour
// has two different constants.
constexpr gui::COLORREF kRed = 0x0000FF, kBlue = 0xFF0000;
constexpr uint32_t kRedPixel = 0x00FF0000, kBluePixel = 0x000000FF, kWhitePixel = 0x00FFFFFF;

void Fill(gui::HDC dc, const TRect& rect, gui::COLORREF color) {
  // The brush belongs to its creator and has to be deleted after use.
  gui::HBRUSH brush = gui::CreateSolidBrush(color);
  gui::FillRect(dc, rect, brush);
  gui::DeleteObject(brush);
}

// A picture of width x height pixels: the left half red, the right half blue.
void DrawPicture(TPreviewImage& preview, int width, int height) {
  // Converts pixels to hundredths of a millimetre, 2540 to the inch. The division rounds down, and
  // the added 1 makes up for it: at 96 pixels per inch, 1000 pixels give 26458 + 1, which converts
  // back to 1000.02 and rounds to 1000.
  const int ppi = gui::Screen->PixelsPerInch();
  gui::HDC dc = preview.InitializeFullsizeDrawing(width * 2540 / ppi + 1, height * 2540 / ppi + 1);
  // A failed ASSERT leaves this helper alone; the calling test goes on.
  ASSERT_EQ(preview.FullsizePicture().Width(), width);
  ASSERT_EQ(preview.FullsizePicture().Height(), height);
  Fill(dc, {0, 0, width / 2, height}, kRed);
  Fill(dc, {width / 2, 0, width, height}, kBlue);
  preview.FinalizeFullsizeDrawing();
}

TSize SizeOf(const TBitmapDIBits& bits) { return {bits.Width(), bits.Height()}; }

struct TImages {
  TBitmapDIBits Large, Medium, Small;
};
TImages ImagesOf(const TPreviewImage& preview) {
  TImages images;
  preview.GetLargeImageDIBits(images.Large);
  preview.GetMediumImageDIBits(images.Medium);
  preview.GetSmallImageDIBits(images.Small);
  return images;
}

// The same arguments give the same pixels, so a test rebuilds the expected image instead of
// keeping a copy. The arithmetic is unsigned and wraps, and multiplying by an odd constant keeps
// different sums different.
TBitmapDIBits Pattern(int width, int height, uint32_t seed) {
  TBitmapDIBits bits(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bits.Set_ARGBItem(x, y, (seed + x * 31 + y * 17) * 2654435761u);
  return bits;
}

// The scale is that of the tighter dimension: 1000 x 500 into 500 x 500 is halved to 500 x 250. It
// also enlarges, as 100 x 50 gives the same result. A source with a zero dimension has no
// proportions, and the bounds come back unchanged.
TEST(PreviewImageTest, CalculateImageSizeFitsOneDimensionOfTheBounds) {
  struct TCase {
    TSize Bounds, Source, Expected;
  } cases[] = {
      {{500, 500}, {1000, 500}, {500, 250}}, {{250, 250}, {1000, 500}, {250, 125}},
      {{150, 150}, {1000, 500}, {150, 75}},  {{500, 500}, {500, 1000}, {250, 500}},
      {{250, 250}, {500, 1000}, {125, 250}}, {{150, 150}, {500, 1000}, {75, 150}},
      {{500, 500}, {100, 50}, {500, 250}},   {{500, 500}, {0, 50}, {500, 500}},
      {{300, 100}, {300, 100}, {300, 100}},  {{150, 150}, {3, 1}, {150, 50}},
  };
  for (const TCase& c : cases) {
    const TSize size = TPreviewImage::CalculateImageSize(c.Bounds, c.Source);
    EXPECT_EQ(size, c.Expected) << c.Source.cx << " x " << c.Source.cy << " into " << c.Bounds.cx;
  }
}

TEST(PreviewImageTest, DrawingSizeComesFromHundredthsOfMillimetresAtTheScreenResolution) {
  TPreviewImage preview;
  const int ppi = gui::Screen->PixelsPerInch();
  // 2540 is one inch, so the width equals the pixels per inch, and 1270 is half of it. An odd
  // resolution ends in a half pixel, which is rounded to the even number: 97 would give 48.
  ASSERT_NE(preview.InitializeFullsizeDrawing(2540, 1270), nullptr);
  EXPECT_EQ(preview.FullsizePicture().Width(), ppi);
  EXPECT_EQ(preview.FullsizePicture().Height(), RoundHalfEven(ppi / 2.0));
  if (ppi == 96) {
    EXPECT_EQ(preview.FullsizePicture().Height(), 48);
  }
  EXPECT_TRUE(preview.DrawingOpen());
  // Opening again ends the open drawing first.
  preview.InitializeFullsizeDrawing(254, 254);
  // Unlike finalizing, releasing drops the drawing and leaves no picture behind.
  preview.ReleaseFullsizeDrawing();
  EXPECT_FALSE(preview.DrawingOpen());
  EXPECT_TRUE(preview.FullsizePicture().Empty());
}

TEST(PreviewImageTest, BuildsTheThreeImagesFromTheRecordedPicture) {
  TPreviewImage preview;
  DrawPicture(preview, 1000, 500);
  ASSERT_TRUE(preview.BuildAllImagesFromFullsizePicture());
  const TImages images = ImagesOf(preview);
  EXPECT_EQ(SizeOf(images.Large), (TSize{500, 250}));
  EXPECT_EQ(SizeOf(images.Medium), (TSize{250, 125}));
  EXPECT_EQ(SizeOf(images.Small), (TSize{150, 75}));
  // The sampled points lie well away from the border between the colours, at column 250 of the
  // large image and 75 of the small one, where resampling may blend them.
  EXPECT_EQ(images.Large.Get_ARGBItem(10, 10), kRedPixel);
  EXPECT_EQ(images.Large.Get_ARGBItem(490, 240), kBluePixel);
  EXPECT_EQ(images.Small.Get_ARGBItem(140, 5), kBluePixel);

  TPreviewImage portrait;
  DrawPicture(portrait, 500, 1000);
  // Builds the images one by one, where the first half of the test used the single call for all
  // three.
  ASSERT_TRUE(portrait.BuildLargeImageFromFullsizePicture());
  ASSERT_TRUE(portrait.BuildMediumImageFromFullsizePicture());
  ASSERT_TRUE(portrait.BuildSmallImageFromFullsizePicture());
  const TImages upright = ImagesOf(portrait);
  EXPECT_EQ(SizeOf(upright.Large), (TSize{250, 500}));
  EXPECT_EQ(SizeOf(upright.Medium), (TSize{125, 250}));
  EXPECT_EQ(SizeOf(upright.Small), (TSize{75, 150}));
}

TEST(PreviewImageTest, SmallPictureGrowsWhenBuiltButSitsUnscaledInTheThumbnailTask) {
  TPreviewImage preview;
  DrawPicture(preview, 100, 50);
  // Building enlarges the 100 x 50 picture to fill the bounds; the task below keeps its size and
  // surrounds it with white.
  ASSERT_TRUE(preview.BuildLargeImageFromFullsizePicture());
  EXPECT_EQ(SizeOf(ImagesOf(preview).Large), (TSize{500, 250}));

  ComPtr<TGeneratePreviewImageThumbnailTask> task =
      NewInstance<TGeneratePreviewImageThumbnailTask>("doc-7", preview.AdapterInterface(), true);
  EXPECT_TRUE(task->Perform());
  EXPECT_EQ(task->FSearchKey, "doc-7");
  EXPECT_TRUE(task->FSavePreview);
  const TBitmapDIBits& large = task->FLargeImageBits;
  // The margins are (500 - 100) / 2 = 200 and (250 - 50) / 2 = 100, so the picture covers columns
  // 200 to 299 and rows 100 to 149. In the medium image they are 75 and 37, the half pixel being
  // dropped. The checks sit on both sides of these edges.
  ASSERT_EQ(SizeOf(large), (TSize{500, 250}));
  EXPECT_EQ(large.Get_ARGBItem(0, 0), kWhitePixel);
  EXPECT_EQ(large.Get_ARGBItem(199, 100), kWhitePixel);
  // Copied unscaled: the pixels as drawn, fourth byte included.
  EXPECT_EQ(large.Get_ARGBItem(200, 100), task->FFullsizeBits.Get_ARGBItem(0, 0));
  // The mask leaves the fourth byte out, because it comes from the drawing and need not be zero.
  EXPECT_EQ(large.Get_ARGBItem(200, 100) & 0xFFFFFF, kRedPixel);
  EXPECT_EQ(large.Get_ARGBItem(299, 149) & 0xFFFFFF, kBluePixel);
  EXPECT_EQ(large.Get_ARGBItem(300, 149), kWhitePixel);
  EXPECT_EQ(large.Get_ARGBItem(250, 150), kWhitePixel);
  // Medium (250 x 125) and small (150 x 75) are larger too: the picture sits in their middles.
  EXPECT_EQ(task->FMediumImageBits.Get_ARGBItem(75, 37) & 0xFFFFFF, kRedPixel);
  // The small margins are (150 - 100) / 2 = 25 and (75 - 50) / 2 = 12, so column 24 is still white
  // and column 25 is the first of the picture.
  EXPECT_EQ(task->FSmallImageBits.Get_ARGBItem(24, 12), kWhitePixel);
  EXPECT_EQ(task->FSmallImageBits.Get_ARGBItem(25, 12) & 0xFFFFFF, kRedPixel);

  // A larger picture is resampled.
  DrawPicture(preview, 1000, 500);
  // Drawing again replaced the recorded picture. At 1000 x 500 it exceeds the large bounds, so it
  // fills the image from corner to corner without a margin.
  task = NewInstance<TGeneratePreviewImageThumbnailTask>("doc-8", preview.AdapterInterface(), false);
  task->Perform();
  EXPECT_EQ(task->FLargeImageBits.Get_ARGBItem(0, 0), kRedPixel);
  EXPECT_EQ(task->FLargeImageBits.Get_ARGBItem(499, 0), kBluePixel);
}

TEST(PreviewImageTest, EmptyPictureFailsEveryBuildAndKeepsTheImages) {
  TPreviewImage preview;
  const TBitmapDIBits kept = Pattern(3, 2, 1);
  // Gives the images known content first, so a failing build that cleared or replaced them would
  // show.
  preview.SetLargeImageDIBits(kept);
  preview.SetMediumImageDIBits(kept);
  preview.SetSmallImageDIBits(kept);
  preview.InitializeFullsizeDrawing(0, 0);
  preview.FinalizeFullsizeDrawing();
  EXPECT_FALSE(preview.BuildLargeImageFromFullsizePicture());
  EXPECT_FALSE(preview.BuildMediumImageFromFullsizePicture());
  EXPECT_FALSE(preview.BuildSmallImageFromFullsizePicture());
  EXPECT_FALSE(preview.BuildAllImagesFromFullsizePicture());
  const TImages images = ImagesOf(preview);
  EXPECT_EQ(images.Large, kept);
  EXPECT_EQ(images.Medium, kept);
  EXPECT_EQ(images.Small, kept);
  // Even without a picture a bitmap object is returned, with a width of 0.
  EXPECT_EQ(preview.CreateFullsizePictureBitmap()->Width(), 0);
}

TEST(PreviewImageTest, LargeImageIsDrawnFittedAndCentred) {
  TPreviewImage preview;
  gui::TBitmap target(300, 300);
  gui::HDC dc = target.Canvas().Handle();
  // Green differs from both picture colours, so a pixel that is still green was not drawn on.
  Fill(dc, {0, 0, 300, 300}, 0x00FF00);
  preview.DrawLargeImageProportional(dc, {0, 0, 300, 300});  // empty: nothing drawn
  EXPECT_EQ(static_cast<uint32_t*>(target.ScanLine(150))[150] & 0xFFFFFF, 0x00FF00u);

  DrawPicture(preview, 1000, 500);
  ASSERT_TRUE(preview.BuildLargeImageFromFullsizePicture());
  preview.DrawLargeImageProportional(dc, {0, 0, 300, 300});
  // 500 x 250 fits into 300 x 150, placed at (0, 75).
  auto pixel = [&](int x, int y) { return static_cast<uint32_t*>(target.ScanLine(y))[x] & 0xFFFFFF; };
  // The picture covers rows 75 to 224, so rows 70 and 230 must still show the background.
  EXPECT_EQ(pixel(150, 70), 0x00FF00u);
  EXPECT_EQ(pixel(20, 80), kRedPixel);
  EXPECT_EQ(pixel(280, 220), kBluePixel);
  EXPECT_EQ(pixel(150, 230), 0x00FF00u);
}

TEST(PreviewImageTest, AdapterIsKeptGivesItsImplementorAndFailsOnceThePreviewIsGone) {
  auto preview = std::make_unique<TPreviewImage>();
  // This reference keeps the adapter alive after the preview is destroyed, which the second half
  // of the test needs.
  ComPtr<IPreviewImage> adapter = preview->AdapterInterface();
  // Asking again returns the same object, not a new adapter.
  EXPECT_EQ(preview->AdapterInterface(), adapter.Get());
  ComPtr<IGetImplementor> implementor = adapter.As<IGetImplementor>();
  ASSERT_TRUE(implementor);
  void* object = nullptr;
  ASSERT_EQ(implementor->GetImplementor(&object), S_OK);
  EXPECT_EQ(object, preview.get());
  HANDLE dc = 0;
  ASSERT_EQ(adapter->InitializeFullsizeDrawing(2540, 2540, dc), S_OK);
  EXPECT_NE(dc, 0u);
  EXPECT_EQ(adapter->FinalizeFullsizeDrawing(), S_OK);
  EXPECT_EQ(adapter->BuildAllImagesFromFullsizePicture(), S_OK);

  // From here on the adapter has no preview behind it. Its methods have to report failure instead
  // of reaching into the destroyed object.
  preview.reset();
  EXPECT_TRUE(Failed(adapter->BuildLargeImageFromFullsizePicture()));
  EXPECT_TRUE(Failed(implementor->GetImplementor(&object)));
  // The variable still held the address of the old preview; the failing call clears it, so no
  // dangling pointer stays with the caller.
  EXPECT_EQ(object, nullptr);
}

// ---- The preview file ------------------------------------------------------------------------------

class PreviewFileTest : public ::testing::Test {
 protected:
  std::string PreviewPath() const { return FFolder / "views/Board.preview"; }

  // Sizes and seeds differ between the three images, so a mix-up between them on saving or loading
  // cannot go unnoticed. Returns the member itself, so that a test can chain SaveToFile.
  TPreviewImage& Filled() {
    FPreview.SetLargeImageDIBits(Pattern(5, 3, 1));
    FPreview.SetMediumImageDIBits(Pattern(3, 2, 2));
    FPreview.SetSmallImageDIBits(Pattern(2, 1, 3));
    return FPreview;
  }

  static std::string Text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  TTestFolder FFolder;
  TPreviewImage FPreview;
};

TEST_F(PreviewFileTest, SavedFileHoldsTheKeysInOrderAsUpperCaseHexOfZlibData) {
  // Needed for the seed file: an ofstream does not create folders.
  std::filesystem::create_directories(FFolder / "views");
  {
    std::ofstream seed(PreviewPath());
    // The Document section has to survive the save, while the Stale key must be gone, because the
    // key list below is compared as a whole.
    seed << "[Document]\nKind=Board\n[Preview]\nStale=1\n";
  }
  ASSERT_TRUE(Filled().SaveToFile(PreviewPath()));
  TIniFile file(PreviewPath());
  EXPECT_EQ(file.ReadString("Document", "Kind", ""), "Board");
  const std::vector<std::string> keys = file.ReadSection("Preview");
  const std::vector<std::string> expected = {
      "LargeImageOriginalSize",  "LargeImageWidth",  "LargeImageHeight",  "LargeImage",
      "MediumImageOriginalSize", "MediumImageWidth", "MediumImageHeight", "MediumImage",
      "SmallImageOriginalSize",  "SmallImageWidth",  "SmallImageHeight",  "SmallImage"};
  EXPECT_EQ(keys, expected);
  // The original size is that of the unpacked pixels, at 4 bytes each: 5 x 3 x 4 = 60.
  EXPECT_EQ(file.ReadInteger("Preview", "LargeImageOriginalSize", 0), 5 * 3 * 4);
  EXPECT_EQ(file.ReadInteger("Preview", "MediumImageWidth", 0), 3);
  EXPECT_EQ(file.ReadInteger("Preview", "SmallImageHeight", 0), 1);

  const std::string hex = file.ReadString("Preview", "LargeImage", "");
  ASSERT_FALSE(hex.empty());
  EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  std::vector<uint8_t> packed;
  // Two digits make one byte. Unpacking by hand checks the stored format itself, which saving and
  // loading alone would not show.
  for (std::size_t i = 0; i < hex.size(); i += 2)
    packed.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  std::vector<uint8_t> pixels;
  ZlibDecompressBuffer(packed.data(), packed.size(), 0, pixels);
  const TBitmapDIBits large = Pattern(5, 3, 1);
  ASSERT_EQ(pixels.size(), large.ByteCount());
  EXPECT_EQ(std::memcmp(pixels.data(), large.Pixels(), pixels.size()), 0);

  TPreviewImage back;
  ASSERT_TRUE(back.LoadFromFile(PreviewPath()));
  const TImages images = ImagesOf(back);
  EXPECT_EQ(images.Large, Pattern(5, 3, 1));
  EXPECT_EQ(images.Medium, Pattern(3, 2, 2));
  EXPECT_EQ(images.Small, Pattern(2, 1, 3));
}

TEST_F(PreviewFileTest, DamagedOrMissingImagesStayEmptyWhileTheOthersLoad) {
  ASSERT_TRUE(Filled().SaveToFile(PreviewPath()));
  const std::string largeData = TIniFile(PreviewPath()).ReadString("Preview", "LargeImage", "");
  // Each case harms one image of a freshly saved file. For "data too short", a height of 20 asks
  // for 3 x 20 x 4 = 240 bytes where the data holds 24. The last case is accepted, since the 60
  // bytes of the large image cover the 24 that the medium one needs.
  struct TCase {
    const char* What;
    std::function<void(TIniFile&)> Damage;
    bool LargeKept, MediumKept;
  } cases[] = {
      {"no medium data", [](TIniFile& f) { f.DeleteKey("Preview", "MediumImage"); }, true, false},
      {"huge width", [](TIniFile& f) { f.WriteInteger("Preview", "LargeImageWidth", 100000); }, false, true},
      {"negative height", [](TIniFile& f) { f.WriteInteger("Preview", "LargeImageHeight", -3); }, false, true},
      {"data too short", [&](TIniFile& f) { f.WriteInteger("Preview", "MediumImageHeight", 20); }, true, false},
      {"not hexadecimal", [](TIniFile& f) { f.WriteString("Preview", "MediumImage", "XYZ0"); }, true, false},
      {"not zlib", [](TIniFile& f) { f.WriteString("Preview", "LargeImage", "00112233"); }, false, true},
      {"medium holds large data", [&](TIniFile& f) { f.WriteString("Preview", "MediumImage", largeData); }, true,
       true},
  };
  for (const TCase& c : cases) {
    // Saving again undoes the damage of the case before, so the cases do not add up.
    ASSERT_TRUE(Filled().SaveToFile(PreviewPath()));
    {
      TIniFile file(PreviewPath());
      c.Damage(file);
      // Puts the change on disk before the task opens the file by its path.
      file.UpdateFile();
    }
    ComPtr<TLoadPreviewImageTask> task = NewInstance<TLoadPreviewImageTask>(PreviewPath());
    // A damaged image does not fail the task as a whole; it shows in the empty bits of that image
    // alone.
    ASSERT_TRUE(task->Perform()) << c.What;
    EXPECT_EQ(task->FLargeImageBits == Pattern(5, 3, 1), c.LargeKept) << c.What;
    if (!c.LargeKept) {
      EXPECT_EQ(SizeOf(task->FLargeImageBits), (TSize{0, 0})) << c.What;
    }
    // Here the size is right but the pixels are those of the large image, so the comparison with
    // the medium pattern does not apply.
    if (std::string(c.What) == "medium holds large data") {
      // Width 3 x height 2 x 4 bytes are taken from the longer data.
      EXPECT_EQ(SizeOf(task->FMediumImageBits), (TSize{3, 2}));
    } else {
      EXPECT_EQ(task->FMediumImageBits == Pattern(3, 2, 2), c.MediumKept) << c.What;
      if (!c.MediumKept) {
        EXPECT_EQ(SizeOf(task->FMediumImageBits), (TSize{0, 0})) << c.What;
      }
    }
    EXPECT_EQ(task->FSmallImageBits, Pattern(2, 1, 3)) << c.What;
  }
}

TEST_F(PreviewFileTest, AbsentFileFailsAndKeepsTheImages) {
  // Filled beforehand, so the check below can tell that a failed load leaves the images in place.
  Filled();
  EXPECT_FALSE(FPreview.LoadFromFile(FFolder / "none/Board.preview"));
  EXPECT_EQ(ImagesOf(FPreview).Large, Pattern(5, 3, 1));
}

TEST_F(PreviewFileTest, SavingCreatesMissingFoldersUnderTheirNamesAndRemovesTheOlderLocation) {
  const std::string path = FFolder / "project/.previews/deep/Board.preview";
  std::filesystem::create_directories(FFolder / "project/.previews");
  // The older location is the folder above the new file, under the same file name.
  const std::string older = FFolder / "project/.previews/Board.preview";
  { std::ofstream(older) << "[Preview]\n"; }
  ASSERT_TRUE(Filled().SaveToFile(path));
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
  EXPECT_FALSE(std::filesystem::exists(older));

  // Loading removes an older-location file as well.
  { std::ofstream(older) << "[Preview]\n"; }
  // A second preview reads the file, so the older copy written just before is removed by the
  // loading and not by another save.
  TPreviewImage back;
  EXPECT_TRUE(back.LoadFromFile(path));
  EXPECT_FALSE(std::filesystem::exists(older));
}

TEST_F(PreviewFileTest, SaveThatCannotCreateItsFolderFailsAndLeavesTheOldFile) {
  { std::ofstream(FFolder / "blocker") << "a file, not a folder"; }
  // "blocker" is a regular file, so no folder can be created beneath it. The save reports this by
  // its result and leaves the file's text as it was.
  EXPECT_FALSE(Filled().SaveToFile(FFolder / "blocker/sub/Board.preview"));
  EXPECT_EQ(Text(FFolder / "blocker"), "a file, not a folder");
}

}  // namespace
