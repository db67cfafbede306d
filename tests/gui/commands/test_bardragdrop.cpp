// Commands dragged onto the host's bars: the command format from other programs, files from the
// desktop, library components and favourites from the host's views, and the drop that only opens
// the command dialog.
#include <gtest/gtest.h>

#include <cstring>

#include "gui/commands/GUIPanelControls.h"
#include "gui/commands/GUIPanelDragDrop.h"
#include "gui/commands/PLCommandDialogs.h"
#include "bars/manager/XPBarCursors.h"
#include "bars/manager/XPBarItems.h"
#include "catalog/PLProcessLaunchers.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/ProcessCursor.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/bars/BarTestSupport.h"
#include "tests/support/HostOwned.h"
#include "tests/support/ModalScript.h"
#include "tests/support/NullClient.h"
#include "tests/support/NullServerDocument.h"
#include "tests/support/NullServerView.h"
#include "xp/edits/XPEdits.h"

namespace bardragdrop {

using namespace xpbars;

// Dragged data of one format: its bytes in a new block for each GetData.
class TOneFormatData : public gui::IDataObject {
 public:
  TOneFormatData(gui::UINT format, std::string bytes) : Format(format), Bytes(std::move(bytes)) {}
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, gui::IDataObject::IID});
  }
  // The count is fixed because the tests keep these objects on the stack; a receiver that releases
  // its reference must not delete them.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  // A null or different format fails before the medium is touched. Otherwise each call allocates
  // its own block, which passes to the caller with the medium, so two calls never share memory.
  HRESULT GetData(const gui::TFormatEtc* format, gui::TStgMedium* medium) override {
    if (!format || format->cfFormat != Format) return gui::DV_E_FORMATETC;
    gui::HGLOBAL block = gui::GlobalAlloc(0, Bytes.size());
    // Copies by length, not as a C string, because the test data has zero bytes inside it.
    std::memcpy(gui::GlobalLock(block), Bytes.data(), Bytes.size());
    gui::GlobalUnlock(block);
    medium->tymed = gui::TYMED_HGLOBAL;
    medium->hGlobal = block;
    return S_OK;
  }
  HRESULT GetDataHere(const gui::TFormatEtc*, gui::TStgMedium*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(const gui::TFormatEtc* format) override {
    return format && format->cfFormat == Format ? S_OK : gui::DV_E_FORMATETC;
  }
  HRESULT GetCanonicalFormatEtc(const gui::TFormatEtc*, gui::TFormatEtc*) override { return E_NOTIMPL; }
  HRESULT SetData(const gui::TFormatEtc*, gui::TStgMedium*, gui::BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(gui::DWORD, gui::IEnumFormatEtc**) override { return E_NOTIMPL; }
  HRESULT DAdvise(const gui::TFormatEtc*, gui::DWORD, IInterface*, gui::DWORD*) override { return E_NOTIMPL; }
  HRESULT DUnadvise(gui::DWORD) override { return E_NOTIMPL; }
  HRESULT EnumDAdvise(IInterface**) override { return E_NOTIMPL; }
  gui::UINT Format;
  std::string Bytes;
};

// A dragged library component with its two parameter strings.
class TComponentDrag : public TDragDropInfo, public IDesignComponent {
  ZEB_CLASS(TComponentDrag, TDragDropInfo, IDesignComponent)

 public:
// Fills the numbered operations 3 to 20 that the interface demands but the tests don't need; each
// answers E_NOTIMPL.
#define ZEB_PLACE(n) \
  HRESULT DesignOperation##n() override { return E_NOTIMPL; }
  ZEB_PLACE(3) ZEB_PLACE(4) ZEB_PLACE(5) ZEB_PLACE(6) ZEB_PLACE(7) ZEB_PLACE(8) ZEB_PLACE(9) ZEB_PLACE(10)
  ZEB_PLACE(11) ZEB_PLACE(12) ZEB_PLACE(13) ZEB_PLACE(14) ZEB_PLACE(15) ZEB_PLACE(16) ZEB_PLACE(17)
  ZEB_PLACE(18) ZEB_PLACE(19) ZEB_PLACE(20)
#undef ZEB_PLACE
  HRESULT GetBoardParameterString(std::string& p) override { return p = "Footprint=DIP14|Pins=14", S_OK; }
  // The two strings differ in every part, so the resulting command shows which of them was asked
  // for.
  HRESULT GetSchematicParameterString(std::string& p) override { return p = "LibReference=NAND2|Parts=4", S_OK; }
};

// A dragged favourites item.
class TFavouriteDrag : public TDragDropInfo, public IDocDataItemDragDropInfo {
  ZEB_CLASS(TFavouriteDrag, TDragDropInfo, IDocDataItemDragDropInfo)

 public:
  HRESULT GetDataAddress(std::string& address) override { return address = Address, S_OK; }
  HRESULT GetItemName(std::string& name) override { return name = "Reference board", S_OK; }
  HRESULT GetItemHandle(HANDLE& item) override { return item = 0, S_OK; }
  // Can be changed by a test; cleared, it makes a favourite that yields no command.
  std::string Address = "https://example.com/board";
};

// Kind decides which command a dragged component becomes, so a test sets it before the drag
// enters.
class TKindDocument : public TNullServerDocument {
 public:
  std::string Kind;
  HRESULT GetKind(std::string& kind) override { return kind = Kind, S_OK; }
};
class TDocumentView : public TNullServerViewOf<IServerDocumentView> {
 public:
  TKindDocument Document;
  // Hands out a pointer to a member without adding a reference. The document lives inside the
  // view, and the view inside the client, so all of them last as long as the fixture.
  HRESULT GetOwnerDocument(IServerDocument** document) override { return *document = &Document, S_OK; }
  HRESULT PerformAutoZoom() override { return S_OK; }
  HRESULT UpdateStatusBar() override { return S_OK; }
};
class TViewClient : public TNullClient {
 public:
  TDocumentView View;
  HRESULT GetCurrentView(IServerDocumentView** view) override { return *view = &View, S_OK; }
};

// Two ways lead to the same helper. Drags from other programs go through Target, as the platform
// would call it, and drags from the host's own views call Helper directly. Both end in the drag
// state that Dragged() reads.
class BarDragDropTest : public bartest::BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    RegisterProcessLauncherClasses();
    SetClient(&Client);
    Bar = new TxpDxBar();
    Bar->SetCollection(Manager->Bars());
    // Docking comes before the checks below because the bar control, its window and its drag
    // helper are all reached through the docked bar.
    Dock(Bar, dsTop, {0, 0});
    ASSERT_TRUE(Bar->BarControl());
    ASSERT_TRUE(Bar->BarControl()->Handle());  // drops land on a window
    Helper = Bar->BarControl()->DragHelper();
    Target = ComPtr<TDropTarget>(NewInstance<TDropTarget>(Helper));
  }
  // The order matters. The drop handler may refer to a test's locals and goes first, Target lets
  // go of the helper while the bars still exist, the launchers go after the bars that use them,
  // and the client is withdrawn last.
  void TearDown() override {
    gui::Application->OnMessage = nullptr;
    SetBarFilesDropHandler(nullptr);
    Target = nullptr;
    BarsTest::TearDown();
    TServerResource::DestroyAllInstances();
    SetClient(nullptr);
  }
  // The text ends at the first zero byte, so "ignored" must never show up in a command. The zero
  // is added as a one-character string because a "\0" literal would append nothing.
  TOneFormatData CommandData(const std::string& text) {
    return TOneFormatData(CommandClipboardFormat(), text + std::string(1, '\0') + "ignored");
  }
  // The drag's command as (caption, process, parameters); all empty without a drag.
  TDroppedCommand Dragged() const {
    // Without a drag the result is a default TDroppedCommand, which lets a table of cases write
    // "no drag" as {}.
    if (!Helper->InDrag()) return {};
    TProcessLauncher* command = Helper->DragProcessLauncher();
    // The dragged button and the helper must refer to one and the same launcher, or the command
    // shown and the command dropped could differ.
    EXPECT_EQ(Helper->DragBarItem()->Data.As<TProcessLauncher>(), command);
    return {Helper->DragBarItem()->Caption(), command->ServerCommand(), command->Parameters};
  }
  TViewClient Client;
  TxpDxBar* Bar = nullptr;
  TBarControlDragDropHelper* Helper = nullptr;
  ComPtr<TDropTarget> Target;
};

