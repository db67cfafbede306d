// The host's tree list: clipboard text shapes, paste repetition and its targets, the overwrite
// question, copying text with its picture, the selection block by keys and by dragging, auto-pan
// on the fake clock, the drawing styles read back from pixels, change blocks, editing the whole
// selection, the default sort and saving the grid.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/RT_MemoryStream.h"
#include "platform/SpecialFolders.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "platform/gui/treelist/InplaceEdit.h"
#include "xp/controls/XPTreeList.h"

using namespace gui;

namespace {

// Expected values further down are written out for four columns, such as the saved lines "r0c0" to
// "r0c3" and the range 0 to 3 in the row-select case. A change here means changing those texts and
// ranges too.
constexpr int kTreeGridColumns = 4;
// Four columns of 100 make 400 pixels in a list 360 wide, which leaves room to scroll sideways.
// The copy test (left 20) and the auto-pan test (left 16, then 32) need that room.
constexpr int kTreeGridColumnWidth = 100;

struct TreeGridFixture : ::testing::Test {
  // Declared before the form, so the clock is constructed before the form and its list and
  // destroyed after them.
  test::TFakeClock clock;
  TForm form{nullptr};
  TXPTreeList* tree = nullptr;
  std::vector<std::string> boxes;
  // The message-box lambda reads this when a question is asked, so a test can change the answer
  // between two calls. A test that leaves it alone refuses each overwrite question.
  int boxAnswer = mrNo;

  void SetUp() override {
    // The lambda captures this fixture, so TearDown has to take it out again. Otherwise a later
    // message box would call into a fixture that no longer exists.
    SetMessageBoxBackEnd([this](const TMessageBoxRequest& r) {
      boxes.push_back(r.Message);
      return boxAnswer;
    });
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, 460, 320);
    tree = new TXPTreeList(&form);
    tree->SetParent(&form);
    tree->SetBounds(20, 20, 360, 240);
    // The columns must keep the width set below. The copy test, for one, expects two copied
    // columns to give a picture exactly 2 * 100 pixels wide.
    tree->Options.Exclude(aoAutoWidth);
    for (int c = 0; c < kTreeGridColumns; ++c) {
      TdxTreeListColumn* column = tree->CreateColumn();
      column->Caption = std::string(1, static_cast<char>('A' + c));
      column->Width = kTreeGridColumnWidth;
    }
    form.Show();
    test::PumpPending();
  }
  void TearDown() override { SetMessageBoxBackEnd(nullptr); }

  // Rows "r<i>c<j>" (an empty text where `blank` says so).
  void Fill(int rows, bool blank = false) {
    // Rows are added to those already there, but the texts count from 0 again. A test that fills
    // twice calls ClearNodes first, or row numbers and texts would no longer agree.
    tree->BeginUpdate();
    for (int i = 0; i < rows; ++i) {
      TdxTreeListNode* n = tree->Add();
      for (int c = 0; c < kTreeGridColumns; ++c)
        n->SetStrings(c, blank ? "" : "r" + std::to_string(i) + "c" + std::to_string(c));
    }
    tree->EndUpdate();
    test::PumpPending();
  }
  // Focuses (first row, first column), then selects the rows and columns of the block.
  void SelectBlock(int row1, int row2, int col1, int col2) {
    // The focus moves first because a focus move can itself change the selection and the column
    // range. Clearing and writing the block afterwards leaves exactly the block asked for.
    tree->SetFocusedNode(tree->Items(row1));
    tree->SetFocusedColumn(col1);
    tree->ClearSelection();
    for (int i = row1; i <= row2; ++i) tree->Items(i)->SetSelected(true);
    // Only the column range is written here. The rows of the block are the selected nodes, and the
    // RowSelection fields keep whatever they held, so a test that reads those must set them or
    // produce them by keys or mouse.
    tree->ColumnSelectionFirst = col1;
    tree->ColumnSelectionLast = col2;
    tree->ColumnSelectionRef = col1;
    test::PumpPending();
  }
  std::string Cell(int row, int col) { return tree->Items(row)->Strings(col); }
  TPoint CellCentre(int row, int position) {
    const TRect r = tree->CellRect(tree->Items(row), position);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
};

}  // namespace

// ---- Clipboard text ----

