// The document window's bars: built from the current window kind's command trees when the window
// is initialised, shown and hidden through their layouts, a user's hiding recorded, rebuilt when the
// kind's resources change; and the file names of dropped data.
#include <gtest/gtest.h>

#include <cstring>

#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "bars/search/ZebMenu.h"
#include "catalog/CommandTrees.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ServerRecords.h"
#include "gui/layout/BarLayout.h"
#include "platform/gui/DragDrop.h"
#include "tests/gui/DocFormTestSupport.h"

namespace docformbars {

// Fills the catalog before a test creates a window: launchers A and B, command trees Tools and
// Menu that each link both, and one window kind that gives each tree name a bar type. Windows read
// it when they are initialised, so further trees must be added before NewShownForm.
class DocFormBars : public DocForm {
 protected:
  DocFormBars() {
    for (const char* id : {"A", "B"}) {
      auto* launcher = new TProcessLauncher(id, true);
      EXPECT_TRUE(launcher->SetFieldValue("Command", "Echo:Run"));
      EXPECT_TRUE(launcher->SetFieldValue("Caption", id));
    }
    for (const char* name : {"Tools", "Menu"}) {
      auto* tree = new TPLTree(name, true);
      tree->Caption = name;
      for (const char* id : {"A", "B"}) {
        auto* link = new TPLLink("", true);
        link->ProcessLauncherID = id;
        tree->Container.push_back(link);
      }
    }
    auto record = std::make_unique<TServerRecord>();
    record->Name = "Editors";
    auto kind = std::make_unique<TServerWindowKind>();
    kind->Name = "DefaultEditor";
    // The bar type is filed under the tree's name; the tests pass that same name to BarByName,
    // ShowHideBar and GetBarLayoutByName, so the strings have to agree.
    kind->SetBarType("Tools", btToolbar);
    kind->SetBarType("Menu", btMenu);
    record->AddWindowKind(std::move(kind));
    InstalledServers().AddServer(std::move(record));
  }
  // Windows go first, while the catalog their bars were built from still exists; servers and
  // resources follow. The list is emptied so that no later teardown step meets the freed forms.
  ~DocFormBars() override {
    for (TDocumentForm* form : FForms) delete form;
    FForms.clear();
    ResetInstalledServers();
    TServerResource::DestroyAllInstances();
  }
  static xpbars::TxpBar* Tools(TDocumentForm& form) { return form.BarManager()->BarByName("Tools"); }
};

TEST_F(DocFormBars, TheWindowBuildsItsKindsBarsAndShowsOrHidesThemByTheirLayout) {
  TDocumentForm& form = NewShownForm();
  xpbars::TxpBar* bar = Tools(form);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->ItemLinks()->Count(), 2);
  EXPECT_TRUE(bar->Visible());
  EXPECT_FALSE(form.UpdatingBars());

  form.ShowHideBar("Tools", false);
  EXPECT_FALSE(bar->Visible());
  EXPECT_FALSE(Layout->GetBarLayoutByName("Tools", "DefaultEditor")->Active);
  form.ShowHideBar("Tools", true);
  EXPECT_TRUE(bar->Visible());

  // The user hiding the bar is recorded in its layout.
  bar->SetVisible(false);
  EXPECT_FALSE(Layout->GetBarLayoutByName("Tools", "DefaultEditor")->Active);
  // UpdateAllBars takes the visible state from the layout, so the hide made directly on the bar
  // survives it only because Active was already turned off.
  form.UpdateAllBars();
  EXPECT_FALSE(bar->Visible()) << "an inactive bar is not shown again";
}

TEST_F(DocFormBars, ChangedResourcesRebuildTheCurrentKindsBars) {
  TDocumentForm& form = NewShownForm();
  xpbars::TxpBar* bar = Tools(form);
  ASSERT_NE(bar, nullptr);
  // The mark tells old items from new: the count is 2 before and after, but a freshly built item
  // has Tag 0. The bar pointer stays in use across the rebuild, since only the bar's items are
  // replaced.
  bar->ItemLinks()->GetItem(0)->Item()->Tag = 42;
  form.ResourcesModified("DefaultEditor");
  ASSERT_EQ(bar->ItemLinks()->Count(), 2);
  EXPECT_EQ(bar->ItemLinks()->GetItem(0)->Item()->Tag, 0) << "built anew";
  EXPECT_FALSE(form.BarManager()->LockUpdate()) << "the lock is restored";
  form.ResourcesModified("OtherKind");
  EXPECT_EQ(bar->ItemLinks()->Count(), 2);
}