// Only the first question mark splits, so the one in "x.prj?y" stays in the parameters. The
// caption is the part after the last slash or backslash of the file. ProcName wins over
// ProjectName: "Lib:Tools/Make.pas" gives "Make.pas" although a project is named too. With
// neither, the caption falls back to "Script".
TEST(DroppedCommandText, SplitsAtTheFirstQuestionMarkAndNamesItByItsFile) {
  const std::pair<std::string, TDroppedCommand> cases[] = {
      {"ScriptingSystem:RunScript?ProjectName=C:\\Work\\Demo.txt",
       {"Demo.txt", "ScriptingSystem:RunScript", "ProjectName=C:\\Work\\Demo.txt"}},
      {"ScriptingSystem:RunScript", {"Script", "ScriptingSystem:RunScript", ""}},
      {"Run:It?ProcName=Lib:Tools/Make.pas|ProjectName=x.prj?y", {"Make.pas", "Run:It", "ProcName=Lib:Tools/Make.pas|ProjectName=x.prj?y"}},
      {"Run:It?Other=1", {"Script", "Run:It", "Other=1"}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseDroppedCommandText(text), expected) << text;
}

TEST_F(BarDragDropTest, CommandFormatStartsADragOfANewButtonAndLeavingFreesIt) {
  TOneFormatData data = CommandData("ScriptingSystem:RunScript?ProjectName=C:\\Work\\Demo.txt");
  // The source offers copy and move together; the target must narrow this to copy alone.
  gui::DWORD effect = gui::DROPEFFECT_COPY | gui::DROPEFFECT_MOVE;
  ASSERT_EQ(Target->DragEnter(&data, 0, {0, 0}, &effect), S_OK);
  EXPECT_EQ(effect, gui::DROPEFFECT_COPY);
  EXPECT_EQ(Dragged(), (TDroppedCommand{"Demo.txt", "ScriptingSystem:RunScript", "ProjectName=C:\\Work\\Demo.txt"}));
  // Entering with a command switches the manager to customising, since a drop changes the bar;
  // leaving must switch it back.
  EXPECT_TRUE(Manager->GetIsCustomizing());
  EXPECT_TRUE(Manager->Dragging());
  EXPECT_TRUE(Helper->DragBarItem()->GetAction());
  // Cleared so that the next check proves DragOver wrote the effect itself and did not just leave
  // the old value.
  effect = 0;
  EXPECT_EQ(Target->DragOver(0, {0, 0}, &effect), S_OK);
  EXPECT_EQ(effect, gui::DROPEFFECT_COPY);
  EXPECT_EQ(Target->DragLeave(), S_OK);
  EXPECT_FALSE(Helper->InDrag());
  EXPECT_FALSE(Helper->DragBarItem());
  EXPECT_FALSE(Manager->GetIsCustomizing());
  // A drag that leaves again must not leave its launcher registered under this ID.
  EXPECT_EQ(TProcessLauncher::ProcessLauncherFromID("PLUser"), nullptr);
}

TEST_F(BarDragDropTest, DesktopFilesAreHandedToTheDocumentWindowWhenDropped) {
  std::vector<std::pair<gui::TComponent*, gui::IDataObject*>> handed;
  SetBarFilesDropHandler([&](gui::TComponent* form, gui::IDataObject* data) { handed.emplace_back(form, data); });
  // Only the format counts here: the handler receives the data object itself, so the zero bytes
  // need not describe real files.
  TOneFormatData files(gui::CF_HDROP, std::string(20, '\0'));
  gui::DWORD effect = gui::DROPEFFECT_COPY;
  ASSERT_EQ(Target->DragEnter(&files, 0, {0, 0}, &effect), S_OK);
  // Entering answers none and starts no command drag; it is DragOver that offers copy for files.
  // The effect is set again in between, so each answer is seen on its own.
  EXPECT_EQ(effect, gui::DROPEFFECT_NONE);
  EXPECT_FALSE(Helper->InDrag());
  effect = gui::DROPEFFECT_COPY | gui::DROPEFFECT_MOVE;
  EXPECT_EQ(Target->DragOver(0, {0, 0}, &effect), S_OK);
  EXPECT_EQ(effect, gui::DROPEFFECT_COPY);
  // Hovering must not hand anything over; only Drop calls the handler, exactly once, with the form
  // and the very object that was dragged.
  EXPECT_TRUE(handed.empty());
  EXPECT_EQ(Target->Drop(&files, 0, {0, 0}, &effect), S_OK);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].first, Form);
  EXPECT_EQ(handed[0].second, &files);
}