TEST_F(TreeGridFixture, ClipboardShapes) {
  struct Case {
    const char* text;
    int rows, cols;
  };
  const Case cases[] = {
      {"a\tb\t", 1, 2},        // a tab after the last item adds no item
      {"a\t\tb", 1, 3},        // an empty item between two tabs counts
      {"a\tb\r\n", 1, 2},      // a final line break adds no row
      {"a\rb\nc\r\nd", 4, 1},  // CR, LF and CR LF all break lines
      {"x\ny\tz\tw\nv", 3, 3}, // the longest line gives the column count
  };
  Fill(3);
  SelectBlock(0, 0, 0, 0);
  for (const Case& c : cases) {
    Clipboard().SetAsText(c.text);
    int rows = -1, cols = -1;
    EXPECT_TRUE(tree->GetClipboardRowColumnCounts(rows, cols)) << c.text;
    EXPECT_EQ(rows, c.rows) << c.text;
    EXPECT_EQ(cols, c.cols) << c.text;
    EXPECT_TRUE(tree->CanPasteFromClipboard()) << c.text;
  }
  std::vector<std::string> items;
  tree->GetColumnItemsFromString(items, "a\t\tb");
  EXPECT_EQ(items, (std::vector<std::string>{"a", "", "b"}));
  Clipboard().Clear();
  // Starting from -1 shows that the call writes its row count even when it fails: with an empty
  // clipboard it answers false and sets rows to 0.
  int rows = -1, cols = -1;
  EXPECT_FALSE(tree->GetClipboardRowColumnCounts(rows, cols));
  EXPECT_EQ(rows, 0);
  EXPECT_FALSE(tree->CanPasteFromClipboard());
  EXPECT_FALSE(tree->PasteFromClipboard(false));
}

// ---- Paste ----

TEST_F(TreeGridFixture, PasteRepeatsTheBlockOverTheSelection) {
  struct Case {
    int firstRow, lastRow;
    std::vector<std::string> column0;  // rows 0..6 afterwards
  };
  // The block has three rows and is repeated as often as it fits whole into the selection, but at
  // least once: 6 / 3 gives two copies, 4 / 3 gives one with the fourth row left alone, and 1 / 3
  // still gives one.
  const Case cases[] = {
      {1, 1, {"r0c0", "x", "y", "z", "r4c0", "r5c0", "r6c0"}},  // one row: the block runs on below
      {0, 5, {"x", "y", "z", "x", "y", "z", "r6c0"}},           // six rows: twice
      {0, 3, {"x", "y", "z", "r3c0", "r4c0", "r5c0", "r6c0"}},  // four rows: once
  };
  for (const Case& c : cases) {
    // The paste of the case before has overwritten cells, so the grid is built anew. Seven rows
    // are one more than the largest selection, and row 6 would show a paste that ran too far.
    tree->ClearNodes();
    Fill(7);
    SelectBlock(c.firstRow, c.lastRow, 0, 0);
    Clipboard().SetAsText("x\ny\nz\n");
    EXPECT_TRUE(tree->PasteFromClipboard(false));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Cell(i, 0), c.column0[static_cast<std::size_t>(i)]) << c.firstRow << "-" << c.lastRow;
    EXPECT_EQ(Cell(c.firstRow, 1), "r" + std::to_string(c.firstRow) + "c1");  // one column only
  }
}

// With five rows and the paste starting at row 4, only "x" finds a row. "y" and "z" are dropped,
// and the paste still answers true.
TEST_F(TreeGridFixture, PastePastTheLastSiblingMakesNoRowAndTheColumnRangeGrows) {
  Fill(5);
  SelectBlock(4, 4, 0, 0);
  Clipboard().SetAsText("x\ny\nz");
  EXPECT_TRUE(tree->PasteFromClipboard(false));
  EXPECT_EQ(tree->Count(), 5);
  EXPECT_EQ(Cell(4, 0), "x");
  // Two items over four selected columns: pasted twice side by side.
  SelectBlock(0, 0, 0, 3);
  Clipboard().SetAsText("a\tb");
  EXPECT_TRUE(tree->PasteFromClipboard(false));
  EXPECT_EQ(Cell(0, 0), "a");
  EXPECT_EQ(Cell(0, 1), "b");
  EXPECT_EQ(Cell(0, 2), "a");
  EXPECT_EQ(Cell(0, 3), "b");
  EXPECT_EQ(tree->ColumnSelectionFirst, 0);
  EXPECT_EQ(tree->ColumnSelectionLast, 3);
  EXPECT_EQ(tree->ColumnSelectionRef, 0);
  // Three items over two selected columns: once, and the range covers what was written.
  SelectBlock(1, 1, 1, 2);
  Clipboard().SetAsText("p\tq\ts");
  EXPECT_TRUE(tree->PasteFromClipboard(false));
  // The selection ended at column 2, so this item landed outside it. Three items starting at
  // column 1 fill columns 1 to 3, and the last selected column moves from 2 to 3.
  EXPECT_EQ(Cell(1, 3), "s");
  EXPECT_EQ(tree->ColumnSelectionLast, 3);
  EXPECT_TRUE(tree->Items(1)->Selected());
}

