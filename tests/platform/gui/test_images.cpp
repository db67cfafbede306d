// Images: the BMP codec at every bit count, bad bitmap data, icons, PNG, pictures and their
// registries, image lists with their "IL" stream, and stored binary properties.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

namespace {

// A width of 5 makes the rows need padding: at 24 bits, 15 bytes of pixels take 16 in the file.
// The colours run diagonally, so from 4 bits up each row starts with a different one and swapped
// rows show up. One bit holds two colours, so there black and white alternate.
void Pattern(TBitmap& b, TPixelFormat format) {
  b.SetPixelFormat(format);
  b.SetSize(5, 3);
  const TColor colors[] = {clBlack, clWhite, clRed, clLime, clBlue};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) b.Canvas().SetPixel(x, y, format == TPixelFormat::pf1bit ? colors[(x + y) % 2] : colors[(x + y) % 5]);
  b.Canvas().Refresh();
}

// Gives the form WriteData produces, which for a bitmap puts a byte count before the file that
// SaveToStream writes.
std::vector<uint8_t> Stored(TGraphic& g) {
  TMemoryStream s;
  g.WriteData(s);
  return StreamBytes(s);
}

// Code of the test program itself, for the module look-up.
int TestResourcesModuleAnchor() { return 1; }

}  // namespace

TEST(Bitmaps, RoundTripEveryBitCount) {
  for (TPixelFormat f : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    TBitmap b;
    Pattern(b, f);
    TMemoryStream s;
    b.SaveToStream(s);
    ASSERT_EQ(StreamBytes(s)[0], 'B');
    s.SetPosition(0);
    TBitmap back;
    back.LoadFromStream(s);
    EXPECT_EQ(back.PixelFormat(), f);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(back.Canvas().Pixel(x, y), b.Canvas().Pixel(x, y)) << static_cast<int>(f) << " " << x << "," << y;
  }
}

TEST(Bitmaps, ScanLineGivesRowsInThePixelFormat) {
  TBitmap b(3, 2, TPixelFormat::pf24bit);
  // Row indices count from the top, and a 24-bit pixel is stored as blue, green, red; the bytes
  // 10, 20, 30 are therefore read back as RGB(30, 20, 10).
  auto* row = static_cast<uint8_t*>(b.ScanLine(1));
  row[0] = 10;  // blue
  row[1] = 20;
  row[2] = 30;
  EXPECT_EQ(b.Canvas().Pixel(0, 1), RGB(30, 20, 10));
  EXPECT_THROW(b.ScanLine(2), EInvalidGraphicOperation);
}

TEST(Bitmaps, StoredDataIsCountAndFile) {
  TBitmap b;
  Pattern(b, TPixelFormat::pf8bit);
  const std::vector<uint8_t> data = Stored(b);
  const uint32_t count = static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24);
  EXPECT_EQ(count + 4, data.size());
  EXPECT_EQ(data[4], 'B');
  EXPECT_EQ(data[5], 'M');
}

TEST(Bitmaps, BadDataRaisesTheReadErrorWithoutReadingPastIt) {
  TBitmap good;
  Pattern(good, TPixelFormat::pf24bit);
  TMemoryStream s;
  good.SaveToStream(s);
  const std::vector<uint8_t> file = StreamBytes(s);
  // Works on a copy of the good file, so each patched case is wrong in one field. The caller keeps
  // the offset plus the number of bytes within the file.
  auto patched = [&](std::size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> f = file;
    for (std::size_t i = 0; i < bytes.size(); ++i) f[at + i] = bytes[i];
    return f;
  };
  // The offsets follow the BMP headers, whose numbers are little-endian: 10 holds where the pixels
  // start, 14 the size of the info header, 18 the width and 28 the bit count. The patched width
  // thus reads as 2147483647 and the pixel start as 65535.
  const std::vector<std::vector<uint8_t>> cases = {
      std::vector<uint8_t>(file.begin(), file.begin() + 30),            // truncated header
      std::vector<uint8_t>(file.begin(), file.end() - 4),               // truncated rows
      patched(18, {0xFF, 0xFF, 0xFF, 0x7F}),                            // absurd width
      patched(28, {7, 0}),                                              // bit count 7
      patched(14, {99, 0, 0, 0}),                                       // unknown header size
      patched(10, {0xFF, 0xFF, 0, 0}),                                  // pixels beyond the file
      {'X', 'M', 0, 0},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    TMemoryStream bad;
    bad.SetBytes(cases[i]);
    TBitmap b;
    EXPECT_THROW(b.LoadFromStream(bad), EInvalidGraphic) << "case " << i;
  }
  TMemoryStream stored;
  WriteUInt32(stored, 0x7FFFFFFF);  // a count larger than the data
  stored.SetPosition(0);
  TBitmap b;
  EXPECT_THROW(b.ReadData(stored), EInvalidGraphic);
}

