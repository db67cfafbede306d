// Windows: creation and destruction, the tree of parents, children and owners, placement, the
// window's longs, texts and region.
#include "platform/gui/qt/WindowSystem.h"

#include "base/RT_Text.h"
#include "platform/gui/qt/InputMethodPrivate.h"
#include "platform/gui/qt/LayerWindow.h"

#include <algorithm>

namespace gui {

using namespace detail;

// ---- Windows ----

HWND CreateWindowEx(DWORD exStyle, std::string_view className, std::string_view windowName, DWORD style, int x,
                    int y, int width, int height, HWND parent, TWindowProc proc, void* createParams) {
  if (!IsMainThread()) throw std::logic_error("Windows are created on the main thread");
  const bool child = (style & WS_CHILD) != 0;
  if (child && !Win(parent)) return nullptr;
  auto rec = std::make_unique<Window>();
  Window* w = rec.get();
  w->className = std::string(className);
  w->text = std::string(windowName);
  // WS_VISIBLE is held back until creation has succeeded; the ShowWindow at the end then sees a
  // real change and sends the usual messages.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->proc = proc ? std::move(proc) : TWindowProc(DefWindowProc);
  w->rect = Bounds(x, y, std::max(0, width), std::max(0, height));
  // A provisional client covering the whole window, for WM_NCCREATE; ComputeClient asks the
  // procedure for the real one afterwards.
  w->client = Rect(0, 0, w->rect.Width(), w->rect.Height());
  // The table takes ownership here. `w` stays valid because the record itself does not move, and
  // the handle has to exist before the first message is sent.
  w->self = reinterpret_cast<HWND>(Windows().Add(std::move(rec)));
  HWND h = w->self;
  {
    std::lock_guard lock(gQueueMutex);
    gLiveWindows.insert(h);
  }
  if (child) {
    w->parent = parent;
    Win(parent)->children.push_back(h);
  } else {
    // For a window that is not a child, the parent argument names its owner. A handle that does
    // not resolve leaves it unowned rather than failing the call.
    w->owner = Win(parent) ? parent : nullptr;
    w->native = std::make_unique<NativeWindow>();
    ResizeSurface(*w);
    TopLevels().push_back(h);
  }
  TCreateStruct cs{createParams, parent, height, width, y, x, static_cast<LONG>(style), std::string(windowName),
                   std::string(className), exStyle};
  // The procedure can refuse the window with 0 here or with a negative answer to WM_CREATE. Either
  // way it is taken down through DestroyWindow, so it still receives the destruction messages.
  if (!CallProc(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(h);
    return nullptr;
  }
  // The procedure may have destroyed the window while handling the message, so the record is
  // looked up again after such calls instead of trusting `w`.
  if (!(w = Win(h))) return nullptr;
  ComputeClient(*w);
  if (CallProc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) < 0) {
    DestroyWindow(h);
    return nullptr;
  }
  if (!(w = Win(h))) return nullptr;
  w->created = true;
  if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
  return h;
}

HWND AllocateHWnd(TWindowProc proc) {
  HWND h = CreateWindowEx(WS_EX_TOOLWINDOW, "TPUtilWindow", "", WS_POPUP, 0, 0, 0, 0, nullptr, std::move(proc));
  if (Window* w = Win(h)) {
    w->messageOnly = true;
    // Without a native part the window never reaches the screen and WindowFromPoint passes over
    // it, yet it keeps its handle, its messages and its place in TopLevels.
    w->native.reset();
  }
  return h;
}
void DeallocateHWnd(HWND hwnd) { DestroyWindow(hwnd); }

BOOL DestroyWindow(HWND hwnd) {
  Window* w = Win(hwnd);
  // A second call made from inside the destruction, for example by a WM_DESTROY handler, answers 0
  // here instead of starting over.
  if (!w || w->destroying) return 0;
  w->destroying = true;
  // Owned windows go first, then the window and its children.
  const std::vector<HWND> tops = TopLevels();
  // Walks a copy, since each destruction erases its window from TopLevels and may take others with
  // it; handles already gone simply do not resolve.
  for (HWND t : tops)
    if (Window* o = Win(t); o && o->owner == hwnd) DestroyWindow(t);
  if ((w = Win(hwnd)) == nullptr) return 1;
  // Has to happen while the record still has its rectangle and its parent, from which the area is
  // worked out.
  if (w->style & WS_VISIBLE) InvalidateWindowArea(*w);
  WindowLeaving(hwnd, true);
  if ((w = Win(hwnd)) == nullptr) return 1;
  CallProc(w, WM_DESTROY, 0, 0);
  if ((w = Win(hwnd)) == nullptr) return 1;
  const std::vector<HWND> children = w->children;
  // Children go between the two messages: they are destroyed after this window's WM_DESTROY and
  // before its WM_NCDESTROY. The list is copied because each child erases itself from it.
  for (HWND c : children) DestroyWindow(c);
  if ((w = Win(hwnd)) == nullptr) return 1;
  CallProc(w, WM_NCDESTROY, 0, 0);
  if ((w = Win(hwnd)) == nullptr) return 1;
  // The unlinking waits until after WM_NCDESTROY, so the procedure can use the handle in that last
  // message. Timers it set on the way are dropped here too.
  std::erase_if(gTimers, [&](const Timer& t) { return t.hwnd == hwnd; });
  ForgetComposition(hwnd);
  if (Window* p = Win(w->parent)) std::erase(p->children, hwnd);
  std::erase(TopLevels(), hwnd);
  // From here the handle no longer resolves, while `rec` keeps the record alive for the clean-up
  // of its native part.
  std::unique_ptr<Window> rec = Windows().Remove(hwnd);
  ForgetLiveWindow(hwnd);
  if (rec && rec->native) {
    rec->native->store.reset();
    rec->native->window.reset();
  }
  return 1;
}

BOOL IsWindow(HWND hwnd) { return Win(hwnd) != nullptr; }
BOOL IsWindowVisible(HWND hwnd) {
  Window* w = Win(hwnd);
  return w && IsShownOnScreen(*w);
}
BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Win(hwnd);
  return w && !(w->style & WS_DISABLED);
}
// Answers whether the window was disabled before the call, not whether the call worked.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  const BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  // Nothing changes, so no WM_ENABLE is sent: enabling an enabled window compares 1 with 1 and
  // returns 0.
  if (!!enable == !wasDisabled) return wasDisabled;
  if (!enable) {
    // A disabled window gives up the mouse and the keyboard.
    if (gCapture && (gCapture == hwnd || IsChild(hwnd, gCapture))) SendMessage(gCapture, WM_CANCELMODE, 0, 0);
    if (gFocus && (gFocus == hwnd || IsChild(hwnd, gFocus))) SetFocus(nullptr);
    // Cancelling the capture and moving the focus both send messages, during which the window may
    // have been destroyed.
    if (!(w = Win(hwnd))) return wasDisabled;
  }
  if (enable) w->style &= ~WS_DISABLED; else w->style |= WS_DISABLED;
  CallProc(w, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

// Follows parents at any depth but not owners, and a window is not its own child.
BOOL IsChild(HWND parent, HWND hwnd) {
  for (Window* w = Win(hwnd); w && w->parent; w = Win(w->parent))
    if (w->parent == parent) return 1;
  return 0;
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  const bool was = (w->style & WS_VISIBLE) != 0;
  const bool show = cmd != SW_HIDE;
  // A top-level window marked visible whose native window has not been shown yet still goes on;
  // any other call that changes nothing stops here.
  if (show == was && !(show && IsTopLevel(*w) && w->native && !w->native->shownNatively)) return was;
  const bool activate = cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWNA && cmd != SW_SHOWMINNOACTIVE && cmd != SW_HIDE &&
                        !(w->exStyle & WS_EX_NOACTIVATE);
  if (show != was) CallProc(w, WM_SHOWWINDOW, show ? 1 : 0, 0);
  if (!(w = Win(hwnd))) return was;
  // The style bit, the native window and the activation all change in SetWindowPos; the zeros are
  // ignored because of the no-move and no-size flags.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) |
                   (activate ? 0 : SWP_NOACTIVATE));
  return was;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  TWindowPos pos{hwnd, after, x, y, cx, cy, flags};
  // The real position and size are filled in, so that WM_WINDOWPOSCHANGING shows the procedure
  // true values. It may edit them, flags included, so the code after the message reads `pos` and
  // not the arguments.
  if (flags & SWP_NOMOVE) { pos.x = w->rect.Left; pos.y = w->rect.Top; }
  if (flags & SWP_NOSIZE) { pos.cx = w->rect.Width(); pos.cy = w->rect.Height(); }
  if (!(flags & SWP_NOSENDCHANGING)) CallProc(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  if (!(w = Win(hwnd))) return 0;
  // Clamped after the message, since the procedure may have put a negative size in.
  pos.cx = std::max(0, pos.cx);
  pos.cy = std::max(0, pos.cy);
  const TRect newRect = Bounds(pos.x, pos.y, pos.cx, pos.cy);
  const bool moved = newRect.TopLeft() != w->rect.TopLeft();
  const bool sized = newRect.Width() != w->rect.Width() || newRect.Height() != w->rect.Height();
  const bool zorder = !(pos.flags & SWP_NOZORDER);
  // Showing and hiding count only as real transitions; asking to show a visible window leaves both
  // false.
  const bool showing = (pos.flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE);
  const bool hiding = (pos.flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE);
  if (hiding) {
    w->style &= ~WS_VISIBLE;  // no longer a candidate for the activation that moves on
    WindowLeaving(hwnd, false);
    if (!(w = Win(hwnd))) return 0;
    // Set again so that the code below still treats the window as visible and invalidates the area
    // it leaves; the bit is cleared for good further down.
    w->style |= WS_VISIBLE;
  }
  // A child is drawn in its top-level window's surface, so the area it leaves must be repainted.
  // This has to come before the new rectangle is stored, as the old one gives the area.
  if (w->style & WS_VISIBLE && (moved || sized || zorder || hiding || (pos.flags & SWP_FRAMECHANGED)) && !IsTopLevel(*w))
    InvalidateWindowArea(*w);
  w->rect = newRect;
  // SWP_FRAMECHANGED asks for the client again even at the same size, as a changed frame alters
  // it.
  if (sized || (pos.flags & SWP_FRAMECHANGED)) ComputeClient(*w);
  if (!(w = Win(hwnd))) return 0;
  if (zorder) {
    std::vector<HWND>& list = IsTopLevel(*w) ? TopLevels() : Win(w->parent)->children;
    // Taken out first, so that the place of the other window is looked up in the list without this
    // one.
    std::erase(list, hwnd);
    if (pos.hwndInsertAfter == HWND_BOTTOM) list.insert(list.begin(), hwnd);
    else if (pos.hwndInsertAfter == HWND_TOP || pos.hwndInsertAfter == HWND_TOPMOST || pos.hwndInsertAfter == HWND_NOTOPMOST ||
             !Win(pos.hwndInsertAfter))
      list.push_back(hwnd);
    else {
      auto it = std::find(list.begin(), list.end(), pos.hwndInsertAfter);
      // The list runs bottom to top, so inserting before the named window puts this one just below
      // it: in {A, B, C}, placing A after C gives {B, A, C}. A window that is not in this list,
      // such as another parent's child, sends it to the top.
      list.insert(it == list.end() ? list.end() : it, hwnd);  // below the window named
    }
    if (pos.hwndInsertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (pos.hwndInsertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
  }
  if (showing) w->style |= WS_VISIBLE;
  if (hiding) w->style &= ~WS_VISIBLE;
  if (IsTopLevel(*w) && w->native) {
    if (w->exStyle & WS_EX_LAYERED) BeforeNativePlacement(*w, showing || ((moved || sized) && (w->style & WS_VISIBLE)));
    if (sized || (pos.flags & SWP_FRAMECHANGED)) ResizeSurface(*w);
    if (showing || (w->style & WS_VISIBLE && !w->native->shownNatively && !hiding)) {
      EnsureNativeWindow(*w);
      // The whole surface is marked dirty, so that the newly shown native window gets its full
      // contents.
      w->native->dirty = QRegion(0, 0, w->native->surface->width, w->native->surface->height);
      if (!(pos.flags & SWP_NOACTIVATE)) {
        w->native->window->show();
        w->native->window->requestActivate();
      } else {
        const bool accepts = !(w->native->window->flags() & Qt::WindowDoesNotAcceptFocus);
        // The flag is set only around show(), to keep the platform from giving the window the
        // focus as it appears; afterwards it can be activated as usual. A window that already had
        // the flag keeps it.
        if (accepts) w->native->window->setFlag(Qt::WindowDoesNotAcceptFocus, true);
        w->native->window->show();
        if (accepts) w->native->window->setFlag(Qt::WindowDoesNotAcceptFocus, false);
      }
      w->native->shownNatively = true;
    }
    if (w->native->window) {
      if (moved || sized) UpdateNativeGeometry(*w);
      if (zorder && w->native->shownNatively) w->native->window->raise();
      if (pos.flags & SWP_FRAMECHANGED) w->native->window->setFlags(FlagsFor(*w));
    }
    if (hiding && w->native->window) {
      w->native->window->hide();
      w->native->shownNatively = false;
    }
    // The platform was already asked through requestActivate above, so only the layer's own
    // activation is done here.
    if (showing && !(pos.flags & SWP_NOACTIVATE) && CanActivate(*w) && !(w->exStyle & WS_EX_NOACTIVATE))
      ActivateInternal(hwnd, WA_ACTIVE, false);
    if (!(w = Win(hwnd))) return 0;
  } else if (w->style & WS_VISIBLE && !(pos.flags & SWP_NOREDRAW)) {
    // The second half of a child's move: the area it now covers. SWP_NOREDRAW skips this one, but
    // not the invalidation of the old area.
    InvalidateWindowArea(*w);
  }
  // Read back from the record, since messages sent above may have led to another move.
  pos.x = w->rect.Left;
  pos.y = w->rect.Top;
  CallProc(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return 1;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

namespace {
struct DeferList {
  std::vector<TWindowPos> items;
};
THandleTable<DeferList>& Defers() {
  static THandleTable<DeferList> t(THandleKind::DeferPos);
  return t;
}
}  // namespace

// The expected count is ignored; the list grows as needed.
HDWP BeginDeferWindowPos(int) { return reinterpret_cast<HDWP>(Defers().Add(std::make_unique<DeferList>())); }
HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  DeferList* d = Defers().Get(info);
  if (!d || !Win(hwnd)) return nullptr;
  // Only noted here: the window neither moves nor hears of it until EndDeferWindowPos.
  d->items.push_back({hwnd, insertAfter, x, y, cx, cy, flags});
  return info;
}
BOOL EndDeferWindowPos(HDWP info) {
  std::unique_ptr<DeferList> d = Defers().Remove(info);
  if (!d) return 0;
  // Applied one after another in the order given, each with its own messages. A window destroyed
  // in the meantime is passed over, as SetWindowPos answers 0 for it. The list left the table
  // beforehand, so a handler cannot add to it.
  for (const TWindowPos& p : d->items) SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags);
  return 1;
}

static TPoint ScreenOriginOf(const Window& w) {  // of the window rectangle
  const Window* top = TopLevelOf(const_cast<Window*>(&w));
  const TRect wr = WindowRectInSurface(w);
  // Only a top-level rectangle is in screen coordinates: with the top-level window at (200, 100),
  // a child at (18, 50) in the surface starts at (218, 150).
  return {top->rect.Left + wr.Left, top->rect.Top + wr.Top};
}

BOOL GetWindowRect(HWND hwnd, TRect& rect) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  const TPoint o = ScreenOriginOf(*w);
  rect = Bounds(o.X, o.Y, w->rect.Width(), w->rect.Height());
  return 1;
}
BOOL GetClientRect(HWND hwnd, TRect& rect) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  rect = Rect(0, 0, w->client.Width(), w->client.Height());
  return 1;
}
BOOL GetWindowInfo(HWND hwnd, TWindowInfo& info) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  GetWindowRect(hwnd, info.rcWindow);
  // The stored client is relative to the window's corner, so it is moved by the screen position
  // just found.
  info.rcClient = w->client;
  info.rcClient.Offset(info.rcWindow.Left, info.rcWindow.Top);
  info.dwStyle = w->style;
  info.dwExStyle = w->exStyle;
  return 1;
}
BOOL ClientToScreen(HWND hwnd, TPoint& p) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  const TPoint o = ScreenOriginOf(*w);
  p.X += o.X + w->client.Left;
  p.Y += o.Y + w->client.Top;
  return 1;
}
BOOL ScreenToClient(HWND hwnd, TPoint& p) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  const TPoint o = ScreenOriginOf(*w);
  p.X -= o.X + w->client.Left;
  p.Y -= o.Y + w->client.Top;
  return 1;
}
int MapWindowPoints(HWND from, HWND to, TPoint* points, UINT count) {
  // `a` and `b` become the screen origins of the two client areas; a null window stands for the
  // screen and leaves (0, 0). From (300, 200) to (250, 180), the point (5, 5) becomes (55, 25).
  TPoint a{0, 0}, b{0, 0};
  if (from) ClientToScreen(from, a);
  if (to) ClientToScreen(to, b);
  for (UINT i = 0; i < count; ++i) {
    points[i].X += a.X - b.X;
    points[i].Y += a.Y - b.Y;
  }
  // The shift is packed with 16 bits for each axis, so a larger one is cut in the answer but not
  // in the points.
  return MAKELPARAM(a.X - b.X, a.Y - b.Y);
}
HWND GetParent(HWND hwnd) {
  Window* w = Win(hwnd);
  // A top-level window has no parent, so its owner is given instead; detail::ParentOf answers null
  // there.
  return w ? (w->parent ? w->parent : w->owner) : nullptr;
}
HWND GetAncestorRoot(HWND hwnd) {
  Window* t = TopLevelOf(Win(hwnd));
  return t ? t->self : nullptr;
}