TEST_F(TreeGridFixture, PasteWithoutSelectionLandsOnceAtTheFocusedCell) {
  Fill(4);
  SelectBlock(2, 2, 1, 1);
  tree->ClearSelection();
  // -1 stands for no column range. The rows and the range are both cleared, so the focused cell
  // (2, 1) left by SelectBlock is the only thing that can say where the paste goes.
  tree->ColumnSelectionFirst = tree->ColumnSelectionLast = -1;
  Clipboard().SetAsText("q\tw\ne");
  EXPECT_TRUE(tree->PasteFromClipboard(false));
  EXPECT_EQ(Cell(2, 1), "q");
  EXPECT_EQ(Cell(2, 2), "w");
  EXPECT_EQ(Cell(3, 1), "e");
  EXPECT_EQ(Cell(2, 0), "r2c0");
}

TEST_F(TreeGridFixture, OverwriteQuestionAndCellWriteHooks) {
  Fill(3);
  SelectBlock(0, 0, 0, 1);
  Clipboard().SetAsText("x\ty");
  // The steps below build on each other. The list of boxes is not emptied in between, so its size
  // is a running total: the paste makes it 1, the delete 2, and the paste over blank cells leaves
  // it at 2.
  boxAnswer = mrNo;
  EXPECT_FALSE(tree->PasteFromClipboard(true));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Do you want to replace the contents of the destination cells");
  EXPECT_EQ(Cell(0, 0), "r0c0");
  EXPECT_FALSE(tree->DeleteSelected(true));
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(Cell(0, 1), "r0c1");
  // Blank destination cells are replaced without a question.
  tree->ClearNodes();
  // The clipboard still holds "x\ty" from the refused paste, and the answer is still mrNo. A
  // question here would therefore make the paste fail.
  Fill(3, true);
  SelectBlock(0, 0, 0, 1);
  EXPECT_TRUE(tree->PasteFromClipboard(true));
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(Cell(0, 1), "y");
  // A cut copies first and answers what the delete answers.
  Clipboard().SetAsText("old");
  // The answer is still No, so the cells keep their texts, yet "old" is already gone from the
  // clipboard. A false result from a cut does not mean that the clipboard is unchanged.
  EXPECT_FALSE(tree->CutToClipboard(true));
  EXPECT_EQ(Clipboard().AsText(), "x\ty\r\n");
  boxAnswer = mrYes;
  EXPECT_TRUE(tree->CutToClipboard(true));
  EXPECT_EQ(Cell(0, 0), "");
  // The write hook takes the values; a refused cell is skipped.
  std::vector<std::string> written;
  tree->OnWriteCellData = [&](::TObject*, TdxTreeListNode*, TdxTreeListColumn* c, const std::string& v) {
    written.push_back(std::to_string(c->Index()) + "=" + v);
  };
  tree->OnCanChangeCellContents = [](::TObject*, TdxTreeListNode*, TdxTreeListColumn* c, bool& allow) {
    allow = c->Index() != 1;
  };
  Clipboard().SetAsText("m\tn\to");
  SelectBlock(1, 1, 0, 2);
  EXPECT_TRUE(tree->PasteFromClipboard(false));
  // Item "n" belongs to the refused column 1 and is dropped. The items after it do not move up:
  // "o" still goes to column 2.
  EXPECT_EQ(written, (std::vector<std::string>{"0=m", "2=o"}));
  EXPECT_EQ(Cell(1, 0), "");  // the hook wrote instead of the cell
  int rowCalls = 0;
  // The row hook gets the whole line already split, including the item for the refused column, and
  // the column where it starts. One pasted row gives one call.
  tree->OnUpdateNodeFromColumnStrings = [&](::TObject*, TdxTreeListNode* n, const std::vector<std::string>& items, int at) {
    ++rowCalls;
    EXPECT_EQ(n, tree->Items(1));
    EXPECT_EQ(items.size(), 3u);
    EXPECT_EQ(at, 0);
  };
  SelectBlock(1, 1, 0, 2);
  EXPECT_TRUE(tree->PasteFromClipboard(false));
  EXPECT_EQ(rowCalls, 1);
}

// ---- Copy ----

