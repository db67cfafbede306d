// The icon control: the icon's size wins over any asked for, the kept bytes are saved as read (also
// through the stored "Data" property), alpha blending over the parent, and damaged or unsupported
// icon files rejected with the previous image kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/XPIcon.h"

using namespace gui;

namespace {

void IconPut32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void IconPut16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// An icon file of one w x h image at `bits` per pixel; every pixel is `pixel` (0xAARRGGBB, straight),
// except the bottom-left one, which is fully transparent.
std::vector<uint8_t> IconFile(int w, int h, uint32_t pixel, uint16_t bits = 32) {
  std::vector<uint8_t> image;
  IconPut32(image, 40);
  IconPut32(image, static_cast<uint32_t>(w));
  IconPut32(image, static_cast<uint32_t>(2 * h));
  IconPut16(image, 1);
  IconPut16(image, bits);
  for (int i = 0; i < 6; ++i) IconPut32(image, 0);
  for (int i = 0; i < w * h; ++i) IconPut32(image, i == 0 ? 0 : pixel);  // bottom-up: row 0 is the bottom
  const int maskRow = ((w + 31) / 32) * 4;
  image.insert(image.end(), static_cast<std::size_t>(maskRow) * h, 0);

  std::vector<uint8_t> file;
  IconPut16(file, 0);
  IconPut16(file, 1);
  IconPut16(file, 1);
  file.push_back(static_cast<uint8_t>(w));
  file.push_back(static_cast<uint8_t>(h));
  file.push_back(0);
  file.push_back(0);
  IconPut16(file, 1);
  IconPut16(file, bits);
  IconPut32(file, static_cast<uint32_t>(image.size()));
  IconPut32(file, 22);
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

void IconLoad(TXPIcon& icon, std::vector<uint8_t> bytes) {
  TMemoryStream stream;
  stream.SetBytes(std::move(bytes));
  icon.LoadFromStream(stream);
}

std::vector<uint8_t> IconSaved(TXPIcon& icon) {
  TMemoryStream out;
  icon.SaveToStream(out);
  return {out.Memory(), out.Memory() + out.Size()};
}

}  // namespace

TEST(XPIcon, TakesTheIconsSizeWhateverIsAsked) {
  TXPIcon icon(nullptr);
  EXPECT_EQ(icon.Width(), 16);
  EXPECT_EQ(icon.Height(), 16);
  EXPECT_TRUE(IconSaved(icon).empty());  // never loaded: nothing written

  IconLoad(icon, IconFile(32, 32, 0xFFFF0000));
  EXPECT_EQ(icon.Width(), 32);
  EXPECT_EQ(icon.Height(), 32);
  icon.SetBounds(5, 7, 100, 50);
  EXPECT_EQ(icon.BoundsRect(), Rect(5, 7, 37, 39));

  IconLoad(icon, {});  // an empty stream changes nothing
  EXPECT_EQ(icon.Width(), 32);
}

TEST(XPIcon, SavesTheBytesAsReadAlsoThroughTheStoredProperty) {
  const std::vector<uint8_t> file = IconFile(24, 24, 0x80336699);
  TXPIcon icon(nullptr);
  std::vector<uint8_t> withTail = file;
  withTail.insert(withTail.end(), {1, 2, 3});  // bytes past the first image are not kept
  IconLoad(icon, withTail);
  EXPECT_EQ(IconSaved(icon), file);
  EXPECT_EQ(IconSaved(icon), file);  // the kept stream is rewound

  TMemoryStream stored;
  TWriter writer(stored);
  writer.WriteProperties(icon);
  stored.SetPosition(0);
  TXPIcon copy(nullptr);
  TReader reader(stored);
  reader.ReadProperties(copy);
  EXPECT_EQ(copy.Width(), 24);
  EXPECT_EQ(IconSaved(copy), file);
}

TEST(XPIcon, BlendsOverTheParent) {
  TForm form(nullptr);
  form.SetBorderStyle(TFormBorderStyle::bsNone);
  form.SetBounds(0, 0, 100, 100);
  form.SetColor(clWhite);
  auto* opaque = new TXPIcon(&form);
  opaque->SetParent(&form);
  IconLoad(*opaque, IconFile(16, 16, 0xFFFF0000));
  opaque->SetBounds(10, 10, 0, 0);
  auto* half = new TXPIcon(&form);
  half->SetParent(&form);
  IconLoad(*half, IconFile(16, 16, 0x800000FF));
  half->SetBounds(40, 10, 0, 0);
  form.Show();
  test::PumpPending();
  auto image = test::GetWindowImage(form.Handle());
  EXPECT_EQ(test::PixelAt(*image, 15, 15), clRed);
  EXPECT_EQ(test::PixelAt(*image, 10, 25), clWhite);  // alpha 0: the bottom-left pixel
  const TColor blended = test::PixelAt(*image, 45, 15);
  EXPECT_NEAR(GetRValue(blended), 127, 2);
  EXPECT_NEAR(GetBValue(blended), 255, 1);
}

TEST(XPIcon, RejectsDamagedAndUnsupportedIconsKeepingTheImage) {
  const std::vector<uint8_t> good = IconFile(32, 32, 0xFF00FF00);
  auto truncated = good;
  truncated.resize(good.size() - 10);
  auto shortHeader = IconFile(8, 8, 0xFF00FF00);
  shortHeader[22] = 20;
  auto noWidth = IconFile(8, 8, 0xFF00FF00);
  noWidth[26] = 0;
  auto hugeCount = IconFile(8, 8, 0xFF00FF00);
  hugeCount[17] = 0xFF;  // the entry's byte count far beyond the stream
  auto fewPixels = IconFile(8, 8, 0xFF00FF00);
  fewPixels[26] = 200;  // a width the bytes cannot hold
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"truncated", truncated, "the stream holds"},
      {"8-bit", IconFile(8, 8, 0xFF00FF00, 8), "8 bits per pixel"},
      {"short header", shortHeader, "header size 20"},
      {"no width", noWidth, "outside 1 .. 4096"},
      {"huge count", hugeCount, "the entry announces"},
      {"few pixels", fewPixels, "fewer than the"},
      {"cut directory", std::vector<uint8_t>(good.begin(), good.begin() + 10), "icon directory"},
  };
  TXPIcon icon(nullptr);
  IconLoad(icon, good);
  for (Case& c : cases) {
    try {
      IconLoad(icon, c.bytes);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EReadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
    EXPECT_EQ(icon.Width(), 32) << c.name;
    EXPECT_EQ(IconSaved(icon), good) << c.name;
  }
}
