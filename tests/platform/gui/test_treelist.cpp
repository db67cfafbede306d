// The layer's window scroll bars, geometric pens and PNG pictures on the clipboard, and the
// platform tree list: hit testing, keys with the selection anchor, the pending single selection,
// node deletion, sorting through OnCompare and by text, and the text export with its failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/RT_MemoryStream.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "platform/gui/treelist/TreeList.h"

using namespace gui;

namespace {

// Puts a tree with two columns on a shown form, so hit tests, clicks and keys meet a laid-out
// control. Members are destroyed in reverse order, so the fake clock outlives the form. The tree
// is created with the form as its owner and is not deleted here.
struct BaseTreeFixture : ::testing::Test {
  test::TFakeClock clock;
  TForm form{nullptr};
  TdxTreeList* tree = nullptr;

  void SetUp() override {
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 400, 300);
    tree = new TdxTreeList(&form);
    tree->SetParent(&form);
    tree->SetBounds(10, 10, 300, 200);
    tree->Options.Include(aoMultiSelect);
    // Two columns of 120 take 240 of the control's 300 pixels, so cells of both columns can be
    // clicked without scrolling sideways.
    for (int c = 0; c < 2; ++c) tree->CreateColumn()->Width = 120;
    form.Show();
    test::PumpPending();
  }
  // Adds a row below the given parent, or at the top level when the parent is null. Only the
  // adding is done here: a child under a parent that was not expanded has no visible row yet.
  TdxTreeListNode* Row(TdxTreeListNode* parent, const std::string& a, const std::string& b = "") {
    TdxTreeListNode* n = parent ? parent->AddChild() : tree->Add();
    n->SetStrings(0, a);
    n->SetStrings(1, b);
    return n;
  }
  // Gives a point dx pixels from the left edge of a cell and halfway down it. The cell must be on
  // screen, so a child's parent has to be expanded first.
  TPoint RowPoint(TdxTreeListNode* n, int position, int dx) {
    const TRect r = tree->CellRect(n, position);
    return {r.Left + dx, (r.Top + r.Bottom) / 2};
  }
};

// A plain window with scroll bars that records its scroll messages.
struct ScrollWindowRecord {
  std::vector<int> codes;
};

}  // namespace

TEST(LayerScrollBars, RangeShowsTheBarAndPressesScroll) {
  test::TFakeClock clock;
  ScrollWindowRecord record;
  // A popup without a border: its client area is the full 200 pixels until a scroll bar takes
  // some. The handler keeps a reference to the record, which therefore has to outlive the window.
  HWND hwnd = CreateWindowEx(0, "ScrollProbe", "", WS_POPUP | WS_VISIBLE, 10, 10, 200, 150, nullptr,
                             [&](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
                               if (msg == WM_VSCROLL) record.codes.push_back(LOWORD(w));
                               return DefWindowProc(h, msg, w, l);
                             });
  ASSERT_NE(hwnd, nullptr);
  TRect client;
  GetClientRect(hwnd, client);
  EXPECT_EQ(client.Width(), 200);
  TScrollInfo info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMax = 99;
  info.nPage = 10;
  info.nPos = 500;  // kept within the range
  // The last position still showing a full page is 99 - 10 + 1 = 90, so the requested 500 is cut
  // to 90 and that value is returned.
  EXPECT_EQ(SetScrollInfo(hwnd, SB_VERT, info, 1), 90);
  EXPECT_TRUE(GetWindowLong(hwnd, GWL_STYLE) & WS_VSCROLL);
  GetClientRect(hwnd, client);
  EXPECT_EQ(client.Width(), 200 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), 90);
  // The return value is the position before the call, so 90 comes back although the bar now stands
  // at 3.
  EXPECT_EQ(SetScrollPos(hwnd, SB_VERT, 3, 1), 90);
  // A press on the lower arrow: one line down, then the end of the gesture.
  TRect window;
  GetWindowRect(hwnd, window);
  // Non-client messages carry screen coordinates. The window spans 10 to 210 across and 10 to 160
  // down, which puts this point at (207, 157), inside the lower arrow.
  const TPoint arrow{window.Right - 3, window.Bottom - 3};
  EXPECT_EQ(SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(arrow.X, arrow.Y)), HTVSCROLL);
  SendMessage(hwnd, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(arrow.X, arrow.Y));
  // The whole list is compared, so this also shows that setting the range and position from code
  // sent no scroll message.
  EXPECT_EQ(record.codes, (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
  // The bar is drawn in the non-client area: the arrow button's face.
  auto image = test::GetWindowImage(hwnd);
  // The image is addressed from the window's own corner, not the screen's: the middle of the bar,
  // two rows above the bottom edge. The mask drops the top byte, leaving the colour alone.
  EXPECT_EQ(test::PixelAt(*image, 200 - GetSystemMetrics(SM_CXVSCROLL) / 2, 150 - 2) & 0xFFFFFF,
            ColorToRGBValue(clBtnShadow) & 0xFFFFFF);
  // A range the page covers hides the bar again.
  info.fMask = SIF_RANGE | SIF_PAGE;
  // The page is still 10, while a range ending at 5 has only six positions, so there is nothing
  // left to scroll.
  info.nMax = 5;
  SetScrollInfo(hwnd, SB_VERT, info, 1);
  EXPECT_FALSE(GetWindowLong(hwnd, GWL_STYLE) & WS_VSCROLL);
  DestroyWindow(hwnd);
  EXPECT_EQ(SetScrollInfo(hwnd, SB_VERT, info, 1), 0);  // a stale window
}

TEST(LayerGeometricPens, FlatEndsStopAtTheEndPoints) {
  TBitmap bitmap(40, 20, TPixelFormat::pf32bit);
  HDC dc = bitmap.Canvas().Handle();
  TLogBrush white;
  white.lbColor = RGB(255, 255, 255);
  // A hatched brush is refused for a geometric pen, and the refusal is a null handle.
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC, 3, TLogBrush{BS_HATCHED, 0, 0}, 0, nullptr), nullptr);
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 3, white, 0, nullptr);
  ASSERT_NE(pen, nullptr);
  FillRect(dc, Rect(0, 0, 40, 20), static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, 10, 10, nullptr);
  LineTo(dc, 30, 10);
  // The old pen goes back into the canvas first, because a pen must not be deleted while it is
  // selected.
  SelectObject(dc, old);
  DeleteObject(pen);
  EXPECT_EQ(GetPixel(dc, 20, 10) & 0xFFFFFF, RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 20, 11) & 0xFFFFFF, RGB(255, 255, 255));  // three pixels wide
  EXPECT_EQ(GetPixel(dc, 20, 13) & 0xFFFFFF, 0u);
  EXPECT_EQ(GetPixel(dc, 8, 10) & 0xFFFFFF, 0u);  // no round or square cap before the start
}