TEST_F(TreeGridFixture, CopyGivesTextAndPictureAndKeepsTheView) {
  Fill(30);
  // Giving row 2 a child changes how that row is copied: the expected text has its column 0 text
  // "r2c0" and then an empty item, although columns 1 and 2 are selected. The child itself gets no
  // line.
  TdxTreeListNode* child = tree->Items(2)->AddChild();
  child->SetStrings(0, "child");
  SelectBlock(1, 3, 1, 2);
  tree->SetTopIndex(1);
  tree->SetLeftCoord(20);
  // The positions are read back instead of taken as 1 and 20, so the check compares with what the
  // list really accepted before the copy.
  const int top = tree->TopIndex(), left = tree->LeftCoord();
  ASSERT_TRUE(tree->CopyToClipboard());
  EXPECT_EQ(Clipboard().AsText(), "r1c1\tr1c2\r\nr2c0\t\r\nr3c1\tr3c2\r\n");
  EXPECT_EQ(tree->TopIndex(), top);
  EXPECT_EQ(tree->LeftCoord(), left);
  ASSERT_TRUE(Clipboard().HasFormat(CF_PNG));
  const std::vector<uint8_t> bytes = Clipboard().GetAsBytes(CF_PNG);
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.Seek(0, soBeginning);
  TPngImage png;
  png.LoadFromStream(stream);
  EXPECT_EQ(png.Width(), 2 * kTreeGridColumnWidth);
  // The picture has to be taller than the three copied rows alone; the exact height is left open.
  EXPECT_GT(png.Height(), 3 * tree->DefaultRowHeight());
  // Nothing selected: the clipboard stays as it was.
  Clipboard().SetAsText("keep");
  tree->ClearSelection();
  EXPECT_FALSE(tree->CopyToClipboard());
  EXPECT_EQ(Clipboard().AsText(), "keep");
  // Ctrl+C typed into the list does nothing by itself.
  SelectBlock(1, 1, 1, 1);
  tree->SetFocus();
  test::KeyClick(tree->Handle(), 'C', {ssCtrl});
  test::PumpPending();
  EXPECT_EQ(Clipboard().AsText(), "keep");
}

// ---- Selection ----

TEST_F(TreeGridFixture, FocusMovesSetTheBlockCorners) {
  struct Case {
    int vk;
    TShiftState shift;
    bool rowSelect;
    int colFirst, colLast, rowFirst, rowLast, rowRef;
  };
  const Case cases[] = {
      {VK_RIGHT, {ssShift}, false, 1, 2, 1, 1, 1},
      {VK_LEFT, {ssShift}, false, 0, 1, 1, 1, 1},
      {VK_RIGHT, {}, false, 2, 2, 1, 1, 1},
      {VK_TAB, {}, false, 2, 2, 1, 1, 1},
      {VK_TAB, {ssShift}, false, 0, 0, 1, 1, 1},  // Tab takes the column alone even with Shift
      {VK_DOWN, {}, false, 1, 1, 2, 2, 2},
      {VK_DOWN, {ssShift}, false, 1, 1, 2, 1, 1},  // the focused column is the first: the first row moves
      {VK_DOWN, {}, true, 0, 3, 2, 2, 2},
  };
  Fill(5);
  for (const Case& c : cases) {
    // All cases share one list, so the option is set or removed explicitly each time and does not
    // leak from one case into the next.
    if (c.rowSelect) tree->Options.Include(aoRowSelect);
    else tree->Options.Exclude(aoRowSelect);
    // Going by way of cell (0, 0) makes the step to (1, 1) a real focus move in every case, so
    // corners left by the case before are replaced. From there Shift+Right gives columns 1 to 2
    // with the reference staying at 1.
    tree->SetFocusedNode(tree->Items(0));
    tree->SetFocusedColumn(0);
    tree->SetFocusedNode(tree->Items(1));
    tree->SetFocusedColumn(1);
    tree->SetFocus();
    test::KeyClick(tree->Handle(), c.vk, c.shift);
    test::PumpPending();
    const std::string what = std::to_string(c.vk) + (c.shift.Contains(ssShift) ? "+shift" : "");
    EXPECT_EQ(tree->ColumnSelectionFirst, c.colFirst) << what;
    EXPECT_EQ(tree->ColumnSelectionLast, c.colLast) << what;
    // First may be greater than last: Shift+Down from row 1 gives first 2 and last 1. Code that
    // reads the corners must not take them as sorted.
    EXPECT_EQ(tree->RowSelectionFirst, c.rowFirst) << what;
    EXPECT_EQ(tree->RowSelectionLast, c.rowLast) << what;
    EXPECT_EQ(tree->RowSelectionRef, c.rowRef) << what;
  }
  tree->Options.Exclude(aoRowSelect);
  tree->SetFocusedNode(tree->Items(3));
  tree->SetFocusedColumn(2);
  tree->SelectAll();
  EXPECT_EQ(tree->SelectedCount(), 5);
  EXPECT_EQ(tree->GetSelectedColumnCount(), kTreeGridColumns);
  // Only the columns shrink here; the five rows chosen by SelectAll stay selected.
  // SelectFocusedRow below does the opposite and keeps one row with all columns.
  tree->SelectFocusedColumn();
  EXPECT_EQ(tree->SelectedCount(), 5);
  EXPECT_EQ(tree->ColumnSelectionFirst, 2);
  EXPECT_EQ(tree->ColumnSelectionLast, 2);
  tree->SelectFocusedRow();
  EXPECT_EQ(tree->SelectedCount(), 1);
  EXPECT_TRUE(tree->Items(3)->Selected());
  EXPECT_EQ(tree->GetSelectedColumnCount(), kTreeGridColumns);
  tree->RemoveColumn(tree->Columns(3));
  EXPECT_EQ(tree->ColumnSelectionFirst, -1);
  EXPECT_EQ(tree->ColumnSelectionLast, -1);
  EXPECT_EQ(tree->ColumnSelectionRef, -1);
  // An unset range counts as no columns. Plain arithmetic on the corners would give -1 - (-1) + 1
  // = 1.
  EXPECT_EQ(tree->GetSelectedColumnCount(), 0);
}

