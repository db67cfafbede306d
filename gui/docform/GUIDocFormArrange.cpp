// Arranging a document window's documents: tiling and splitting the binder view's groups, and
// stepping through the documents of one kind.
#include "base/RT_Text.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/documents/BinderView.h"

void TDocumentForm::TileDocuments(bool automatic, bool horizontally) {
  if (automatic) {
    BinderView->TileAll();
  } else {
    BinderView->TileAllInSpecificWay(horizontally);
  }
}

void TDocumentForm::SplitDocsVertical() { BinderView->SplitVertical(); }

void TDocumentForm::SelectNextDocumentOfSameKind(bool next) {
  IServerDocument* current = CurrentDocument();
  const int count = DocumentCount();
  int at = -1;
  for (int i = 0; i < count; ++i)
    if (GetDocument(i) == current) at = i;
  if (!current || at < 0) return;
  std::string kind;
  current->GetKind(kind);
  // Tries count - 1 steps, so each other document is looked at once and the search never comes
  // back to the current one. Without a match nothing is activated.
  for (int step = 1; step < count; ++step) {
    // Adding count before the second remainder keeps the index in range when stepping back: with 4
    // documents, at 0 and step 1, -1 % 4 is -1, and -1 + 4 gives 3.
    IServerDocument* candidate = GetDocument(((next ? at + step : at - step) % count + count) % count);
    std::string candidateKind;
    candidate->GetKind(candidateKind);
    if (AsciiSameText(candidateKind, kind)) {
      ActivateDocument(candidate);
      return;
    }
  }
}
