// Alpha images, the alpha image stream, the alpha bitmap graphic and the library's image resources.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/korvanzlib.h"
#include "platform/ZlibCodec.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/XPAlphaImageFormat.h"
#include "xp/XPAlphaImages.h"

using namespace gui;

namespace {

// A memory stream holding an alpha image stream of straight pixels given top-down.
std::unique_ptr<TMemoryStream> AlphaStream(int w, int h, const std::vector<uint32_t>& topDown) {
  // The stream stores the bottom row first, so the rows are copied in reverse. For w = 2 and h =
  // 2, elements 2 and 3 go first, then 0 and 1.
  std::vector<uint32_t> rows;
  for (int y = h - 1; y >= 0; --y)
    rows.insert(rows.end(), topDown.begin() + static_cast<long>(y) * w, topDown.begin() + static_cast<long>(y + 1) * w);
  auto s = std::make_unique<TMemoryStream>();
  s->SetBytes(PackAlphaImageStream(w, h, rows.data()));
  return s;
}

// A memory stream with `plain` compressed at level 9 (for hand-made stream contents).
std::unique_ptr<TMemoryStream> Packed(const std::vector<uint8_t>& plain) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(platform_zlib::CompressAtLevel(plain.data(), plain.size(), 9, out, error)) << error;
  auto s = std::make_unique<TMemoryStream>();
  s->SetBytes(std::move(out));
  return s;
}

// The defaults describe a valid header, so a test case spells out the fields up to the one it
// breaks. Cases fill the struct by position, so reordering the fields would silently change their
// meaning.
struct THeader {
  int32_t total, biSize = 40, width, height;
  uint16_t planes = 1, bits = 32;
  uint32_t compression = 0;
};
// The plain content of a stream: the count, the header (with biSize - 40 extra bytes) and `pixels`.
std::vector<uint8_t> Content(const THeader& h, std::size_t pixelBytes) {
  std::vector<uint8_t> b;
  // Writes a value low byte first, whatever the byte order of the machine.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  u32(static_cast<uint32_t>(h.total));
  u32(static_cast<uint32_t>(h.biSize));
  u32(static_cast<uint32_t>(h.width));
  u32(static_cast<uint32_t>(h.height));
  // Two 16-bit fields share one word, with planes in the low half: 1 plane and 32 bits give
  // 0x00200001.
  u32(h.planes | static_cast<uint32_t>(h.bits) << 16);
  u32(h.compression);
  // Five words of the header are written above, 20 bytes in all, and these five zero words
  // complete its 40 bytes.
  for (int i = 0; i < 5; ++i) u32(0);
  // The max keeps a header size below 40 from shrinking the buffer: 12 - 40 = -28 counts as 0
  // extra bytes. Extra header bytes and pixels are all filled with 0xFF.
  b.resize(b.size() + static_cast<std::size_t>(std::max(h.biSize - 40, 0)) + pixelBytes, 0xFF);
  return b;
}

uint32_t PictureAt(TAlphaBitmap& b, int x, int y) { return b.GetScanLine(b.Height() - 1 - y)[x]; }

// A 24-bit bitmap of 3 x 2: magenta except a red and a green pixel in the top row.
std::unique_ptr<TBitmap> KeyedBitmap() {
  auto b = std::make_unique<TBitmap>(3, 2, TPixelFormat::pf24bit);
  b->Canvas().Brush().SetColor(clFuchsia);
  b->Canvas().FillRect(Rect(0, 0, 3, 2));
  b->Canvas().SetPixel(0, 0, clRed);
  b->Canvas().SetPixel(2, 0, clLime);
  return b;
}

