/*
 * Runs one drag at a time from a hook on the thread's message retrieval, with no message loop of
 * its own. StartDragDrop stores the drag and returns while it is still going on. Each message
 * taken from the queue then passes through ProcessMessage, which tells the target under the mouse
 * about entering, moving, keys, leaving and dropping. Escape, the button's release, a cancel by
 * the dragged object or a failure sets FDone, and the finished drag is destroyed, which removes
 * the hook and restores the cursor.
 */
#include "gui/docform/GUIDragDrop.h"

#include "gui/commands/GUIPanelControls.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/SafeCall.h"
#include "gui/ClientGUIManager.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DragImageList.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ProcessCursor.h"
#include "vfs/VFSClientFiles.h"

using namespace gui;

namespace {

// Owns the drag; empty means that none is running.
std::unique_ptr<TDragDrop>& Running() {
  static std::unique_ptr<TDragDrop> running;
  return running;
}

// The target a component offers: one that answers IDragDropTarget.
template <class T>
ComPtr<IDragDropTarget> DropTargetOf(T* object) {
  // Stays empty for a null object or one that does not answer the interface.
  ComPtr<IDragDropTarget> target;
  if (object) object->QueryInterface(IDragDropTarget::IID, reinterpret_cast<void**>(target.Put()));
  return target;
}

// Ends the running drag once it is done (also from inside the hook: the layer calls a copy of it).
void EndRunningWhenDone() {
  if (Running() && Running()->Done()) Running().reset();
}

}  // namespace

// Without a picture there is no image list, and the drag shows only its cursor.
TDragDrop::TDragDrop(IDragDropObject* dragDropInfo) : FDragDropInfo(dragDropInfo), FDesktopHandle(GetDesktopWindow()) {
  HANDLE image = 0;
  if (FDragDropInfo && Succeeded(FDragDropInfo->GetDragImage(image)) && image) {
    // The bitmap object takes the handle over and frees it once the list holds a copy.
    TBitmap bitmap;
    bitmap.SetHandle(reinterpret_cast<HBITMAP>(image));
    FDragImageList = std::make_unique<TDragImageList>(bitmap.Width(), bitmap.Height());
    FDragImageList->Add(bitmap.Handle());
  }
}

TDragDrop::~TDragDrop() {
  if (FDragImageList) FDragImageList->EndDrag();
  FDragImageList.reset();
  SetProcessCursor(FSaveCursor);
  if (FHook) UnhookWindowsHookEx(FHook);
  FHook = nullptr;
}

void TDragDrop::Run() {
  // Saved before the first message can change the cursor, because the destructor puts this one
  // back.
  FSaveCursor = ProcessCursor();
  FHook = SetWindowsHookEx(WH_GETMESSAGE, [this](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
    // Copied first, since handling the message may end the drag and destroy this object.
    const HHOOK hook = FHook;
    // Only messages being removed count; one that is merely peeked at comes by again and would be
    // handled twice.
    if (code >= 0 && (wParam & PM_REMOVE) && lParam) ProcessMessage(*reinterpret_cast<TMsg*>(lParam));
    const LRESULT result = CallNextHookEx(hook, code, wParam, lParam);
    // May destroy this object, so only the local result is used afterwards.
    EndRunningWhenDone();
    return result;
  });
  // A result of 0 or more means that the button is already up. Its release may have passed before
  // the hook was set, so the drag ends here instead of waiting for it.
  if (GetAsyncKeyState(GetPrimaryMouseButtonKey()) >= 0) FDone = true;
}

void TDragDrop::ShowDragImage() {
  if (FDragImageList) FDragImageList->DragShow(true);
}

void TDragDrop::HideDragImage() {
  if (FDragImageList) FDragImageList->DragShow(false);
}

bool TDragDrop::Dragging() const { return FDragImageList && FDragImageList->Dragging(); }

HWND TDragDrop::DragImageWindow() const { return FDragImageList ? FDragImageList->ImageWindow() : nullptr; }

