// The clipboard (text in both text formats, registered formats) and drops from the desktop (files
// to a window that accepts them, any data to a registered drop target).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/gui/Clipbrd.h"
#include "platform/gui/DragDrop.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

// Checks the layer from both ends: text stored by TClipboard is read through the raw calls, then
// text stored by the raw calls is read back by TClipboard. The sample has characters outside
// ASCII, so the UTF-8, UTF-16 and single-byte forms all differ.
TEST(Clipboard, TextRoundTripsThroughTClipboardAndBothTextFormats) {
  const std::string text = "a\tb\r\n\xCE\xA9\xE2\x82\xAC" "z";  // tab, CR LF, Greek capital omega, euro sign
  const std::u16string wide = u"a\tb\r\n\u03A9\u20ACz";
  Clipboard().SetAsText(text);
  EXPECT_EQ(Clipboard().AsText(), text);
  EXPECT_TRUE(Clipboard().HasFormat(CF_UNICODETEXT));
  EXPECT_TRUE(Clipboard().HasFormat(CF_TEXT));

  // The raw reads below need the clipboard open, and the blocks they return belong to it, so the
  // test locks and unlocks them but doesn't free them.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));  // open already
  HGLOBAL h = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(h, nullptr);
  // Here wide has 8 units, so the block holds (8 + 1) * 2 = 18 bytes.
  EXPECT_EQ(GlobalSize(h), (wide.size() + 1) * 2);  // 2 bytes per UTF-16 unit plus the terminator
  // Filled with 'x' so that the final zero compared below can only have come from the block.
  std::u16string units(wide.size() + 1, u'x');
  std::memcpy(units.data(), GlobalLock(h), units.size() * 2);
  GlobalUnlock(h);
  EXPECT_EQ(units, wide + u'\0');
  // Windows-1252: the euro sign is 0x80, the omega has no place there.
  HGLOBAL a = GetClipboardData(CF_TEXT);
  ASSERT_NE(a, nullptr);
  // The string is built from the block's full size, so the terminator is compared too: 8
  // characters plus the zero make 9 bytes.
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(a)), GlobalSize(a)), std::string("a\tb\r\n?\x80z", 8) + '\0');
  GlobalUnlock(a);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(GlobalSize(h), 0u);  // the clipboard's blocks are gone with the close

  // Text put in with the calls reads back through TClipboard.
  ASSERT_TRUE(OpenClipboard(nullptr));
  // Clears out the earlier text in both formats, so the final read can only see what is set below.
  ASSERT_TRUE(EmptyClipboard());
  const std::u16string typed = u"x\r\ny\u00E9";
  HGLOBAL mine = GlobalAlloc(GMEM_MOVEABLE, (typed.size() + 1) * 2);
  std::memcpy(GlobalLock(mine), typed.c_str(), (typed.size() + 1) * 2);
  GlobalUnlock(mine);
  // A successful call returns the handle and takes the block over, which is why the test doesn't
  // free it.
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, mine), mine);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(Clipboard().AsText(), "x\r\ny\xC3\xA9");

  Clipboard().Clear();
  EXPECT_FALSE(Clipboard().HasFormat(CF_UNICODETEXT));
  EXPECT_EQ(Clipboard().AsText(), "");
}

// Covers registering names, storing raw bytes under a registered format, and what happens to a
// block when its format is refused.
TEST(Clipboard, RegisteredFormatsTravelByName) {
  const UINT f = RegisterClipboardFormat("Zeb Component Data");
  EXPECT_GE(f, 0xC000u);
  // Names are matched without regard to case, so this spelling gets the same number.
  EXPECT_EQ(RegisterClipboardFormat("ZEB component data"), f);
  EXPECT_NE(RegisterClipboardFormat("Other"), f);
  EXPECT_EQ(RegisterClipboardFormat(""), 0u);
  char name[8];
  // Eight bytes leave room for 7 characters and the terminator, so the name is cut rather than
  // refused, and the count excludes the terminator.
  EXPECT_EQ(GetClipboardFormatName(f, name, sizeof name), 7);
  EXPECT_STREQ(name, "Zeb Com");

  // The zero in the second place would end the data early if it were handled as text.
  const std::vector<uint8_t> bytes{1, 0, 2, 255};
  Clipboard().SetAsBytes(f, bytes);
  EXPECT_TRUE(Clipboard().HasFormat(f));
  EXPECT_FALSE(Clipboard().HasFormat(CF_UNICODETEXT));  // setting replaced the content
  EXPECT_EQ(Clipboard().GetAsBytes(f), bytes);

  // Formats the desktop's clipboard does not carry are refused; the caller keeps its block.
  ASSERT_TRUE(OpenClipboard(nullptr));
  HGLOBAL block = GlobalAlloc(GHND, 4);
  EXPECT_EQ(SetClipboardData(CF_BITMAP, block), nullptr);
  EXPECT_EQ(SetClipboardData(0x0201, block), nullptr);
  // Enumeration starts from 0 and continues from the last format returned. Only f is listed, so
  // the two refused calls left the content unchanged.
  EXPECT_EQ(EnumClipboardFormats(0), f);
  EXPECT_EQ(EnumClipboardFormats(f), 0u);
  CloseClipboard();
  EXPECT_EQ(GlobalSize(block), 4u);
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_THROW(Clipboard().SetAsBytes(CF_BITMAP, bytes), EClipboardError);
}