// A graphic of its own kind: 4 x 4 with a blue square of 2 x 2 in the middle.
class TSquare : public TGraphic {
 public:
  bool Empty() const override { return false; }
  int Width() const override { return 4; }
  int Height() const override { return 4; }
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  void Draw(TCanvas& canvas, const TRect& r) override {
    canvas.Brush().SetColor(clBlue);
    // The right and bottom edges are exclusive, so Left + 1 to Left + 3 covers two columns. The
    // border around the square is left undrawn, which lets a test see what the background becomes.
    canvas.FillRect(Rect(r.Left + 1, r.Top + 1, r.Left + 3, r.Top + 3));
  }
  void LoadFromStream(TStream&) override {}
  void SaveToStream(TStream&) override {}
};

}  // namespace

TEST(AlphaImageStream, ReadingPremultipliesByIntegerDivision) {
  // Blue 30, green 50, red 200, alpha 128: 128 * 200 / 255 = 100, 128 * 50 / 255 = 25, 15.
  auto stream = AlphaStream(2, 1, {0x80C8321Eu, 0xFF102030u});
  TAlphaImage image;
  image.LoadFromStream(*stream);
  ASSERT_FALSE(image.Empty());
  EXPECT_EQ(image.Width(), 2);
  EXPECT_EQ(image.Height(), 1);
  EXPECT_EQ(image.Pixels()[0], 0x8064190Fu);
  EXPECT_EQ(image.Pixels()[1], 0xFF102030u);

  // The first load has consumed the stream, so it is rewound before the second class reads the
  // same data.
  stream->SetPosition(0);
  TAlphaBitmap bitmap;
  bitmap.LoadFromStream(*stream);
  EXPECT_TRUE(bitmap.IsAlpha());
  EXPECT_EQ(PictureAt(bitmap, 0, 0), 0x8064190Fu);
}

TEST(AlphaImageStream, ZeroSidesLoadAsEmpty) {
  // A single zero side is enough to make the image empty, and the bitmap must not allocate a
  // handle for it either.
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
    auto stream = AlphaStream(w, h, {});
    TAlphaImage image;
    image.LoadFromStream(*stream);
    EXPECT_TRUE(image.Empty()) << w << " x " << h;
    stream->SetPosition(0);
    TAlphaBitmap bitmap;
    bitmap.LoadFromStream(*stream);
    EXPECT_TRUE(bitmap.Empty()) << w << " x " << h;
    EXPECT_FALSE(bitmap.HandleAllocated());
  }
}

TEST(AlphaImageStream, AcceptsALongerHeaderAndACountBeyondThePixels) {
  // The count is 40 + 8 + 4 + 6 = 58: a header of 48 bytes, one pixel of 4 bytes and 6 bytes
  // beyond it. The reader has to find the pixel by the stated header size and tolerate the
  // surplus.
  std::vector<uint8_t> plain = Content({40 + 8 + 4 + 6, 48, 1, 1}, 4);
  // The pixel begins after the 4-byte count and the 48-byte header. Its bytes are blue, green,
  // red, alpha, so 10 20 30 FF reads back as 0xFF302010.
  plain[4 + 48] = 0x10, plain[4 + 49] = 0x20, plain[4 + 50] = 0x30, plain[4 + 51] = 0xFF;
  plain.resize(plain.size() + 6, 0);
  auto stream = Packed(plain);
  TAlphaImage image;
  image.LoadFromStream(*stream);
  ASSERT_FALSE(image.Empty());
  EXPECT_EQ(image.Pixels()[0], 0xFF302010u);
}

