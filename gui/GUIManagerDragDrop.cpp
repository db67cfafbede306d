// The GUI manager's drags of server objects: it runs the drag loop (gui/docform/GUIDragDrop.h) and
// hands the drag image operations to the running drag.
#include "common/RT_ErrorInfo.h"
#include "gui/GUIManager.h"
#include "gui/docform/GUIDragDrop.h"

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
  dragging = RunningDragDrop() ? -1 : 0;
  return S_OK;
}