TEST(Icons, StockIconsRoundTripThroughIcoFiles) {
  TIcon icon;
  icon.SetHandle(CreateStockIcon(TStockIcon::Warning, 32));
  EXPECT_EQ(icon.Width(), 32);
  TMemoryStream s;
  icon.SaveToStream(s);
  s.SetPosition(0);
  TIcon back;
  back.LoadFromStream(s);
  EXPECT_EQ(back.Width(), 32);
  TBitmap a(32, 32, TPixelFormat::pf32bit), b(32, 32, TPixelFormat::pf32bit);
  // Both targets get the same white ground, since the transparent parts of an icon let it show
  // through and the pixels compared below must differ by the icon alone.
  for (TBitmap* t : {&a, &b}) {
    t->Canvas().Brush().SetColor(clWhite);
    t->Canvas().FillRect(Rect(0, 0, 32, 32));
  }
  a.Canvas().Draw(0, 0, &icon);
  b.Canvas().Draw(0, 0, &back);
  EXPECT_EQ(a.Canvas().Pixel(16, 20), b.Canvas().Pixel(16, 20));
  EXPECT_EQ(a.Canvas().Pixel(0, 0), clWhite);  // transparent corner
}

TEST(Cursors, CursorFilesGiveTheirImageWithItsHotSpotAndOtherDataIsRefused) {
  TIcon icon;
  icon.SetHandle(CreateStockIcon(TStockIcon::Warning, 32));
  TMemoryStream s;
  icon.SaveToStream(s);
  std::vector<uint8_t> ico(static_cast<std::size_t>(s.GetSize()));
  s.SetPosition(0);
  s.ReadBuffer(ico.data(), static_cast<int64_t>(ico.size()));
  std::vector<uint8_t> cur = ico;
  // Icon and cursor files share a layout: a 6-byte header with the type at byte 2 (1 icon, 2
  // cursor), then directory entries of 16 bytes. Bytes 4 to 7 of the first entry, file bytes 10 to
  // 13, carry the hot spot.
  cur[2] = 2;                      // a cursor file
  cur[6 + 4] = 5, cur[6 + 5] = 0;  // hot spot (5, 7) where an icon keeps planes and bits
  cur[6 + 6] = 7, cur[6 + 7] = 0;
  HCURSOR cursor = CreateCursorFromFile(cur.data(), cur.size());
  ASSERT_NE(cursor, nullptr);
  TIconInfo info;
  ASSERT_TRUE(GetIconInfo(cursor, info));
  EXPECT_EQ(info.xHotspot, 5u);
  EXPECT_EQ(info.yHotspot, 7u);
  TBitmap a(32, 32, TPixelFormat::pf32bit), b(32, 32, TPixelFormat::pf32bit);
  for (TBitmap* t : {&a, &b}) {
    t->Canvas().Brush().SetColor(clWhite);
    t->Canvas().FillRect(Rect(0, 0, 32, 32));
  }
  a.Canvas().Draw(0, 0, &icon);
  DrawIconEx(b.Canvas().Handle(), 0, 0, cursor, 32, 32, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(a.Canvas().Pixel(16, 20), b.Canvas().Pixel(16, 20)) << "the same picture";
  // GetIconInfo hands the caller bitmaps of its own, so they are deleted separately from the
  // cursor.
  DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  DestroyIcon(cursor);
  // The cut file keeps the header and one whole entry, 22 bytes, but just 8 bytes after them. The
  // one without images has the cursor type and an entry for 32 by 32, yet a count of zero.
  const struct {
    const char* What;
    std::vector<uint8_t> Data;
  } refused[] = {{"an icon file", ico},
                 {"cut short", std::vector<uint8_t>(cur.begin(), cur.begin() + 30)},
                 {"no images", {0, 0, 2, 0, 0, 0, 32, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                 {"text", std::vector<uint8_t>(40, 'x')}};
  for (const auto& r : refused) EXPECT_THROW(CreateCursorFromFile(r.Data.data(), r.Data.size()), EInvalidGraphic) << r.What;
  EXPECT_THROW(LoadCursorResource(GetProgramInstance(), "MISSING"), EResNotFound);
  // Without a module the name is still found, but the resource is plain text, so the error is
  // about the content and not about a missing name.
  EXPECT_THROW(LoadCursorResource(nullptr, "sampletext"), EInvalidGraphic) << "found, but no cursor file";
}

TEST(Pictures, RegistriesFindFormatsByExtensionAndClassesByName) {
  EXPECT_NE(TPicture::FindGraphicClassForExtension(".BMP"), nullptr);
  EXPECT_EQ(TPicture::DescriptionForExtension("png"), "Portable Network Graphics");
  TPicture p;
  EXPECT_THROW(p.LoadFromFile("/tmp/whatever.xyz"), EInvalidGraphic);

  TPngImage png;
  png.SetSize(2, 1);
  // The top byte is alpha, here 128 of 255: a half-transparent red, which comes back unchanged if
  // the stored form keeps alpha too.
  png.SetPixel(0, 0, 0x80FF0000);
  TPicture pic;
  pic.SetGraphic(&png);
  TMemoryStream s;
  pic.WriteData(s);
  s.SetPosition(0);
  TPicture back;
  back.ReadData(s);
  // The reading picture starts empty, so the class of its graphic has to come from the stream. A
  // failure ends the test here, before the static_cast below would use a null or wrong pointer.
  ASSERT_NE(dynamic_cast<TPngImage*>(back.Graphic()), nullptr);
  EXPECT_EQ(static_cast<TPngImage*>(back.Graphic())->Pixel(0, 0), 0x80FF0000u);
}

TEST(ImageLists, StreamRoundTripsAndSharesHandles) {
  TImageList list(nullptr);
  list.SetSize(4, 4);
  // The strip is 8 wide and holds two 4 by 4 images, so one AddMasked call adds both and returns
  // the index of the first. Pixel 5,1 of the strip is pixel 1,1 of the second image.
  TBitmap strip(8, 4, TPixelFormat::pf24bit);
  strip.Canvas().Brush().SetColor(clRed);
  strip.Canvas().FillRect(Rect(0, 0, 4, 4));
  strip.Canvas().Brush().SetColor(clFuchsia);
  strip.Canvas().FillRect(Rect(4, 0, 8, 4));
  strip.Canvas().SetPixel(5, 1, clBlue);
  EXPECT_EQ(list.AddMasked(&strip, clFuchsia), 0);
  EXPECT_EQ(list.Count(), 2);
  TMemoryStream s;
  list.WriteData(s);
  EXPECT_EQ(StreamBytes(s)[0], 'I');
  EXPECT_EQ(StreamBytes(s)[1], 'L');
  s.SetPosition(0);
  TImageList back(nullptr);
  back.ReadData(s);
  ASSERT_EQ(back.Count(), 2);
  TBitmap target(4, 4, TPixelFormat::pf32bit);
  target.Canvas().Brush().SetColor(clWhite);
  target.Canvas().FillRect(Rect(0, 0, 4, 4));
  back.Draw(target.Canvas(), 0, 0, 1);
  EXPECT_EQ(target.Canvas().Pixel(0, 0), clWhite);  // masked out
  EXPECT_EQ(target.Canvas().Pixel(1, 1), clBlue);

  TImageList shared(nullptr);
  shared.SetHandle(back.Handle());
  EXPECT_EQ(shared.Count(), 2);
  back.Delete(0);
  EXPECT_EQ(shared.Count(), 1);  // one set of images behind both
}

TEST(ImageLists, BadStreamsRaiseAndLeaveTheListAlone) {
  TImageList list(nullptr);
  list.SetSize(4, 4);
  TBitmap b(4, 4, TPixelFormat::pf24bit);
  list.Add(&b, nullptr);
  TMemoryStream good;
  list.WriteData(good);
  const std::vector<uint8_t> bytes = StreamBytes(good);
  std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 10);
  std::vector<uint8_t> wrongSize = bytes;
  wrongSize[6] = 5;  // width no longer matches the strip
  std::vector<uint8_t> huge = bytes;
  // With its low three bytes at 0xFF the count is at least 16777215, far more than the stream
  // holds.
  huge[16] = huge[17] = huge[18] = 0xFF;  // strip byte count past the end
  for (const auto& data : {truncated, wrongSize, huge, std::vector<uint8_t>{'I', 'X'}}) {
    TMemoryStream s;
    s.SetBytes(data);
    TImageList target(nullptr);
    // 8 by 8 differs from the sizes in the streams, so a width taken over before the error would
    // show in the check below.
    target.SetSize(8, 8);
    try {
      target.ReadData(s);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), "Failed to read ImageList data from stream");
    }
    EXPECT_EQ(target.Count(), 0);
    EXPECT_EQ(target.Width(), 8);
  }
  TBitmap small(2, 2, TPixelFormat::pf24bit);
  EXPECT_THROW(list.Add(&small, nullptr), EInvalidOperation);
}