HWND SetParent(HWND hwnd, HWND newParent) {
  Window* w = Win(hwnd);
  // Refuses a parent that lies inside the window itself, which would close the tree into a loop
  // that the walks up the parents never leave.
  if (!w || hwnd == newParent || (newParent && (IsChild(hwnd, newParent) || !Win(newParent)))) return nullptr;
  HWND old = w->parent;
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  if (wasVisible) InvalidateWindowArea(*w);
  // A window is listed either in its parent's children or in TopLevels; erasing from both covers
  // either starting point.
  if (Window* p = Win(w->parent)) std::erase(p->children, hwnd);
  std::erase(TopLevels(), hwnd);
  if (newParent) {
    w->parent = newParent;
    w->owner = nullptr;
    w->style = (w->style | WS_CHILD) & ~WS_POPUP;
    if (w->native) {
      if (w->native->window) w->native->window->hide();
      // A child draws in the surface of its new top-level window, so its own native window goes.
      // The rectangle's numbers are kept and now count from the new parent's client.
      w->native.reset();
    }
    Win(newParent)->children.push_back(hwnd);
  } else {
    w->parent = nullptr;
    w->style &= ~WS_CHILD;
    w->native = std::make_unique<NativeWindow>();
    ResizeSurface(*w);
    TopLevels().push_back(hwnd);
    if (wasVisible) {
      // Cleared so that ShowWindow sees a change and takes the full path that creates and shows
      // the native window, here without activating it.
      w->style &= ~WS_VISIBLE;
      ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    }
  }
  if (newParent && wasVisible) InvalidateWindowArea(*w);
  // Null for a window that was top-level, so a null answer alone does not tell failure from
  // success.
  return old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  Window* w = Win(hwnd);
  if (!w) return nullptr;
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.back();
  if (cmd == GW_OWNER) return w->owner;
  const std::vector<HWND>& list = IsTopLevel(*w) ? TopLevels() : Win(w->parent)->children;
  auto it = std::find(list.begin(), list.end(), hwnd);
  // The z-order walk runs from the top (last in our list) down.
  switch (cmd) {
    case GW_HWNDFIRST: return list.empty() ? nullptr : list.back();
    case GW_HWNDLAST: return list.empty() ? nullptr : list.front();
    // In the list {A, B, C}, C is on top: the next window after B is A, the previous one is C, and
    // A has no next.
    case GW_HWNDNEXT: return it == list.begin() ? nullptr : *(it - 1);
    case GW_HWNDPREV: return (it + 1 >= list.end()) ? nullptr : *(it + 1);
    default: return nullptr;
  }
}
HWND GetTopWindow(HWND hwnd) {
  if (!hwnd) return TopLevels().empty() ? nullptr : TopLevels().back();
  return GetWindow(hwnd, GW_CHILD);
}
HWND GetDesktopWindow() { return nullptr; }

