// Compressed image lists and bitmaps, their registration, image files for image lists, and the
// colour routines.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/XPImageLists.h"

using namespace gui;

namespace {

// Every pixel gets a colour of its own, so swapped or shifted rows and columns would show up. The
// largest values, 5 * 40 = 200 and 3 * 60 = 180, still fit in a byte.
void FillPattern(TBitmap& b) {
  b.SetPixelFormat(TPixelFormat::pf24bit);
  b.SetSize(6, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) b.Canvas().SetPixel(x, y, RGBColor(static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 60), 99));
  b.Canvas().Refresh();
}

std::string TempPath(const std::string& name) {
  // The process id keeps test processes that run at the same time from using each other's files.
  return (std::filesystem::temp_directory_path() / ("zeb-xp-" + std::to_string(::getpid()) + "-" + name)).string();
}

}  // namespace

TEST(CompressedBitmap, StoresZlibAndRoundTrips) {
  TCompressedBitmap b;
  FillPattern(b);
  TMemoryStream s;
  b.WriteData(s);
  ASSERT_GE(StreamBytes(s).size(), 2u);
  // 0x78 0xDA is how a zlib stream made at the highest compression level begins.
  EXPECT_EQ(StreamBytes(s)[0], 0x78);
  EXPECT_EQ(StreamBytes(s)[1], 0xDA);
  s.SetPosition(0);
  TCompressedBitmap back;
  back.ReadData(s);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(back.Canvas().Pixel(x, y), b.Canvas().Pixel(x, y));
}

TEST(CompressedBitmap, PlainStoredDataUnderItsNameLoads) {
  TBitmap plain;
  FillPattern(plain);
  TPicture picture;
  picture.SetGraphic(&plain);
  TMemoryStream stored;
  picture.WriteData(stored);
  // The same stored data under the compressed class's name.
  TMemoryStream renamed;
  const std::string name = "TCompressedBitmap";
  const uint8_t len = static_cast<uint8_t>(name.size());
  renamed.WriteBuffer(&len, 1);
  renamed.WriteBuffer(name.data(), name.size());
  // The stored picture starts with a length byte and the 7 letters of "TBitmap". Skipping these 8
  // bytes leaves the bare bitmap data to go behind the other name.
  renamed.WriteBuffer(StreamBytes(stored).data() + 1 + 7, StreamBytes(stored).size() - 8);
  renamed.SetPosition(0);
  TPicture back;
  back.ReadData(renamed);
  // The name in the stream decides the class, and that class also has to accept data that is not
  // compressed.
  ASSERT_NE(dynamic_cast<TCompressedBitmap*>(back.Graphic()), nullptr);
  EXPECT_EQ(back.Bitmap().Canvas().Pixel(5, 3), plain.Canvas().Pixel(5, 3));

  TMemoryStream garbage;
  // The zlib header is right but what follows is not, so this must raise an error and not be taken
  // for plain bitmap data.
  garbage.SetBytes(std::vector<uint8_t>{0x78, 0xDA, 1, 2, 3});
  TCompressedBitmap broken;
  EXPECT_THROW(broken.ReadData(garbage), EInvalidGraphic);
}

TEST(CompressedBitmap, RegistrationTakesOverBmpAndIsUndone) {
  // Nothing is registered here first: the test expects the compressed class to be in place
  // already.
  EXPECT_EQ(TPicture::FindGraphicClassForExtension("bmp")->Name, "TCompressedBitmap");
  EXPECT_EQ(TPicture::FindGraphicClassForExtension("bmpx")->Name, "TBitmap");
  EXPECT_EQ(TPicture::DescriptionForExtension("bmp"), "Bitmaps");
  UnregisterCompressedBitmap();
  EXPECT_EQ(TPicture::FindGraphicClassForExtension("bmp")->Name, "TBitmap");
  EXPECT_EQ(TPicture::FindGraphicClass("TCompressedBitmap"), nullptr);
  // The registration is shared by the whole process, so it is put back for the other tests, which
  // look the class up by name.
  RegisterCompressedBitmap();
  EXPECT_EQ(TPicture::FindGraphicClassForExtension("bmp")->Name, "TCompressedBitmap");
}