TEST(AlphaImageStream, DamagedStreamsRaiseAndLeaveTheImageEmpty) {
  struct Case {
    const char* what;
    std::unique_ptr<TMemoryStream> stream;
  };
  std::vector<Case> cases;
  {
    auto good = AlphaStream(4, 4, std::vector<uint32_t>(16, 0xFF336699u));
    // Half of a valid stream keeps a correct beginning, so the damage shows up while decompressing
    // and not in the first bytes.
    std::vector<uint8_t> bytes(good->Memory(), good->Memory() + good->Size() / 2);
    auto cut = std::make_unique<TMemoryStream>();
    cut->SetBytes(bytes);
    cases.push_back({"compressed data cut short", std::move(cut)});
  }
  cases.push_back({"header claims more pixels than the data", Packed(Content({40 + 10 * 10 * 4, 40, 10, 10}, 16))});
  // The count says 44, but the header and four pixels need 40 + 16 = 56 bytes. The pixel bytes are
  // present, so it is the count itself that must be checked.
  cases.push_back({"count below header and pixels", Packed(Content({40 + 4, 40, 2, 2}, 16))});
  cases.push_back({"header size below 40", Packed(Content({12 + 16, 12, 2, 2}, 16))});
  cases.push_back({"24 bits", Packed(Content({40 + 16, 40, 2, 2, 1, 24}, 16))});
  cases.push_back({"two planes", Packed(Content({40 + 16, 40, 2, 2, 2}, 16))});
  cases.push_back({"compressed pixels", Packed(Content({40 + 16, 40, 2, 2, 1, 32, 1}, 16))});
  cases.push_back({"negative width", Packed(Content({40 + 16, 40, -2, 2}, 16))});
  cases.push_back({"negative height (top-down)", Packed(Content({40 + 16, 40, 2, -2}, 16))});
  // The pixels would need 100000 * 100000 * 4 = 40,000,000,000 bytes, more than 32 bits can hold,
  // so a size computed in 32 bits would wrap to a smaller number.
  cases.push_back({"enormous size", Packed(Content({40, 40, 100000, 100000}, 0))});
  cases.push_back({"only the count", Packed({4, 0, 0, 0})});
  {
    auto junk = std::make_unique<TMemoryStream>();
    // The first two bytes form a valid zlib header, so the error has to come from the data that
    // follows.
    junk->SetBytes({0x78, 0xDA, 1, 2, 3, 4, 5});
    cases.push_back({"no deflate data", std::move(junk)});
  }
  for (Case& c : cases) {
    TAlphaImage image;
    auto ok = AlphaStream(1, 1, {0xFFFFFFFFu});
    // A good image is loaded first, so the test can tell that a failed load discards the old
    // content and does not merely leave a new image empty.
    image.LoadFromStream(*ok);
    ASSERT_FALSE(image.Empty());
    // Counted while the good image still exists. After the failed load the number must be exactly
    // one lower: a higher one would mean a leaked object.
    const int objects = GetLiveGdiObjectCount();
    // Damage may surface in the header checks or in the decompressor, so both error types are
    // accepted. Another type leaves the loop and fails the test.
    try {
      image.LoadFromStream(*c.stream);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EReadError&) {
    } catch (const EDecompressionError&) {
    }
    EXPECT_TRUE(image.Empty()) << c.what;
    EXPECT_EQ(image.Handle(), nullptr) << c.what;
    EXPECT_EQ(GetLiveGdiObjectCount(), objects - 1) << c.what << ": the old image freed, nothing new";

    // The graphic keeps the image it had.
    TAlphaBitmap bitmap;
    ok->SetPosition(0);
    bitmap.LoadFromStream(*ok);
    // The failed load above has moved the position, so without this rewind the bitmap would fail
    // for lack of data and not for the damage under test.
    c.stream->SetPosition(0);
    EXPECT_ANY_THROW(bitmap.LoadFromStream(*c.stream)) << c.what;
    EXPECT_EQ(bitmap.Width(), 1) << c.what;
  }
}

TEST(AlphaImageStream, HeaderErrorsNameWhatIsWrong) {
  auto stream = Packed(Content({40 + 16, 40, 2, 2, 1, 24}, 16));
  TAlphaImage image;
  try {
    image.LoadFromStream(*stream);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Alpha image stream: 24 bits per pixel instead of 32");
  }
}