TEST(Filer, NamedBinaryPropertiesRoundTrip) {
  TImageList list(nullptr);
  list.SetSize(2, 2);
  TBitmap b(2, 2, TPixelFormat::pf24bit);
  list.Add(&b, nullptr);
  TMemoryStream s;
  TWriter(s).WriteProperties(list);
  s.SetPosition(0);
  TImageList back(nullptr);
  TReader(s).ReadProperties(back);
  EXPECT_EQ(back.Count(), 1);

  TMemoryStream unknown;
  // One entry built by hand: a length byte of 3, the name, and a four-byte data size of zero. An
  // unknown name raises even when no data follows it.
  const uint8_t len = 3;
  unknown.WriteBuffer(&len, 1);
  unknown.WriteBuffer("Foo", 3);
  WriteUInt32(unknown, 0);
  unknown.SetPosition(0);
  EXPECT_THROW(TReader(unknown).ReadProperties(back), EReadError);
}

TEST(Components, OwnersFreeAndNotify) {
  // The events are gone before the base destructor runs, but from there a virtual call reaches the
  // base Notification, so components freed at that point do not touch them.
  struct TWatcher : TComponent {
    using TComponent::TComponent;
    std::vector<std::string> events;
    void Notification(TComponent* c, TOperation op) override {
      events.push_back((op == TOperation::opInsert ? "+" : "-") + c->Name());
      TComponent::Notification(c, op);
    }
  };
  TWatcher owner(nullptr);
  auto* a = new TComponent(nullptr);
  a->SetName("A");
  owner.InsertComponent(a);
  EXPECT_EQ(owner.FindComponent("a"), a);
  EXPECT_THROW(a->SetName("1x"), EInvalidOperation);
  auto* b = new TComponent(&owner);
  EXPECT_THROW(b->SetName("A"), EInvalidOperation);
  delete a;
  EXPECT_EQ(owner.ComponentCount(), 1);
  // A was named before its insertion, hence "+A"; the second component is inserted by its
  // constructor while it has no name yet, hence the bare "+".
  EXPECT_EQ(owner.events, (std::vector<std::string>{"+A", "+", "-A"}));
}