namespace {

// A borderless form at (100, 100) with a panel at (10, 20) inside it, so the tests can work out
// drop points by adding these offsets. The form is declared before the panel because the panel's
// initialiser passes its address as owner.
struct TDropFixture : ::testing::Test {
  TForm form{nullptr};
  TPanel* panel = new TPanel(&form);
  std::filesystem::path dir;

  void SetUp() override {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(100, 100, 200, 150);
    panel->SetParent(&form);
    panel->SetBounds(10, 20, 100, 80);
    form.Show();
    // The process id in the name keeps test processes running at the same time out of each other's
    // folders.
    dir = std::filesystem::temp_directory_path() / ("zeb-drop-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string MakeFile(const std::string& name) {
    const auto p = dir / name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(p) << "x";
    return p.string();
  }
  // The path goes in as it is, without percent-encoding, so a space or an umlaut reaches the drop
  // code raw.
  static std::string UrlOf(const std::string& path) { return "file://" + path; }
};

}  // namespace

TEST_F(TDropFixture, LocalFilesDroppedOnAnAcceptingWindowComeAsDropFiles) {
  const std::string a = MakeFile("board.BrdDoc");
  const std::string b = MakeFile("\xC3\xA4 sheet.SchSheet");  // a-umlaut
  DragAcceptFiles(form.Handle(), 1);
  HDROP dropped = nullptr;
  // Kept both to pass other messages on and to put back at the end: the handler refers to locals
  // of this test, while the form outlives the test body.
  TWindowProc old = GetWindowProc(form.Handle());
  SetWindowProc(form.Handle(), [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_DROPFILES) {
      // The handler only keeps the handle; the test queries it later and must end it with
      // DragFinish.
      dropped = reinterpret_cast<HDROP>(w);
      return 0;
    }
    return CallWindowProc(old, h, m, w, l);
  });

  // Dropped on the panel, taken by the form (its parent); the remote entry is left out.
  EXPECT_EQ(test::DropUrls(panel->Handle(), {5, 6}, {UrlOf(a), "https://example.com/x.txt", UrlOf(b)}), DROPEFFECT_COPY);
  test::PumpPending();
  ASSERT_NE(dropped, nullptr);
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  EXPECT_EQ(DragQueryFile(dropped, 0xFFFFFFFF, nullptr, 0), 2u);
  char buffer[512];
  EXPECT_EQ(DragQueryFile(dropped, 0, buffer, sizeof buffer), a.size());
  EXPECT_EQ(std::string(buffer), a);
  EXPECT_EQ(DragQueryFileString(dropped, 1), b);
  // Without a buffer the call answers the length in bytes, not counting the terminator.
  EXPECT_EQ(DragQueryFile(dropped, 1, nullptr, 0), b.size());
  EXPECT_EQ(DragQueryFile(dropped, 2, buffer, sizeof buffer), 0u);
  // A buffer too small for the two-byte letter ends before it.
  const std::size_t letterAt = b.find('\xC3');
  // This size leaves letterAt + 1 bytes before the terminator, enough for only the first byte of
  // the letter. With letterAt 20, the buffer is 22 bytes, 21 are usable and 20 are filled.
  EXPECT_EQ(DragQueryFile(dropped, 1, buffer, static_cast<UINT>(letterAt + 2)), letterAt);
  EXPECT_EQ(std::string(buffer), b.substr(0, letterAt));
  TPoint pt;
  EXPECT_TRUE(DragQueryPoint(dropped, pt));
  // The panel's offset (10, 20) plus the drop point (5, 6).
  EXPECT_EQ(pt, (TPoint{15, 26}));  // the form's client coordinates
  // The block's header as stored: names after 20 bytes, wide.
  TDropFiles header;
  std::memcpy(&header, GlobalLock(dropped), sizeof header);
  GlobalUnlock(dropped);
  EXPECT_EQ(header.pFiles, 20u);
  EXPECT_NE(header.fWide, 0);
  DragFinish(dropped);
  EXPECT_EQ(GlobalSize(dropped), 0u);

  // Nothing local: refused, no message.
  dropped = nullptr;
  // The form still accepts files here, so the refusal comes from the content; in the next drop the
  // file is local and the refusal comes from the window.
  EXPECT_EQ(test::DropUrls(panel->Handle(), {5, 6}, {"https://example.com/x.txt"}), DROPEFFECT_NONE);
  DragAcceptFiles(form.Handle(), 0);
  EXPECT_EQ(test::DropUrls(panel->Handle(), {5, 6}, {UrlOf(a)}), DROPEFFECT_NONE);
  test::PumpPending();
  EXPECT_EQ(dropped, nullptr);
  SetWindowProc(form.Handle(), old);
}