TEST(AlphaBitmap, LoadFromStreamByTheFirstTwoBytes) {
  auto source = KeyedBitmap();
  TMemoryStream bare, withLength, alpha;
  source->SaveToStream(bare);
  source->WriteData(withLength);  // a 4-byte length, then the bitmap file
  {
    // Assigning turns the colour key into alpha before saving, so all three streams must give the
    // same pixels although only this one loads with IsAlpha set.
    TAlphaBitmap a;
    a.Assign(source.get());
    a.SaveToStream(alpha);
  }
  struct Case {
    const char* what;
    TMemoryStream* stream;
    bool isAlpha;
  };
  for (const Case& c : {Case{"bare bitmap file", &bare, false}, Case{"bitmap file behind a length", &withLength, false},
                        Case{"alpha image stream", &alpha, true}}) {
    c.stream->SetPosition(0);
    TAlphaBitmap b;
    b.LoadFromStream(*c.stream);
    // The sizes are asserted, not just expected, because the pixel reads below would leave the
    // bitmap if it had loaded smaller.
    ASSERT_EQ(b.Width(), 3) << c.what;
    ASSERT_EQ(b.Height(), 2) << c.what;
    EXPECT_EQ(b.IsAlpha(), c.isAlpha) << c.what;
    // The colour key (the bottom-left pixel's magenta) is transparent, the rest opaque.
    EXPECT_EQ(PictureAt(b, 0, 0), 0xFFFF0000u) << c.what;
    EXPECT_EQ(PictureAt(b, 2, 0), 0xFF00FF00u) << c.what;
    EXPECT_EQ(PictureAt(b, 1, 0) >> 24, 0u) << c.what;
    EXPECT_EQ(PictureAt(b, 0, 1) >> 24, 0u) << c.what;
  }
}

TEST(AlphaBitmap, SaveThenLoadKeepsOpaquePixelsExactly) {
  TAlphaBitmap b;
  b.SetSize(16, 16);
  for (int row = 0; row < 16; ++row)
    for (int x = 0; x < 16; ++x) {
      // Every third pixel along a row is opaque; the others vary in alpha.
      const uint32_t a = (x + row) % 3 == 0 ? 255 : static_cast<uint32_t>(x * 16 + row);
      const uint32_t c = std::min<uint32_t>(a, static_cast<uint32_t>(row * 17));
      // No colour exceeds its alpha, as premultiplied pixels require. For x = 1 and row = 1, alpha
      // is 17, red min(17, 17) = 17, green 17 - 8 = 9 and blue 17 / 3 = 5.
      b.GetScanLine(row)[x] = a << 24 | c << 16 | (a - c / 2) << 8 | c / 3;
    }
  TMemoryStream s;
  b.SaveToStream(s);
  ASSERT_GE(s.Size(), 2);
  EXPECT_EQ(s.Memory()[0], 0x78);
  EXPECT_EQ(s.Memory()[1], 0xDA);
  s.SetPosition(0);
  TAlphaBitmap back;
  back.LoadFromStream(s);
  for (int row = 0; row < 16; ++row)
    for (int x = 0; x < 16; ++x) {
      const uint32_t was = b.GetScanLine(row)[x], now = back.GetScanLine(row)[x];
      ASSERT_EQ(now >> 24, was >> 24);
      // Saving divides the alpha out and loading multiplies it back in whole numbers, so
      // translucent colours may be off by one. At alpha 255 both steps change nothing.
      if (was >> 24 == 255) {
        ASSERT_EQ(now, was) << x << "," << row;
      } else {
        for (int c = 0; c < 24; c += 8)
          ASSERT_NEAR(static_cast<int>((now >> c) & 0xFF), static_cast<int>((was >> c) & 0xFF), 1) << x << "," << row;
      }
    }
  // Alpha 0 is written as 0, 0, 0, 0.
  TAlphaBitmap clear;
  clear.SetSize(1, 1);
  // The colour hidden under alpha 0 is deliberately not zero, so the check below shows that saving
  // drops it.
  clear.GetScanLine(0)[0] = 0x00123456u;
  TMemoryStream cs;
  clear.SaveToStream(cs);
  cs.SetPosition(0);
  TDecompressionStream inflated(cs);
  // The 48 bytes are the count (4), the header (40) and one pixel (4). The count leaves itself
  // out, hence 44 in its low byte.
  uint8_t content[48];
  inflated.ReadBuffer(content, 48);
  EXPECT_EQ(content[0], 44);
  EXPECT_EQ(content[44] | content[45] | content[46] | content[47], 0);
}