TEST_F(DocFormBars, TheMainMenuBeginsWithTheStartMenuAlsoAfterARebuild) {
  TDocumentForm& form = NewShownForm();
  xpbars::TxpBar* menu = form.BarManager()->BarByName("Menu");
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(form.StartMenu(), nullptr);
  // Reads the links afresh on each call, because a rebuild replaces the items behind them and
  // captions collected earlier would prove nothing.
  auto linkCaptions = [&] {
    std::vector<std::string> captions;
    for (int i = 0; i < menu->ItemLinks()->Count(); ++i) captions.push_back(menu->ItemLinks()->GetItem(i)->Item()->Caption());
    return captions;
  };
  const std::vector<std::string> expected{"Z&eb", "A", "B"};
  EXPECT_EQ(linkCaptions(), expected);
  EXPECT_EQ(menu->ItemLinks()->GetItem(0)->Item(), form.StartMenu());
  EXPECT_EQ(Tools(form)->ItemLinks()->Count(), 2) << "toolbars have no leading item";
  // Rebuilding the kind's bars frees the built items but keeps the window's own menu.
  form.ResourcesModified("DefaultEditor");
  EXPECT_EQ(linkCaptions(), expected);
  form.UpdateAllBars();
  EXPECT_EQ(linkCaptions(), expected);
  EXPECT_EQ(form.StartMenu()->Caption(), "Z&eb");
}

TEST_F(DocFormBars, UpdatingTheLayoutStoresTheBarPositions) {
  TDocumentForm& form = NewShownForm();
  // The new row is set on the bar alone; UpdateLayout is the step that copies it into the layout's
  // DockRow.
  Tools(form)->SetRow(3);
  form.UpdateLayout();
  EXPECT_EQ(Layout->GetBarLayoutByName("Tools", "DefaultEditor")->DockRow, 3);
}

// ---- Dropped file names ----

std::vector<uint8_t> DropBlock(bool wide, const std::vector<std::u16string>& names, bool terminated = true) {
  // Builds a block in the shape of a file drop: header, then the names one after another, each
  // ended by a zero character, then one more zero as an empty name. pFiles is the offset of the
  // first name, here the size of the header.
  gui::TDropFiles header{};
  header.pFiles = sizeof header;
  header.fWide = wide;
  std::vector<uint8_t> block(sizeof header);
  std::memcpy(block.data(), &header, sizeof header);
  const size_t zero = wide ? 2 : 1;
  for (size_t i = 0; i < names.size(); ++i) {
    for (char16_t c : names[i]) {
      // Low byte first, and the high byte only for wide text: U+00E9 becomes E9 00 in a wide block
      // and the single byte E9 in an ANSI one, so ANSI names must stay below U+0100.
      block.push_back(static_cast<uint8_t>(c & 0xFF));
      if (wide) block.push_back(static_cast<uint8_t>(c >> 8));
    }
    // Without terminator the block ends right after the last name.
    if (terminated || i + 1 < names.size()) block.insert(block.end(), zero, 0);
  }
  if (terminated) block.insert(block.end(), zero, 0);
  return block;
}

TEST(DroppedFileNames, WideAndAnsiNamesAreReadToTheEmptyNameOrTheBlocksEnd) {
  using Strings = std::vector<std::string>;
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Block;
    Strings Expected;
  } cases[] = {
      {"wide", DropBlock(true, {u"/w/a.txt", u"/w/\u00e9t\u00e9.txt"}), {"/w/a.txt", "/w/\xC3\xA9t\xC3\xA9.txt"}},
      {"ansi", DropBlock(false, {u"/w/\u00e9.txt", u"/w/b"}), {"/w/\xC3\xA9.txt", "/w/b"}},
      {"no terminator", DropBlock(true, {u"/w/a", u"/w/b"}, false), {"/w/a", "/w/b"}},
      {"none", DropBlock(false, {}), {}},
      {"header only", std::vector<uint8_t>(4, 0), {}},
  };
  // Two cases depend on the size passed here: an unterminated list stops at the block's end with
  // /w/b still whole, and the four-byte block is too short for a header and yields no names. Names
  // come back as UTF-8, so E9 is expected as C3 A9.
  for (const TCase& c : cases) EXPECT_EQ(ReadDroppedFileNames(c.Block.data(), c.Block.size()), c.Expected) << c.Name;
}

}  // namespace docformbars