namespace {

// Host-owned: counts references and calls.
class TRecordingTarget final : public IDropTarget {
 public:
  HRESULT QueryInterface(const GUID&, void** obj) override {
    *obj = nullptr;
    return E_NOINTERFACE;
  }
  int32_t AddRef() override { return ++Refs; }
  // Doesn't delete at zero, since the test owns the object on its stack; the count only shows
  // whether references balance.
  int32_t Release() override { return --Refs; }
  HRESULT DragEnter(IDataObject* data, DWORD keys, TPoint pt, DWORD* effect) override {
    Calls += "enter ";
    Keys = keys;
    Point = pt;
    Offers = data->QueryGetData(&Files) == S_OK;
    *effect &= DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT DragOver(DWORD, TPoint, DWORD* effect) override {
    Calls += "over ";
    *effect &= DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT DragLeave() override {
    Calls += "leave ";
    return S_OK;
  }
  HRESULT Drop(IDataObject* data, DWORD, TPoint, DWORD* effect) override {
    Calls += "drop ";
    // Holds the data object beyond the drop, so the test can query it after the drop call has
    // returned.
    Kept = ComPtr<IDataObject>(data);
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  int32_t Refs = 0;
  std::string Calls;
  DWORD Keys = 0;
  TPoint Point;
  bool Offers = false;
  TFormatEtc Files{CF_HDROP};
  ComPtr<IDataObject> Kept;
};

}  // namespace

// Follows a target from registration through one drop to revocation, checking the reference count,
// the order of calls and the data that remains readable afterwards.
TEST_F(TDropFixture, ARegisteredTargetIsAskedAtOnceAndKeepsTheData) {
  const std::string a = MakeFile("one.txt");
  const std::string b = MakeFile("two.txt");
  TRecordingTarget target;
  ASSERT_EQ(RegisterDragDrop(panel->Handle(), &target), S_OK);
  EXPECT_EQ(RegisterDragDrop(panel->Handle(), &target), DRAGDROP_E_ALREADYREGISTERED);
  // The registration holds one reference, and the refused second attempt added none.
  EXPECT_EQ(target.Refs, 1);

  EXPECT_EQ(test::DropUrls(panel->Handle(), {7, 8}, {UrlOf(a), UrlOf(b)}), DROPEFFECT_COPY);
  EXPECT_EQ(target.Calls, "enter over drop ");
  EXPECT_TRUE(target.Offers);
  EXPECT_EQ(target.Keys, MK_LBUTTON);
  // Gives (117, 128): form origin, panel offset and drop point added together.
  EXPECT_EQ(target.Point, (TPoint{100 + 10 + 7, 100 + 20 + 8}));  // screen coordinates

  // The data object outlives the drop: its file list reads back through the medium.
  ASSERT_TRUE(target.Kept);
  TStgMedium medium;
  ASSERT_EQ(target.Kept->GetData(&target.Files, &medium), S_OK);
  EXPECT_EQ(DragQueryFile(medium.hGlobal, 0xFFFFFFFF, nullptr, 0), 2u);
  EXPECT_EQ(DragQueryFileString(medium.hGlobal, 0), a);
  EXPECT_EQ(DragQueryFileString(medium.hGlobal, 1), b);
  ReleaseStgMedium(&medium);
  const TFormatEtc text{CF_UNICODETEXT};
  EXPECT_EQ(target.Kept->QueryGetData(&text), DV_E_FORMATETC);
  ComPtr<IEnumFormatEtc> formats;
  ASSERT_EQ(target.Kept->EnumFormatEtc(DATADIR_GET, formats.Put()), S_OK);
  TFormatEtc first;
  DWORD fetched = 0;
  EXPECT_EQ(formats->Next(1, &first, &fetched), S_OK);
  EXPECT_EQ(first.cfFormat, CF_HDROP);
  // The list is exhausted after one format, so asking for another yields S_FALSE.
  EXPECT_EQ(formats->Next(1, &first, &fetched), S_FALSE);
  target.Kept = nullptr;

  // Must come before the test ends: the target is a local, while the panel lives on in the
  // fixture.
  EXPECT_EQ(RevokeDragDrop(panel->Handle()), S_OK);
  EXPECT_EQ(target.Refs, 0);
  EXPECT_EQ(RevokeDragDrop(panel->Handle()), DRAGDROP_E_NOTREGISTERED);
  target.Calls.clear();
  // With the target revoked and no window set to accept files in this test, even a local file is
  // refused.
  EXPECT_EQ(test::DropUrls(panel->Handle(), {7, 8}, {UrlOf(a)}), DROPEFFECT_NONE);
  EXPECT_EQ(target.Calls, "");
}