TEST(AlphaBitmap, GrowingKeepsOldPixelsAndFillsOpaqueBlack) {
  TAlphaBitmap b;
  b.SetSize(2, 2);
  // One marked pixel sits in each row. If widening kept the old row length, the one in row 1 would
  // end up in the wrong place.
  b.GetScanLine(0)[0] = 0x80402010u;
  b.GetScanLine(1)[1] = 0x11111111u;
  b.SetIsAlpha(true);
  b.SetWidth(4);
  ASSERT_EQ(b.Width(), 4);
  EXPECT_EQ(b.GetScanLine(0)[0], 0x80402010u);
  EXPECT_EQ(b.GetScanLine(1)[1], 0x11111111u);
  EXPECT_EQ(b.GetScanLine(0)[3], 0xFF000000u);
  EXPECT_EQ(b.GetScanLine(1)[2], 0xFF000000u);
  b.SetHeight(3);
  EXPECT_EQ(b.GetScanLine(0)[0], 0x80402010u);
  // Rows count from the bottom, so the added row 2 is the new top of the picture and the old rows
  // keep their numbers.
  EXPECT_EQ(b.GetScanLine(2)[0], 0xFF000000u);
  EXPECT_TRUE(b.IsAlpha());
  b.SetWidth(1);
  EXPECT_EQ(b.GetScanLine(0)[0], 0x80402010u);
  // A side of zero empties the bitmap.
  b.SetWidth(0);
  EXPECT_TRUE(b.Empty());
}

TEST(AlphaBitmap, ClipboardIsRefused) {
  TAlphaBitmap b;
  UINT format = 0;
  HGLOBAL data = nullptr;
  // The first pass tries loading and the second saving, and both must raise the same message.
  for (int save = 0; save < 2; ++save) {
    try {
      if (save) b.SaveToClipboardFormat(format, data);
      else b.LoadFromClipboardFormat(CF_BITMAP, nullptr);
      ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphicOperation& e) {
      EXPECT_EQ(e.Message(), "Clipboard does not support alpha images");
    }
  }
}

TEST(AlphaBitmap, RegisteredWithThePictureRegistry) {
  EXPECT_EQ(TPicture::DescriptionForExtension("img"), "Compressed bitmaps with alpha channel");
  // The lookup accepts the extension with or without its leading dot.
  ASSERT_NE(TPicture::FindGraphicClassForExtension(".img"), nullptr);
  EXPECT_EQ(TPicture::FindGraphicClassForExtension("img")->Name, "TAlphaBitmap");
  EXPECT_EQ(TPicture::DescriptionForExtension("png"), "Portable Network Graphics");
  EXPECT_EQ(TPicture::FindGraphicClassForExtension("png")->Name, "TPngImage");

  // A picture loads an ".img" file as an alpha bitmap.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("zeb-alpha-" + std::to_string(::getpid()) + ".img")).string();
  AlphaStream(3, 2, std::vector<uint32_t>(6, 0xFF0000FFu))->SaveToFile(path);
  TPicture picture;
  picture.LoadFromFile(path);
  // The file is removed before the checks, so a failed assertion does not leave it behind.
  std::filesystem::remove(path);
  auto* loaded = dynamic_cast<TAlphaBitmap*>(picture.Graphic());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Width(), 3);
  EXPECT_EQ(PictureAt(*loaded, 2, 1), 0xFF0000FFu);
}

