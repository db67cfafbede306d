// The demonstration of the host's tree list: a tree list with three columns, child rows, the
// odd-row colour and a block of cells drawn with its rows and columns shaded; a second one with the
// spreadsheet frame round its block; and an in-place combo box open in a cell of the first.
// "--look=0" draws the classic look, "--look=1" the library's own images and palette. It prints the
// colours of fixed points as the layer composed them ("check <name> <x> <y> <RRGGBB>"), then
// "ready", and runs until it is ended; with --once it exits after the checks.
#include <string>

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/treelist/InplaceEdit.h"
#include "xp/XPLabels.h"
#include "xp/controls/XPTreeList.h"
#include "xp/edits/XPDXCombo.h"
#include "tests/xp/demo/DemoSupport.h"

using namespace gui;

namespace {

constexpr int kTreeDemoLeft = 40, kTreeDemoTop = 20;

TXPTreeList* MakeTree(TWinControl* parent, int left, int top, int width, int height) {
  auto* tree = new TXPTreeList(parent);
  tree->SetParent(parent);
  tree->SetBounds(left, top, width, height);
  tree->SetBorderStyle(TdxBorderStyle::bsSingle);
  tree->ShowRoot = true;
  tree->ShowLines = true;
  const char* captions[] = {"Designator", "Footprint", "Value"};
  const int widths[] = {130, 120, 100};
  for (int c = 0; c < 3; ++c) {
    TdxTreeListColumn* column = tree->CreateColumn();
    column->Caption = captions[c];
    column->Width = widths[c];
  }
  tree->Columns(1)->EditorKind = TdxEditorKind::ekDropDown;
  tree->Columns(1)->PickItems = {"0402", "0603", "0805", "1206", "SOT-23", "SOIC-8"};
  return tree;
}

void Row(TdxTreeListNode* n, const char* a, const char* b, const char* c) {
  n->SetStrings(0, a);
  n->SetStrings(1, b);
  n->SetStrings(2, c);
}

}  // namespace

int main(int argc, char** argv) {
  const TDemoOptions options = StartDemo(argc, argv);
  TForm form(nullptr);
  Application->CreateForm(&form);
  form.SetCaption(options.Look == 1 ? "Tree lists: own look" : "Tree lists: classic look");
  form.SetBorderStyle(TFormBorderStyle::bsSingle);
  form.SetBounds(kTreeDemoLeft, kTreeDemoTop, 820, 420);
  form.Font().SetHeight(-12);
  form.SetColor(clBtnFace);

  auto* label = new TXPLabel(&form);
  label->SetParent(&form);
  label->SetBounds(10, 8, 0, 0);
  label->SetCaption("Rows and columns of the block shaded; odd rows tinted");
  TXPTreeList* parts = MakeTree(&form, 10, 28, 380, 340);
  parts->ShowOddRowColor = true;
  parts->BeginUpdate();
  TdxTreeListNode* resistors = parts->Add();
  Row(resistors, "Resistors", "", "");
  Row(resistors->AddChild(), "R1", "0402", "10k");
  Row(resistors->AddChild(), "R2", "0402", "4k7");
  Row(resistors->AddChild(), "R3", "0603", "100R");
  TdxTreeListNode* capacitors = parts->Add();
  Row(capacitors, "Capacitors", "", "");
  Row(capacitors->AddChild(), "C1", "0805", "100n");
  Row(capacitors->AddChild(), "C2", "1206", "10u");
  Row(parts->Add(), "U1", "SOIC-8", "Regulator");
  Row(parts->Add(), "Q1", "SOT-23", "Transistor");
  resistors->Expand(false);
  capacitors->Expand(false);
  parts->EndUpdate();

  auto* label2 = new TXPLabel(&form);
  label2->SetParent(&form);
  label2->SetBounds(410, 8, 0, 0);
  label2->SetCaption("Spreadsheet frame");
  TXPTreeList* sheet = MakeTree(&form, 410, 28, 390, 340);
  sheet->SetSelectionDrawStyle(sdsSpreadsheet);
  sheet->ShowRoot = false;
  sheet->ShowLines = false;
  sheet->BeginUpdate();
  for (int i = 1; i <= 10; ++i)
    Row(sheet->Add(), ("D" + std::to_string(i)).c_str(), i % 2 ? "SOD-123" : "SMA", i % 3 ? "1N4148" : "SS14");
  sheet->EndUpdate();

  form.Show();
  Application->ProcessMessages();

  // The blocks: rows R1 to R3 by two columns in the first; rows 3 to 6 by two columns in the second.
  parts->SetFocusedNode(resistors->Items(0));
  parts->SetFocusedColumn(1);
  parts->ClearSelection();
  for (int i = 0; i < 3; ++i) resistors->Items(i)->SetSelected(true);
  parts->ColumnSelectionFirst = 1;
  parts->ColumnSelectionLast = 2;
  sheet->SetFocusedNode(sheet->Items(2));
  sheet->SetFocusedColumn(0);
  sheet->ClearSelection();
  for (int i = 2; i <= 5; ++i) sheet->Items(i)->SetSelected(true);
  sheet->ColumnSelectionFirst = 0;
  sheet->ColumnSelectionLast = 1;
  sheet->Invalidate();

  // The in-place combo box of the first list, open on capacitor C1's footprint.
  parts->SetFocusedNode(capacitors->Items(0));
  parts->SetFocusedColumn(1);
  parts->ClearSelection();
  for (int i = 0; i < 3; ++i) resistors->Items(i)->SetSelected(true);
  parts->ColumnSelectionFirst = 1;
  parts->ColumnSelectionLast = 2;
  parts->SetFocus();
  parts->ShowEditor();
  if (auto* combo = dynamic_cast<TXPDXCustomComboBox*>(parts->InplaceEditor())) combo->SetDroppedDown(true);
  Application->ProcessMessages();

  HDC screen = GetDC(nullptr);
  const TRect block = parts->CellRect(resistors->Items(1), 2);
  PrintCheck(screen, "block_cell", parts->ClientToScreen({block.Right - 4, block.Top + 2}));
  const TRect shaded = parts->CellRect(resistors->Items(1), 0);
  PrintCheck(screen, "shaded_row_cell", parts->ClientToScreen({shaded.Right - 4, shaded.Top + 2}));
  ReleaseDC(nullptr, screen);
  return FinishDemo(options);
}