TEST(XPImageList, CompressedPropertyRoundTripsAndBadDataRaises) {
  TXPImageList list(nullptr);
  list.SetSize(6, 4);
  TBitmap b;
  FillPattern(b);
  list.Add(&b, nullptr);
  TMemoryStream s;
  TWriter(s).WriteProperties(list);
  const std::vector<uint8_t> bytes = StreamBytes(s);
  const std::string stored(bytes.begin(), bytes.end());
  EXPECT_NE(stored.find("CompressedBitmap"), std::string::npos);
  // Property names are stored behind a length byte, 6 for "Bitmap". Without it the search would
  // also hit the end of "CompressedBitmap". The literal is split because B is a hex digit and
  // would join the escape.
  EXPECT_EQ(stored.find("\x06" "Bitmap"), std::string::npos);  // no plain property
  s.SetPosition(0);
  TXPImageList back(nullptr);
  TReader(s).ReadProperties(back);
  EXPECT_EQ(back.Count(), 1);

  // One input lacks the zlib header and the other has it. Both must end in the same EReadError, so
  // callers see one kind of failure.
  for (const auto& data : {std::vector<uint8_t>{1, 2, 3, 4}, std::vector<uint8_t>{0x78, 0xDA, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}}) {
    TMemoryStream bad;
    bad.SetBytes(data);
    TXPImageList target(nullptr);
    try {
      target.ReadCompressedData(bad);
      ADD_FAILURE();
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), "Failed to read ImageList data from stream");
    }
  }
  // Written against an image-list ancestor: nothing.
  TMemoryStream inherited;
  TWriter writer(inherited);
  TXPImageList ancestor(nullptr);
  // The ancestor is empty while the list holds an image, so the data is left out because there is
  // an ancestor, not because the two are equal.
  writer.Ancestor = &ancestor;
  writer.WriteProperties(list);
  // One byte is too short for any property with its name and value.
  EXPECT_EQ(StreamBytes(inherited).size(), 1u);
}

TEST(XPImageList, AddImageFileTakesBitmapsAndIcons) {
  TImageList list(nullptr);
  list.SetSize(6, 4);
  // A missing file gives -1, the same answer as an unsupported type, and raises nothing.
  EXPECT_EQ(AddImageFileToImageList(&list, TempPath("missing.bmp")), -1);
  const std::string bmp = TempPath("a.bmp"), png = TempPath("a.png"), ico = TempPath("a.ico"), bad = TempPath("bad.bmp");
  TBitmap b;
  FillPattern(b);
  b.SaveToFile(bmp);
  EXPECT_EQ(AddImageFileToImageList(&list, bmp), 0);
  TPngImage p;
  p.SetSize(6, 4);
  p.SaveToFile(png);
  EXPECT_EQ(AddImageFileToImageList(&list, png), -1);
  TIcon icon;
  icon.SetHandle(CreateStockIcon(TStockIcon::Information, 32));
  icon.SaveToFile(ico);
  // The icon gets index 1, right after the bitmap's 0, so the refused PNG left nothing in the
  // list.
  EXPECT_EQ(AddImageFileToImageList(&list, ico), 1);
  {
    TFileStream f(bad, fmCreate);
    f.WriteBuffer("BMxx", 4);
  }
  // Unlike a missing file, one that exists but cannot be read as a bitmap raises an error.
  EXPECT_THROW(AddImageFileToImageList(&list, bad), EInvalidGraphic);
  for (const std::string& f : {bmp, png, ico, bad}) std::filesystem::remove(f);
}

TEST(Colors, HslLightnessAndBlends) {
  // h starts at 7 so that the check below can tell an untouched hue from one set to 0.
  uint8_t h = 7, s, l;
  ColorToHSL(clWhite, h, s, l);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(l, 255);
  EXPECT_EQ(h, 7);  // untouched for a grey
  // At saturation 0 the hue has no effect, and all three channels equal the lightness.
  for (uint8_t hue : {0, 100, 255}) EXPECT_EQ(HSLToColor(hue, 0, 77), RGBColor(77, 77, 77));
  EXPECT_EQ(LighterColor(clBlack), RGBColor(180, 180, 180));
  EXPECT_EQ(DarkerColor(clWhite), RGBColor(75, 75, 75));
  // Halfway between 0 and 255 is 127.5, which rounds up to 128. An amount of 0 gives the first
  // colour and 1 the second.
  EXPECT_EQ(BlendColors(clBlack, clWhite, 0.5), RGBColor(128, 128, 128));
  EXPECT_EQ(BlendColors(clRed, clBlue, 0), clRed);
  EXPECT_EQ(BlendColors(clRed, clBlue, 1), clBlue);
  // The colours range from dark navy to a light yellow: darkening must bring the lightness to 155
  // or less and lightening to 100 or more from any of them.
  for (TColor c : {clRed, clNavy, RGBColor(200, 180, 20), clGray}) {
    ColorToHSL(DarkerColor(c), h, s, l);
    EXPECT_LE(l, 155);
    ColorToHSL(LighterColor(c), h, s, l);
    EXPECT_GE(l, 100);
  }
  EXPECT_EQ(RGBLuminance(255, 255, 255), 255);
  EXPECT_EQ(ColorToGray(clRed), RGBColor(76, 76, 76));
  EXPECT_EQ(ContrastColor(clBlack), LighterColor(clBlack));
  EXPECT_EQ(ContrastColor(clWhite), DarkerColor(clWhite));
  // System colours are resolved before the arithmetic.
  EXPECT_EQ(BlendColors(clBtnFace, clBtnFace, 0.3), static_cast<TColor>(GetSysColor(COLOR_BTNFACE)));
}