TEST(AlphaBitmap, AssignByKindOfSource) {
  // A PNG: straight colour premultiplied by its alpha.
  TPngImage png;
  png.SetSize(2, 1);
  png.SetPixel(0, 0, 0x80C8321Eu);
  png.SetPixel(1, 0, 0xFF102030u);
  TAlphaBitmap fromPng;
  fromPng.Assign(&png);
  EXPECT_TRUE(fromPng.IsAlpha());
  EXPECT_TRUE(fromPng.Transparent());
  EXPECT_EQ(PictureAt(fromPng, 0, 0), 0x8064190Fu);  // MulDiv: 100.4, 25.1 and 15.06 round down
  EXPECT_EQ(PictureAt(fromPng, 1, 0), 0xFF102030u);

  // Another alpha bitmap: a private copy.
  TAlphaBitmap copy;
  copy.Assign(&fromPng);
  // Writing to the copy must not show in fromPng, which proves that the two do not share pixels.
  copy.GetScanLine(0)[0] = 0;
  EXPECT_EQ(PictureAt(fromPng, 0, 0), 0x8064190Fu);
  EXPECT_TRUE(copy.IsAlpha());

  // A picture: its graphic; nil: empty with IsAlpha.
  TPicture picture;
  picture.SetGraphic(&png);
  TAlphaBitmap fromPicture;
  fromPicture.Assign(&picture);
  EXPECT_EQ(PictureAt(fromPicture, 1, 0), 0xFF102030u);
  // The flag is cleared first, so finding it set afterwards shows that assigning nil sets it.
  fromPicture.SetIsAlpha(false);
  fromPicture.Assign(nullptr);
  EXPECT_TRUE(fromPicture.Empty());
  EXPECT_TRUE(fromPicture.IsAlpha());

  // Another graphic: drawn over the background colour, which becomes transparent.
  TSquare square;
  TAlphaBitmap fromIcon;
  fromIcon.Assign(&square);
  EXPECT_FALSE(fromIcon.IsAlpha());
  // The corner lies outside the square and so holds just the background, while (1, 1) is the
  // square's first blue pixel.
  EXPECT_EQ(PictureAt(fromIcon, 0, 0) >> 24, 0u);
  EXPECT_EQ(PictureAt(fromIcon, 1, 1), 0xFF0000FFu);

  // A font is neither a graphic nor a picture, so the assignment is refused.
  TFont font;
  EXPECT_THROW(fromIcon.Assign(&font), EConvertError);
}

TEST(AlphaBitmap, KeyAlphaMonochromeAndUpdates) {
  auto source = KeyedBitmap();
  TAlphaBitmap b;
  int changes = 0;
  b.OnChange = [&](::TObject*) { ++changes; };
  b.Assign(source.get());
  EXPECT_EQ(changes, 1);
  b.SetTransparent(false);  // every pixel opaque
  EXPECT_EQ(PictureAt(b, 1, 1) >> 24, 255u);
  b.SetTransparent(true);
  EXPECT_EQ(PictureAt(b, 1, 1) >> 24, 0u);

  changes = 0;
  // Updates nest: two changes are made inside two levels, the inner EndUpdate reports nothing, and
  // the outer one reports both as a single change.
  b.BeginUpdate();
  b.BeginUpdate();
  b.SetTransparent(false);
  b.MakeMonochrome();
  b.EndUpdate();
  EXPECT_EQ(changes, 0);
  b.EndUpdate();
  EXPECT_EQ(changes, 1);
  // Red: luminance 76, lightened halfway to white: 255 - (255 - 76) div 2 = 166.
  EXPECT_EQ(PictureAt(b, 0, 0), 0xFFA6A6A6u);
  EXPECT_TRUE(b.Monochrome());
  b.SetMonochrome(false);
  EXPECT_FALSE(b.Monochrome());
  // Clearing Monochrome resets the flag but does not bring the colours back, as the pixels
  // themselves were overwritten with grey.
  EXPECT_EQ(PictureAt(b, 0, 0), 0xFFA6A6A6u);
}

