/*
 * Holds one unowned editor pointer for the whole process; while it is null, a proposal is answered
 * false.
 */
#include "vfs/docdata/DocumentDataEditor.h"

namespace {
IDocumentDataItemEditor* gEditor = nullptr;
}  // namespace

void SetDocumentDataItemEditor(IDocumentDataItemEditor* editor) { gEditor = editor; }
IDocumentDataItemEditor* GetDocumentDataItemEditor() { return gEditor; }

bool EditDocumentDataProposal(TDocumentDataProposal& proposal) { return gEditor && gEditor->EditProposal(proposal); }