TEST_F(BarDragDropTest, HostDragsOfComponentsAndFavouritesMakeTheirCommands) {
  struct Case {
    std::string Kind;
    bool Favourite;
    TDroppedCommand Expected;  // empty: no drag
  };
  // The same component becomes a schematic command with the library reference as caption, a board
  // command with the footprint as caption, or nothing in a text document. A favourite gives its
  // command even there.
  const Case cases[] = {
      {"TEXT", false, {}},
      {"sch", false, {"NAND2", "SCH:PlaceIntegratedComponent", "LibReference=NAND2|Parts=4"}},
      {"PCB", false, {"DIP14", "PCB:PlaceComponent", "Footprint=DIP14|Pins=14"}},
      {"TEXT", true, {"Reference board", "Client:Favorites", "Address=https://example.com/board"}},
  };
  for (const Case& c : cases) {
    // Set before DragEnter, because the command is made when the drag enters.
    Client.View.Document.Kind = c.Kind;
    ComPtr<IDragDropObject> object;
    if (c.Favourite)
      object = ComPtr<IDragDropObject>(NewInstance<TFavouriteDrag>());
    else
      object = ComPtr<IDragDropObject>(NewInstance<TComponentDrag>());
    ASSERT_EQ(Helper->DragEnter(object.Get()), S_OK);
    EXPECT_EQ(Dragged(), c.Expected) << c.Kind;
    // Over the bar the drag shows the bars' move cursor; without a command the cursor stays.
    object->SetCursor(CursorHandleOf(gui::IDC_NO));
    // The cursor was set to IDC_NO just before, so both outcomes can be told apart: a drag with a
    // command replaces it, and one without leaves it as it was.
    ASSERT_EQ(Helper->DragOver(object.Get()), S_OK);
    HANDLE cursor = 0;
    object->GetCursor(cursor);
    EXPECT_EQ(CursorIdOfHandle(cursor), c.Expected.Process.empty() ? gui::IDC_NO : crDxBarDrag) << c.Kind;
    // Ends the drag before the next case, which would otherwise meet the state of this one.
    ASSERT_EQ(Helper->DragLeave(object.Get()), S_OK);
    EXPECT_FALSE(Helper->InDrag());
  }
  // A favourite without an address is no command.
  auto* empty = NewInstance<TFavouriteDrag>();
  // Takes over the reference, while the plain pointer stays usable for changing the address.
  ComPtr<IDragDropObject> held(empty);
  empty->Address.clear();
  Helper->DragEnter(held.Get());
  EXPECT_FALSE(Helper->InDrag());
}