HWND ChildWindowFromPoint(HWND parent, TPoint p) {
  Window* w = Win(parent);
  if (!w) return nullptr;
  // Goes from the topmost child down and looks at direct children only. The point is in client
  // coordinates, as the children's rectangles are, and disabled children count.
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    Window* c = Win(*it);
    if (c && (c->style & WS_VISIBLE) && c->rect.Contains(p)) return *it;
  }
  return Rect(0, 0, w->client.Width(), w->client.Height()).Contains(p) ? parent : nullptr;
}

HWND WindowFromPoint(TPoint sp) {
  const std::vector<HWND>& tops = TopLevels();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Window* t = Win(*it);
    if (!t || !t->native || !(t->style & WS_VISIBLE) || !t->rect.Contains(sp)) continue;
    // A layered window that is also transparent lets the mouse through, so the search goes on with
    // the windows below it.
    if ((t->exStyle & WS_EX_LAYERED) && (t->exStyle & WS_EX_TRANSPARENT)) continue;
    return DeepestChildAt(*it, QPoint(sp.X - t->rect.Left, sp.Y - t->rect.Top));
  }
  return nullptr;
}

LONG GetWindowLong(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtr(hwnd, index)); }
LONG SetWindowLong(HWND hwnd, int index, LONG value) { return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value)); }
intptr_t GetWindowLongPtr(HWND hwnd, int index) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  switch (index) {
    // The cast through LONG gives a style with its top bit set as a negative number, also where
    // intptr_t has 64 bits.
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_ID: return w->id;
    case GWL_USERDATA: return w->userData;
    case GWLP_HWNDPARENT: return reinterpret_cast<intptr_t>(w->owner);
    default: return 0;
  }
}
intptr_t SetWindowLongPtr(HWND hwnd, int index, intptr_t value) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  intptr_t old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWL_STYLE: {
      const DWORD keepVisible = w->style & WS_VISIBLE;
      // WS_VISIBLE cannot be changed this way; it goes through ShowWindow or SetWindowPos, which
      // also handle the native window and the activation.
      w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | keepVisible;
      break;
    }
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); break;
    case GWL_ID: w->id = static_cast<LONG>(value); break;
    case GWL_USERDATA: w->userData = value; break;
    case GWLP_HWNDPARENT: {
      HWND owner = reinterpret_cast<HWND>(value);
      // A child, the window itself as owner or a dead handle changes nothing, yet the old owner is
      // answered just as on success.
      if (!IsTopLevel(*w) || owner == hwnd || (owner && !Win(owner))) return old;
      w->owner = owner;
      // The native window stays above its owner's.
      if (QWindow* q = NativeWindowOf(*w)) {
        Window* ot = owner ? TopLevelOf(Win(owner)) : nullptr;
        q->setTransientParent(ot ? NativeWindowOf(*ot) : nullptr);
      }
      break;
    }
    default: return 0;
  }
  return old;
}