void TDragDrop::ProcessMessage(TMsg& msg) {
  // A target may pump messages during a call, which brings the hook back here; such nested
  // messages are passed over.
  if (FInProcessMessage || FDone) return;
  FInProcessMessage = true;
  try {
    switch (msg.message) {
      case WM_PAINT:
        if (FCurrentDestination)
          OleCheck(FCurrentDestination->DragPaint(FDragDropInfo.Get(), msg.message, msg.wParam, msg.lParam));
        break;
      case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) {
          if (FLastDestination) OleCheck(FLastDestination->DragLeave(FDragDropInfo.Get()));
          FDone = true;
        } else if (FLastDestination) {
          bool handled = false;
          const int32_t shift = KeyDataToShiftState(msg.lParam).Bits();
          OleCheck(FLastDestination->DragKeyDown(FDragDropInfo.Get(), static_cast<int32_t>(msg.wParam), shift, handled));
          // The hook sees the message before it is dispatched, so blanking it keeps the key from
          // the focused control.
          if (handled) msg.message = WM_NULL;
        }
        break;
      case WM_MOUSEMOVE:
        MouseMove(msg);
        break;
      case WM_LBUTTONUP:
        if (!FMouseUpProcessed) {
          // Set before the call, so one drag drops at most once.
          FMouseUpProcessed = true;
          if (FCurrentDestination) OleCheck(FCurrentDestination->DragDropped(FDragDropInfo.Get()));
          FDone = true;
        }
        break;
      default:
        break;
    }
    HANDLE cursor = 0;
    if (Succeeded(FDragDropInfo->GetCursor(cursor))) SetProcessCursor(CursorIdOfHandle(cursor));
    bool cancel = false;
    if (Succeeded(FDragDropInfo->GetCancelDragDrop(cancel)) && cancel) FDone = true;
  } catch (const std::exception& e) {
    // A target that fails ends the drag; the user learns why.
    FDone = true;
    FInProcessMessage = false;
    if (Application) Application->ShowException(e);
    return;
  }
  FInProcessMessage = false;
}

void TDragDrop::MouseMove(TMsg& msg) {
  // The halves are signed: with the mouse captured, a point left of the window arrives as 65526
  // and must become -10.
  TPoint point{static_cast<int16_t>(LOWORD(msg.lParam)), static_cast<int16_t>(HIWORD(msg.lParam))};
  if (msg.hwnd) ClientToScreen(msg.hwnd, point);
  FCurrentDestination = FindTarget(point);
  // The old target is left before the new one is entered, and DragOver follows only after
  // DragEnter.
  if (FCurrentDestination.Get() != FLastDestination.Get()) {
    if (FLastDestination) OleCheck(FLastDestination->DragLeave(FDragDropInfo.Get()));
    if (FCurrentDestination) OleCheck(FCurrentDestination->DragEnter(FDragDropInfo.Get()));
    if (FActiveViewComponent && FActiveViewComponent->Document())
      if (ComPtr<IClientGUIManager> manager = GetGUIManager()) {
        manager->ShowDocument(FActiveViewComponent->Document());
        IDocumentWindow* window = nullptr;
        if (Succeeded(manager->GetCurrentDocumentForm(window)) && window) window->SetFocus();
      }
  }
  FLastDestination = FCurrentDestination;
  if (!FCurrentDestination) FDragDropInfo->SetCursor(CursorHandleOf(IDC_NO));
  if (FDragImageList) {
    // The point on the screen where the mouse is (the message's own window gives it).
    if (FDragImageList->Dragging()) {
      FDragImageList->DragMove(point);
    } else {
      // A negative hot spot sets the picture 16 pixels right of the pointer, centred on it
      // vertically.
      FDragImageList->SetDragHotSpot(TPoint{-16, FDragImageList->Height() / 2});
      FDragImageList->BeginDrag(FDesktopHandle, point);
    }
  }
  if (FCurrentDestination) OleCheck(FCurrentDestination->DragOver(FDragDropInfo.Get()));
}

// Searches outwards from the control under the point. A view component ends the search even if it
// offers no target; its document view is asked before its plain view.
ComPtr<IDragDropTarget> TDragDrop::FindTarget(TPoint screenPoint) {
  for (TControl* control = FindControl(WindowFromPoint(screenPoint)); control; control = control->Parent()) {
    if (auto* view = dynamic_cast<TViewComponent*>(control)) {
      FActiveViewComponent = view;
      if (ComPtr<IDragDropTarget> target = DropTargetOf(view->ServerDocView())) return target;
      return DropTargetOf(view->ServerView());
    }
    if (auto* target = dynamic_cast<IDragDropTarget*>(control)) return ComPtr<IDragDropTarget>(target);
    // The host's bar and sub-menu windows take drops through their drag handlers.
    if (auto* window = dynamic_cast<TWinControl*>(control); window && window->HandleAllocated())
      if (IDragDropTarget* target = xpbars::BarDragDropTargetOfWindow(window->Handle()))
        return ComPtr<IDragDropTarget>(target);
  }
  return {};
}

// Success means that the drag was started, not that anything was dropped. A null object or a
// second drag is refused.
HRESULT StartDragDrop(IDragDropObject* object) {
  return SafeCall([&] {
    if (!object) throw EOleError(E_POINTER, "No object to drag");
    if (Running()) throw EOleError(E_FAIL, "A drag is already running");
    Running() = std::make_unique<TDragDrop>(object);
    Running()->Run();
    EndRunningWhenDone();
  });
}

// Null when no drag runs. The pointer is borrowed and must not be kept, as the drag's end destroys
// the object.
TDragDrop* RunningDragDrop() { return Running().get(); }