TEST(AlphaBitmap, DrawsWithAlphaOrWithTheColourKey) {
  TBitmap target(4, 2, TPixelFormat::pf32bit);
  target.Canvas().Brush().SetColor(clWhite);
  target.Canvas().FillRect(Rect(0, 0, 4, 2));
  auto stream = AlphaStream(2, 1, {0x80C8321Eu, 0x00000000u});
  TAlphaBitmap alpha;
  alpha.LoadFromStream(*stream);
  const int mode = GetStretchBltMode(target.Canvas().Handle());
  target.Canvas().Draw(0, 0, &alpha);
  // 100 + 255 * 127 / 255 for red; the clear pixel leaves white.
  EXPECT_EQ(target.Canvas().Pixel(1, 0), clWhite);
  const TColor blended = target.Canvas().Pixel(0, 0);
  // The low byte of a TColor is red. The premultiplied 100 plus white weakened to 127 gives 227,
  // with a tolerance of 1 for rounding.
  EXPECT_NEAR(blended & 0xFF, 227, 1);
  EXPECT_EQ(GetStretchBltMode(target.Canvas().Handle()), mode) << "stretch mode restored";

  auto source = KeyedBitmap();
  TAlphaBitmap keyed;
  keyed.Assign(source.get());
  // Drawn one pixel to the right, the top row lands on x = 1 to 3, so red, the key and lime are
  // each checked on their own.
  keyed.DrawBit(target.Canvas(), 1, 0);
  EXPECT_EQ(target.Canvas().Pixel(1, 0), clRed);
  EXPECT_EQ(target.Canvas().Pixel(2, 0), clWhite);  // magenta key: unchanged
  EXPECT_EQ(target.Canvas().Pixel(3, 0), clLime);
}

TEST(AlphaImage, ReplaceColorComparesTheStoredBytes) {
  auto stream = AlphaStream(3, 1, {0xFFC0C0C0u, 0x80C0C0C0u, 0xFF808080u});
  TAlphaImage image;
  image.LoadFromStream(*stream);
  // The first pixel matches, as its alpha of 255 leaves C0 unchanged. In the second, 192 * 128 /
  // 255 = 96 = 0x60 was stored, so silver no longer matches it.
  image.ReplaceColor(clSilver, RGBColor(0x11, 0x22, 0x33));
  EXPECT_EQ(image.Pixels()[0], 0xFF112233u);
  EXPECT_EQ(image.Pixels()[1], 0x80606060u);  // premultiplied 0x60: not the source colour
  image.ReplaceColor(RGBColor(0x60, 0x60, 0x60), clWhite);
  // The alpha byte is kept and the new colour is stored as given, without being multiplied by the
  // alpha.
  EXPECT_EQ(image.Pixels()[1], 0x80FFFFFFu);
  EXPECT_EQ(image.Pixels()[2], 0xFF808080u);
}

TEST(AlphaImages, ColouredSilhouettes) {
  TPngImage png;
  png.SetSize(2, 1);
  png.SetPixel(0, 0, 0x80123456u);
  png.SetPixel(1, 0, 0x00FFFFFFu);
  auto fromPng = MakeColoredSilhouette(&png, clWhite);
  ASSERT_EQ(fromPng->Width(), 2);
  // A silhouette takes its alpha from the source and its colour from the argument. White at alpha
  // 0x80 is stored premultiplied as 0x80808080, and the source's 123456 plays no part.
  EXPECT_EQ(static_cast<uint32_t*>(fromPng->ScanLine(0))[0], 0x80808080u);
  EXPECT_EQ(static_cast<uint32_t*>(fromPng->ScanLine(0))[1], 0u);

  auto source = KeyedBitmap();
  auto fromBitmap = MakeColoredSilhouette(source.get(), clRed);
  EXPECT_EQ(static_cast<uint32_t*>(fromBitmap->ScanLine(0))[0], 0xFFFF0000u);
  // The magenta key counts as transparent, so it yields a fully zero pixel.
  EXPECT_EQ(static_cast<uint32_t*>(fromBitmap->ScanLine(0))[1], 0u);

  auto stream = AlphaStream(1, 2, {0xFF000000u, 0x40FFFFFFu});
  TAlphaBitmap alpha;
  alpha.LoadFromStream(*stream);
  auto fromAlpha = MakeColoredSilhouette(&alpha, clBlue);
  EXPECT_EQ(static_cast<uint32_t*>(fromAlpha->ScanLine(0))[0], 0xFF0000FFu);  // top row
  // Here ScanLine(0) is the top row, unlike GetScanLine of an alpha bitmap. Blue at alpha 0x40
  // becomes 0x40000040.
  EXPECT_EQ(static_cast<uint32_t*>(fromAlpha->ScanLine(1))[0], 0x40000040u);

  // A missing source gives an empty bitmap, not a null pointer, so the result can be used without
  // a check.
  EXPECT_TRUE(MakeColoredSilhouette(nullptr, clRed)->Empty());
}