TEST(Resources, EmbeddedFilesAreFoundInTheProgramModule) {
  const HINSTANCE program = GetProgramInstance();
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(GetResourceModules().front(), program);
  TResourceStream s(program, "sampletext", RT_RCDATA);  // names compare without case
  std::string text(static_cast<std::size_t>(s.GetSize()), '\0');
  s.ReadBuffer(text.data(), text.size());
  EXPECT_EQ(text, "The quick brown fox\n");
  EXPECT_THROW(TResourceStream(program, "MISSING", RT_RCDATA), EResNotFound);
}

TEST(Resources, TheModuleOfAnAddressIsTheLoadedObjectHoldingIt) {
  static const int programData = 0;
  const HINSTANCE program = GetProgramInstance();
  EXPECT_EQ(GetModuleOfAddress(&programData), program);
  EXPECT_EQ(GetModuleOfAddress(reinterpret_cast<const void*>(&TestResourcesModuleAnchor)), program);
  // The layer's functions live in a loaded object of their own, so an address of their code gives
  // a handle other than the program's, and the same one for both functions.
  const HINSTANCE runtime = GetModuleOfAddress(reinterpret_cast<const void*>(&GetProgramInstance));
  ASSERT_NE(runtime, nullptr);
  EXPECT_NE(runtime, program);
  EXPECT_EQ(GetModuleOfAddress(reinterpret_cast<const void*>(&GetResourceModules)), runtime);
  const std::unique_ptr<int> heap = std::make_unique<int>(0);
  EXPECT_EQ(GetModuleOfAddress(heap.get()), nullptr) << "the heap belongs to no loaded object";
}

