// The in-process drag of controls: the drag object, the target under the mouse and the capture
// window that follows the drag (drops from the desktop are the back-end's, qt/NativeDragDrop.cpp).
#include "platform/gui/DragDrop.h"

#include <algorithm>

#include "platform/gui/GuiPrivate.h"

namespace gui {

using namespace detail;

// ---- The in-process drag ----------------------------------------------------------------------

TControl* FindDragTarget(TPoint screenPos, bool allowDisabled) {
  // Climbs from the window under the point to the nearest one that belongs to a control; a chain
  // without one leaves w null and gives no target.
  TWinControl* w = nullptr;
  for (HWND h = WindowFromPoint(screenPos); h && !(w = FindControl(h));) {
    h = ParentOf(h);
  }
  if (!w || (!allowDisabled && !w->Enabled())) return nullptr;
  TControl* g = w->ControlAtPos(w->ScreenToClient(screenPos), allowDisabled);
  return g ? g : w;
}

namespace {

// State of the one running drag. The object points either into owned, the default made by
// BeginDrag, or at an object an OnStartDrag handler supplied, which this code does not delete.
struct TDragDragSession {
  TControl* control = nullptr;
  TDragObject* object = nullptr;
  std::unique_ptr<TDragObject> owned;
  bool started = false;  // the mouse went past the threshold (or the drag began at once)
  int threshold = 5;
  TPoint start;
  TControl* target = nullptr;
  bool accepted = false;
  HHOOK keyHook = nullptr;
};
std::unique_ptr<TDragDragSession> gDragSession;

// Forgets the controls of the drag that are freed meanwhile.
class TDragWatch final : public TComponent {
 public:
  TDragWatch() : TComponent(nullptr) {}
  void Notification(TComponent* component, TOperation operation) override;
};
TDragWatch& Watch() {
  static TDragWatch* watch = new TDragWatch;  // lives as long as the program
  return *watch;
}

void DragDone(bool drop);

// The hidden window that holds the capture while a drag runs.
LRESULT CaptureProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
HWND CaptureWindow() {
  static HWND window = nullptr;
  if (!IsWindow(window)) window = AllocateHWnd(CaptureProc);
  return window;
}

void SetTarget(TControl* target) {
  if (gDragSession->target == target) return;
  // The dragged control keeps the registration BeginDrag made even when it was its own target;
  // dropping it here would leave the control field dangling if it were freed mid-drag.
  if (gDragSession->target && gDragSession->target != gDragSession->control) gDragSession->target->RemoveFreeNotification(&Watch());
  gDragSession->target = target;
  if (target) target->FreeNotification(&Watch());
}

// Moves the drag to a screen point. A new target means a leave for the old one, then an enter for
// the new; an unchanged target gets a move. Any of these handlers may end the drag, which destroys
// the session behind s, so gDragSession is tested before s is used again.
void DragTo(TPoint pos) {
  TDragDragSession& s = *gDragSession;
  s.object->DragPos = pos;
  ::TObject* source = s.object->Source();
  TControl* target = FindDragTarget(pos, false);
  bool accept = false;
  if (target != s.target) {
    if (TControl* old = s.target) {
      const TPoint c = old->ScreenToClient(pos);
      bool ignored = false;
      old->DragOver(source, c.X, c.Y, TDragState::dsDragLeave, ignored);
    }
    if (!gDragSession) return;  // the leave ended the drag
    SetTarget(target);
    if (target) {
      const TPoint c = target->ScreenToClient(pos);
      target->DragOver(source, c.X, c.Y, TDragState::dsDragEnter, accept);
    }
  } else if (target) {
    const TPoint c = target->ScreenToClient(pos);
    target->DragOver(source, c.X, c.Y, TDragState::dsDragMove, accept);
  }
  if (!gDragSession) return;
  // Decided afresh at every step, since accept starts false: a target that stops accepting loses
  // the drop.
  s.accepted = target && accept;
  s.object->DragTarget = s.accepted ? target : nullptr;
}

void DragDone(bool drop) {
  if (!gDragSession) return;
  // Taken out of the global first, so the capture change caused by ReleaseCapture, or an EndDrag
  // from a handler below, finds no session and cannot finish the drag twice.
  std::unique_ptr<TDragDragSession> s = std::move(gDragSession);
  if (s->keyHook) UnhookWindowsHookEx(s->keyHook);
  if (GetCapture() == CaptureWindow()) ReleaseCapture();
  const TPoint pos = s->object->DragPos;  // where the drag's last message was
  ::TObject* source = s->object->Source();
  TControl* target = (drop && s->started && s->accepted) ? s->target : nullptr;
  // Without an accepting target the end handlers get screen coordinates; otherwise they get the
  // target's client ones.
  TPoint c = pos;
  if (target) {
    c = target->ScreenToClient(pos);
    target->DragDrop(source, c.X, c.Y);
  } else if (s->target && s->started) {
    // A started drag that is cancelled or refused still owes its last target a leave.
    const TPoint tc = s->target->ScreenToClient(pos);
    bool ignored = false;
    s->target->DragOver(source, tc.X, tc.Y, TDragState::dsDragLeave, ignored);
  }
  if (s->target && s->target != s->control) s->target->RemoveFreeNotification(&Watch());
  s->object->Finished(target, c.X, c.Y, target != nullptr);
  if (s->control) {
    s->control->RemoveFreeNotification(&Watch());
    s->control->DoEndDrag(target, c.X, c.Y);
  }
}

// The target is cleared before the dragged control is looked at because one control can be both;
// DragDone then sends no leave to the component being freed.
void TDragWatch::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != TOperation::opRemove || !gDragSession) return;
  if (component == gDragSession->target) {
    gDragSession->target = nullptr;
    gDragSession->accepted = false;
  }
  if (component == gDragSession->control) {
    gDragSession->control = nullptr;  // freed: the drag ends without its OnEndDrag
    DragDone(false);
  }
}