TEST(LayerClipboardPictures, PngBytesTravelAsImagePng) {
  // Only the opening bytes resemble a PNG. No decoder could read this as a picture, so getting it
  // back equal shows that the bytes are carried as they are.
  const std::vector<uint8_t> bytes{0x89, 'P', 'N', 'G', 1, 2, 3};
  Clipboard().Open();
  Clipboard().SetAsText("with a picture");
  // Text and picture are set between one Open and Close, and both must be there afterwards: the
  // second format may not push out the first.
  Clipboard().SetAsBytes(CF_PNG, bytes);
  Clipboard().Close();
  EXPECT_TRUE(Clipboard().HasFormat(CF_PNG));
  EXPECT_EQ(Clipboard().GetAsBytes(CF_PNG), bytes);
  EXPECT_EQ(Clipboard().AsText(), "with a picture");
}

TEST_F(BaseTreeFixture, HitTestKinds) {
  TdxTreeListNode* parent = Row(nullptr, "parent", "p1");
  TdxTreeListNode* child = Row(parent, "child", "c1");
  parent->Expand(false);
  test::PumpPending();
  EXPECT_EQ(tree->GetHitInfo({5, 2}).Kind, TdxTreeListHitTest::htHeader);
  EXPECT_EQ(tree->GetHitInfo(RowPoint(parent, 0, 8)).Kind, TdxTreeListHitTest::htButton);
  // The same offset of 8 pixels meets the button on the parent's row but only the indent on the
  // child's, since the child sits one level deeper.
  EXPECT_EQ(tree->GetHitInfo(RowPoint(child, 0, 8)).Kind, TdxTreeListHitTest::htIndent);
  const TdxHitInfo label = tree->GetHitInfo(RowPoint(child, 1, 5));
  EXPECT_EQ(label.Kind, TdxTreeListHitTest::htLabel);
  EXPECT_EQ(label.Node, child);
  EXPECT_EQ(label.Column, tree->Columns(1));
  // Two rows do not fill the control's height, so a point just above the bottom edge lies below
  // the last row.
  EXPECT_EQ(tree->GetHitInfo({5, tree->ClientHeight() - 2}).Kind, TdxTreeListHitTest::htNone);
  // A press on the button collapses the node and hides its child.
  test::MouseClick(tree->Handle(), RowPoint(parent, 0, 8));
  test::PumpPending();
  EXPECT_FALSE(parent->Expanded());
  EXPECT_EQ(tree->VisibleRowCount(), 1);
  // The absolute index counts nodes hidden by a collapsed parent: the child keeps 1 although only
  // one row is visible.
  EXPECT_EQ(child->AbsoluteIndex(), 1);
}