// A drop has two stages. DragDropped only marks the drop as pending and returns, with the drag
// still open; the dialog appears when the window's message is handled. Cancelling there must undo
// everything: the drag, the launcher, any link on the bar and the customising state.
TEST_F(BarDragDropTest, ADropOnlyOpensTheCommandDialogAndCancelLeavesNothing) {
  ComPtr<IDragDropObject> object(NewInstance<TFavouriteDrag>());
  ASSERT_EQ(Helper->DragEnter(object.Get()), S_OK);
  ASSERT_TRUE(Helper->InDrag());
  // The drop lands after the drag loop: only the window's message finishes it.
  ASSERT_EQ(Helper->DragDropped(object.Get()), S_OK);
  EXPECT_TRUE(Helper->InDrag());
  EXPECT_TRUE(Helper->HasPendingDrop());
  std::string process, parameters;
  // Has to be set up before the messages are pumped, because the pumping runs the modal dialog and
  // does not return until something closes it. The values are copied out, as the form is gone
  // afterwards.
  gui::test::WhenModalShown<TEditProcessLauncherForm>([&](TEditProcessLauncherForm& form) {
    process = form.Edit_Process->Text();
    parameters = form.Edit_Parameters->Text();
    form.SetModalResult(gui::mrCancel);
  });
  gui::test::PumpPending();
  EXPECT_EQ(process, "Client:Favorites");
  EXPECT_EQ(parameters, "Address=https://example.com/board");
  EXPECT_FALSE(Helper->InDrag());
  EXPECT_FALSE(Helper->HasPendingDrop());
  EXPECT_EQ(TProcessLauncher::ProcessLauncherFromID("PLUser"), nullptr);
  EXPECT_EQ(Bar->ItemLinks()->AvailableItemCount(), 0);
  EXPECT_FALSE(Manager->GetIsCustomizing());
}

TEST_F(BarDragDropTest, AWindowThatGoesFirstLetsThePendingDropGo) {
  auto* object = NewInstance<TFavouriteDrag>();
  ComPtr<IDragDropObject> held(object);
  Helper->DragEnter(held.Get());
  Helper->DragDropped(held.Get());
  // One reference is held by the test and one by the pending drop.
  EXPECT_EQ(object->RefCount(), 2);
  EXPECT_EQ(BarDragDropTargetOfWindow(Bar->BarControl()->Handle()), Helper);
  // Deleting the bar takes its window along while the drop message is still due. The count falling
  // from 2 to 1 shows that the pending drop let its object go. Bar must not be used after this.
  delete Bar;
  EXPECT_EQ(object->RefCount(), 1);
  EXPECT_EQ(TProcessLauncher::ProcessLauncherFromID("PLUser"), nullptr);
  // Nothing is expected here but a quiet run: a drop message still in the queue must not reach the
  // window that is gone or open a dialog.
  gui::test::PumpPending();
}

}  // namespace bardragdrop
