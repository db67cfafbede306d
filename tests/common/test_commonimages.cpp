// The shared interfaces' helpers: the strings adapter, the main image list with its name cache,
// document and address images, the image file search with its PNG fallback, and the drag state.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/RT_Classes.h"
#include "common/RT_CommonInterfaces.h"
#include "common/RT_DocumentImages.h"
#include "common/RT_DragDrop.h"
#include "common/Rt_Util.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/ProcessCursor.h"
#include "tests/common/LocationsTestSupport.h"
#include "tests/support/FakeNavigationSystem.h"

namespace commonimages {

// Reports no project, neither focused nor for a file. It is there because image lookups for
// documents need a workspace to exist.
class TImagesWorkspace : public IZebWorkSpace {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IZebWorkSpace::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetFocusedProject(IZebProject** project) override { return Nil(project); }
  HRESULT GetProjectOfFile(const std::string&, IZebProject** project) override { return Nil(project); }
};

class TImagesClient : public TProductClient {
 public:
  TImagesWorkspace Workspace;
  // When false, the client still answers S_OK but with a null workspace.
  bool HasWorkspace = true;
  TFakeNavigationSystem Navigation;
  // The kind given for every path, whatever its extension, so /any/notes.txt and /work/a.txt both
  // lead to the TEXT image.
  std::string KindOfPaths = "TEXT";
  HRESULT GetWorkspace(IZebWorkSpace** workspace) override {
    *workspace = HasWorkspace ? &Workspace : nullptr;
    return S_OK;
  }
  HRESULT GetNavigationSystem(INavigationSystem** system) override { return *system = &Navigation, S_OK; }
  HRESULT GetDocumentKindOfPath(const std::string&, std::string& kind) override { return kind = KindOfPaths, S_OK; }
  HRESULT GetDocumentKind(const std::string&, bool, std::string& kind) override { return kind = KindOfPaths, S_OK; }
};

class CommonImagesTest : public TInstallationTest {
 protected:
  CommonImagesTest() {
    SetClient(&Client);
    // The image list is global and remembers names it has looked up, so a list from an earlier
    // test could answer with images that this test's folder does not hold.
    FreeMainImageList();
    std::filesystem::create_directories(Path("inst/System/Buttons"));
    // An image is found by its file name, so these four names have one and a name such as MISSING
    // has none.
    for (const char* name : {"TEXT", "html", "pdf", "home"}) WriteImage(std::string("inst/System/Buttons/") + name + ".bmp");
  }
  ~CommonImagesTest() override {
    FreeMainImageList();
    // The body runs before Client is destroyed, so the global client never points to a dead
    // object.
    SetClient(nullptr);
  }
  // Writes a square of one colour, so that a single pixel is enough to recognise it after loading.
  void WriteImage(const std::string& relative) {
    gui::TBitmap bitmap(16, 16, gui::TPixelFormat::pf24bit);
    bitmap.Canvas().Brush().SetColor(0x336699);
    bitmap.Canvas().FillRect(TRect{0, 0, 16, 16});
    bitmap.SaveToFile(Path(relative));
  }
  TImagesClient Client;
};

TEST_F(CommonImagesTest, TheSameKindTwiceAddsOneImage) {
  gui::TCustomImageList* list = GetMainImageList();
  ASSERT_TRUE(list);
  // The list may already hold images, so the counts below are compared with this one and not with
  // zero.
  const int before = list->Count();
  const int first = GetImageIndexByName("TEXT");
  EXPECT_GE(first, 0);
  // Names are matched without regard to case, so this finds the image already loaded and adds
  // none.
  EXPECT_EQ(GetImageIndexByName("text"), first);
  EXPECT_EQ(GetFileImageIndex("/any/notes.txt"), first);
  EXPECT_EQ(list->Count(), before + 1);
  // A failed lookup answers -1 and leaves the list as it was.
  EXPECT_EQ(GetImageIndexByName("MISSING"), -1);
  EXPECT_EQ(list->Count(), before + 1);
  gui::TBitmap bitmap;
  GetMainImageListBitmap(first, bitmap);
  EXPECT_EQ(bitmap.Width(), 16);
  EXPECT_EQ(bitmap.Canvas().Pixel(5, 5), 0x336699);
}

TEST_F(CommonImagesTest, AddressesGetTheImageOfTheirProtocolOrFile) {
  struct Case {
    std::string Address, Image;
  };
  // For a web address the protocol decides, so a.pdf over http still gets the html image. A file
  // address goes by its extension, and a Zeb address by its page.
  const Case cases[] = {
      {"https://example.com/index", "html"},
      {"http://example.com/a.pdf", "html"},
      {"file://C:/Docs/manual.pdf", "pdf"},
      {"Zeb://Home", "home"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetDocumentImageIndex(c.Address, "PICKATASK"), GetImageIndexByName(c.Image)) << c.Address;
  // With no kind passed in, the kind comes from the client, which says TEXT.
  EXPECT_EQ(GetDocumentImageIndex("/work/a.txt", ""), GetImageIndexByName("TEXT"));
  // Without a workspace the index is -1, even though the kind passed in has an image.
  Client.HasWorkspace = false;
  EXPECT_EQ(GetDocumentImageIndex("/work/a.txt", "TEXT"), -1);
  // The document's bitmap still shows its kind's image, the kind read from the file.
  gui::TBitmap bitmap;
  GetDocumentImageBitmap("/work/a.txt", "", bitmap);
  EXPECT_EQ(bitmap.Width(), 16);
  EXPECT_EQ(bitmap.Height(), 16);
}

TEST_F(CommonImagesTest, FindImageFileFallsBackToThePngOfTheSameName) {
  WriteImage("inst/System/Buttons/only.png");
  EXPECT_EQ(FindImageFile("only.bmp", kImageSearchButtons), Path("inst/System/Buttons/only.png"));
  // If nothing is found the name comes back unchanged, so a result does not prove that the file
  // exists.
  EXPECT_EQ(FindImageFile("only.bmp", kImageSearchProgramFolder), "only.bmp");
}

TEST(StringsAdapter, ServesAGivenListOrOwnsItsOwn) {
  TStringList list;
  list.Add("a");
  {
    // The adapter works directly on the given list: the added item gets index 1, after the one
    // already there.
    ComPtr<TStringsAdapter> adapter(NewInstance<TStringsAdapter>(&list));
    int32_t index = -1, count = 0;
    EXPECT_EQ(adapter->Add("b", index), S_OK);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(adapter->IndexOf("b", index), S_OK);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(adapter->IndexOf("c", index), S_OK);
    EXPECT_EQ(index, -1);
    std::string text;
    EXPECT_EQ(adapter->GetItem(0, text), S_OK);
    EXPECT_EQ(text, "a");
    EXPECT_LT(adapter->GetItem(5, text), 0);  // out of range: an error status, not an exception
    EXPECT_EQ(adapter->GetCount(count), S_OK);
    EXPECT_EQ(count, 2);
  }
  EXPECT_EQ(list.Count(), 2);  // the given list outlives its adapter
  // Given no list, the adapter makes an empty one for itself. The count starts at -1, so the 0
  // must come from the call.
  ComPtr<TStringsAdapter> own(NewInstance<TStringsAdapter>(nullptr));
  int32_t count = -1;
  EXPECT_EQ(own->GetCount(count), S_OK);
  EXPECT_EQ(count, 0);
}

TEST(DragDropInfo, StartsWithTheNoCursorAndKeepsWhatIsSet) {
  ComPtr<TDragDropInfo> info(NewInstance<TDragDropInfo>());
  // Image, window and cancel start with values other than those expected, so a getter that wrote
  // nothing would be noticed.
  HANDLE cursor = 0, image = 1;
  HWND window = reinterpret_cast<HWND>(1);
  bool cancel = true;
  info->GetCursor(cursor);
  info->GetDragImage(image);
  info->GetSourceWindow(window);
  info->GetCancelDragDrop(cancel);
  EXPECT_EQ(CursorIdOfHandle(cursor), gui::IDC_NO);
  EXPECT_EQ(image, 0u);
  EXPECT_EQ(window, nullptr);
  EXPECT_FALSE(cancel);
  // The setter takes a handle and not an id, so the id is converted on the way in and back again
  // for the check.
  info->SetCursor(CursorHandleOf(1041));
  info->SetCancelDragDrop(true);
  info->GetCursor(cursor);
  info->GetCancelDragDrop(cancel);
  EXPECT_EQ(CursorIdOfHandle(cursor), 1041);
  EXPECT_TRUE(cancel);
}

}  // namespace commonimages