TEST_F(BaseTreeFixture, KeysExtendFromTheAnchorAndAPressOnASelectionIsPending) {
  for (int i = 0; i < 5; ++i) Row(nullptr, "row" + std::to_string(i));
  test::PumpPending();
  // A plain click sets three things at once: the focused row, the focused column and the anchor
  // that the Shift keys below extend from.
  test::MouseClick(tree->Handle(), RowPoint(tree->Items(1), 1, 5));
  test::PumpPending();
  EXPECT_EQ(tree->FocusedNode(), tree->Items(1));
  EXPECT_EQ(tree->FocusedColumn(), 1);
  test::KeyClick(tree->Handle(), VK_DOWN, {ssShift});
  test::KeyClick(tree->Handle(), VK_DOWN, {ssShift});
  test::PumpPending();
  // Two steps down from row 1 reach row 3, so rows 1, 2 and 3 are selected while the anchor stays
  // on row 1.
  EXPECT_EQ(tree->SelectedCount(), 3);
  EXPECT_EQ(tree->SelectionAnchor(), tree->Items(1));
  test::KeyClick(tree->Handle(), VK_UP, {ssShift});
  test::PumpPending();
  // Going back up shrinks the range to rows 1 and 2. It is measured from the anchor, not added to.
  EXPECT_EQ(tree->SelectedCount(), 2);
  // A press on a selected row keeps the selection until the release makes that row the only one.
  test::MousePress(tree->Handle(), RowPoint(tree->Items(2), 1, 5));
  test::PumpPending();
  // The flag marks the pending single selection between press and release; both rows are still
  // selected here.
  EXPECT_TRUE(tree->FlagSelect());
  EXPECT_EQ(tree->SelectedCount(), 2);
  test::MouseRelease(tree->Handle(), RowPoint(tree->Items(2), 1, 5));
  test::PumpPending();
  EXPECT_EQ(tree->SelectedCount(), 1);
  EXPECT_TRUE(tree->Items(2)->Selected());
  // Deleting the focused, selected row moves the focus to its neighbour and drops it from the
  // selection.
  tree->Items(2)->Delete();
  EXPECT_EQ(tree->SelectedCount(), 0);
  // The rows after the deleted one move up, so index 2 now names the former row 3. It has the
  // focus but is not selected.
  EXPECT_EQ(tree->FocusedNode(), tree->Items(2));
  EXPECT_EQ(tree->FocusedNode()->Strings(0), "row3");
}

TEST_F(BaseTreeFixture, SortingThroughOnCompareOrByText) {
  for (const char* s : {"b", "C", "a"}) Row(nullptr, s);
  // With this option the text sort ignores case and gives a, b, C; a comparison by bytes would put
  // C first.
  tree->SetOptionsEx(TdxTreeListOptionsEx{aoAnsiSort});
  tree->Columns(0)->SortOrder = TdxSortOrder::soAscending;
  tree->Sort();
  EXPECT_EQ(tree->Items(0)->Strings(0), "a");
  EXPECT_EQ(tree->Items(2)->Strings(0), "C");  // without case
  tree->Columns(0)->SortOrder = TdxSortOrder::soDescending;
  tree->Sort();
  EXPECT_EQ(tree->Items(0)->Strings(0), "C");
  // The handler follows the usual sign rule: a negative result puts the first node before the
  // second.
  tree->OnCompare = [](::TObject*, TdxTreeListNode* a, TdxTreeListNode* b, int& r) {
    r = a->Strings(0).compare(b->Strings(0));  // by bytes: upper case first
  };
  tree->Sort();
  EXPECT_EQ(tree->Items(0)->Strings(0), "C");
  // The column is still descending, which by text would give C, b, a. Finding a in second place
  // shows that the handler's order C, a, b is used as it is; the first row alone could not tell
  // the two apart.
  EXPECT_EQ(tree->Items(1)->Strings(0), "a");
  // Sorting has to renumber the nodes as well as move them, so each index must match its place.
  for (int i = 0; i < tree->Count(); ++i) EXPECT_EQ(tree->Items(i)->Index(), i);
}

TEST_F(BaseTreeFixture, TextExportAndAFailedWriteKeepsTheOldFile) {
  TdxTreeListNode* parent = Row(nullptr, "top", "1");
  Row(parent, "inner", "2");
  Row(nullptr, "last", "");
  tree->Columns(1)->SetVisible(false);
  // The child is exported although this test never expanded its parent. The hidden column drops
  // out together with its tab.
  EXPECT_EQ(tree->ExportText(false), "top\r\ninner\r\nlast\r\n");
  tree->Columns(1)->SetVisible(true);
  tree->Items(1)->SetSelected(true);
  // Exporting the selection writes only the selected row. Its empty second cell still gets its
  // tab, as the column is visible again.
  EXPECT_EQ(tree->ExportText(true), "last\t\r\n");
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zeb-tree-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "grid.txt").string();
  std::ofstream(path) << "old";
  // Makes the replacing step fail with an access error. The hook stays in force until it is
  // cleared below, so it must not be left set for later tests.
  SetAtomicReplaceFaultHook([](const std::string&) { return EACCES; });
  try {
    tree->SaveToTextFile(path, false);
    ADD_FAILURE() << "the failed write went unreported";
  } catch (const Exception& e) {
    // The message has to name the target path, so that a user can tell which file was not written.
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  SetAtomicReplaceFaultHook(nullptr);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // The failure came at the replacing step, and the target still holds its former text: it is not
  // opened and overwritten in place.
  EXPECT_EQ(text.str(), "old");
  std::filesystem::remove_all(dir);
}