TEST(Metafiles, RecordedPictureIsPlayedBackStretched) {
  TMetafile metafile;
  EXPECT_TRUE(metafile.Empty());
  metafile.SetSize(4, 2);
  {
    // The canvas has a block of its own, so that it is destroyed, and the recording finished,
    // before the metafile is examined or played.
    TMetafileCanvas canvas(metafile, nullptr);
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(TRect{0, 0, 2, 2});  // the rest stays white
  }
  ASSERT_FALSE(metafile.Empty());
  TBitmap target(8, 4);
  target.Canvas().StretchDraw(TRect{0, 0, 8, 4}, &metafile);
  const TPixels32 pixels = ReadPixels(target.Handle());
  // Playing 4 by 2 into 8 by 4 doubles both directions, so the red square covers columns and rows
  // 0 to 3. Index 3 * 8 + 3 is its last pixel, index 7 the white right end of the top row. The
  // mask drops the alpha byte.
  EXPECT_EQ(pixels.Pixels[0] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(pixels.Pixels[3 * 8 + 3] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(pixels.Pixels[7] & 0xFFFFFF, 0xFFFFFFu);

  // The stored form and a copy carry the picture.
  TMetafile copy;
  copy.Assign(&metafile);
  TMemoryStream stored;
  metafile.SaveToStream(stored);
  stored.SetPosition(0);
  TMetafile loaded;
  loaded.LoadFromStream(stored);
  for (TMetafile* other : {&copy, &loaded}) {
    EXPECT_EQ(other->Width(), 4);
    TBitmap again(8, 4);
    again.Canvas().StretchDraw(TRect{0, 0, 8, 4}, other);
    EXPECT_EQ(ReadPixels(again.Handle()).Pixels, pixels.Pixels);
  }

  metafile.Clear();
  EXPECT_TRUE(metafile.Empty());
}

TEST(Metafiles, NothingIsRecordedAtSizeZero) {
  TMetafile metafile;
  {
    TMetafileCanvas canvas(metafile, nullptr);
    canvas.FillRect(TRect{0, 0, 5, 5});
  }
  EXPECT_TRUE(metafile.Empty());
}

TEST(ScreenCursors, TableFollowsTheRegistrationRulesAndSettingsAreCounted) {
  TScreen screen(nullptr);
  EXPECT_EQ(screen.Cursors(0), TScreen::SystemArrowCursor());
  EXPECT_NE(TScreen::SystemArrowCursor(), nullptr);
  HICON own = CopyIcon(TScreen::SystemArrowCursor());
  screen.SetCursors(0, own);
  EXPECT_EQ(screen.Cursors(0), own);
  // Null at index 0 brings back the system arrow, while null at 5 empties the entry. A negative
  // index takes nothing: -1 still reads null after being set.
  screen.SetCursors(0, nullptr);
  EXPECT_EQ(screen.Cursors(0), TScreen::SystemArrowCursor());
  screen.SetCursors(-1, own);
  EXPECT_EQ(screen.Cursors(-1), nullptr);
  screen.SetCursors(5, own);
  EXPECT_EQ(screen.Cursors(5), own);
  screen.SetCursors(5, nullptr);
  EXPECT_EQ(screen.Cursors(5), nullptr);
  // By now no entry of the table refers to the copy, so destroying it leaves no stale handle
  // behind.
  DestroyIcon(own);

  const int before = screen.CursorCount();
  screen.SetCursor(crIBeam);
  // Setting the same cursor again still counts, so the counter rises by 2, not 1.
  screen.SetCursor(crIBeam);
  EXPECT_EQ(screen.CursorCount(), before + 2);
}
