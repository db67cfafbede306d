// The GUI manager's drags of server objects: it runs the drag loop (gui/docform/GUIDragDrop.h) and
// hands the drag image operations to the running drag. It also answers where a dragged panel
// section or document view would land: the control under the screen point is offered to the
// document windows in creation order.
#include "platform/SafeCall.h"
#include "gui/GUIManager.h"
#include "gui/docform/GUIDragDrop.h"
#include "gui/panels/GUIPanelDragWindows.h"
#include "gui/panels/GUIPanelSplitter.h"
#include "platform/gui/DragDrop.h"

HRESULT TGUIManager::DoDragDrop(IDragDropObject* object) { return StartDragDrop(object); }

HRESULT TGUIManager::ShowDragImage() {
  return SafeCall([] {
    if (TDragDrop* drag = RunningDragDrop()) drag->ShowDragImage();
  });
}

HRESULT TGUIManager::HideDragImage() {
  return SafeCall([] {
    if (TDragDrop* drag = RunningDragDrop()) drag->HideDragImage();
  });
}

HRESULT TGUIManager::IsDragging(int32_t& dragging) {
  dragging = Bool32(RunningDragDrop());
  return S_OK;
}

// ---- Drop analysis --------------------------------------------------------------------------------

namespace {

// The control under the point for a panel drop: past the splitters between sections (a vertical
// one probed again left of it by its width, a horizontal one above it by its height) and past the
// border windows of the drag outline (8 pixels right and down).
gui::TControl* PanelDropControlAt(TPoint point) {
  gui::TControl* control = gui::FindDragTarget(point, true);
  // A chain of splitters ends; a splitter without extent is not probed past.
  for (int guard = 0; guard < 64; ++guard) {
    auto* splitter = dynamic_cast<TPanelFrameSplitter*>(control);
    if (!splitter) break;
    const int step = splitter->Kind() == skVertical ? splitter->Width() : splitter->Height();
    if (step <= 0) break;
    if (splitter->Kind() == skVertical) point.X -= step;
    else point.Y -= step;
    control = gui::FindDragTarget(point, true);
  }
  if (dynamic_cast<TDragBorderWindow*>(control)) control = gui::FindDragTarget({point.X + 8, point.Y + 8}, true);
  return control;
}

}  // namespace

HRESULT TGUIManager::FindEditorViewDropForm(int32_t x, int32_t y, int32_t& outside, IDocumentWindow*& window) {
  outside = -1;
  window = nullptr;
  return SafeCall([&] {
    gui::TControl* control = gui::FindDragTarget(TPoint{x, y}, true);
    if (!control) return;
    const std::vector<IDocumentWindow*> windows = FDocumentForms;
    for (IDocumentWindow* candidate : windows) {
      bool canDrop = false, isThisDocForm = false;
      candidate->AnalyseEditorViewDrop(control, canDrop, isThisDocForm);
      if (isThisDocForm) {
        window = candidate;
        outside = 0;
        return;
      }
    }
  });
}

HRESULT TGUIManager::FindPanelDropForm(int32_t x, int32_t y, TSectionNode* dragged, int32_t& dockStyle, TRect& rect,
                                       TPanelFrameSection*& section, IDocumentWindow*& window) {
  dockStyle = 4;
  rect = TRect{};
  section = nullptr;
  window = nullptr;
  return SafeCall([&] {
    const TPoint point{x, y};
    gui::TControl* control = PanelDropControlAt(point);
    if (!control) return;
    const std::vector<IDocumentWindow*> windows = FDocumentForms;
    for (IDocumentWindow* candidate : windows) {
      TPanelFrameSection* found = candidate->AnalysePanelViewDropControl(control, dragged);
      int32_t style = 4;
      TRect dockRect;
      if (!candidate->AnalysePanelViewDropPoint(control, dragged, style, dockRect, point)) style = 4;
      if (found || style != 4) {
        section = found;
        dockStyle = style;
        rect = dockRect;
        window = candidate;
        return;
      }
    }
  });
}