TWindowProc SetWindowProc(HWND hwnd, TWindowProc proc) {
  Window* w = Win(hwnd);
  if (!w || !proc) return nullptr;
  // The old procedure is handed to the caller, who can pass messages on to it through
  // CallWindowProc. An empty new one is refused above, leaving the current one in place.
  TWindowProc old = std::move(w->proc);
  w->proc = std::move(proc);
  return old;
}
TWindowProc GetWindowProc(HWND hwnd) {
  Window* w = Win(hwnd);
  return w ? w->proc : nullptr;
}
LRESULT CallWindowProc(const TWindowProc& proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // An empty procedure falls back to the default handling.
  if (!proc) return DefWindowProc(hwnd, msg, wParam, lParam);
  return proc(hwnd, msg, wParam, lParam);
}

namespace detail {
int CopyToBuffer(const std::string& text, char* buffer, int size) {
  return size <= 0 ? 0 : static_cast<int>(CopyUtf8ToBuffer(text, buffer, static_cast<std::size_t>(size)));
}
}  // namespace detail

BOOL SetWindowText(HWND hwnd, std::string_view text) {
  // WM_SETTEXT carries a plain pointer to zero-terminated text, which a string_view need not be;
  // the copy lives until the message has been answered.
  const std::string copy(text);
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str())) != 0;
}
int GetWindowText(HWND hwnd, char* buffer, int size) {
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(std::max(size, 0)), reinterpret_cast<LPARAM>(buffer)));
}
int GetWindowTextLength(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }
std::string GetWindowTextString(HWND hwnd) {
  const int n = GetWindowTextLength(hwnd);
  // One byte more than the length leaves room for the closing zero: "abc" gets 4 bytes. The string
  // is then cut to the count that WM_GETTEXT answers.
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  s.resize(static_cast<std::size_t>(GetWindowText(hwnd, s.data(), n + 1)));
  return s;
}
int GetClassName(HWND hwnd, char* buffer, int size) {
  Window* w = Win(hwnd);
  return w ? CopyToBuffer(w->className, buffer, size) : 0;
}
std::string GetClassNameString(HWND hwnd) {
  Window* w = Win(hwnd);
  return w ? w->className : std::string();
}
void SetClassBackground(HWND hwnd, HBRUSH brush) {
  if (Window* w = Win(hwnd)) w->classBrush = brush;
}

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  // The area is invalidated under the old shape here and under the new one below, so both what is
  // uncovered and what is newly covered get repainted.
  if (w->style & WS_VISIBLE) InvalidateWindowArea(*w);
  if (GdiRegion* r = Region(rgn)) {
    // The record keeps its own region and the handle is deleted, so the caller must not use `rgn`
    // after a successful call. A null handle takes the window's region away.
    w->windowRgn = r->region;
    DeleteObject(rgn);  // the system owns it now
  } else {
    w->windowRgn.reset();
  }
  // An empty region removes the native window's mask.
  if (w->native && w->native->window) w->native->window->setMask(w->windowRgn ? *w->windowRgn : QRegion());
  if (redraw && (w->style & WS_VISIBLE)) InvalidateWindowArea(*w);
  return 1;
}
int GetWindowRgn(HWND hwnd, HRGN rgn) {
  Window* w = Win(hwnd);
  GdiRegion* r = Region(rgn);
  // A window without a region of its own also answers ERROR_REGION, and `rgn` is left as it was.
  if (!w || !r || !w->windowRgn) return ERROR_REGION;
  r->region = *w->windowRgn;
  return r->region.rectCount() > 1 ? COMPLEXREGION : (r->region.isEmpty() ? NULLREGION : SIMPLEREGION);
}

}  // namespace gui
