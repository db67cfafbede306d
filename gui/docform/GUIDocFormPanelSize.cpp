// The size of a single panel of a document window (only a floating frame showing one section is
// sized for its panel), and the closing window's floating frames handed to another window.
#include "gui/commands/GUIPanelControls.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/layout/GUIToolsLayout.h"
#include "gui/panels/GUIPanel.h"
#include "platform/gui/Winapi.h"

using namespace gui;

namespace {

// The floating window of a frame that floats; nil otherwise.
xpbars::TxpBarControl* FloatingWindowOf(TPanelFrame* frame) {
  const TPanelFrameLayout* layout = frame ? frame->FrameLayout() : nullptr;
  if (!layout || (layout->State != ePSFloating && layout->DockSite != eDSNone)) return nullptr;
  xpbars::TxpDxBar* bar = frame->Bar();
  return bar ? bar->BarControl() : nullptr;
}

// The closing window's visible floating frames go, with all their panels, to the other window as
// floating frames where their windows stand now.
void HandFloatingFramesOver(TDocumentForm& closing, IDocumentWindow& other) {
  const std::vector<TPanelFrame*> frames = closing.Frames();
  for (TPanelFrame* frame : frames) {
    xpbars::TxpBarControl* window = FloatingWindowOf(frame);
    xpbars::TxpDxBar* bar = frame->Bar();
    if (!window || !bar || !bar->Visible() || !frame->GetTopNode()) continue;
    other.DropNodeIntoDockSite(frame->GetTopNode(), eDSNone, false, window->BoundsRect());
  }
}

// Installed with the window module: closing windows hand their floating frames over.
const bool gHandOverInstalled = [] {
  SetFloatingPanelHandOver(HandFloatingFramesOver);
  return true;
}();

}  // namespace

bool TDocumentForm::CanResizePanel(const std::string& viewName) {
  TPanelFrame* frame = GetFrame(viewName, false);
  const TPanelFrameLayout* layout = frame ? frame->FrameLayout() : nullptr;
  if (!layout || (layout->State != ePSFloating && layout->DockSite != eDSNone)) return false;
  return layout->TopSection->NumVisibleSections(CurrentDocument(), CurrentProject()) < 2;
}

void TDocumentForm::ResizePanel(const std::string& viewName, int32_t width, int32_t height) {
  if (!CanResizePanel(viewName)) return;
  TPanelFrame* frame = GetFrame(viewName, false);
  xpbars::TxpBarControl* window = FloatingWindowOf(frame);
  if (!window) return;
  int fullWidth = width, fullHeight = height;
  frame->GetFullBounds(viewName, fullWidth, fullHeight);
  const int border = 2 * GetSystemMetrics(SM_CXFRAME);
  window->SetBounds(window->Left(), window->Top(), fullWidth + border, fullHeight + border);
}