TEST_F(TreeGridFixture, ReadingOrderSelection) {
  struct Case {
    int r1, c1, r2, c2, r, c;
    bool inside;
  };
  const Case cases[] = {
      {1, 2, 3, 1, 2, 0, true},   // a middle row entirely
      {1, 2, 3, 1, 1, 1, false},  // before the start cell on the first row
      {1, 2, 3, 1, 3, 2, false},  // after the end cell on the last row
      {3, 1, 1, 2, 1, 2, true},   // corners given the other way round are swapped
      {3, 1, 1, 2, 3, 1, true},
      {2, 3, 2, 1, 2, 2, true},   // one row, corners swapped
      {2, 3, 2, 1, 2, 0, false},
  };
  for (const Case& c : cases) {
    // No rows are needed, since the answer comes from these four fields. With start (1, 2) and end
    // (3, 1), row 1 is inside from column 2 on, row 2 entirely, and row 3 up to column 1, as in
    // running text.
    tree->RowSelectionFirst = c.r1;
    tree->ColumnSelectionFirst = c.c1;
    tree->RowSelectionLast = c.r2;
    tree->ColumnSelectionLast = c.c2;
    EXPECT_EQ(tree->InReadingOrderSelection(c.r, c.c), c.inside) << c.r1 << c.c1 << c.r2 << c.c2 << " " << c.r << c.c;
  }
}