LRESULT CaptureProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (gDragSession) {
    switch (msg) {
      case WM_MOUSEMOVE: {
        TPoint p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};  // the capture's client coordinates
        ClientToScreen(hwnd, p);
        if (!gDragSession->started) {
          // Either axis alone can start the drag: with threshold 5 from (100, 100), moving to
          // (104, 96) changes nothing while (105, 100) starts it.
          if (std::abs(p.X - gDragSession->start.X) < gDragSession->threshold &&
              std::abs(p.Y - gDragSession->start.Y) < gDragSession->threshold)
            return 0;
          gDragSession->started = true;
        }
        DragTo(p);
        return 0;
      }
      case WM_LBUTTONUP: {
        TPoint p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, p);
        // A release away from the last handled point first updates the target, so the drop goes
        // where the button came up. If DragTo ends the drag, DragDone finds no session and
        // returns.
        if (gDragSession->started && !(p == gDragSession->object->DragPos)) DragTo(p);
        DragDone(true);
        return 0;
      }
      case WM_RBUTTONDOWN: DragDone(false); return 0;
      case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != hwnd) DragDone(false);
        return 0;
      default: break;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

TDragObject* DragObject() { return gDragSession ? gDragSession->object : nullptr; }

void TControl::BeginDrag(bool immediate, int threshold) {
  if (gDragSession) return;  // one drag at a time
  TDragObject* object = nullptr;
  // Runs before the session exists: inside OnStartDrag, Dragging is still false and DragObject
  // still null.
  DoStartDrag(object);
  auto s = std::make_unique<TDragDragSession>();
  s->control = this;
  if (!object) {
    s->owned = std::make_unique<TDragControlObject>(this);
    object = s->owned.get();
  }
  s->object = object;
  // Negative means the system's drag distance; 0 becomes 1 below, so a press without movement does
  // not start a drag that is not immediate.
  if (threshold < 0) threshold = GetSystemMetrics(SM_CXDRAG);
  s->threshold = std::max(1, threshold);
  GetCursorPos(s->start);
  s->object->DragPos = s->start;
  s->started = immediate;
  gDragSession = std::move(s);
  FreeNotification(&Watch());
  // Lets Escape cancel whichever window has the focus, as the capture brings only mouse input;
  // DragDone unhooks it.
  gDragSession->keyHook = SetWindowsHookEx(WH_KEYBOARD, [](int code, WPARAM key, LPARAM data) -> LRESULT {
    HHOOK self = gDragSession ? gDragSession->keyHook : nullptr;
    if (code == HC_ACTION && key == static_cast<WPARAM>(VK_ESCAPE) && gDragSession) {
      DragDone(false);  // Escape cancels and goes no further
      return 1;
    }
    return CallNextHookEx(self, code, key, data);
  });
  SetCapture(CaptureWindow());
  if (immediate) DragTo(gDragSession->start);
}

void TControl::EndDrag(bool drop) {
  if (Dragging()) DragDone(drop);
}

bool TControl::Dragging() const { return gDragSession && gDragSession->control == this; }

void TControl::DragOver(::TObject* source, int x, int y, TDragState state, bool& accept) {
  // Refusal is the default: without an OnDragOver handler this takes no drops.
  accept = false;
  if (OnDragOver) OnDragOver(this, source, x, y, state, accept);
}

void TControl::DragDrop(::TObject* source, int x, int y) {
  if (OnDragDrop) OnDragDrop(this, source, x, y);
}

void TControl::DoStartDrag(TDragObject*& dragObject) {
  if (OnStartDrag) OnStartDrag(this, dragObject);
}

void TControl::DoEndDrag(::TObject* target, int x, int y) {
  if (OnEndDrag) OnEndDrag(this, target, x, y);
}

namespace detail {

// A left press on a control whose DragMode is dmAutomatic starts its drag instead of reaching it.
void InstallAutomaticDrag() {
  static HHOOK hook = nullptr;
  if (hook) return;
  hook = SetWindowsHookEx(WH_MOUSE, [](int code, WPARAM msg, LPARAM data) -> LRESULT {
    const LRESULT next = CallNextHookEx(hook, code, msg, data);
    if (code != HC_ACTION || msg != WM_LBUTTONDOWN || gDragSession) return next;
    const auto* mh = reinterpret_cast<const TMouseHookStruct*>(data);
    if (mh->wHitTestCode == static_cast<UINT>(HTERROR)) return next;  // a disabled window
    TControl* control = FindDragTarget(mh->pt, false);
    if (!control || control->DragMode != TDragMode::dmAutomatic || control->IsDesigning()) return next;
    // Not immediate, so a plain click still runs OnStartDrag and OnEndDrag, but without a drop or
    // any drag-over calls. Returning 1 swallows the press, so the control sees no mouse-down.
    control->BeginDrag(false);
    return 1;
  });
}

}  // namespace detail

}  // namespace gui

