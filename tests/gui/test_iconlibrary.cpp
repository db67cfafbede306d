/*
 * Checks how an icon library turns a registered ID into an index in its list of small images, and
 * how the switch for multiple document windows is read from an ini file. An entry is registered
 * with an ID, an icon name and a library path; asking for its index brings the image into the
 * list, and a repeated request reuses it. The image tests tell the sources apart by colour,
 * reading single pixels back from the list. They depend on a program folder that the fixture
 * creates and sets as the current location before a test body runs.
 */
#include "catalog/GUIIconLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/Rt_Locations.h"
#include "gui/ClientCapabilities.h"
#include "platform/IniFiles.h"
#include "platform/DynamicLibrary.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/ImgList.h"

namespace iconlibrary_test {

using namespace gui;
namespace fs = std::filesystem;

// IDs are compared without regard to case, so "sch" collides with "SCH". The refused call must
// leave the first entry and its path as they were.
TEST(IconLibrary, DuplicateIDsAreRefused) {
  TIconLibrary icons;
  icons.AddIcon("SCH", "SchIcon", "/a/Sch.dll");
  EXPECT_THROW(icons.AddIcon("sch", "Other", "/b"), EIconLibraryError);
  EXPECT_EQ(icons.Count(), 1);
  ASSERT_NE(icons.FindIcon("Sch"), nullptr);
  EXPECT_EQ(icons.FindIcon("Sch")->FilePath, "/a/Sch.dll");
  EXPECT_FALSE(icons.HasIcon("PCB"));
}

// A program folder of its own in a temporary folder, with a server library beside it.
class IconLibraryFiles : public ::testing::Test {
 protected:
  // The process ID in the name keeps test processes running side by side out of each other's
  // folder, and remove_all clears what an earlier run with the same ID may have left.
  void SetUp() override {
    FRoot = fs::temp_directory_path() / ("zeb_icons_" + std::to_string(::getpid()));
    fs::remove_all(FRoot);
    fs::create_directories(FRoot / "System/Buttons");
    fs::create_directories(FRoot / "Servers");
    ResetLocations(FRoot.string() + "/");
  }
  // The locations are reset first, so they no longer point into the folder when it is deleted.
  void TearDown() override {
    ResetLocations();
    fs::remove_all(FRoot);
  }
  std::string Library() const { return (FRoot / "Servers/Sch.so").string(); }
  // Plain text, not a loadable library. It makes the path exist; the icons themselves lie beside
  // it as separate files.
  void WriteLibrary() const { std::ofstream(Library()) << "library"; }
  // A 16 x 16 bitmap of one colour with a magenta bottom-left corner (its transparent colour).
  static void FillSolid(TBitmap& b, TColor color) {
    b.Canvas().Brush().SetColor(color);
    b.Canvas().FillRect(TRect{0, 0, 16, 16});
  }
  static void WriteBitmap(const fs::path& path, TColor color) {
    TBitmap b(16, 16, TPixelFormat::pf24bit);
    FillSolid(b, color);
    // Has to follow the fill, which would otherwise paint over the corner.
    b.Canvas().SetPixel(0, 15, clFuchsia);
    b.SaveToFile(path.string());
  }
  static void WriteIcon(const fs::path& path, TColor color) {
    TCustomImageList list(nullptr);
    TBitmap b(16, 16, TPixelFormat::pf24bit);
    FillSolid(b, color);
    // No mask is passed: the icon is made from the colour bitmap alone.
    list.Add(&b, nullptr);
    TIcon icon;
    list.GetIcon(0, &icon);
    icon.SaveToFile(path.string());
  }
  // A pixel (0xAARRGGBB, premultiplied) of an image of an image of the library's list.
  static uint32_t ImagePixel(TIconLibrary& icons, int index, int x, int y) {
    TBitmap image;
    icons.SmallIcons().GetBitmap(index, &image);
    // Reading the row as 32-bit words is right only while the list hands out 32-bit images.
    return static_cast<const uint32_t*>(image.ScanLine(y))[x];
  }
  fs::path FRoot;
};

// Alpha is the top byte, which is why the tests shift by 24 when only transparency matters.
constexpr uint32_t kIconLibraryOpaqueRed = 0xFFFF0000u, kIconLibraryOpaqueBlue = 0xFF0000FFu;

// Both sources exist under the same icon name, red in the button folder and blue beside the
// library, so the red pixel proves which one was taken.
TEST_F(IconLibraryFiles, ButtonBitmapWinsOverTheLibrarysIcon) {
  WriteLibrary();
  WriteBitmap(FRoot / "System/Buttons/SchIcon.BMP", clRed);
  WriteIcon(FRoot / "Servers/SchIcon.ico", clBlue);
  TIconLibrary icons;
  icons.AddIcon("SCH", "SchIcon", Library());
  int index = -1;
  icons.GetState_IconIndexes("SCH", index);
  ASSERT_EQ(index, 0);
  EXPECT_EQ(ImagePixel(icons, index, 8, 8), kIconLibraryOpaqueRed);
  EXPECT_EQ(ImagePixel(icons, index, 0, 15) >> 24, 0u);  // its own transparent colour is the mask
  // Loaded once: a second request adds nothing.
  icons.GetState_IconIndexes("sch", index);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(icons.SmallIcons().Count(), 1);
  TIcon icon;
  icons.GetIcon(index, icon);
  EXPECT_EQ(icon.Width(), 16);
}

// The three IDs are requested in turn and land at indexes 0, 1 and 2: an ico file, a png file, and
// a name with no file at all.
TEST_F(IconLibraryFiles, LibraryIconsThenTheProgramsIcon) {
  WriteLibrary();
  WriteIcon(FRoot / "Servers/PcbIcon.ico", clBlue);
  TPngImage png;
  png.SetSize(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) png.SetPixel(x, y, 0xFFFF0000u);
  png.SaveToFile((FRoot / "Servers/PngIcon.png").string());
  TIconLibrary icons;
  icons.AddIcon("PCB", "PcbIcon", Library());
  icons.AddIcon("PNG", "PngIcon", Library());
  icons.AddIcon("OTHER", "NoSuchIcon", Library());
  int pcb = -1, pngIndex = -1, other = -1;
  icons.GetState_IconIndexes("PCB", pcb);
  icons.GetState_IconIndexes("PNG", pngIndex);
  icons.GetState_IconIndexes("OTHER", other);
  EXPECT_EQ(ImagePixel(icons, pcb, 8, 8), kIconLibraryOpaqueBlue);
  EXPECT_EQ(ImagePixel(icons, pngIndex, 8, 8), kIconLibraryOpaqueRed);  // scaled down to 16 x 16
  // Nothing of that name: the program's main icon (transparent at its left edge).
  ASSERT_EQ(other, 2);
  // The left edge is clear and the middle opaque, so a real picture was added and not an empty
  // image.
  EXPECT_EQ(ImagePixel(icons, other, 0, 8) >> 24, 0u);
  EXPECT_EQ(ImagePixel(icons, other, 8, 8) >> 24, 0xFFu);
}

// The first failed request answers 1 and drops the entry. The list stays empty, so the 1 is not
// the index of a loaded image. An ID that was never registered gets the same answer.
TEST_F(IconLibraryFiles, AMissingLibraryAnswersOneFromThenOn) {
  TIconLibrary icons;
  icons.AddIcon("SCH", "SchIcon", Library());
  int index = -1;
  icons.GetState_IconIndexes("SCH", index);
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(icons.HasIcon("SCH"));
  // The library appearing later changes nothing: the entry is gone.
  WriteLibrary();
  WriteIcon(FRoot / "Servers/SchIcon.ico", clBlue);
  icons.GetState_IconIndexes("SCH", index);
  EXPECT_EQ(index, 1);
  icons.GetState_IconIndexes("UNREGISTERED", index);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(icons.SmallIcons().Count(), 0);
}

// With an empty icon name, the registered path itself is read as the icon.
TEST_F(IconLibraryFiles, AnIconFileIsItsOwnFirstIcon) {
  WriteIcon(FRoot / "Servers/Kind.ico", clBlue);
  TIconLibrary icons;
  icons.AddIcon("KIND", "", (FRoot / "Servers/Kind.ico").string());
  int index = -1;
  icons.GetState_IconIndexes("KIND", index);
  ASSERT_EQ(index, 0);
  EXPECT_EQ(ImagePixel(icons, index, 8, 8), kIconLibraryOpaqueBlue);
}

// Both a control and a receiver of image lists, so that setup can discover the second role from a
// plain control pointer. The list it stores is borrowed.
class IconLibraryListTarget : public TControl, public TItemImageListsTarget {
 public:
  IconLibraryListTarget() : TControl(nullptr) {}
  void SetItemImageLists(TCustomImageList* images) override { Images = images; }
  TCustomImageList* Images = nullptr;
};

TEST(IconLibrary, ControlsWithItemImagesGetTheSmallIcons) {
  TIconLibrary icons;
  IconLibraryListTarget list;
  icons.SetupControlLists(&list);
  EXPECT_EQ(list.Images, &icons.SmallIcons());
  TControl plain(nullptr);
  icons.SetupControlLists(&plain);  // left unchanged
  icons.SetupControlLists(nullptr);
}

// The switch is on unless the right section holds a value read as false. No file, a missing key,
// another section and the unreadable "maybe" all end at true.
TEST(ClientCapabilities, MultipleDocumentWindowsSwitch) {
  const fs::path folder = fs::temp_directory_path() / ("zeb_caps_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string system = folder.string() + "/";
  EXPECT_TRUE(ReadSupportsMultipleDocForms(system));  // no file
  const struct {
    const char* text;
    bool expected;
  } cases[] = {
      {"[Capabilities]\nSupportsMultipleDocForms=False\n", false},
      {"[Capabilities]\nSupportsMultipleDocForms=false\n", false},
      {"[Capabilities]\nSupportsMultipleDocForms=0\n", false},
      {"[Capabilities]\nSupportsMultipleDocForms=True\n", true},
      {"[Capabilities]\nSupportsMultipleDocForms=1\n", true},
      {"[Capabilities]\nSupportsMultipleDocForms=maybe\n", true},
      {"[Capabilities]\nOther=0\n", true},
      {"[Other]\nSupportsMultipleDocForms=False\n", true},
  };
  for (const auto& c : cases) {
    // The stream is a temporary: it closes at the end of the statement, so the text is on disk
    // before the next line reads it. Opening it again truncates the previous case.
    std::ofstream(folder / "ClientCapabilities.ini") << c.text;
    EXPECT_EQ(ReadSupportsMultipleDocForms(system), c.expected) << c.text;
  }
  fs::remove_all(folder);
}

TEST(ClientCapabilities, TheFileIsOpenedOncePerRun) {
  int opens = 0;
  SetIniFileOpenHook([&](const std::string& fileName) {
    // The 23 characters include the slash, so a longer file name with the same ending is not
    // counted. The size test keeps the subtraction from wrapping round on short names.
    if (fileName.size() >= 23 && fileName.compare(fileName.size() - 23, 23, "/ClientCapabilities.ini") == 0) ++opens;
  });
  // Drops the remembered values. The eleven queries that follow, one and then five pairs, must
  // together open the file once.
  ForgetClientCapabilities();  // as at the start of a run
  const bool first = SupportsMultipleDocForms();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(SupportsMultipleDocForms(), first);
    EXPECT_EQ(ClientCapabilities().SupportsMultipleDocForms, first);
  }
  // The hook refers to the local counter, so it has to go before the test returns.
  SetIniFileOpenHook({});
  EXPECT_EQ(opens, 1);
}

}  // namespace iconlibrary_test
