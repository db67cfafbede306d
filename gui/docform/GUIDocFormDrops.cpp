// Docking drops of dragged panel sections into the document window: where a drop would land, and
// carrying it out by rewriting the tools layout. The window holds no panel frames yet, so nothing
// lands here: every analysis answers no place and the drops change nothing.
#include "gui/docform/GUIDocForm.h"

TPanelFrameSection* TDocumentForm::AnalysePanelViewDropControl(gui::TControl*, TSectionNode*) { return nullptr; }

bool TDocumentForm::AnalysePanelViewDropPoint(gui::TControl*, TSectionNode*, int32_t& dockStyle, TRect& dockRect,
                                              TPoint) {
  dockStyle = 0;
  dockRect = TRect{};
  return false;
}

bool TDocumentForm::CanDropSection(TSectionNode*, int32_t) { return false; }
bool TDocumentForm::FrameIsMine(TSectionNode*) { return false; }
void TDocumentForm::DropNodeIntoDockSite(TSectionNode*, int32_t, bool, const TRect&) {}
void TDocumentForm::DropNodeIntoSection(TSectionNode*, TPanelFrameSection*, int32_t, int32_t, int32_t, bool) {}
void TDocumentForm::AnalyseEditorViewDrop(gui::TControl*, bool& canDrop, bool& isThisDocForm) {
  canDrop = false;
  isThisDocForm = false;
}
