// The native windows of top-level windows: Qt windows with a backing store that show the window's
// surface, and that turn Qt's input and window-system events into the layer's raw input.
#include "platform/gui/qt/WindowSystem.h"

#include <QtGui/QCursor>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>

#include <algorithm>

#include "platform/gui/qt/InputMethodPrivate.h"
#include "platform/gui/qt/LayerWindow.h"

namespace gui {
namespace detail {

// Turns Qt's events for a top-level window into queued messages, and shows the window's surface
// through a backing store. Input passes through QueueMouse and QueueKey into gPosted, guarded by
// gQueueMutex, while expose and update requests lead straight to FlushNative. The caret is
// inverted onto the store during a flush and stays out of the surface. EnsureNativeWindow creates
// the Qt window and its store, but the bitmap comes from ResizeSurface, which must have run before
// a shown window is flushed because FlushNative reads the surface unchecked.
bool TLayerWindow::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::Expose:
    case QEvent::UpdateRequest:
      if (isExposed()) {
        if (detail::Window* w = Win(FHwnd)) FlushNative(*w, QRegion(0, 0, width(), height()));
      }
      return true;
    case QEvent::Close:
      // The request is only posted and the Qt event ignored, so Qt leaves the window open until
      // the handling of SC_CLOSE decides.
      PostMessage(FHwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      e->ignore();
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(e);
      UINT m = WM_MOUSEMOVE;
      const bool press = e->type() == QEvent::MouseButtonPress;
      if (e->type() != QEvent::MouseMove) {
        switch (me->button()) {
          case Qt::LeftButton: m = press ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
          case Qt::RightButton: m = press ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
          case Qt::MiddleButton: m = press ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
          // Presses of further buttons are swallowed without a message.
          default: return true;
        }
      }
      QueueMouse(m, me->position().toPoint(), me->globalPosition().toPoint(), me->buttons(), me->modifiers(), 0);
      return true;
    }
    case QEvent::MouseButtonDblClick:
      return true;  // double clicks are the layer's own
    case QEvent::Leave: {
      const QPoint g = QCursor::pos();
      // A leave event has no position, so the pointer is asked for. The packed point is in screen
      // coordinates, unlike the window coordinates QueueMouse packs.
      PostInput(TMsg{FHwnd, WM_MOUSELEAVE, 0, MAKELPARAM(g.x(), g.y()), 0, {}});
      return QWindow::event(e);
    }
    case QEvent::Wheel: {
      auto* we = static_cast<QWheelEvent*>(e);
      QueueMouse(WM_MOUSEWHEEL, we->position().toPoint(), we->globalPosition().toPoint(), we->buttons(),
                 we->modifiers(), we->angleDelta().y());
      return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      QueueKey(static_cast<QKeyEvent*>(e), e->type() == QEvent::KeyPress);
      return true;
    case QEvent::InputMethodQuery: {
      auto* q = static_cast<QInputMethodQueryEvent*>(e);
      if (q->queries() & Qt::ImEnabled) q->setValue(Qt::ImEnabled, true);
      if (q->queries() & Qt::ImCursorRectangle) {
        // The composition window the focused window asked for, else the caret.
        QRect rect;
        detail::Window* focus = gFocus ? Win(gFocus) : nullptr;
        // The composition rectangle counts only when the focus lies inside this top-level window.
        // It is relative to the focused client area, so it is shifted into window coordinates for
        // Qt.
        if (focus && TopLevelOf(focus) == Win(FHwnd) && detail::CompositionCursorRect(gFocus, rect)) {
          const TRect cr = ClientRectInSurface(*focus);
          q->setValue(Qt::ImCursorRectangle, rect.translated(cr.Left, cr.Top));
        } else {
          q->setValue(Qt::ImCursorRectangle, CaretRectInWindow());
        }
      }
      if (q->queries() & Qt::ImFont) {
        QFont font;
        if (gFocus && detail::CompositionFont(gFocus, font)) q->setValue(Qt::ImFont, font);
      }
      q->accept();
      return true;
    }
    case QEvent::InputMethod: {
      auto* ie = static_cast<QInputMethodEvent*>(e);
      // Text still being composed is not forwarded: an event without a commit string queues
      // nothing.
      const std::u16string commit = ie->commitString().toStdU16String();
      if (!commit.empty()) {
        {
          // The text travels in gImeResults beside its entry. Both are pushed under one lock, so a
          // reader holding the lock cannot find the entry without its text.
          std::lock_guard lock(gQueueMutex);
          gImeResults.push_back(commit);
          QueueEntry entry{TMsg{FHwnd, WM_IME_COMPOSITION, 0, GCS_RESULTSTR, static_cast<DWORD>(NowMs()), gCursorPos}};
          entry.rawKey = true;
          entry.imeResult = true;
          gPosted.push_back(std::move(entry));
        }
        WakePump();
      }
      ie->accept();
      return true;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      PostInput(TMsg{FHwnd, LM_NATIVEACTIVATE, e->type() == QEvent::FocusIn ? 1u : 0u, 0, 0, {}});
      return QWindow::event(e);
    case QEvent::Move:
    case QEvent::Resize:
      // UpdateNativeGeometry sets this flag around its own setGeometry call, so changes the layer
      // makes itself are not reported back to it during that call. Otherwise the position goes
      // into wParam and the size into lParam, 16 bits for each number.
      if (!FSettingGeometry) {
        const QRect g = geometry();
        TMsg msg{FHwnd, LM_NATIVEGEOMETRY, static_cast<WPARAM>(MAKELPARAM(g.x(), g.y())),
                 MAKELPARAM(g.width(), g.height()), 0, {}};
        PostInput(msg);
      }
      return QWindow::event(e);
    default:
      return QWindow::event(e);
  }
}

// A key with a virtual code becomes one entry that carries its characters along. A key without one
// posts its characters directly, and its release posts nothing because text is gathered only on
// press.
void TLayerWindow::QueueKey(QKeyEvent* ke, bool down) {
  const Qt::KeyboardModifiers mods = ke->modifiers();
  const int vk = VirtualKeyFromQt(ke->key(), mods.testFlag(Qt::KeypadModifier));
  // Ctrl and Alt together do not count as Alt, so characters typed with AltGr, which can arrive as
  // that pair, stay ordinary characters.
  const bool alt = mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::ControlModifier);
  std::u16string text;
  // Printable characters, backspace, tab, enter and escape pass. Other codes from 1 to 26 pass
  // only with Ctrl: Ctrl+A gives 1 and is kept, while 0 and 28 to 31 are dropped.
  if (down)
    for (char16_t u : ke->text().toStdU16String())
      if (u >= 32 || u == 8 || u == 9 || u == 13 || u == 27 || (u >= 1 && u <= 26 && mods.testFlag(Qt::ControlModifier)))
        text.push_back(u);
  {
    std::lock_guard lock(gQueueMutex);
    const DWORD now = static_cast<DWORD>(NowMs());
    if (vk == 0) {
      // No key code (a character of the keyboard layout only): its characters alone.
      for (char16_t u : text) gPosted.push_back({TMsg{FHwnd, alt ? WM_SYSCHAR : WM_CHAR, u, 1, now, gCursorPos}, false, true});
    } else {
      // Alt itself and F10 (VK_F1 + 9) are system keys even with no modifier held.
      const bool sys = alt || vk == VK_MENU || vk == VK_F1 + 9;
      // The low bits hold a repeat count of 1, bit 30 says the key was already down and bit 31
      // that it is going up. Without Alt, a first press gives 1, an auto-repeat 0x40000001 and a
      // release 0xC0000001.
      LPARAM data = 1;
      if (alt) data |= AltMask;
      if (!down) data |= LPARAM{1} << 30 | LPARAM{1} << 31;
      else if (ke->isAutoRepeat()) data |= LPARAM{1} << 30;
      const UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
      QueueEntry entry{TMsg{FHwnd, msg, static_cast<WPARAM>(vk), data, now, gCursorPos}};
      entry.rawKey = true;
      entry.text = std::move(text);
      gPosted.push_back(std::move(entry));
    }
  }
  // The lock's scope has ended here, so a pump that wakes at once does not wait for this thread to
  // release it.
  WakePump();
}
void TLayerWindow::QueueMouse(UINT m, QPoint p, QPoint g, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods,
                              int wheel) {
  // The window manager holds the pointer while it sizes the window: pointer input here means it
  // has finished.
  if (detail::Window* w = Win(FHwnd)) EndNativeSizing(*w);
  WPARAM keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (mods & Qt::ControlModifier) keys |= MK_CONTROL;
  // The delta is cut to 16 bits before widening, so a negative one cannot spread its sign over the
  // higher bits: -120 becomes 0xFF88 and lands as 0xFF880000 above the key flags.
  if (m == WM_MOUSEWHEEL) keys |= static_cast<WPARAM>(static_cast<uint16_t>(wheel)) << 16;
  // The screen point is the one the window system gave with the event: by the time the event is
  // handled the window may have moved (a feedback window following the pointer during a drag).
  TMsg msg{FHwnd, m, keys, MAKELPARAM(p.x(), p.y()), 0, TPoint{g.x(), g.y()}};
  // Key entries carry no position of their own from Qt; QueueKey stamps them with this last
  // pointer position.
  gCursorPos = msg.pt;
  std::lock_guard lock(gQueueMutex);
  msg.time = static_cast<DWORD>(NowMs());
  gPosted.push_back({msg, true});
}

// Null both for a window without a native part and for one whose Qt window has not been created
// yet.
QWindow* NativeWindowOf(const Window& top) { return top.native ? top.native->window.get() : nullptr; }

bool IsNativeWindowExposed(HWND hwnd) {
  const Window* w = Win(hwnd);
  const QWindow* q = w ? NativeWindowOf(*w) : nullptr;
  return q && q->isExposed();
}

// ---- Caret drawing ----

// The caret rectangle in the surface of its owner's top-level window (empty when hidden).
static QRect CaretRectInSurface(const Window& top) {
  if (!gCaret || gCaret->hideLevel > 0) return {};
  Window* owner = Win(gCaret->owner);
  if (!owner || TopLevelOf(owner) != &top) return {};
  const TRect cr = ClientRectInSurface(*owner);
  // Clipping uses the bounding rectangle of the visible region, so a caret partly outside its
  // client area is cut to what can show.
  return QRect(cr.Left + gCaret->pos.X, cr.Top + gCaret->pos.Y, gCaret->width, gCaret->height) &
         VisibleRegion(*owner, true).boundingRect();
}

// Unlike CaretRectInSurface this ignores the hide level and the clipping, so an input method still
// gets a position while the caret is hidden.
QRect TLayerWindow::CaretRectInWindow() const {
  detail::Window* w = Win(FHwnd);
  if (!w || !gCaret) return {};
  detail::Window* owner = Win(gCaret->owner);
  if (!owner || TopLevelOf(owner) != w) return {};
  const TRect cr = ClientRectInSurface(*owner);
  return QRect(cr.Left + gCaret->pos.X, cr.Top + gCaret->pos.Y, gCaret->width, gCaret->height);
}

// Flushes the caret's rectangle from the surface, which holds no caret. FlushNative adds it again
// only if blinkOn is set, so the same call both shows and erases it, and blinkOn must be changed
// before the call.
void FlushCaret() {
  if (!gCaret) return;
  Window* owner = Win(gCaret->owner);
  Window* top = owner ? TopLevelOf(owner) : nullptr;
  if (!top) return;
  const TRect cr = ClientRectInSurface(*owner);
  FlushNative(*top, QRegion(cr.Left + gCaret->pos.X, cr.Top + gCaret->pos.Y, gCaret->width, gCaret->height));
}

void FlushNative(Window& top, const QRegion& region) {
  NativeWindow* n = top.native.get();
  // Nothing is lost by returning here: the pixels stay in the surface, and the Expose event
  // flushes the whole window later.
  if (!n || !n->window || !n->shownNatively || !n->window->isExposed()) return;
  const QSize size(n->surface->width, n->surface->height);
  // The store follows the surface's size, not the window's, so one rectangle addresses the same
  // pixels in both.
  if (n->store->size() != size) n->store->resize(size);
  QRegion r = region & QRect(QPoint(0, 0), size);
  if (r.isEmpty()) return;
  TSurface s = n->surface->ReadSurface();
  // The image wraps the surface's memory without copying, so the surface must not be replaced
  // before the drawing below is done.
  const QImage raw(s.bits, s.width, s.height, static_cast<qsizetype>(s.stride), QImage::Format_ARGB32_Premultiplied);
  const bool layered = (top.exStyle & WS_EX_LAYERED) != 0;
  const QImage image = layered ? LayeredDisplayImage(top, raw) : raw;
  n->store->beginPaint(r);
  if (QPaintDevice* dev = n->store->paintDevice()) {
    // A store without alpha takes an ordinary window's pixels as an opaque image of its own format:
    // Qt copies those rows instead of blending them in a pool of threads.
    const bool opaqueStore = !layered && dev->devType() == QInternal::Image &&
                             static_cast<const QImage*>(dev)->format() == QImage::Format_RGB32;
    const QImage shown =
        opaqueStore ? QImage(s.bits, s.width, s.height, static_cast<qsizetype>(s.stride), QImage::Format_RGB32) : image;
    QPainter p(dev);
    // Source mode replaces the old pixels. Blending would let earlier content show through the
    // translucent parts of a layered window.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rc : r) p.drawImage(rc, shown, rc);
    // The caret is drawn over what is flushed, never into the surface.
    const QRect caret = gCaret && gCaret->blinkOn ? CaretRectInSurface(top) & r.boundingRect() : QRect();
    if (!caret.isEmpty()) {
      // Inverting twice restores the original, so the fill is limited to the pixels just redrawn.
      // Outside them an earlier caret may still stand in the store and would be wiped out.
      p.setClipRegion(r);
      p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      p.fillRect(caret, Qt::white);
    }
  }
  // The painter has gone out of scope by now; Qt needs painting on the store's device finished
  // before endPaint.
  n->store->endPaint();
  n->store->flush(r);
}

Qt::WindowFlags FlagsFor(const Window& w) {
  Qt::WindowFlags f = Qt::Window;
  // WS_CAPTION is made of two bits, so the comparison needs both; a plain border does not count as
  // a caption.
  const bool decorated = (w.style & WS_CAPTION) == WS_CAPTION || (w.style & WS_THICKFRAME);
  // A popup without a full caption is frameless even with WS_THICKFRAME, although that style alone
  // counts as decorated.
  if (!decorated || w.ownFrame || (w.style & WS_POPUP && (w.style & WS_CAPTION) != WS_CAPTION)) f |= Qt::FramelessWindowHint;
  if (w.exStyle & WS_EX_TOOLWINDOW) f |= Qt::Tool;
  if (w.exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
  if (w.exStyle & WS_EX_NOACTIVATE) f |= Qt::WindowDoesNotAcceptFocus;
  if (w.exStyle & WS_EX_NOSHADOW) f |= Qt::NoDropShadowWindowHint;
  if ((w.exStyle & WS_EX_LAYERED) && (w.exStyle & WS_EX_TRANSPARENT)) f |= Qt::WindowTransparentForInput;
  return f;
}

void UpdateNativeGeometry(Window& w) {
  if (!w.native || !w.native->window) return;
  TLayerWindow* q = w.native->window.get();
  q->FSettingGeometry = true;
  // An empty rectangle still gives a native window of 1 by 1, while w.rect keeps its real size.
  q->setGeometry(w.rect.Left, w.rect.Top, std::max(1, w.rect.Width()), std::max(1, w.rect.Height()));
  q->FSettingGeometry = false;
}

void EnsureNativeWindow(Window& w) {
  // Repeated calls are harmless: an existing Qt window is kept as it is.
  if (w.messageOnly || !w.native || w.native->window) return;
  EnsureApplication();
  auto q = std::make_unique<TLayerWindow>(w.self);
  q->setFlags(FlagsFor(w));
  q->setTitle(QString::fromStdString(w.text));
  if (Window* o = Win(w.owner)) {
    Window* ot = TopLevelOf(o);
    // An owner that has no Qt window yet is not created here; the new window then simply gets no
    // transient parent.
    if (ot && ot->native && ot->native->window) q->setTransientParent(ot->native->window.get());
  }
  if (w.exStyle & WS_EX_LAYERED) PrepareLayeredNative(w, *q);
  w.native->store = std::make_unique<QBackingStore>(q.get());
  // The store keeps pointing at the same object, since the move hands over ownership only. It must
  // come before the calls below, which return at once while native->window is empty.
  w.native->window = std::move(q);
  if (w.windowRgn) w.native->window->setMask(*w.windowRgn);
  UpdateNativeGeometry(w);
  ApplyMinTrackSize(w);
}

void ResizeSurface(Window& w) {
  if (!w.native) return;
  const int nw = std::clamp(w.rect.Width(), 1, 16384), nh = std::clamp(w.rect.Height(), 1, 16384);
  GdiBitmap* old = w.native->surface.get();
  // With an unchanged size the bitmap, its content and the dirty region are all kept.
  if (old && old->width == nw && old->height == nh) return;
  auto s = std::make_unique<GdiBitmap>(nw, nh, 32, false);
  if (old) {
    TSurface src = old->ReadSurface(), dst = s->Surface();
    // Only the overlap is kept: going from 100 by 50 to 80 by 60 copies 50 rows of 320 bytes.
    for (int y = 0; y < std::min(nh, src.height); ++y)
      std::memcpy(dst.Row(y), src.Row(y), 4 * std::min(nw, src.width));
  }
  w.native->surface = std::move(s);
  w.native->dirty = QRegion(0, 0, nw, nh);
}

// Checks for the application object but does not create it, and throws when there is none.
void EnsureApplication() {
  if (!QCoreApplication::instance())
    throw std::runtime_error("The windowing layer needs TApplication::Initialize before windows are shown");
}

}  // namespace detail

}  // namespace gui