TEST(AlphaImages, EveryLibraryImageLoadsWithItsSize) {
  struct Image {
    const char* name;
    int width, height;
  };
  const Image images[] = {{"XPSPEEDBTN", 20, 138},     {"XPSPEEDSPLIT", 24, 138},    {"XPSPEEDDROPDOWN", 11, 138},
                          {"XPSPINBTNUP", 15, 64},     {"XPSPINBTNDOWN", 15, 64},    {"XPSPINBTNLEFT", 15, 64},
                          {"XPSPINBTNRIGHT", 15, 64},  {"XPSPINGLYPHUP", 7, 24},     {"XPSPINGLYPHDOWN", 7, 24},
                          {"XPSPINGLYPHLEFT", 6, 28},  {"XPSPINGLYPHRIGHT", 6, 28}};
  for (const Image& i : images) {
    TAlphaImage image(i.name);
    EXPECT_EQ(image.ResourceName(), i.name);
    EXPECT_EQ(image.Width(), i.width) << i.name;
    EXPECT_EQ(image.Height(), i.height) << i.name;
    TAlphaBitmap bitmap;
    bitmap.LoadFromResource(i.name);
    EXPECT_EQ(bitmap.Width(), i.width) << i.name;
    EXPECT_TRUE(bitmap.IsAlpha()) << i.name;
  }
  // The face of a normal button (state 1) holds the key tones that follow the system colours.
  TAlphaImage face("XPSPEEDBTN");
  // The image stacks strips 23 rows high. Row 23 + 11 = 34 from the top is the middle of the
  // second strip, and as rows are stored bottom-up it is row 103, which gives index 103 * 20 + 10
  // = 2070.
  const uint32_t centre = face.Pixels()[static_cast<std::size_t>(138 - 1 - (23 + 11)) * 20 + 10];
  EXPECT_EQ(centre, 0xFFC0C0C0u);

  TBitmap arrows;
  arrows.LoadFromResourceName(ControlLibraryResourceModule(), "STDARROWS");
  EXPECT_EQ(arrows.Width(), 16);
  EXPECT_EQ(arrows.Height(), 32);
  // The bitmap must keep its 4-bit format, so loading may not convert it to a deeper one.
  EXPECT_EQ(arrows.PixelFormat(), TPixelFormat::pf4bit);
  EXPECT_EQ(arrows.Canvas().Pixel(0, 0), clFuchsia);
  EXPECT_EQ(arrows.Canvas().Pixel(3, 5), clBlack);    // the tip of the enabled down arrow
  EXPECT_EQ(arrows.Canvas().Pixel(11, 5), clGray);    // the disabled one, etched
  EXPECT_EQ(arrows.Canvas().Pixel(12, 6), clWhite);

  // An unknown resource name raises an error already in the constructor, so no empty image can
  // hide a misspelt name.
  EXPECT_THROW(TAlphaImage("NOSUCHIMAGE"), EResNotFound);
}