TEST_F(TreeGridFixture, DraggingSelectsABlock) {
  Fill(6);
  int ups = 0;
  tree->OnMouseUp = [&](::TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
  test::MousePress(tree->Handle(), CellCentre(1, 0));
  test::PumpPending();
  EXPECT_TRUE(tree->SelectingArea);
  test::MouseMove(tree->Handle(), CellCentre(2, 1));
  test::PumpPending();
  test::MouseMove(tree->Handle(), CellCentre(3, 2));
  test::PumpPending();
  test::MouseRelease(tree->Handle(), CellCentre(3, 2));
  test::PumpPending();
  test::PumpPending();
  EXPECT_FALSE(tree->SelectingArea);
  EXPECT_TRUE(tree->AreaSelected);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(tree->SelectedCount(), 3);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(tree->Items(i)->Selected());
  EXPECT_EQ(tree->ColumnSelectionFirst, 0);
  EXPECT_EQ(tree->ColumnSelectionLast, 2);
  EXPECT_EQ(tree->RowSelectionFirst, 1);
  EXPECT_EQ(tree->RowSelectionLast, 3);
  EXPECT_FALSE(tree->SameNodeClicked());
  // A right press inside the block keeps it.
  test::RightClick(tree->Handle(), CellCentre(2, 1));
  test::PumpPending();
  test::PumpPending();
  EXPECT_EQ(tree->SelectedCount(), 3);
  EXPECT_EQ(tree->GetSelectedColumnCount(), 3);
  // A drag that ends on its start cell selects no area; the base handles the release.
  test::MousePress(tree->Handle(), CellCentre(4, 3));
  test::PumpPending();
  test::MouseMove(tree->Handle(), CellCentre(5, 3));
  test::PumpPending();
  test::MouseRelease(tree->Handle(), CellCentre(4, 3));
  test::PumpPending();
  test::PumpPending();
  EXPECT_FALSE(tree->AreaSelected);
  // One for the drag, one for the right click and one for this release, so the handler ran once
  // for each button that came up.
  EXPECT_EQ(ups, 3);
  EXPECT_EQ(tree->SelectedCount(), 1);
  EXPECT_EQ(tree->FocusedNode(), tree->Items(4));
  // Deleting the start node ends the area selection.
  test::MousePress(tree->Handle(), CellCentre(0, 0));
  test::PumpPending();
  EXPECT_EQ(tree->StartingAreaSelectNode, tree->Items(0));
  // The node is deleted while the button is still down. The list must drop its pointer to the
  // start node at once, or the mouse messages that follow would use a freed node.
  tree->Items(0)->Delete();
  EXPECT_EQ(tree->StartingAreaSelectNode, nullptr);
  EXPECT_FALSE(tree->SelectingArea);
  // The cell is worked out after the deletion, so this is the former row 1, now at index 0.
  test::MouseRelease(tree->Handle(), CellCentre(0, 0));
  test::PumpPending();
  test::PumpPending();
}

TEST_F(TreeGridFixture, AutoPanScrollsOnTheTimer) {
  Fill(40);
  TRect window;
  GetWindowRect(tree->Handle(), window);
  auto outsideRight = [&](int distance) {
    // The right edge of a window rectangle is exclusive, so Right - 1 is the last pixel inside and
    // the distance counts pixels beyond it. The height is the middle of the list, so only sideways
    // scrolling is asked for.
    TPoint p{window.Right - 1 + distance, (window.Top + window.Bottom) / 2};
    ScreenToClient(tree->Handle(), p);
    return p;
  };
  test::MousePress(tree->Handle(), CellCentre(2, 1));
  test::PumpPending();
  ASSERT_TRUE(tree->SelectingArea);
  test::MouseMove(tree->Handle(), outsideRight(10));
  test::PumpPending();
  EXPECT_EQ(tree->LeftCoord(), 16);  // one line right
  EXPECT_EQ(tree->AutoPanTimer, 99u);
  ASSERT_TRUE(NextTimerDue().has_value());
  // The interval depends on the distance: 10 pixels outside give 150 ms, 40 pixels give 0. The
  // fake clock makes this exact without waiting.
  EXPECT_EQ(*NextTimerDue() - clock.NowMs(), 150u);
  clock.Advance(150);  // the timer scrolls again and starts anew
  EXPECT_EQ(tree->LeftCoord(), 32);
  test::MouseMove(tree->Handle(), outsideRight(40));
  test::PumpPending();
  // Interval 0: the layer runs it at its next timer pass, a millisecond on.
  EXPECT_LE(*NextTimerDue() - clock.NowMs(), 1u);
  EXPECT_EQ(tree->AutoPanTimer, 99u);
  test::MouseMove(tree->Handle(), CellCentre(2, 2));
  test::PumpPending();
  // 0 means that no timer runs. Coming back over the cells ends the scrolling although the button
  // is still held.
  EXPECT_EQ(tree->AutoPanTimer, 0u);
  test::MouseRelease(tree->Handle(), CellCentre(2, 2));
  test::PumpPending();
  test::PumpPending();
}

// ---- Drawing ----

TEST_F(TreeGridFixture, SelectionStylesAndOddRowsInPixels) {
  Fill(6);
  // Without grid lines the sampled pixel near the cell's edge shows the cell's own fill.
  tree->ShowGrid = false;
  SelectBlock(1, 2, 1, 2);
  // A pixel near a cell's top-right corner, clear of its text.
  auto cellPixel = [&](int row, int pos) {
    // A new image is taken on each call, so the pixel shows the settings in force at that moment.
    auto image = test::GetWindowImage(tree->Handle());
    const TRect r = tree->CellRect(tree->Items(row), pos);
    return test::PixelAt(*image, r.Right - 3, r.Top + 1) & 0xFFFFFF;
  };
  const TColor hot = ColorToRGBValue(clHotLight), window = ColorToRGBValue(clWindow);
  EXPECT_EQ(cellPixel(1, 1), hot);
  EXPECT_EQ(cellPixel(2, 2), hot);
  EXPECT_EQ(cellPixel(1, 0), 0xE8E8E8u);  // selected row, other column
  EXPECT_EQ(cellPixel(0, 1), 0xE8E8E8u);  // selected column, other row
  EXPECT_EQ(cellPixel(0, 0), window);
  tree->ShowOddRowColor = true;
  tree->Invalidate();
  // Row 3 is odd and lies outside the selected rows and columns, so no selection tint hides the
  // odd-row colour.
  EXPECT_EQ(cellPixel(3, 0), 0xFAFAFAu);
  EXPECT_EQ(cellPixel(4, 0), window);
  tree->UseLocalColor = true;
  tree->SetColor(static_cast<TColor>(RGB(200, 100, 50)));
  tree->ShowOddRowColor = false;
  tree->Invalidate();
  // The tint now follows the list's own colour: 200 * 0.91 = 182, 100 * 0.91 = 91, and 50 * 0.91 =
  // 45.5, which becomes 46.
  EXPECT_EQ(cellPixel(1, 0), static_cast<TColor>(RGB(182, 91, 46)));  // 0.91 per channel, rounded
  EXPECT_EQ(cellPixel(0, 0), static_cast<TColor>(RGB(200, 100, 50)));
  tree->SetSelectionDrawStyle(sdsCellsOnly);
  EXPECT_EQ(cellPixel(1, 1), ColorToRGBValue(clHighlight));
  EXPECT_EQ(cellPixel(1, 0), static_cast<TColor>(RGB(200, 100, 50)));
}

TEST_F(TreeGridFixture, SpreadsheetFrameIsAnXorFrameAndUltraFlatHasAFrame) {
  Fill(6);
  tree->SetSelectionDrawStyle(sdsSpreadsheet);
  tree->ShowGrid = false;
  SelectBlock(1, 2, 1, 2);
  auto framed = test::GetWindowImage(tree->Handle());
  // The same cells without the frame: a style that draws the same colours, no selection.
  tree->ClearSelection();
  auto plain = test::GetWindowImage(tree->Handle());
  const TRect first = tree->CellRect(tree->Items(1), 1), last = tree->CellRect(tree->Items(2), 2);
  int changed = 0, notInverted = 0;
  for (int y = 0; y < framed->Height(); ++y)
    for (int x = 0; x < framed->Width(); ++x) {
      const TColor a = test::PixelAt(*framed, x, y) & 0xFFFFFF, b = test::PixelAt(*plain, x, y) & 0xFFFFFF;
      if (a == b) continue;
      ++changed;
      // An inverted pixel is the plain one with all 24 colour bits flipped. Any other difference,
      // such as a filled selection, would be counted here and fail the test.
      if (a != (b ^ 0xFFFFFF)) ++notInverted;
    }
  EXPECT_GT(changed, 0);
  EXPECT_EQ(notInverted, 0);
  // The top edge runs 2 pixels above the first row (3 pixels wide, centred there).
  const int midX = (first.Left + last.Right) / 2;
  EXPECT_NE(test::PixelAt(*framed, midX, first.Top - 2) & 0xFFFFFF, test::PixelAt(*plain, midX, first.Top - 2) & 0xFFFFFF);
  EXPECT_EQ(test::PixelAt(*framed, midX, first.Top + 3) & 0xFFFFFF, test::PixelAt(*plain, midX, first.Top + 3) & 0xFFFFFF);
  tree->SetSelectionDrawStyle(sdsRowColumn);
  tree->SetBorderStyle(TdxBorderStyle::bsSingle);
  tree->SetLookAndFeel(TdxLookAndFeel::lfUltraFlat);
  tree->SetBorderColor(static_cast<TColor>(RGB(255, 0, 0)));
  auto image = test::GetWindowImage(tree->Handle());
  EXPECT_EQ(test::PixelAt(*image, 0, 0) & 0xFFFFFF, static_cast<TColor>(RGB(255, 0, 0)));
  EXPECT_EQ(test::PixelAt(*image, 5, image->Height() - 1) & 0xFFFFFF, static_cast<TColor>(RGB(255, 0, 0)));
  // The frame is one pixel thick, so the row above the bottom one is already free of it. The
  // column is 5 because at column 0 the left edge of the frame would be hit.
  EXPECT_NE(test::PixelAt(*image, 5, image->Height() - 2) & 0xFFFFFF, static_cast<TColor>(RGB(255, 0, 0)));
}

// ---- Change blocks, editing the selection, sorting ----

TEST_F(TreeGridFixture, ChangeBlocksNest) {
  ASSERT_TRUE(tree->OptionsEx().Contains(aoAutoSortRefresh));
  tree->BeginChanges();
  tree->BeginChanges();
  EXPECT_TRUE(tree->IsUpdating());
  tree->EndChanges();
  // Only the outermost EndChanges puts the option back. The inner one leaves sorting off, so every
  // BeginChanges needs its own EndChanges.
  EXPECT_FALSE(tree->OptionsEx().Contains(aoAutoSortRefresh));
  tree->EndChanges();
  EXPECT_TRUE(tree->OptionsEx().Contains(aoAutoSortRefresh));
  EXPECT_FALSE(tree->IsUpdating());
}

TEST_F(TreeGridFixture, EditSelectedWritesEveryEditableCellOnce) {
  Fill(4);
  int changed = 0;
  tree->OnEditedAndChanged = [&](::TObject*, TdxTreeListNode*) { ++changed; };
  tree->OnCanChangeCellContents = [&](::TObject*, TdxTreeListNode* n, TdxTreeListColumn*, bool& allow) {
    allow = n != tree->Items(2);
  };
  SelectBlock(0, 3, 1, 1);
  // Rows 2 and 3 are left out for different reasons: row 2 is selected but refused by the hook,
  // row 3 is allowed but not selected.
  tree->Items(3)->SetSelected(false);
  tree->EditSelected();
  ASSERT_TRUE(tree->IsEditing());
  EXPECT_TRUE(tree->EditingSelection);
  // The editor opens on an existing text, and the typed letter replaces all of it: the cells end
  // up as "x", not as "r0c1x".
  test::TypeText(tree->InplaceEditor()->Handle(), "x");
  test::KeyClick(tree->InplaceEditor()->Handle(), VK_RETURN);
  test::PumpPending();
  EXPECT_FALSE(tree->IsEditing());
  EXPECT_EQ(Cell(0, 1), "x");
  EXPECT_EQ(Cell(1, 1), "x");
  EXPECT_EQ(Cell(2, 1), "r2c1");  // refused
  EXPECT_EQ(Cell(3, 1), "r3c1");  // not selected
  // Two cells were written, but the event comes once for the whole edit.
  EXPECT_EQ(changed, 1);
  EXPECT_FALSE(tree->EditingSelection);
  // An edit that changes nothing raises nothing.
  tree->EditCell();
  ASSERT_TRUE(tree->IsEditing());
  test::KeyClick(tree->InplaceEditor()->Handle(), VK_RETURN);
  test::PumpPending();
  EXPECT_EQ(changed, 1);
}

TEST_F(TreeGridFixture, DefaultSortPutsTheSmallerNumberFirst) {
  // A plain text comparison would put "Item10" before "Item2". The order expected below needs the
  // digits compared as numbers.
  for (const char* s : {"Item10", "Item2", "Item1"}) tree->Add()->SetStrings(0, s);
  tree->Columns(0)->SortOrder = TdxSortOrder::soAscending;
  tree->Sort();
  EXPECT_EQ(Cell(0, 0), "Item1");
  EXPECT_EQ(Cell(1, 0), "Item2");
  EXPECT_EQ(Cell(2, 0), "Item10");
  // A changed text sorts again while aoAutoSortRefresh is on, not inside a change block.
  tree->BeginChanges();
  tree->Items(0)->SetStrings(0, "Item3");
  EXPECT_EQ(Cell(0, 0), "Item3");
  tree->EndChanges();
  // This change comes after the block has closed, so it sorts the whole list, including the text
  // changed inside the block: Item2, Item3, Item10b.
  tree->Items(2)->SetStrings(0, "Item10b");
  EXPECT_EQ(Cell(0, 0), "Item2");
  EXPECT_EQ(Cell(1, 0), "Item3");
}

// ---- Saving ----

TEST_F(TreeGridFixture, SaveShowsTheGridDialogAndWritesTheRows) {
  Fill(3);
  // The process id in the name keeps test runs going on at the same time out of each other's
  // directory.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zeb-treegrid-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string target = (dir / "grid.txt").string();
  std::vector<std::string> seen;
  auto previous = SetDialogExecuteWrapper([&](TCommonDialog& dialog, HWND, const TDialogRun&) {
    auto& save = dynamic_cast<TSaveDialog&>(dialog);
    // The dialog's values are copied before the file name is replaced, so the suggested name can
    // be checked. The second save overwrites them, so the check at the end sees those of
    // SaveSelected.
    seen = {save.Title, save.DefaultExt, save.Filter, save.FileName, save.InitialDir};
    save.FileName = target;
    return true;
  });
  tree->SaveAll();
  SelectBlock(1, 2, 0, 0);
  tree->Items(2)->SetSelected(false);
  std::ifstream all(target, std::ios::binary);
  std::stringstream allText;
  allText << all.rdbuf();
  // The file has to be read before SaveSelected runs, because both saves write to the same path.
  EXPECT_EQ(allText.str(), "r0c0\tr0c1\tr0c2\tr0c3\r\nr1c0\tr1c1\tr1c2\tr1c3\r\nr2c0\tr2c1\tr2c2\tr2c3\r\n");
  tree->SaveSelected();
  SetDialogExecuteWrapper(previous);
  std::ifstream one(target, std::ios::binary);
  std::stringstream oneText;
  oneText << one.rdbuf();
  // Only column 0 was in the block, yet the line has all four columns: saving the selection goes
  // by selected rows and ignores the column range.
  EXPECT_EQ(oneText.str(), "r1c0\tr1c1\tr1c2\tr1c3\r\n");
  EXPECT_EQ(seen, (std::vector<std::string>{"Save Grid Contents To File", "txt",
                                            "Message list files (*.txt)|*.TXT|All files (*.*)|*.*|", "GridContents.Txt",
                                            SpecialFolder_MyDocuments()}));
  std::filesystem::remove_all(dir);
}