namespace docformbars {

// Dragged data that offers the formats given and hands out one block, counting what it is asked.
class TFakeDropData : public gui::IDataObject, public gui::IEnumFormatEtc {
 public:
  TFakeDropData(std::vector<gui::CLIPFORMAT> formats, std::vector<uint8_t> block)
      : FFormats(std::move(formats)), FBlock(std::move(block)) {}
  HRESULT QueryInterface(const GUID&, void** obj) override { return *obj = nullptr, E_NOINTERFACE; }
  // The counts are fixed at 1 because the test owns the object on its stack; releasing it must
  // never delete it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return ++Releases, 1; }
  // Each successful call allocates a new global block that the caller has to free through the
  // medium. The call is counted before the format is checked, so a refused request would show as
  // well.
  HRESULT GetData(const gui::TFormatEtc* format, gui::TStgMedium* medium) override {
    ++GetDataCalls;
    if (format->cfFormat != gui::CF_HDROP) return gui::DV_E_FORMATETC;
    medium->tymed = gui::TYMED_HGLOBAL;
    medium->hGlobal = gui::GlobalAlloc(0, FBlock.size());
    std::memcpy(gui::GlobalLock(medium->hGlobal), FBlock.data(), FBlock.size());
    gui::GlobalUnlock(medium->hGlobal);
    Block = medium->hGlobal;
    return S_OK;
  }
  HRESULT GetDataHere(const gui::TFormatEtc*, gui::TStgMedium*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(const gui::TFormatEtc*) override { return E_NOTIMPL; }
  HRESULT GetCanonicalFormatEtc(const gui::TFormatEtc*, gui::TFormatEtc*) override { return E_NOTIMPL; }
  HRESULT SetData(const gui::TFormatEtc*, gui::TStgMedium*, gui::BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(gui::DWORD, gui::IEnumFormatEtc** formats) override {
    FNext = 0;
    return *formats = this, S_OK;
  }
  HRESULT DAdvise(const gui::TFormatEtc*, gui::DWORD, IInterface*, gui::DWORD*) override { return E_NOTIMPL; }
  HRESULT DUnadvise(gui::DWORD) override { return E_NOTIMPL; }
  HRESULT EnumDAdvise(IInterface**) override { return E_NOTIMPL; }
  // Follows the COM rule for enumerators: S_OK only when the full count was filled. With two
  // formats and a count of 1 the answers are S_OK, S_OK, then S_FALSE with 0 fetched, which tells
  // the caller to stop. Only cfFormat is written.
  HRESULT Next(gui::DWORD count, gui::TFormatEtc* formats, gui::DWORD* fetched) override {
    gui::DWORD n = 0;
    for (; n < count && FNext < FFormats.size(); ++n) formats[n].cfFormat = FFormats[FNext++];
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(gui::DWORD) override { return E_NOTIMPL; }
  HRESULT Reset() override { return FNext = 0, S_OK; }
  HRESULT Clone(gui::IEnumFormatEtc**) override { return E_NOTIMPL; }

  int GetDataCalls = 0, Releases = 0;
  gui::HGLOBAL Block = nullptr;

 private:
  std::vector<gui::CLIPFORMAT> FFormats;
  std::vector<uint8_t> FBlock;
  size_t FNext = 0;
};

TEST_F(DocFormBars, OleDropsAreReadOnlyWhenTheyOfferTheFileListAndTheBlockIsLetGo) {
  TDocumentForm& form = NewShownForm();
  TFakeDropData text({gui::CF_TEXT}, {});
  form.OpenFilesFromOleDragDrop(&text);
  EXPECT_EQ(text.GetDataCalls, 0) << "no file list offered: nothing is fetched";
  // Null data must simply be ignored; reaching the next line is the check.
  form.OpenFilesFromOleDragDrop(nullptr);

  TFakeDropData files({gui::CF_TEXT, gui::CF_HDROP}, DropBlock(true, {u"/nowhere/a.txt"}));
  form.OpenFilesFromOleDragDrop(&files);
  EXPECT_EQ(files.GetDataCalls, 1);
  // GlobalSize gives 0 for a handle that has been freed, which shows the release without touching
  // the memory.
  EXPECT_EQ(gui::GlobalSize(files.Block), 0u) << "the medium was released";
}

}  // namespace docformbars
