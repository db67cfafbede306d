// Windows, the message queue and pump, timers, the clock, hooks, monitors and system values.
#include "platform/gui/GuiPrivate.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPalette>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <unistd.h>

#include "common/RT_Text.h"

namespace gui {
namespace detail {

// Stack of the windows whose frame is being painted, with the DC for it. PaintTree and the
// WM_PRINT branch of DefWindowProc push an entry around WM_NCPAINT. GetWindowDC then hands that DC
// to the handler, and ReleaseDC leaves it alone because whoever pushed it still owns it.
std::vector<PrintContext> gPrinting;
// The same kind of stack for the client area during WM_PAINT. BeginPaint looks here first, and
// EndPaint does not release a DC it finds here, since PaintTree deletes it after the handler
// returns.
std::vector<PrintContext> gPaintDC;

namespace {

// Kept until the process ends: windows that static objects hold are destroyed after the statics of
// this file.
THandleTable<Window>& Windows() {
  static auto* table = new THandleTable<Window>(THandleKind::Window);
  return *table;
}
std::vector<HWND>& TopLevels() {  // bottom to top
  static auto* list = new std::vector<HWND>;
  return *list;
}

// The first call fixes the main thread: the id is taken once, from the thread that asks first, and
// later calls compare with it. The first call must therefore come from the thread that will own
// the windows.
std::thread::id& MainThreadId() {
  static std::thread::id id = std::this_thread::get_id();
  return id;
}

// ---- Clock ----
class TSteadyClock final : public TLayerClock {
 public:
  uint64_t NowMs() override {
    using namespace std::chrono;
    // Counts from the creation of this object plus 1000 ms, so 250 ms after start reads 1250 and a
    // reading is never 0. The steady clock does not jump when the system time is set, which keeps
    // timer due times comparable.
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now() - FStart).count()) + 1000;
  }
  void SleepMs(DWORD ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  // A clock that is not manual lets WaitMessage block and ArmNativeTimer start a real timer; a
  // manual one turns both off.
  bool IsManual() const override { return false; }

 private:
  std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
};
TSteadyClock gSteadyClock;
// Atomic because posting from other threads stamps messages through NowMs while InstallLayerClock
// may swap the pointer. The pointer is not owned: an installed clock has to outlive its use here.
std::atomic<TLayerClock*> gClock{&gSteadyClock};

// ---- Queue ----
struct QueueEntry {
  QueueEntry() = default;
  // The flags decide what PeekInternal still has to do with an entry. With the defaults it is an
  // ordinary message with a final window, `mouse` or `key` asks for its window to be found at
  // retrieval, and `seen` keeps the keyboard hooks from being called for it.
  QueueEntry(const TMsg& m, bool mouse = false, bool key = false, bool seen = false)
      : msg(m), rawMouse(mouse), rawKey(key), hooked(seen) {}
  TMsg msg;
  bool rawMouse = false;  // hwnd is the top-level window, lParam the surface point
  bool rawKey = false;    // hwnd is the native window's; the key goes to the focus when retrieved
  bool hooked = false;    // the input hooks have seen it
  bool imeResult = false; // WM_IME_COMPOSITION carrying the next text of gImeResults
  std::u16string text;    // the characters a key-down gives through TranslateMessage
};
// A SendMessage from another thread that waits for the main thread. The caller blocks on the
// future of `answer`, so an item taken out of gSent must get a value or an exception: RunSentItems
// gives the result, ForgetLiveWindow gives 0 when the window goes first.
struct SentItem {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  std::promise<LRESULT> answer;
};
// Guards gPosted, gSent, gLiveWindows, gImeResults and the quit flag with its code. It is not
// recursive, and window procedures and hooks may post or send, so the lock is let go before one of
// them is called.
std::mutex gQueueMutex;
std::deque<QueueEntry> gPosted;
std::deque<std::shared_ptr<SentItem>> gSent;
// The windows that exist, for the calls other threads make (the handle table is the main thread's).
std::unordered_set<HWND> gLiveWindows;
// Quitting is a flag and not a queue entry, so WM_QUIT comes out after the posted messages have
// been used up, however early PostQuitMessage was called.
bool gQuitPosted = false;
int gQuitCode = 0;
DWORD gLastMessageTime = 0;

// ---- Timers ----
struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TTimerProc proc;
  // The next moment the timer fires, on the layer's clock. UpdateTimers moves it on as soon as it
  // has passed, even if the WM_TIMER for it has not been retrieved yet.
  uint64_t due;
  // The due time that made the timer pending. PeekInternal delivers the longest waiting timer
  // first and compares this value to find it.
  uint64_t pendingSince = 0;
  // One firing waits to be retrieved. As this is a flag and not a count, a slow loop gets a single
  // WM_TIMER for several missed periods.
  bool pending = false;
  // Order of creation, which settles the order of two timers that became pending at the same
  // moment.
  uint64_t seq;
};
std::vector<Timer> gTimers;
uint64_t gTimerSeq = 0;
// Source of ids for timers without a window. SetTimer ignores the id passed for those and returns
// the next number from here.
UINT_PTR gNextThreadTimerId = 1;
// A single-shot Qt timer that does no more than wake the event loop at the next due time. Which
// timer fires is decided by UpdateTimers on the layer's clock.
QTimer* gNativeTimer = nullptr;

// ---- Hooks ----
struct Hook {
  int kind;
  THookProc proc;
  uintptr_t handle;
};
std::vector<Hook> gHooks;  // newest last
uintptr_t gNextHook = 1;

// ---- Monitors ----
std::vector<TMonitorDescription> gMonitorOverride;

// Screen position of the last mouse input that reached one of the layer's windows. Messages are
// stamped with it and GetCursorPos returns it; the platform is not asked.
TPoint gCursorPos;

// ---- Input state ----
HWND gFocus = nullptr;
HWND gActive = nullptr;
HWND gCapture = nullptr;
// The keyboard and buttons as of the messages taken from the queue, not as of this instant:
// NoteRetrieved changes it when a message is removed, so a handler sees the state that belongs to
// its message.
uint8_t gKeyState[256] = {};  // 0x80 down, 0x01 toggled
struct LastDown {
  HWND hwnd = nullptr;
  UINT msg = 0;
  DWORD time = 0;
  TPoint pt;
};
LastDown gLastDown;
// The key-down last retrieved and the characters TranslateMessage makes of it.
struct LastKey {
  TMsg msg;
  std::u16string text;
};
LastKey gLastKey;
std::deque<std::u16string> gImeResults;  // committed texts waiting for their message
std::u16string gImeCurrent;              // the text of the WM_IME_COMPOSITION last retrieved

// ---- Caret ----
struct Caret {
  HWND owner = nullptr;
  int width = 1, height = 1;
  TPoint pos;
  // A count, not a flag. It starts at 1, so a new caret needs one ShowCaret before it appears, and
  // two HideCaret calls on a shown caret need two ShowCaret calls to bring it back.
  int hideLevel = 1;  // shown at 0
  bool blinkOn = true;
};
std::optional<Caret> gCaret;
UINT gCaretBlinkTime = 530;
QTimer* gCaretTimer = nullptr;

// Calls the window procedure directly, without the WH_CALLWNDPROC hooks that SendMessage runs. A
// null window or an empty procedure answers 0. The window may be gone when this returns, so
// callers look it up again with Win before they go on using it.
LRESULT CallProc(Window* w, UINT msg, WPARAM wp, LPARAM lp) {
  if (!w || !w->proc) return 0;
  TWindowProc proc = w->proc;  // the procedure may replace itself or destroy the window
  return proc(w->self, msg, wp, lp);
}

// Calls the newest hook of the kind and no other; older ones run if that hook calls
// CallNextHookEx. Without a hook the answer is 0, which PeekInternal takes as "let the input
// through", while another value from a mouse or keyboard hook swallows it.
LRESULT CallHooks(int kind, int code, WPARAM wp, LPARAM lp) {
  for (std::size_t i = gHooks.size(); i-- > 0;) {
    if (gHooks[i].kind != kind) continue;
    // A copy, because the hook may unhook itself or add another, which would move or destroy the
    // element in gHooks while it runs.
    THookProc proc = gHooks[i].proc;
    return proc(code, wp, lp);  // each hook passes on through CallNextHookEx
  }
  return 0;
}

}  // namespace

uint64_t NowMs() { return gClock.load()->NowMs(); }

// Turns a handle into its record, or null when there is none. Code that has just run a window
// procedure calls it again with the handle instead of keeping the old pointer, since the handler
// may have destroyed the window.
Window* Win(HWND h) { return h ? Windows().Get(h) : nullptr; }
bool IsTopLevel(const Window& w) { return w.parent == nullptr; }
// Follows parents, not owners, so an owned dialog is its own top-level window. Null goes in and
// comes out unchanged.
Window* TopLevelOf(Window* w) {
  while (w && w->parent) w = Win(w->parent);
  return w;
}

// Position in the pixel surface that a top-level window shares with its children. The top-level
// window starts at 0,0; a child's rect counts from its parent's client corner, so this and
// ClientRectInSurface call each other up the chain. With the parent's client at 4,4, a child at
// 10,20 lies at 14,24.
TRect WindowRectInSurface(const Window& w) {
  if (IsTopLevel(w)) return Rect(0, 0, w.rect.Width(), w.rect.Height());
  const Window* p = Win(w.parent);
  TRect pc = ClientRectInSurface(*p);
  TRect r = w.rect;
  r.Offset(pc.Left, pc.Top);
  return r;
}
// Adds the client offset inside the window to the window's place in the surface: a child at 14,24
// with a 2 pixel border has its client area at 16,26.
TRect ClientRectInSurface(const Window& w) {
  TRect wr = WindowRectInSurface(w);
  TRect c = w.client;
  c.Offset(wr.Left, wr.Top);
  return c;
}

// TRect ends one past its last pixel, while right() and bottom() of a QRect are the last pixel
// itself. Passing width and height avoids the difference here; code that goes the other way adds
// 1.
static QRect QR(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// The window's rectangle cut to its region, if it has one, in surface coordinates. Parents and
// siblings are not considered; VisibleRegion does that.
static QRegion OwnShape(const Window& w) {
  TRect wr = WindowRectInSurface(w);
  if (w.windowRgn) return w.windowRgn->translated(wr.Left, wr.Top) & QR(wr);
  return QRegion(QR(wr));
}

// The part of the window that painting may touch. It starts with the window's own shape, then goes
// up the parents, cutting to the client area and region of each and, under WS_CLIPSIBLINGS, taking
// away the visible siblings above. The WS_VISIBLE flag of the window itself is not looked at.
QRegion VisibleRegion(const Window& w, bool clientOnly) {
  QRegion reg = clientOnly ? QRegion(QR(ClientRectInSurface(w))) & OwnShape(w) : OwnShape(w);
  const Window* c = &w;
  for (const Window* a = Win(w.parent); a; c = a, a = Win(a->parent)) {
    reg &= QR(ClientRectInSurface(*a));
    if (a->windowRgn) reg &= OwnShape(*a);
    if (c->style & WS_CLIPSIBLINGS) {
      // Children are listed bottom to top, so those after this one lie above it and cover it. The
      // step past the found entry keeps the window from being cut out of itself.
      auto it = std::find(a->children.begin(), a->children.end(), c->self);
      for (++it; it < a->children.end(); ++it) {
        const Window* s = Win(*it);
        if (s && (s->style & WS_VISIBLE)) reg -= OwnShape(*s);
      }
    }
  }
  // With WS_CLIPCHILDREN the parent does not draw under its visible children, which spares them
  // from being overpainted and drawn again.
  if (clientOnly && (w.style & WS_CLIPCHILDREN))
    for (HWND ch : w.children) {
      const Window* s = Win(ch);
      if (s && (s->style & WS_VISIBLE)) reg -= OwnShape(*s);
    }
  return reg;
}

static bool IsShownOnScreen(const Window& w) {
  for (const Window* a = &w; a; a = Win(a->parent))
    if (!(a->style & WS_VISIBLE)) return false;
  return true;
}

// Adds to the dirty region of the top-level window, cut to the surface. No message is queued:
// PeekInternal makes a WM_PAINT as long as the region is not empty, so many small invalidations
// join into one paint. Windows without a surface are ignored.
void InvalidateSurfaceRegion(Window* top, const QRegion& region) {
  if (!top || !top->native || region.isEmpty()) return;
  top->native->dirty += region & QRect(0, 0, top->native->surface->width, top->native->surface->height);
}

// Hidden windows may hold a dirty region too, but it does not count here because no WM_PAINT is
// made for them.
bool AnyPendingPaint() {
  for (HWND h : TopLevels()) {
    Window* w = Win(h);
    if (w && w->native && (w->style & WS_VISIBLE) && !w->native->dirty.isEmpty()) return true;
  }
  return false;
}

// ---- Native windows ----

class TLayerWindow final : public QWindow {
 public:
  // Keeps the handle and not the record, because Qt may still deliver events when the layer's
  // window is gone. Events become queue entries, so window procedures run later from the message
  // loop and not inside Qt's event delivery.
  explicit TLayerWindow(HWND hwnd) : FHwnd(hwnd) { setSurfaceType(QSurface::RasterSurface); }
  // Set while UpdateNativeGeometry places the window. The move and resize events this causes would
  // otherwise come back as LM_NATIVEGEOMETRY, as if the user had moved the window.
  bool FSettingGeometry = false;

 protected:
  bool event(QEvent* e) override {
    switch (e->type()) {
      case QEvent::Expose:
      case QEvent::UpdateRequest:
        // The surface already holds the picture, so an exposure copies it to the screen and sends
        // no WM_PAINT.
        if (isExposed()) {
          if (detail::Window* w = Win(FHwnd)) FlushNative(*w, QRegion(0, 0, width(), height()));
        }
        return true;
      case QEvent::Close:
        // The close button becomes a system command and the Qt event is ignored, so Qt leaves the
        // window open. DefWindowProc turns the command into WM_CLOSE and that into DestroyWindow,
        // and a window procedure can stop it at either step.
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
            default: return true;
          }
        }
        QueueMouse(m, me->position().toPoint(), me->buttons(), me->modifiers(), 0);
        return true;
      }
      case QEvent::MouseButtonDblClick:
        return true;  // double clicks are the layer's own
      case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(e);
        QueueMouse(WM_MOUSEWHEEL, we->position().toPoint(), we->buttons(), we->modifiers(),
                   we->angleDelta().y());
        return true;
      }
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        QueueKey(static_cast<QKeyEvent*>(e), e->type() == QEvent::KeyPress);
        return true;
      case QEvent::InputMethodQuery: {
        auto* q = static_cast<QInputMethodQueryEvent*>(e);
        // Input methods are reported as enabled whichever window has the focus. The caret
        // rectangle tells them where to place their own windows.
        if (q->queries() & Qt::ImEnabled) q->setValue(Qt::ImEnabled, true);
        if (q->queries() & Qt::ImCursorRectangle) q->setValue(Qt::ImCursorRectangle, CaretRectInWindow());
        q->accept();
        return true;
      }
      case QEvent::InputMethod: {
        auto* ie = static_cast<QInputMethodEvent*>(e);
        const std::u16string commit = ie->commitString().toStdU16String();
        if (!commit.empty()) {
          {
            // The text and its message go in under one lock, so both queues keep the same order.
            // NoteRetrieved depends on that: it takes the front text for the message it retrieves.
            std::lock_guard lock(gQueueMutex);
            gImeResults.push_back(commit);
            QueueEntry entry{TMsg{FHwnd, WM_IME_COMPOSITION, 0, GCS_RESULTSTR, static_cast<DWORD>(NowMs()), gCursorPos}};
            // Marked like a key so that the text goes to the window that has the focus when the
            // message is retrieved, not to the native window that received it.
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
        // Queued and not acted on here. DispatchMessage handles it later and checks first that the
        // platform's focus still is where this event says.
        PostInput(TMsg{FHwnd, LM_NATIVEACTIVATE, e->type() == QEvent::FocusIn ? 1u : 0u, 0, 0, {}});
        return QWindow::event(e);
      case QEvent::Move:
      case QEvent::Resize:
        if (!FSettingGeometry) {
          const QRect g = geometry();
          // Position and size are packed into 16 bits each. DispatchMessage reads the position
          // back as signed numbers, so x = -8 travels as 0xFFF8 and comes out as -8 on a screen to
          // the left.
          TMsg msg{FHwnd, LM_NATIVEGEOMETRY, static_cast<WPARAM>(MAKELPARAM(g.x(), g.y())),
                   MAKELPARAM(g.width(), g.height()), 0, {}};
          PostInput(msg);
        }
        return QWindow::event(e);
      default:
        return QWindow::event(e);
    }
  }

 private:
  // A key press or release as the system gives it: WM_SYSKEYDOWN / WM_SYSKEYUP while Alt is held
  // without Ctrl (and for Alt and F10 themselves); the characters follow through TranslateMessage.
  void QueueKey(QKeyEvent* ke, bool down) {
    const Qt::KeyboardModifiers mods = ke->modifiers();
    const int vk = VirtualKeyFromQt(ke->key(), mods.testFlag(Qt::KeypadModifier));
    const bool alt = mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::ControlModifier);
    // Characters are collected for a press only. Printable ones pass, as do backspace, tab, return
    // and escape; the other control codes 1 to 26 pass with Ctrl held. Ctrl+C, which Qt gives as
    // character 3, therefore yields a WM_CHAR of 3.
    std::u16string text;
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
        const bool sys = alt || vk == VK_MENU || vk == VK_F1 + 9;
        // The low word is the repeat count 1. Bit 30 says the key was down before and bit 31 that
        // it goes up now: without Alt a first press is 1, an automatic repeat 0x40000001 and a
        // release 0xC0000001. The scan code stays 0.
        LPARAM data = 1;
        if (alt) data |= AltMask;
        if (!down) data |= LPARAM{1} << 30 | LPARAM{1} << 31;
        else if (ke->isAutoRepeat()) data |= LPARAM{1} << 30;
        const UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        QueueEntry entry{TMsg{FHwnd, msg, static_cast<WPARAM>(vk), data, now, gCursorPos}};
        entry.rawKey = true;
        // The characters travel with the key-down and are not queued yet. They become WM_CHAR
        // messages when the program passes this message to TranslateMessage after retrieving it.
        entry.text = std::move(text);
        gPosted.push_back(std::move(entry));
      }
    }
    WakePump();
  }
  QRect CaretRectInWindow() const;
  void QueueMouse(UINT m, QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int wheel) {
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (mods & Qt::ControlModifier) keys |= MK_CONTROL;
    // The wheel amount sits in bits 16 to 31 above the MK_ flags. The cast to 16 bits first keeps
    // a negative amount from filling the higher bits: -120 becomes 0xFF88.
    if (m == WM_MOUSEWHEEL) keys |= static_cast<WPARAM>(static_cast<uint16_t>(wheel)) << 16;
    const QPoint g = mapToGlobal(p);
    TMsg msg{FHwnd, m, keys, MAKELPARAM(p.x(), p.y()), 0, TPoint{g.x(), g.y()}};
    gCursorPos = msg.pt;
    // The time is read under the lock, so entries are stamped in the order in which they enter the
    // queue.
    std::lock_guard lock(gQueueMutex);
    msg.time = static_cast<DWORD>(NowMs());
    gPosted.push_back({msg, true});
  }
  HWND FHwnd;
};

QWindow* NativeWindowOf(const Window& top) { return top.native ? top.native->window.get() : nullptr; }

// ---- Keys ----

namespace {
struct TKeyMapping {
  int qt;
  int vk;
};
// Several Qt keys share one code because Qt names a key by its character: semicolon and colon are
// both VK_OEM_1. QtKeyFromVirtualKey takes the first match, so the entry meant for the way back
// must stand first, as Key_Tab before Key_Backtab and Key_Return before Key_Enter.
constexpr TKeyMapping kKeyTable[] = {
    {Qt::Key_Backspace, VK_BACK},     {Qt::Key_Tab, VK_TAB},           {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},        {Qt::Key_Return, VK_RETURN},     {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},        {Qt::Key_Control, VK_CONTROL},   {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_RMENU},        {Qt::Key_Pause, VK_PAUSE},       {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},      {Qt::Key_Space, VK_SPACE},       {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},      {Qt::Key_End, VK_END},           {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},          {Qt::Key_Up, VK_UP},             {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},          {Qt::Key_Select, VK_SELECT},     {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Execute, VK_EXECUTE},    {Qt::Key_Insert, VK_INSERT},     {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP},          {Qt::Key_Meta, VK_LWIN},         {Qt::Key_Super_L, VK_LWIN},
    {Qt::Key_Super_R, VK_RWIN},       {Qt::Key_Menu, VK_APPS},         {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},  {Qt::Key_Semicolon, VK_OEM_1},   {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},     {Qt::Key_Plus, VK_OEM_PLUS},     {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},     {Qt::Key_Minus, VK_OEM_MINUS},   {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},  {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},     {Qt::Key_QuoteLeft, VK_OEM_3},   {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},  {Qt::Key_BraceLeft, VK_OEM_4},   {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},          {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},   {Qt::Key_QuoteDbl, VK_OEM_7},
};
// Keys that have their own code on the keypad. It is searched before the main table when Qt
// reports the keypad, so plus gives VK_ADD there and VK_OEM_PLUS elsewhere.
constexpr TKeyMapping kKeypadTable[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD}, {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Comma, VK_SEPARATOR}, {Qt::Key_Slash, VK_DIVIDE},
};
}  // namespace

// Letters, digits and function keys are computed from their position in a run; the rest is looked
// up. Key 5 gives '5' on the main keyboard and VK_NUMPAD0 + 5 on the keypad. 0 means no code, and
// QueueKey then queues the characters alone.
int VirtualKeyFromQt(int key, bool keypad) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return (keypad ? VK_NUMPAD0 : '0') + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  // A keypad key not found here goes on to the main table: the keypad's Enter has no code of its
  // own and becomes VK_RETURN.
  if (keypad)
    for (const TKeyMapping& m : kKeypadTable)
      if (m.qt == key) return m.vk;
  for (const TKeyMapping& m : kKeyTable)
    if (m.qt == key) return m.vk;
  return 0;
}

// The way back loses detail: a keypad digit gives the plain digit key, and keys that share a code
// give the first one in the table. 0 means that no Qt key is known.
int QtKeyFromVirtualKey(int vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return Qt::Key_0 + (vk - VK_NUMPAD0);
  if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + (vk - VK_F1);
  for (const TKeyMapping& m : kKeypadTable)
    if (m.vk == vk) return m.qt;
  for (const TKeyMapping& m : kKeyTable)
    if (m.vk == vk) return m.qt;
  return 0;
}

// ---- Caret drawing ----

// The caret rectangle in the surface of its owner's top-level window (empty when hidden).
static QRect CaretRectInSurface(const Window& top) {
  // Cut to the bounds of the owner's visible client area, so a caret scrolled out of view is not
  // drawn over the frame or a neighbour.
  if (!gCaret || gCaret->hideLevel > 0) return {};
  Window* owner = Win(gCaret->owner);
  if (!owner || TopLevelOf(owner) != &top) return {};
  const TRect cr = ClientRectInSurface(*owner);
  return QRect(cr.Left + gCaret->pos.X, cr.Top + gCaret->pos.Y, gCaret->width, gCaret->height) &
         VisibleRegion(*owner, true).boundingRect();
}

// For the input method. Unlike the rectangle used for drawing, this one is given for a hidden
// caret too and is not cut to the visible area, as the position is still where text will go.
QRect TLayerWindow::CaretRectInWindow() const {
  detail::Window* w = Win(FHwnd);
  if (!w || !gCaret) return {};
  detail::Window* owner = Win(gCaret->owner);
  if (!owner || TopLevelOf(owner) != w) return {};
  const TRect cr = ClientRectInSurface(*owner);
  return QRect(cr.Left + gCaret->pos.X, cr.Top + gCaret->pos.Y, gCaret->width, gCaret->height);
}

// Copies the caret's rectangle from the surface to the screen again. FlushNative draws the caret
// on top if it is shown and lit, so the same call makes it appear or vanish: change the caret's
// state first, then flush.
static void FlushCaret() {
  if (!gCaret) return;
  Window* owner = Win(gCaret->owner);
  Window* top = owner ? TopLevelOf(owner) : nullptr;
  if (!top) return;
  const TRect cr = ClientRectInSurface(*owner);
  FlushNative(*top, QRegion(cr.Left + gCaret->pos.X, cr.Top + gCaret->pos.Y, gCaret->width, gCaret->height));
}

// Copies part of the surface to the screen without calling a window procedure. A window that is
// not exposed yet is left alone; its Expose event flushes the whole window later, so nothing is
// lost.
void FlushNative(Window& top, const QRegion& region) {
  NativeWindow* n = top.native.get();
  if (!n || !n->window || !n->shownNatively || !n->window->isExposed()) return;
  const QSize size(n->surface->width, n->surface->height);
  if (n->store->size() != size) n->store->resize(size);
  QRegion r = region & QRect(QPoint(0, 0), size);
  if (r.isEmpty()) return;
  TSurface s = n->surface->ReadSurface();
  // Wraps the pixels without copying them, so the surface must stay as it is until the drawing
  // below is done.
  const QImage raw(s.bits, s.width, s.height, static_cast<qsizetype>(s.stride), QImage::Format_ARGB32_Premultiplied);
  const QImage image = (top.exStyle & WS_EX_LAYERED) ? LayeredDisplayImage(top, raw) : raw;
  n->store->beginPaint(r);
  if (QPaintDevice* dev = n->store->paintDevice()) {
    QPainter p(dev);
    // Source mode replaces the old pixels, alpha included. The normal mode would blend with what
    // the store held before.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rc : r) p.drawImage(rc, image, rc);
    // The caret is drawn over what is flushed, never into the surface.
    const QRect caret = gCaret && gCaret->blinkOn ? CaretRectInSurface(top) & r.boundingRect() : QRect();
    if (!caret.isEmpty()) {
      // The caret inverts the pixels under it. The clip limits that to what was just copied from
      // the surface; outside it an earlier caret may still stand, and inverting twice would erase
      // it.
      p.setClipRegion(r);
      p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      p.fillRect(caret, Qt::white);
    }
  }
  n->store->endPaint();
  n->store->flush(r);
}

static Qt::WindowFlags FlagsFor(const Window& w) {
  Qt::WindowFlags f = Qt::Window;
  // WS_CAPTION consists of two bits, one of them the plain border, so it has to be compared as a
  // whole. BorderInset uses the same rule for native frames; if the two differed, a window would
  // get two frames or none.
  const bool decorated = (w.style & WS_CAPTION) == WS_CAPTION || (w.style & WS_THICKFRAME);
  if (!decorated || (w.style & WS_POPUP && (w.style & WS_CAPTION) != WS_CAPTION)) f |= Qt::FramelessWindowHint;
  if (w.exStyle & WS_EX_TOOLWINDOW) f |= Qt::Tool;
  if (w.exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
  if (w.exStyle & WS_EX_NOACTIVATE) f |= Qt::WindowDoesNotAcceptFocus;
  if ((w.exStyle & WS_EX_LAYERED) && (w.exStyle & WS_EX_TRANSPARENT)) f |= Qt::WindowTransparentForInput;
  return f;
}

// The native window gets at least 1 x 1 pixel even when the layer's window is empty. The flag is
// up during setGeometry so that events sent from inside it are not taken for a move by the user.
static void UpdateNativeGeometry(Window& w) {
  if (!w.native || !w.native->window) return;
  TLayerWindow* q = w.native->window.get();
  q->FSettingGeometry = true;
  q->setGeometry(w.rect.Left, w.rect.Top, std::max(1, w.rect.Width()), std::max(1, w.rect.Height()));
  q->FSettingGeometry = false;
}

// The native window is made when the window is first shown, not when it is created, so windows can
// be set up before the application exists. Later calls return at once, and a message-only window
// gets none.
static void EnsureNativeWindow(Window& w) {
  if (w.messageOnly || !w.native || w.native->window) return;
  EnsureApplication();
  auto q = std::make_unique<TLayerWindow>(w.self);
  q->setFlags(FlagsFor(w));
  q->setTitle(QString::fromStdString(w.text));
  // Links the dialog to its owner's native window, so that the platform keeps them together. An
  // owner that was not shown yet has no native window and is skipped.
  if (Window* o = Win(w.owner)) {
    Window* ot = TopLevelOf(o);
    if (ot && ot->native && ot->native->window) q->setTransientParent(ot->native->window.get());
  }
  if (w.exStyle & WS_EX_LAYERED) PrepareLayeredNative(w, *q);
  w.native->store = std::make_unique<QBackingStore>(q.get());
  w.native->window = std::move(q);
  // A region set before the native window existed could not be passed on by SetWindowRgn, so it is
  // applied now.
  if (w.windowRgn) w.native->window->setMask(*w.windowRgn);
  UpdateNativeGeometry(w);
}

static void ResizeSurface(Window& w) {
  if (!w.native) return;
  // Surfaces stay between 1 and 16384 pixels a side, which keeps an empty window from having no
  // pixels and a huge one from asking for unbounded memory. Dirty regions are cut to this size,
  // not to the window's rect.
  const int nw = std::clamp(w.rect.Width(), 1, 16384), nh = std::clamp(w.rect.Height(), 1, 16384);
  GdiBitmap* old = w.native->surface.get();
  if (old && old->width == nw && old->height == nh) return;
  auto s = std::make_unique<GdiBitmap>(nw, nh, 32, false);
  if (old) {
    // The part common to both sizes is kept, 4 bytes a pixel, so a flush before the next paint
    // shows the old picture and not an empty one. The whole surface is still marked dirty below.
    TSurface src = old->ReadSurface(), dst = s->Surface();
    for (int y = 0; y < std::min(nh, src.height); ++y)
      std::memcpy(dst.Row(y), src.Row(y), 4 * std::min(nw, src.width));
  }
  w.native->surface = std::move(s);
  w.native->dirty = QRegion(0, 0, nw, nh);
}

// Asks the window procedure how much of the window is client area, then makes the answer relative
// to the window's corner. For a window at 100,50 to 300,200 with a 2 pixel border the handler
// returns 102,52 to 298,198, which is stored as 2,2 to 198,148.
static void ComputeClient(Window& w) {
  TNCCalcSizeParams p{};
  p.rgrc[0] = w.rect;
  CallProc(&w, WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&p));
  TRect c = p.rgrc[0];
  c.Offset(-w.rect.Left, -w.rect.Top);
  // A handler may take off more than there is; the client area is then empty and not negative.
  if (c.Right < c.Left) c.Right = c.Left;
  if (c.Bottom < c.Top) c.Bottom = c.Top;
  w.client = c;
}

// The region of a window in its top-level surface (for invalidation when it moves or hides).
static void InvalidateWindowArea(Window& w) {
  Window* top = TopLevelOf(&w);
  if (!top || !top->native) return;
  if (IsTopLevel(w)) {
    InvalidateSurfaceRegion(top, QRegion(0, 0, w.rect.Width(), w.rect.Height()));
    return;
  }
  // Works from the rect and region as they stand now. A move or a change of shape therefore has to
  // call this before the change, for what the window uncovers, and again after it, for the new
  // place.
  QRegion reg = OwnShape(w);
  for (const Window* a = Win(w.parent); a; a = Win(a->parent)) reg &= QR(ClientRectInSurface(*a));
  InvalidateSurfaceRegion(top, reg);
}

// ---- Paint phase ----

static void PaintTree(HWND h, const QRegion& dirty) {
  Window* w = Win(h);
  if (!w || !(w->style & WS_VISIBLE)) return;
  // Nothing of this window is both visible and dirty, so its children are skipped too: they are
  // cut to the client area of this window and cannot show more.
  const QRegion whole = VisibleRegion(*w, false) & dirty;
  if (whole.isEmpty()) return;
  const TRect wr = WindowRectInSurface(*w), cr = ClientRectInSurface(*w);
  // When the client area fills the window there is no frame, and WM_NCPAINT is not sent.
  if (w->client != Rect(0, 0, w->rect.Width(), w->rect.Height())) {
    QRegion nc = whole - QRegion(QR(cr));
    if (!nc.isEmpty()) {
      HDC dc = NewWindowDC(h, true, nc, wr.TopLeft());
      gPrinting.push_back({h, dc});
      CallProc(w, WM_NCPAINT, 1, 0);
      gPrinting.pop_back();
      DeleteDC(dc);
    }
  }
  // Handlers of this paint may destroy the window, so it is looked up again by its handle after
  // they run. The visible region is worked out anew as well, since a handler may have moved
  // things.
  if ((w = Win(h)) == nullptr) return;
  const QRegion client = VisibleRegion(*w, true) & dirty;
  if (!client.isEmpty()) {
    HDC dc = NewWindowDC(h, false, client, cr.TopLeft());
    CallProc(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if (Win(h)) {
      DC* d = GetDCRecord(dc);
      d->st = DCState{};  // WM_PAINT starts from a fresh DC
      d->st.pen = GetStockObject(BLACK_PEN);
      d->st.brush = GetStockObject(WHITE_BRUSH);
      d->st.font = GetStockObject(SYSTEM_FONT);
      // From here BeginPaint gives the handler this DC, already limited to the visible dirty part.
      // It is taken off after the call, so that a later BeginPaint gets a DC of its own.
      gPaintDC.push_back({h, dc});
      CallProc(Win(h), WM_PAINT, 0, 0);
      gPaintDC.pop_back();
    }
    DeleteDC(dc);
  }
  if ((w = Win(h)) == nullptr) return;
  // A copy, because painting a child may add or remove siblings. Children are painted after their
  // parent and from bottom to top, so upper windows come out on top.
  const std::vector<HWND> children = w->children;
  for (HWND c : children) PaintTree(c, dirty);
}

// Paints the dirty part of a top-level window with its children into the surface and then shows it
// in one flush, so no half-painted state reaches the screen from here.
void RunPaintPhase(HWND hTop) {
  Window* top = Win(hTop);
  if (!top || !top->native || top->native->dirty.isEmpty()) return;
  const QRegion dirty = top->native->dirty;
  // Cleared before the handlers run. What they invalidate while painting then stays for the next
  // WM_PAINT; clearing afterwards would throw it away. A hidden window just loses its region, as
  // showing it marks the whole surface dirty again.
  top->native->dirty = QRegion();
  if (!(top->style & WS_VISIBLE)) return;
  if (ShowsLayeredPicture(*top)) {  // the picture of UpdateLayeredWindow: nothing to paint
    FlushNative(*top, dirty);
    return;
  }
  PaintTree(hTop, dirty);
  if ((top = Win(hTop)) != nullptr) FlushNative(*top, dirty);
}

// ---- Queue ----

namespace {
// While a Qt loop of its own runs (the system's file and print dialogs), the layer's queue is
// dispatched from it: each wake-up posts an event that drains the queue.
std::atomic<int> gForeignLoops{0};
class TQueueDispatcher final : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    // An event posted during a foreign loop may arrive after that loop has ended. The count is
    // checked again then, so the queue is left to the normal message loop.
    if (gForeignLoops.load() > 0) DrainQueue();
    return true;
  }
};
TQueueDispatcher* gDispatcher = nullptr;
}  // namespace

// Loops may nest, so they are counted and not flagged. The wake-up at the end makes messages that
// were already waiting run as soon as the Qt loop starts.
TForeignLoopScope::TForeignLoopScope() {
  if (!gDispatcher && QCoreApplication::instance()) gDispatcher = new TQueueDispatcher();
  ++gForeignLoops;
  WakePump();
}
TForeignLoopScope::~TForeignLoopScope() { --gForeignLoops; }

// May be called from other threads: posting an event and waking the dispatcher are both
// thread-safe in Qt. Without an application it does nothing; GetMessage and WaitMessage then poll
// in steps of 1 ms.
void WakePump() {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    if (gForeignLoops.load() > 0 && gDispatcher) QCoreApplication::postEvent(gDispatcher, new QEvent(QEvent::User));
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(app->thread())) d->wakeUp();
  }
}

// Queues what the layer tells itself about native windows. Unlike PostMessage it does not check
// that the window exists; an entry for a destroyed window is dropped when it is retrieved.
void PostInput(const TMsg& msg) {
  {
    std::lock_guard lock(gQueueMutex);
    TMsg m = msg;
    m.time = static_cast<DWORD>(NowMs());
    m.pt = gCursorPos;
    gPosted.push_back({m, false});
  }
  WakePump();
}

static void RunSentItems() {
  for (;;) {
    std::shared_ptr<SentItem> item;
    {
      // The lock covers only the taking of one item. The window procedure runs without it, because
      // it may post or send, and new items that arrive meanwhile are picked up by the next turn.
      std::lock_guard lock(gQueueMutex);
      if (gSent.empty()) return;
      item = gSent.front();
      gSent.pop_front();
    }
    LRESULT r = 0;
    // An exception from the window procedure belongs to the thread that sent the message. It is
    // stored in the promise, and answer.get() throws it again over there, while this loop goes on
    // with the next item.
    try {
      r = SendMessage(item->hwnd, item->msg, item->wParam, item->lParam);
    } catch (...) {
      item->answer.set_exception(std::current_exception());
      continue;
    }
    item->answer.set_value(r);
  }
}

// The window is gone for other threads too: their messages still waiting to be sent to it are
// answered 0.
static void ForgetLiveWindow(HWND hwnd) {
  std::vector<std::shared_ptr<SentItem>> waiting;
  {
    // Taking the window off the live list and collecting its waiting items happen under one lock.
    // SendMessage checks the list and queues under the same lock, so no item can slip in
    // afterwards and leave its thread waiting for good.
    std::lock_guard lock(gQueueMutex);
    gLiveWindows.erase(hwnd);
    for (auto it = gSent.begin(); it != gSent.end();) {
      if ((*it)->hwnd == hwnd) {
        waiting.push_back(*it);
        it = gSent.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const std::shared_ptr<SentItem>& item : waiting) item->answer.set_value(0);
}

// A window filter also lets through the messages of its children, but not messages without a
// window. A range of 0 to 0 means no limit on the message number.
static bool MatchesFilter(const TMsg& m, HWND hwnd, UINT fmin, UINT fmax) {
  if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) return false;
  if (fmin == 0 && fmax == 0) return true;
  return m.message >= fmin && m.message <= fmax;
}

static HWND DeepestChildAt(HWND h, QPoint surfacePoint) {
  Window* w = Win(h);
  for (;;) {
    HWND next = nullptr;
    // Goes from the topmost child down. Hidden and disabled children are passed over, so the point
    // falls to what lies beneath them; when no child takes it, the window itself does. The search
    // then repeats inside the child found.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
      Window* c = Win(*it);
      if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
      if (OwnShape(*c).contains(surfacePoint) &&
          QR(ClientRectInSurface(*w)).contains(surfacePoint)) {
        next = *it;
        break;
      }
    }
    if (!next) return w->self;
    w = Win(next);
  }
}

// ---- Focus, activation, capture ----

// Enabled here and in every parent (a disabled window disables what it holds).
static bool IsEnabledChain(const Window* w) {
  for (; w; w = Win(w->parent))
    if (w->style & WS_DISABLED) return false;
  return true;
}

static bool CanActivate(const Window& w) {
  return IsTopLevel(w) && !w.messageOnly && w.native && (w.style & WS_VISIBLE) && !(w.style & WS_DISABLED) &&
         !w.destroying;
}

static void SendActivateApp(bool active) {
  // A copy of the list, because handlers of WM_ACTIVATEAPP may create or destroy windows while it
  // is walked.
  const std::vector<HWND> tops = TopLevels();
  for (HWND h : tops)
    if (Window* w = Win(h); w && !w->destroying) CallProc(w, WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

// Makes the top-level window (or none) the active one; `native` asks the platform to activate its
// native window too.
static HWND ActivateInternal(HWND hwnd, WPARAM how, bool native) {
  const HWND old = gActive;
  if (old == hwnd) return old;
  // Set before any message goes out, so handlers already see the new active window. If one of them
  // activates something else, the nested call does its own work, and the check of gActive further
  // down stops this one from announcing a window that is no longer active.
  gActive = hwnd;
  if (old && gCapture) SendMessage(gCapture, WM_CANCELMODE, 0, 0);
  if (Window* o = Win(old); o && !o->destroying) {
    SendMessage(old, WM_NCACTIVATE, 0, reinterpret_cast<LPARAM>(hwnd));
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
  }
  // WM_ACTIVATEAPP is sent when activation comes from nowhere or goes to nowhere. A change between
  // two of the layer's windows stays inside the application.
  if (!old || !hwnd) SendActivateApp(hwnd != nullptr);
  if (gActive == hwnd && Win(hwnd)) {
    if (native) {
      Window* w = Win(hwnd);
      if (w->native && w->native->window && w->native->shownNatively) w->native->window->requestActivate();
    }
    SendMessage(hwnd, WM_NCACTIVATE, 1, reinterpret_cast<LPARAM>(old));
    SendMessage(hwnd, WM_ACTIVATE, how, reinterpret_cast<LPARAM>(old));
  }
  // The focus lies in the active window or nowhere.
  if (gFocus && (!gActive || GetAncestorRoot(gFocus) != gActive)) {
    const HWND lost = gFocus;
    // Cleared before the message, so GetFocus returns null while the handler of WM_KILLFOCUS runs
    // and a SetFocus made by it is not overwritten afterwards.
    gFocus = nullptr;
    SendMessage(lost, WM_KILLFOCUS, 0, 0);
  }
  return old;
}

// The window that becomes active when `leaving` is hidden or destroyed: its owner, else the
// topmost window that can be active.
static HWND NextActiveWindow(HWND leaving) {
  Window* w = Win(leaving);
  // The owner comes first, so closing a dialog brings its form back even when another window lies
  // higher. It must be able to be active, or the search goes on through the z-order.
  if (w && w->owner) {
    Window* o = TopLevelOf(Win(w->owner));
    if (o && o->self != leaving && CanActivate(*o)) return o->self;
  }
  const std::vector<HWND>& tops = TopLevels();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Window* t = Win(*it);
    // Tool windows and windows that refuse activation are not picked on their own, and windows
    // owned by the leaving one may be about to go with it.
    if (!t || *it == leaving || t->owner == leaving || !CanActivate(*t) || (t->exStyle & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW)))
      continue;
    return *it;
  }
  return nullptr;
}

// A top-level window leaves the screen: activation moves on, a focus or capture inside it goes.
static void WindowLeaving(HWND hwnd, bool destroying) {
  if (gCapture && (gCapture == hwnd || IsChild(hwnd, gCapture))) {
    // A window being destroyed loses the mouse without a message. When it is only hidden,
    // ReleaseCapture tells it with WM_CAPTURECHANGED, so that it can end a drag.
    if (destroying) gCapture = nullptr;
    else ReleaseCapture();
  }
  Window* w = Win(hwnd);
  if (!w) return;
  // The caller has already cleared WS_VISIBLE or set `destroying`, and CanActivate refuses such a
  // window, so activation cannot come back to the one that leaves.
  if (IsTopLevel(*w) && gActive == hwnd) ActivateInternal(NextActiveWindow(hwnd), WA_ACTIVE, true);
  if (gFocus && (gFocus == hwnd || IsChild(hwnd, gFocus))) {
    if (destroying || IsTopLevel(*w)) {
      const HWND lost = gFocus;
      gFocus = nullptr;
      SendMessage(lost, WM_KILLFOCUS, 0, 0);
    } else {
      SetFocus(GetAncestorRoot(hwnd));  // a hidden child hands the focus to its form
    }
  }
  if (destroying && gCaret && (gCaret->owner == hwnd || IsChild(hwnd, gCaret->owner))) DestroyCaret();
}

// The window of the point for mouse input: the deepest visible, enabled window under it whose
// hit test does not pass the point on.
static HWND HitWindow(TMsg& m, LRESULT& hit) {
  const QPoint sp(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam));
  HWND target = DeepestChildAt(m.hwnd, sp);
  Window* t = Win(target);
  // The walk down skips disabled children but does not test the top-level window it starts from;
  // this catches a disabled form, such as one behind a modal dialog.
  if (!t || !IsEnabledChain(t)) return nullptr;
  hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(m.pt.X, m.pt.Y));
  // The handler may have destroyed the window. In that case, or when it declines the point, the
  // input is dropped and not offered to a window below.
  if (!Win(target) || hit == HTTRANSPARENT || hit == HTNOWHERE) return nullptr;
  return target;
}

// The layer's own double clicks: a second press of the same button on the same window within the
// double-click time and distance.
static void ApplyDoubleClick(TMsg& m) {
  const bool clientDown = m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_MBUTTONDOWN;
  const bool ncDown = m.message == WM_NCLBUTTONDOWN || m.message == WM_NCRBUTTONDOWN || m.message == WM_NCMBUTTONDOWN;
  if (!clientDown && !ncDown) return;
  // The subtraction is unsigned, so it also holds when the 32-bit time wraps: 5 minus 0xFFFFFFFB
  // is 10 ms. The second press must come within 500 ms and at most 2 pixels away in each
  // direction, half of the metric 4.
  const bool again = gLastDown.hwnd == m.hwnd && gLastDown.msg == m.message && m.time - gLastDown.time <= GetDoubleClickTime() &&
                     std::abs(m.pt.X - gLastDown.pt.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                     std::abs(m.pt.Y - gLastDown.pt.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  if (again) {
    m.message += 2;  // ...BUTTONDOWN → ...BUTTONDBLCLK
    // Forgetting the press makes a third one a plain press again; a fourth one can then complete a
    // new double click.
    gLastDown = LastDown{};
  } else {
    gLastDown = LastDown{m.hwnd, m.message, m.time, m.pt};
  }
}

// Turns raw mouse input into the message of its window: the capture holder's in its client
// coordinates; else the window under the point, client messages in client coordinates and
// non-client messages with the hit-test code and screen coordinates; the wheel to the focus.
// A press in an inactive window activates it as its WM_MOUSEACTIVATE answer says.
static bool ResolveMouse(TMsg& m) {
  Window* top = Win(m.hwnd);
  if (!top) return false;
  if (m.message == WM_MOUSEWHEEL) {
    // The wheel goes to the focus if that window is enabled. Failing that, it goes to the window
    // under the pointer, unless the mouse is captured, in which case the capture holder gets it.
    // The coordinates stay screen coordinates.
    HWND target = gFocus && IsEnabledChain(Win(gFocus)) ? gFocus : nullptr;
    LRESULT hit = HTCLIENT;
    if (!target && !(gCapture && Win(gCapture))) target = HitWindow(m, hit);
    if (!target) target = gCapture;
    if (!target || !Win(target)) return false;
    m.hwnd = target;
    m.lParam = MAKELPARAM(m.pt.X, m.pt.Y);
    return true;
  }
  // While the mouse is captured there is no hit test and no activation. The holder gets client
  // coordinates even outside its area, where they may be negative, and the messages stay client
  // messages.
  if (gCapture && Win(gCapture)) {
    TPoint p = m.pt;
    ScreenToClient(gCapture, p);
    m.hwnd = gCapture;
    m.lParam = MAKELPARAM(p.X, p.Y);
    ApplyDoubleClick(m);
    return true;
  }
  if (IsTransparentForInput(*top)) {  // clicks pass through to the window under the point
    if (!(top = Win(InputTopLevelAt(m.pt)))) return false;
    // The message came in for the click-through window, so both its window and its surface point
    // are rewritten for the top-level window below before the hit test uses them.
    m.hwnd = top->self;
    m.lParam = MAKELPARAM(m.pt.X - top->rect.Left, m.pt.Y - top->rect.Top);
  }
  LRESULT hit = HTNOWHERE;
  HWND target = HitWindow(m, hit);
  if (!target) return false;
  const bool press = m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_MBUTTONDOWN;
  if (press && (top = Win(m.hwnd)) && gActive != m.hwnd && !top->messageOnly && !(top->exStyle & WS_EX_NOACTIVATE)) {
    // Sent before the press itself, so the window can decide about activation. MA_NOACTIVATE
    // leaves the active window alone, and the two answers that eat the press drop it below, after
    // the activation if there is one.
    const LRESULT answer = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(m.hwnd), MAKELPARAM(hit, m.message));
    if (answer != MA_NOACTIVATE && answer != MA_NOACTIVATEANDEAT && Win(m.hwnd) && CanActivate(*Win(m.hwnd)))
      ActivateInternal(m.hwnd, WA_CLICKACTIVE, true);
    if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT || !Win(target)) return false;
  }
  m.hwnd = target;
  if (hit == HTCLIENT) {
    const TRect cr = ClientRectInSurface(*Win(target));
    const QPoint sp(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam));
    m.lParam = MAKELPARAM(sp.x() - cr.Left, sp.y() - cr.Top);
  } else {
    // The non-client messages run in the same order as the client ones, so shifting the number is
    // enough: WM_LBUTTONDOWN, 0x201, becomes WM_NCLBUTTONDOWN, 0xA1. The button flags in wParam
    // give way to the hit-test code.
    m.message = m.message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    m.wParam = static_cast<WPARAM>(hit);
    m.lParam = MAKELPARAM(m.pt.X, m.pt.Y);
  }
  ApplyDoubleClick(m);
  return true;
}

// Keys go to the focus, else to the active window; nowhere while that is disabled.
static bool ResolveKey(TMsg& m) {
  HWND target = gFocus && Win(gFocus) ? gFocus : (gActive && Win(gActive) ? gActive : nullptr);
  // With neither focus nor active window the key goes to the window whose native window received
  // it, unless that one is message-only.
  if (!target) target = Win(m.hwnd) && !Win(m.hwnd)->messageOnly ? m.hwnd : nullptr;
  if (!target || !IsEnabledChain(Win(target))) return false;
  m.hwnd = target;
  return true;
}

// What retrieving an input message changes: the key state, the key TranslateMessage works on and
// the input method's text.
static void NoteRetrieved(const QueueEntry& e) {
  // Called when a message is removed from the queue, not when it is peeked at, so looking twice
  // does not flip a toggle or use up a text.
  const TMsg& m = e.msg;
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (m.wParam < 256) {
        // The toggle bit flips only as the key goes from up to down. From 0x00 a press gives 0x81,
        // repeats leave it, the release gives 0x01 and the next press 0x80.
        if (!(gKeyState[m.wParam] & 0x80)) gKeyState[m.wParam] ^= 0x01;
        gKeyState[m.wParam] |= 0x80;
      }
      gLastKey = LastKey{m, e.text};
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (m.wParam < 256) gKeyState[m.wParam] &= ~0x80;
      break;
    case WM_IME_COMPOSITION:
      if (e.imeResult) {
        std::lock_guard lock(gQueueMutex);
        if (!gImeResults.empty()) {
          gImeCurrent = std::move(gImeResults.front());
          gImeResults.pop_front();
        }
      }
      break;
    default:
      if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
          (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK)) {
        // Client messages carry the buttons, Shift and Ctrl in wParam, and the state follows them.
        // Non-client messages carry a hit-test code there, so they leave the key state as it is.
        const WPARAM keys = m.message >= WM_MOUSEFIRST ? m.wParam : 0;
        auto set = [](int vk, bool down) {
          if (down && !(gKeyState[vk] & 0x80)) gKeyState[vk] ^= 0x01;
          gKeyState[vk] = down ? (gKeyState[vk] | 0x80) : (gKeyState[vk] & ~0x80);
        };
        if (m.message >= WM_MOUSEFIRST) {
          set(VK_LBUTTON, keys & MK_LBUTTON);
          set(VK_RBUTTON, keys & MK_RBUTTON);
          set(VK_MBUTTON, keys & MK_MBUTTON);
          set(VK_SHIFT, keys & MK_SHIFT);
          set(VK_CONTROL, keys & MK_CONTROL);
        }
      }
      break;
  }
}

// Puts character messages at the front of the queue, in order, so that they come next.
static void QueueCharsFirst(HWND hwnd, UINT msg, const std::u16string& text, LPARAM data) {
  {
    // Each unit is pushed to the front, so the text is walked backwards: for "ab" first b goes in,
    // then a before it. The entries count as seen by the hooks, which have already had the key
    // itself.
    std::lock_guard lock(gQueueMutex);
    const DWORD now = static_cast<DWORD>(NowMs());
    for (auto it = text.rbegin(); it != text.rend(); ++it)
      gPosted.push_front({TMsg{hwnd, msg, static_cast<WPARAM>(*it), data, now, gCursorPos}, false, false, true});
  }
  WakePump();
}

static void UpdateTimers() {
  const uint64_t now = NowMs();
  for (Timer& t : gTimers) {
    if (t.due > now) continue;
    if (!t.pending) {
      t.pending = true;
      t.pendingSince = t.due;
    }
    const uint64_t step = std::max<UINT>(t.elapse, 1);
    // A late timer fires once and then keeps a full period from now. With a period of 100, due at
    // 1000 and looked at at 1350, it becomes pending since 1000; the next due time would be 1100,
    // which has passed, so it is set to 1450.
    t.due += step;
    if (t.due <= now) t.due = now + step;  // missed periods are not queued again
  }
}

static void ArmNativeTimer() {
  TLayerClock* clock = gClock.load();
  // A manual clock moves only when it is told to, so real time must not wake the loop for it.
  // Without an application there is no Qt loop to wake.
  if (clock->IsManual() || !QCoreApplication::instance()) return;
  if (!gNativeTimer) {
    gNativeTimer = new QTimer(QCoreApplication::instance());
    gNativeTimer->setSingleShot(true);
    gNativeTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(gNativeTimer, &QTimer::timeout, [] { WakePump(); });
  }
  std::optional<uint64_t> due = NextTimerDue();
  if (!due) {
    gNativeTimer->stop();
    return;
  }
  const uint64_t now = clock->NowMs();
  // An overdue timer gives 0 and wakes the loop at once. Long waits are cut to 2^30 ms so that
  // they fit the int Qt takes; the loop then wakes early, finds nothing due and arms the timer
  // again.
  gNativeTimer->start(static_cast<int>(std::min<uint64_t>(*due > now ? *due - now : 0, 1u << 30)));
}

// Earliest due time over the timers, or nothing when there are none. For a pending timer this is
// the period after the one still waiting to be delivered.
std::optional<uint64_t> NextTimerDue() {
  std::optional<uint64_t> best;
  for (const Timer& t : gTimers)
    if (!best || t.due < *best) best = t.due;
  return best;
}

// Finds the next message in a fixed order: calls sent by other threads run first, Qt's events fill
// the queue, then come posted messages and input, WM_QUIT, WM_PAINT and last WM_TIMER. Painting
// and timers thus wait until the queue is used up. Without PM_REMOVE the message found stays
// available for the next call.
static bool PeekInternal(TMsg& out, HWND hwnd, UINT fmin, UINT fmax, UINT remove) {
  RunSentItems();
  // Runs TLayerWindow's event handler, which turns the platform's input into entries of gPosted.
  // PM_NOYIELD leaves this out and looks at what is already queued.
  if (QCoreApplication::instance() && !(remove & PM_NOYIELD)) QCoreApplication::processEvents(QEventLoop::AllEvents);
  for (;;) {
    bool found = false;
    QueueEntry entry;
    std::size_t index = 0;
    {
      std::lock_guard lock(gQueueMutex);
      for (auto it = gPosted.begin(); it != gPosted.end(); ++it) {
        const bool raw = it->rawMouse || it->rawKey;
        // Raw input matches whatever the filter says, because its window and final message number
        // are not known yet. It is taken out here even when peeking and is tested against the
        // filter after it has been resolved.
        const bool match = raw ? true : MatchesFilter(it->msg, hwnd, fmin, fmax);
        if (!match) continue;
        entry = *it;
        found = true;
        index = static_cast<std::size_t>(it - gPosted.begin());
        if ((remove & PM_REMOVE) || raw) gPosted.erase(it);
        break;
      }
    }
    if (!found) break;
    TMsg m = entry.msg;
    if (entry.rawMouse || entry.rawKey) {
      // Raw input finds its window now, with the focus, capture and windows of this moment; the
      // hooks see it once. It goes back in its place as a plain entry unless it is taken.
      if (!(entry.rawMouse ? ResolveMouse(m) : ResolveKey(m))) continue;
      if (entry.rawMouse) {
        TMouseHookStruct mh{m.pt, m.hwnd, HTCLIENT};
        if (CallHooks(WH_MOUSE, HC_ACTION, m.message, reinterpret_cast<LPARAM>(&mh))) continue;
      } else if (m.message >= WM_KEYDOWN && m.message <= WM_SYSKEYUP && m.message != WM_CHAR && m.message != WM_SYSCHAR) {
        if (CallHooks(WH_KEYBOARD, HC_ACTION, m.wParam, m.lParam)) continue;
      }
      entry.msg = m;
      entry.rawMouse = entry.rawKey = false;
      entry.hooked = true;
      if (!((remove & PM_REMOVE) && MatchesFilter(m, hwnd, fmin, fmax))) {
        std::lock_guard lock(gQueueMutex);
        // Not wanted now, so it goes back where it was, as an ordinary entry with its window
        // settled. The index is limited to the queue's present size because handlers and hooks ran
        // without the lock and may have shortened it. The next turn of the loop then treats it by
        // the filter.
        gPosted.insert(gPosted.begin() + static_cast<std::ptrdiff_t>(std::min(index, gPosted.size())), entry);
        continue;
      }
    } else if (m.hwnd && !Win(m.hwnd)) {
      if (!(remove & PM_REMOVE)) {
        std::lock_guard lock(gQueueMutex);
        // When peeking, the entry is still in the queue and the loop would find it again without
        // end. So the plain entries for this dead window are all removed together.
        std::erase_if(gPosted, [&](const QueueEntry& e) { return !e.rawMouse && !e.rawKey && e.msg.hwnd == m.hwnd; });
      }
      continue;  // posted to a window destroyed since
    } else if (!entry.hooked && m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) {
      if (CallHooks(WH_KEYBOARD, HC_ACTION, m.wParam, m.lParam)) {
        if (!(remove & PM_REMOVE)) {
          std::lock_guard lock(gQueueMutex);
          if (index < gPosted.size()) gPosted.erase(gPosted.begin() + static_cast<std::ptrdiff_t>(index));
        }
        continue;
      }
    }
    // The key state, the characters for TranslateMessage and the input method's text change
    // together, at the moment the message really leaves the queue.
    if (remove & PM_REMOVE) NoteRetrieved(entry);
    out = m;
    gLastMessageTime = m.time;
    // The hook gets a pointer to the caller's message and may change it before it is dispatched.
    // Its return value is not used.
    CallHooks(WH_GETMESSAGE, HC_ACTION, remove & PM_REMOVE, reinterpret_cast<LPARAM>(&out));
    return true;
  }
  {
    std::lock_guard lock(gQueueMutex);
    // The filter is not applied to WM_QUIT, so a loop that waits for a narrow range of messages
    // ends as well. Peeking leaves the flag set.
    if (gQuitPosted) {
      out = TMsg{nullptr, WM_QUIT, static_cast<WPARAM>(gQuitCode), 0, static_cast<DWORD>(NowMs()), gCursorPos};
      if (remove & PM_REMOVE) gQuitPosted = false;
      return true;
    }
  }
  if (fmin == 0 && fmax == 0 ? true : (WM_PAINT >= fmin && WM_PAINT <= fmax)) {
    for (HWND h : TopLevels()) {
      Window* w = Win(h);
      if (!w || !w->native || !(w->style & WS_VISIBLE) || w->native->dirty.isEmpty()) continue;
      // The message is made for the top-level window, as the paint covers its whole tree. A filter
      // naming a window inside that tree accepts it too. Nothing is taken off here: the message
      // keeps coming until the region has been painted or validated.
      if (hwnd && hwnd != h && !IsChild(h, hwnd) && !IsChild(hwnd, h)) continue;
      out = TMsg{h, WM_PAINT, 0, 0, static_cast<DWORD>(NowMs()), gCursorPos};
      CallHooks(WH_GETMESSAGE, HC_ACTION, remove & PM_REMOVE, reinterpret_cast<LPARAM>(&out));
      return true;
    }
  }
  UpdateTimers();
  Timer* best = nullptr;
  for (Timer& t : gTimers) {
    if (!t.pending) continue;
    TMsg probe{t.hwnd, WM_TIMER, t.id, 0, 0, {}};
    if (!MatchesFilter(probe, hwnd, fmin, fmax)) continue;
    // The timer that has waited longest wins, and the older one on a tie, so a fast timer cannot
    // hold back a slow one that became pending earlier.
    if (!best || t.pendingSince < best->pendingSince || (t.pendingSince == best->pendingSince && t.seq < best->seq))
      best = &t;
  }
  if (best) {
    out = TMsg{best->hwnd, WM_TIMER, best->id, 0, static_cast<DWORD>(NowMs()), gCursorPos};
    if (remove & PM_REMOVE) best->pending = false;
    CallHooks(WH_GETMESSAGE, HC_ACTION, remove & PM_REMOVE, reinterpret_cast<LPARAM>(&out));
    return true;
  }
  return false;
}

static TMessagePreprocessor gPreprocessor;
void SetMessagePreprocessor(TMessagePreprocessor preprocessor) { gPreprocessor = std::move(preprocessor); }

void DrainQueue() {
  TMsg msg;
  while (PeekInternal(msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The quit is posted again so that the message loop outside, which this call interrupts,
      // ends as well.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (gPreprocessor) {
      // A copy, because the preprocessor may install another while it runs. If it returns true the
      // message counts as handled and is neither translated nor dispatched.
      const TMessagePreprocessor pre = gPreprocessor;
      if (pre(msg)) continue;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
}

void EnsureApplication() {
  if (!QCoreApplication::instance())
    throw std::runtime_error("The windowing layer needs TApplication::Initialize before windows are shown");
}

// Takes the primary monitor of the override, or its first one if none is marked; without an
// override it asks Qt, and without a graphical application it answers 96.
int ScreenPixelsPerInch() {
  if (!gMonitorOverride.empty()) {
    for (const TMonitorDescription& m : gMonitorOverride)
      if (m.primary) return m.pixelsPerInch;
    return gMonitorOverride.front().pixelsPerInch;
  }
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (QScreen* s = app->primaryScreen()) return std::max(1, qRound(s->logicalDotsPerInch()));
  return 96;
}

static std::vector<TMonitorDescription> Monitors() {
  if (!gMonitorOverride.empty()) return gMonitorOverride;
  std::vector<TMonitorDescription> list;
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    for (QScreen* s : app->screens()) {
      const QRect g = s->geometry(), a = s->availableGeometry();
      // Qt's right and bottom name the last pixel, TRect's the one after it: a screen 1920 wide
      // ends at 1919 in Qt and at 1920 here.
      list.push_back({Rect(g.left(), g.top(), g.right() + 1, g.bottom() + 1),
                      Rect(a.left(), a.top(), a.right() + 1, a.bottom() + 1), s == app->primaryScreen(),
                      qRound(s->logicalDotsPerInch())});
    }
  }
  // The list is never empty, which callers such as GetSystemMetrics rely on when they take its
  // front. Without a screen one monitor of 1024 x 768 stands in.
  if (list.empty()) list.push_back({Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768), true, 96});
  return list;
}

std::vector<HWND> TopLevelWindowList() { return TopLevels(); }

std::size_t CopyTextToBuffer(std::string_view text, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return 0;
  // One byte is kept for the closing zero. If the cut falls inside a UTF-8 character, the loop
  // steps back to its start: "aé" has 3 bytes, a buffer of 3 leaves room for 2, the cut would
  // split é, and so 1 byte is copied. The result does not count the zero.
  std::size_t n = std::min(text.size(), size - 1);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

}  // namespace detail

using namespace detail;

std::optional<uint64_t> NextTimerDue() { return detail::NextTimerDue(); }

// ---- Queue API ----

bool IsMainThread() { return std::this_thread::get_id() == MainThreadId(); }

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard lock(gQueueMutex);
    // Checked against gLiveWindows and not the handle table, which belongs to the main thread. A
    // null window is accepted and makes a message for the thread. If the window is destroyed
    // before retrieval, PeekInternal drops the entry.
    if (hwnd && !gLiveWindows.contains(hwnd)) return 0;
    gPosted.push_back({TMsg{hwnd, msg, wParam, lParam, static_cast<DWORD>(NowMs()), gCursorPos}, false});
  }
  WakePump();
  return 1;
}

BOOL PostThreadMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return PostMessage(nullptr, msg, wParam, lParam); }

void PostQuitMessage(int exitCode) {
  {
    std::lock_guard lock(gQueueMutex);
    gQuitPosted = true;
    gQuitCode = exitCode;
  }
  WakePump();
}

// On the main thread the window procedure runs at once. From another thread the call is queued and
// blocks until the main thread next looks for messages, so the main thread must not wait for that
// thread in the meantime. An unknown window answers 0 in both cases.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!IsMainThread()) {
    auto item = std::make_shared<SentItem>();
    item->hwnd = hwnd;
    item->msg = msg;
    item->wParam = wParam;
    item->lParam = lParam;
    std::future<LRESULT> answer = item->answer.get_future();
    {
      std::lock_guard lock(gQueueMutex);
      if (!gLiveWindows.contains(hwnd)) return 0;
      gSent.push_back(item);
    }
    WakePump();
    return answer.get();
  }
  Window* w = Win(hwnd);
  if (!w) return 0;
  TCwpStruct cwp{lParam, wParam, msg, hwnd};
  CallHooks(WH_CALLWNDPROC, HC_ACTION, 1, reinterpret_cast<LPARAM>(&cwp));
  // Looked up again because the hook may have destroyed the window; CallProc answers 0 for null.
  return CallProc(Win(hwnd), msg, wParam, lParam);
}

BOOL PeekMessage(TMsg& msg, HWND hwnd, UINT fmin, UINT fmax, UINT remove) {
  return PeekInternal(msg, hwnd, fmin, fmax, remove) ? 1 : 0;
}

void WaitMessage() {
  for (;;) {
    TMsg probe;
    // Looks without removing, so the message is still there for the GetMessage that follows.
    if (PeekInternal(probe, nullptr, 0, 0, PM_NOREMOVE)) return;
    TLayerClock* clock = gClock.load();
    if (clock->IsManual()) return;  // time moves only when told: no waiting
    if (!QCoreApplication::instance()) {
      clock->SleepMs(1);
      continue;
    }
    // Armed right before blocking. Otherwise the loop would sleep past the next due time when no
    // other event arrives.
    ArmNativeTimer();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

BOOL GetMessage(TMsg& msg, HWND hwnd, UINT fmin, UINT fmax) {
  for (;;) {
    // WM_QUIT gives 0, which ends a usual message loop; other messages give 1. Under a manual
    // clock no timer is armed, so with an application the wait below ends with an event or a
    // wake-up.
    if (PeekInternal(msg, hwnd, fmin, fmax, PM_REMOVE)) return msg.message != WM_QUIT;
    TLayerClock* clock = gClock.load();
    if (QCoreApplication::instance()) {
      ArmNativeTimer();
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    } else {
      clock->SleepMs(1);
    }
  }
}

// A key-down retrieved last gives its characters: WM_CHAR (WM_SYSCHAR for a system key) per UTF-16
// unit, next in the queue.
BOOL TranslateMessage(const TMsg& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return 0;
  const TMsg& k = gLastKey.msg;
  // The message must be the very key-down retrieved last, down to its time. A message the program
  // made up itself, or one already translated, gives no characters.
  if (gLastKey.text.empty() || k.hwnd != msg.hwnd || k.message != msg.message || k.wParam != msg.wParam ||
      k.lParam != msg.lParam || k.time != msg.time)
    return 0;
  // The text is taken out and the record cleared, so a second call with the same message does not
  // repeat the characters.
  const std::u16string text = std::move(gLastKey.text);
  gLastKey = LastKey{};
  QueueCharsFirst(msg.hwnd, msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, text, msg.lParam);
  return 1;
}

LRESULT DispatchMessage(const TMsg& msg) {
  if (msg.message == WM_TIMER) {
    for (const Timer& t : gTimers)
      if (t.hwnd == msg.hwnd && t.id == msg.wParam && t.proc) {
        // A copy, because the procedure may kill or change its own timer, which alters gTimers;
        // the loop is left right after the call for the same reason. A timer without a procedure
        // falls through and reaches its window as WM_TIMER.
        TTimerProc proc = t.proc;
        proc(msg.hwnd, WM_TIMER, msg.wParam, msg.time);
        return 0;
      }
  }
  if (msg.message == LM_NATIVEACTIVATE) {
    // The platform moved its focus: follow it when it still holds, and only to a window that may
    // be active (a disabled one keeps the active window where it is).
    Window* w = Win(msg.hwnd);
    QWindow* focus = QGuiApplication::focusWindow();
    if (msg.wParam) {
      // A window that never takes activation (menus, notifications) does not take it from the
      // platform either; the offscreen platform activates every window it shows.
      if (w && focus && focus == NativeWindowOf(*w) && gActive != msg.hwnd && CanActivate(*w) &&
          !(w->exStyle & WS_EX_NOACTIVATE))
        ActivateInternal(msg.hwnd, WA_ACTIVE, false);
    } else if (gActive == msg.hwnd && !focus) {
      ActivateInternal(nullptr, WA_INACTIVE, false);
    }
    return 0;
  }
  if (msg.message == LM_NATIVEGEOMETRY) {
    Window* w = Win(msg.hwnd);
    if (w && IsTopLevel(*w)) {
      const int x = GET_X_LPARAM(static_cast<LPARAM>(msg.wParam)), y = GET_Y_LPARAM(static_cast<LPARAM>(msg.wParam));
      const int cx = LOWORD(msg.lParam), cy = HIWORD(msg.lParam);
      // Compared first, so a report of the geometry the window already has causes no messages.
      // Otherwise it runs as a normal SetWindowPos, and the window procedure learns of the move as
      // if the program had made it.
      if (w->rect != Bounds(x, y, cx, cy)) SetWindowPos(msg.hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
  }
  Window* w = Win(msg.hwnd);
  if (!w) return 0;
  // A WM_PAINT for a dirty top-level window starts the paint phase for its whole tree. PaintTree
  // calls the procedures directly and not through here, so this does not start itself again.
  if (msg.message == WM_PAINT && IsTopLevel(*w) && w->native && !w->native->dirty.isEmpty()) {
    RunPaintPhase(msg.hwnd);
    return 0;
  }
  return CallProc(w, msg.message, msg.wParam, msg.lParam);
}

DWORD GetMessageTime() { return gLastMessageTime; }

UINT RegisterWindowMessage(std::string_view name) {
  static std::map<std::string, UINT> names;
  const std::string key = UpperCase(name);
  auto it = names.find(key);
  if (it != names.end()) return it->second;
  // Numbers are given out in order of first use, from 0xC000: the first name gets 0xC000, the
  // second 0xC001. Names are compared without regard to case, and the same name keeps its number
  // while the process runs.
  const UINT id = 0xC000 + static_cast<UINT>(names.size());
  names.emplace(key, id);
  return id;
}

// ---- Hooks ----

HHOOK SetWindowsHookEx(int idHook, THookProc proc) {
  if (!proc) return nullptr;
  gHooks.push_back({idHook, std::move(proc), gNextHook});
  // The handle holds a serial number and not the place in gHooks, so it stays right when older
  // hooks are removed and the later ones move up.
  return reinterpret_cast<HHOOK>(EncodeHandle(THandleKind::Hook, static_cast<uint32_t>(gNextHook++), 1));
}
BOOL UnhookWindowsHookEx(HHOOK hook) {
  uint32_t index, gen;
  if (!DecodeHandle(hook, THandleKind::Hook, index, gen)) return 0;
  auto it = std::find_if(gHooks.begin(), gHooks.end(), [&](const Hook& h) { return h.handle == index; });
  if (it == gHooks.end()) return 0;
  gHooks.erase(it);
  return 1;
}
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  uint32_t index, gen;
  if (!DecodeHandle(hook, THandleKind::Hook, index, gen)) return 0;
  auto it = std::find_if(gHooks.begin(), gHooks.end(), [&](const Hook& h) { return h.handle == index; });
  if (it == gHooks.end()) return 0;
  const int kind = it->kind;
  // The reverse iterator starts at the element just before the calling hook, so this runs towards
  // the older hooks. It calls the nearest one of the same kind, which passes on in its turn; at
  // the end of the chain the answer is 0. A hook that has been removed meanwhile also gets 0.
  for (auto j = std::make_reverse_iterator(it); j != gHooks.rend(); ++j)
    if (j->kind == kind) {
      THookProc proc = j->proc;
      return proc(code, wParam, lParam);
    }
  return 0;
}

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
  // Created hidden even if WS_VISIBLE is asked for. ShowWindow at the end then sees a real change
  // and does the work of showing; with the bit set already it would take a child for shown and do
  // nothing.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->proc = proc ? std::move(proc) : TWindowProc(DefWindowProc);
  w->rect = Bounds(x, y, std::max(0, width), std::max(0, height));
  w->client = Rect(0, 0, w->rect.Width(), w->rect.Height());
  w->self = reinterpret_cast<HWND>(Windows().Add(std::move(rec)));
  HWND h = w->self;
  {
    // Entered before the first message, so that handlers of WM_NCCREATE and WM_CREATE can already
    // post to their own window.
    std::lock_guard lock(gQueueMutex);
    gLiveWindows.insert(h);
  }
  if (child) {
    w->parent = parent;
    Win(parent)->children.push_back(h);
  } else {
    // For a window that is not a child, the parent passed becomes its owner: it lies outside the
    // owner's area but is destroyed with it and hands activation back to it. It gets a surface and
    // a place at the top of the z-order.
    w->owner = Win(parent) ? parent : nullptr;
    w->native = std::make_unique<NativeWindow>();
    ResizeSurface(*w);
    TopLevels().push_back(h);
  }
  TCreateStruct cs{createParams, parent, height, width, y, x, static_cast<LONG>(style), std::string(windowName),
                   std::string(className), exStyle};
  // The order is WM_NCCREATE, then the client area, then WM_CREATE, so a WM_CREATE handler can lay
  // out children in the final client size. An answer of 0 here, or a negative one to WM_CREATE,
  // destroys the window and returns null.
  if (!CallProc(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(h);
    return nullptr;
  }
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

// A window that exists to receive messages and timers. Dropping `native` takes away its surface,
// and the flag keeps it from being shown natively, activated or focused.
HWND AllocateHWnd(TWindowProc proc) {
  HWND h = CreateWindowEx(WS_EX_TOOLWINDOW, "TPUtilWindow", "", WS_POPUP, 0, 0, 0, 0, nullptr, std::move(proc));
  if (Window* w = Win(h)) {
    w->messageOnly = true;
    w->native.reset();
  }
  return h;
}
void DeallocateHWnd(HWND hwnd) { DestroyWindow(hwnd); }

BOOL DestroyWindow(HWND hwnd) {
  Window* w = Win(hwnd);
  if (!w || w->destroying) return 0;
  // Marks the window so that a DestroyWindow from one of its own handlers returns 0 and does not
  // run all this twice. The handle stays valid for the messages below and goes with Remove near
  // the end.
  w->destroying = true;
  // Owned windows go first, then the window and its children.
  const std::vector<HWND> tops = TopLevels();
  for (HWND t : tops)
    if (Window* o = Win(t); o && o->owner == hwnd) DestroyWindow(t);
  if ((w = Win(hwnd)) == nullptr) return 1;
  if (w->style & WS_VISIBLE) InvalidateWindowArea(*w);
  WindowLeaving(hwnd, true);
  if ((w = Win(hwnd)) == nullptr) return 1;
  // WM_DESTROY comes while the children still exist, and WM_NCDESTROY after they are gone, which
  // makes it the last message sent to the window from here.
  CallProc(w, WM_DESTROY, 0, 0);
  if ((w = Win(hwnd)) == nullptr) return 1;
  const std::vector<HWND> children = w->children;
  for (HWND c : children) DestroyWindow(c);
  if ((w = Win(hwnd)) == nullptr) return 1;
  CallProc(w, WM_NCDESTROY, 0, 0);
  if ((w = Win(hwnd)) == nullptr) return 1;
  std::erase_if(gTimers, [&](const Timer& t) { return t.hwnd == hwnd; });
  if (Window* p = Win(w->parent)) std::erase(p->children, hwnd);
  std::erase(TopLevels(), hwnd);
  // The table lets go of the record, but `rec` keeps it alive to the end of the function. From
  // this line Win returns null for the handle, and ForgetLiveWindow then says the same to other
  // threads.
  std::unique_ptr<Window> rec = Windows().Remove(hwnd);
  ForgetLiveWindow(hwnd);
  if (rec && rec->native) {
    // The backing store refers to the native window, so it has to go first.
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
// Looks at the window's own flag. A window in a disabled parent still answers true here; input is
// checked over the whole chain with IsEnabledChain.
BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Win(hwnd);
  return w && !(w->style & WS_DISABLED);
}
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  const BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  // Already as asked: no WM_ENABLE is sent. The result tells whether the window was disabled
  // before, not whether the call worked.
  if (!!enable == !wasDisabled) return wasDisabled;
  if (!enable) {
    // A disabled window gives up the mouse and the keyboard.
    if (gCapture && (gCapture == hwnd || IsChild(hwnd, gCapture))) SendMessage(gCapture, WM_CANCELMODE, 0, 0);
    if (gFocus && (gFocus == hwnd || IsChild(hwnd, gFocus))) SetFocus(nullptr);
    if (!(w = Win(hwnd))) return wasDisabled;
  }
  if (enable) w->style &= ~WS_DISABLED; else w->style |= WS_DISABLED;
  CallProc(w, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

// True for a descendant at any depth but not for the window itself, and owned windows do not
// count. Callers that mean "this window or something in it" compare the handle as well.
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
  // Nothing to do if the state is as asked. The exception is a top-level window marked visible
  // whose native window has not been shown yet, which still needs the work in SetWindowPos.
  if (show == was && !(show && IsTopLevel(*w) && w->native && !w->native->shownNatively)) return was;
  const bool activate = cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWNA && cmd != SW_SHOWMINNOACTIVE && cmd != SW_HIDE &&
                        !(w->exStyle & WS_EX_NOACTIVATE);
  if (show != was) CallProc(w, WM_SHOWWINDOW, show ? 1 : 0, 0);
  if (!(w = Win(hwnd))) return was;
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) |
                   (activate ? 0 : SWP_NOACTIVATE));
  return was;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  TWindowPos pos{hwnd, after, x, y, cx, cy, flags};
  // The values that the flags say to ignore are filled with the current ones. The
  // WM_WINDOWPOSCHANGING handler then sees the real position, and the comparison below finds no
  // move or size change unless the handler makes one.
  if (flags & SWP_NOMOVE) { pos.x = w->rect.Left; pos.y = w->rect.Top; }
  if (flags & SWP_NOSIZE) { pos.cx = w->rect.Width(); pos.cy = w->rect.Height(); }
  if (!(flags & SWP_NOSENDCHANGING)) CallProc(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  if (!(w = Win(hwnd))) return 0;
  pos.cx = std::max(0, pos.cx);
  pos.cy = std::max(0, pos.cy);
  const TRect newRect = Bounds(pos.x, pos.y, pos.cx, pos.cy);
  const bool moved = newRect.TopLeft() != w->rect.TopLeft();
  const bool sized = newRect.Width() != w->rect.Width() || newRect.Height() != w->rect.Height();
  const bool zorder = !(pos.flags & SWP_NOZORDER);
  const bool showing = (pos.flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE);
  const bool hiding = (pos.flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE);
  if (hiding) {
    // Cleared just for the call and set again below, because the code that follows needs to know
    // that the window was on screen to repaint the area it leaves.
    w->style &= ~WS_VISIBLE;  // no longer a candidate for the activation that moves on
    WindowLeaving(hwnd, false);
    if (!(w = Win(hwnd))) return 0;
    w->style |= WS_VISIBLE;
  }
  // The area a child covers now must be invalidated before rect changes, or the parent would not
  // repaint what the child uncovers. A top-level window has its own surface and uncovers nothing
  // in it.
  if (w->style & WS_VISIBLE && (moved || sized || zorder || hiding || (pos.flags & SWP_FRAMECHANGED)) && !IsTopLevel(*w))
    InvalidateWindowArea(*w);
  w->rect = newRect;
  if (sized || (pos.flags & SWP_FRAMECHANGED)) ComputeClient(*w);
  if (!(w = Win(hwnd))) return 0;
  if (zorder) {
    std::vector<HWND>& list = IsTopLevel(*w) ? TopLevels() : Win(w->parent)->children;
    std::erase(list, hwnd);
    if (pos.hwndInsertAfter == HWND_BOTTOM) list.insert(list.begin(), hwnd);
    else if (pos.hwndInsertAfter == HWND_TOP || pos.hwndInsertAfter == HWND_TOPMOST || pos.hwndInsertAfter == HWND_NOTOPMOST ||
             !Win(pos.hwndInsertAfter))
      list.push_back(hwnd);
    else {
      // The list runs from bottom to top, so inserting before the named window puts this one
      // directly below it. With A, B, C and A to go after C, A is taken out and put before C: B,
      // A, C. If the named window is not in this list, the window goes on top.
      auto it = std::find(list.begin(), list.end(), pos.hwndInsertAfter);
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
      // While the window was hidden its dirty region may have been dropped, so the whole surface
      // is painted again.
      w->native->dirty = QRegion(0, 0, w->native->surface->width, w->native->surface->height);
      if (!(pos.flags & SWP_NOACTIVATE)) {
        w->native->window->show();
        w->native->window->requestActivate();
      } else {
        const bool accepts = !(w->native->window->flags() & Qt::WindowDoesNotAcceptFocus);
        // The native window is shown as one that takes no focus, and the flag is taken back right
        // after. This keeps the platform from activating a window that is to appear without
        // activation. A window that refuses focus for good keeps its flag.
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
    // The platform has already been asked to activate the native window above, so only the layer's
    // own state and messages follow here. A window of the no-activate kind is left out.
    if (showing && !(pos.flags & SWP_NOACTIVATE) && CanActivate(*w) && !(w->exStyle & WS_EX_NOACTIVATE))
      ActivateInternal(hwnd, WA_ACTIVE, false);
    if (!(w = Win(hwnd))) return 0;
  } else if (w->style & WS_VISIBLE && !(pos.flags & SWP_NOREDRAW)) {
    // The second half of a child's move: the place it has now. The first half was done above,
    // before rect changed.
    InvalidateWindowArea(*w);
  }
  pos.x = w->rect.Left;
  pos.y = w->rect.Top;
  // Carries the flags as the WM_WINDOWPOSCHANGING handler left them. DefWindowProc derives WM_MOVE
  // and WM_SIZE from it, so a procedure that does not pass it on gets neither.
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

HDWP BeginDeferWindowPos(int) { return reinterpret_cast<HDWP>(Defers().Add(std::make_unique<DeferList>())); }
// Only records the change. An unknown list or window gives null and leaves the list as it was, so
// callers must check the result before passing it on.
HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  DeferList* d = Defers().Get(info);
  if (!d || !Win(hwnd)) return nullptr;
  d->items.push_back({hwnd, insertAfter, x, y, cx, cy, flags});
  return info;
}
BOOL EndDeferWindowPos(HDWP info) {
  // The list leaves the table first, so its handle is invalid even for handlers that run during
  // the moves. The moves are then made one by one in the order recorded, each with its own
  // messages; a window destroyed by an earlier one is skipped inside SetWindowPos.
  std::unique_ptr<DeferList> d = Defers().Remove(info);
  if (!d) return 0;
  for (const TWindowPos& p : d->items) SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags);
  return 1;
}

static TPoint ScreenOriginOf(const Window& w) {  // of the window rectangle
  const Window* top = TopLevelOf(const_cast<Window*>(&w));
  const TRect wr = WindowRectInSurface(w);
  // A top-level rect is in screen coordinates and its surface starts at its corner, so screen
  // position is that corner plus the place in the surface.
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
// Null stands for the screen on either side. The shift is the distance between the two client
// corners: from a window at 110,60 to one at 100,50 adds 10 to both coordinates. The same shift is
// returned, packed into one value.
int MapWindowPoints(HWND from, HWND to, TPoint* points, UINT count) {
  TPoint a{0, 0}, b{0, 0};
  if (from) ClientToScreen(from, a);
  if (to) ClientToScreen(to, b);
  for (UINT i = 0; i < count; ++i) {
    points[i].X += a.X - b.X;
    points[i].Y += a.Y - b.Y;
  }
  return MAKELPARAM(a.X - b.X, a.Y - b.Y);
}
// For a top-level window this returns the owner, so an answer here does not mean that the window
// is a child.
HWND GetParent(HWND hwnd) {
  Window* w = Win(hwnd);
  return w ? (w->parent ? w->parent : w->owner) : nullptr;
}
HWND GetAncestorRoot(HWND hwnd) {
  Window* t = TopLevelOf(Win(hwnd));
  return t ? t->self : nullptr;
}

HWND SetParent(HWND hwnd, HWND newParent) {
  Window* w = Win(hwnd);
  // Refuses to put a window into itself or into one of its own descendants, which would close the
  // parent chain into a ring and keep the walks up the parents from ending.
  if (!w || hwnd == newParent || (newParent && (IsChild(hwnd, newParent) || !Win(newParent)))) return nullptr;
  HWND old = w->parent;
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  if (wasVisible) InvalidateWindowArea(*w);
  if (Window* p = Win(w->parent)) std::erase(p->children, hwnd);
  std::erase(TopLevels(), hwnd);
  if (newParent) {
    w->parent = newParent;
    w->owner = nullptr;
    w->style = (w->style | WS_CHILD) & ~WS_POPUP;
    // A child draws into the surface of its new top-level window, so its own surface and native
    // window go.
    if (w->native) {
      if (w->native->window) w->native->window->hide();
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
      // Cleared so that ShowWindow sees a change from hidden to shown and creates the native
      // window the former child did not have. It is shown without activation.
      w->style &= ~WS_VISIBLE;
      ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    }
  }
  // rect is kept and now counts from the new parent's client corner, so the window may appear
  // somewhere else. That place is invalidated here, the old one was before the change.
  if (newParent && wasVisible) InvalidateWindowArea(*w);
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
    // Next means one lower in the z-order, which is one place earlier in the list: with A, B, C
    // from bottom to top, the next of C is B, and A has none.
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

// Looks at direct children only and takes the point in the parent's client coordinates. Disabled
// children count and hidden ones do not. A point on no child gives the parent, and one outside its
// client area gives null.
HWND ChildWindowFromPoint(HWND parent, TPoint p) {
  Window* w = Win(parent);
  if (!w) return nullptr;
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
    // Windows that let clicks through are passed over, so the window beneath them is found.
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
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_ID: return w->id;
    case GWL_USERDATA: return w->userData;
    default: return 0;
  }
}
intptr_t SetWindowLongPtr(HWND hwnd, int index, intptr_t value) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  intptr_t old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWL_STYLE: {
      // Visibility cannot be changed by writing the style: SetWindowPos does the work that belongs
      // to it, and a bare flag would leave the native window behind. Other style bits are stored
      // at once, but the frame follows after a SetWindowPos with SWP_FRAMECHANGED.
      const DWORD keepVisible = w->style & WS_VISIBLE;
      w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | keepVisible;
      break;
    }
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); break;
    case GWL_ID: w->id = static_cast<LONG>(value); break;
    case GWL_USERDATA: w->userData = value; break;
    default: return 0;
  }
  return old;
}

TWindowProc SetWindowProc(HWND hwnd, TWindowProc proc) {
  Window* w = Win(hwnd);
  if (!w || !proc) return nullptr;
  // The old procedure is moved out to the caller, who keeps it and passes messages on through
  // CallWindowProc. An empty new one is refused, so a window is not left without a procedure this
  // way.
  TWindowProc old = std::move(w->proc);
  w->proc = std::move(proc);
  return old;
}
TWindowProc GetWindowProc(HWND hwnd) {
  Window* w = Win(hwnd);
  return w ? w->proc : nullptr;
}
LRESULT CallWindowProc(const TWindowProc& proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return DefWindowProc(hwnd, msg, wParam, lParam);
  return proc(hwnd, msg, wParam, lParam);
}

static int CopyToBuffer(const std::string& text, char* buffer, int size) {
  return size <= 0 ? 0 : static_cast<int>(CopyTextToBuffer(text, buffer, static_cast<std::size_t>(size)));
}

BOOL SetWindowText(HWND hwnd, std::string_view text) {
  // A string_view need not end in a zero, and the handler reads a C string. The copy lives until
  // SendMessage returns, so a handler must not keep the pointer.
  const std::string copy(text);
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str())) != 0;
}
int GetWindowText(HWND hwnd, char* buffer, int size) {
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(std::max(size, 0)), reinterpret_cast<LPARAM>(buffer)));
}
int GetWindowTextLength(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }
std::string GetWindowTextString(HWND hwnd) {
  const int n = GetWindowTextLength(hwnd);
  // One byte more than the text, for the closing zero. The string is then cut to the number of
  // characters really copied.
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
  // The old shape is invalidated in any case, as it may uncover what lies behind. `redraw` decides
  // about the new shape further down.
  if (w->style & WS_VISIBLE) InvalidateWindowArea(*w);
  if (GdiRegion* r = Region(rgn)) {
    // The region is copied and the handle deleted, so the caller must not use or delete it after a
    // successful call. If the window does not exist, the function has returned before this and the
    // region still belongs to the caller. Null, or a handle that is no region, removes the
    // window's region.
    w->windowRgn = r->region;
    DeleteObject(rgn);  // the system owns it now
  } else {
    w->windowRgn.reset();
  }
  if (w->native && w->native->window) w->native->window->setMask(w->windowRgn ? *w->windowRgn : QRegion());
  if (redraw && (w->style & WS_VISIBLE)) InvalidateWindowArea(*w);
  return 1;
}
int GetWindowRgn(HWND hwnd, HRGN rgn) {
  Window* w = Win(hwnd);
  GdiRegion* r = Region(rgn);
  // A window without a region reports an error, and the region passed in stays unchanged.
  if (!w || !r || !w->windowRgn) return ERROR_REGION;
  r->region = *w->windowRgn;
  return r->region.rectCount() > 1 ? COMPLEXREGION : (r->region.isEmpty() ? NULLREGION : SIMPLEREGION);
}

// ---- Default window procedure ----

static int BorderInset(const Window& w) {
  // Width of the frame on each side that the layer draws itself. A sizing frame counts before a
  // dialog frame and that before a thin border, and edges add to it: a child with a thick frame
  // and a client edge has 4 + 2 = 6. DefNCPaint must fill the same width.
  const bool decoratedTop = IsTopLevel(w) && ((w.style & WS_CAPTION) == WS_CAPTION || (w.style & WS_THICKFRAME)) &&
                            !((w.style & WS_POPUP) && (w.style & WS_CAPTION) != WS_CAPTION);
  if (decoratedTop) return 0;  // the native frame lies outside the window
  int n = 0;
  if (w.style & WS_THICKFRAME) n += GetSystemMetrics(SM_CXFRAME);
  else if (w.style & WS_DLGFRAME) n += GetSystemMetrics(SM_CXDLGFRAME);
  else if (w.style & WS_BORDER) n += 1;
  if (w.exStyle & WS_EX_CLIENTEDGE) n += 2;
  if (w.exStyle & WS_EX_STATICEDGE) n += 1;
  return n;
}

static void DefNCPaint(HWND hwnd, const Window& w) {
  HDC dc = GetWindowDC(hwnd);
  TRect r = Rect(0, 0, w.rect.Width(), w.rect.Height());
  if (w.style & (WS_THICKFRAME | WS_DLGFRAME)) {
    DrawEdge(dc, r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    // The raised edge takes 2 pixels, and the client and static edges are drawn later, so the rest
    // is filled with rings one pixel wide. For a width of 6 with a client edge that is 6 - 2 - 2 =
    // 2 rings.
    const int extra = BorderInset(w) - 2 - ((w.exStyle & WS_EX_CLIENTEDGE) ? 2 : 0) - ((w.exStyle & WS_EX_STATICEDGE) ? 1 : 0);
    for (int i = 0; i < extra; ++i) {
      FrameRect(dc, r, GetSysColorBrush(COLOR_BTNFACE));
      r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    }
  } else if (w.style & WS_BORDER) {
    FrameRect(dc, r, GetSysColorBrush(COLOR_WINDOWFRAME));
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  if (w.exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (w.exStyle & WS_EX_STATICEDGE) DrawEdge(dc, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  ReleaseDC(hwnd, dc);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: return 1;
    case WM_NCCALCSIZE: {
      auto* p = reinterpret_cast<TNCCalcSizeParams*>(lParam);
      if (!p) return 0;
      const int n = BorderInset(*w);
      TRect& r = p->rgrc[0];
      // Takes the frame off each side. If the window is smaller than its frame, the far edge is
      // held at the near one, so the client area is empty.
      r = Rect(r.Left + n, r.Top + n, std::max(r.Left + n, r.Right - n), std::max(r.Top + n, r.Bottom - n));
      return 0;
    }
    case WM_NCPAINT:
      if (BorderInset(*w) > 0) DefNCPaint(hwnd, *w);
      return 0;
    case WM_NCHITTEST: {
      TPoint p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      TRect wr;
      GetWindowRect(hwnd, wr);
      if (!wr.Contains(p)) return HTNOWHERE;
      TRect cr = w->client;
      cr.Offset(wr.Left, wr.Top);
      if (cr.Contains(p)) return HTCLIENT;
      if (IsTopLevel(*w) && (w->style & WS_THICKFRAME)) {
        const int f = GetSystemMetrics(SM_CXFRAME);
        const bool l = p.X < wr.Left + f, r = p.X >= wr.Right - f, t = p.Y < wr.Top + f, b = p.Y >= wr.Bottom - f;
        // Corners are tested before sides, since a point in a corner lies on two sides at once and
        // would otherwise resize in one direction only.
        if (t && l) return HTTOPLEFT;
        if (t && r) return HTTOPRIGHT;
        if (b && l) return HTBOTTOMLEFT;
        if (b && r) return HTBOTTOMRIGHT;
        if (l) return HTLEFT;
        if (r) return HTRIGHT;
        if (t) return HTTOP;
        if (b) return HTBOTTOM;
      }
      return HTBORDER;
    }
    case WM_NCLBUTTONDOWN: {
      Window* top = TopLevelOf(w);
      if (!top || !top->native || !top->native->window) return 0;
      QWindow* q = top->native->window.get();
      switch (static_cast<LRESULT>(wParam)) {
        // The platform runs the move or resize itself. The new geometry comes back through
        // LM_NATIVEGEOMETRY and SetWindowPos.
        case HTCAPTION: q->startSystemMove(); break;
        case HTLEFT: q->startSystemResize(Qt::LeftEdge); break;
        case HTRIGHT: q->startSystemResize(Qt::RightEdge); break;
        case HTTOP: q->startSystemResize(Qt::TopEdge); break;
        case HTBOTTOM: q->startSystemResize(Qt::BottomEdge); break;
        case HTTOPLEFT: q->startSystemResize(Qt::TopEdge | Qt::LeftEdge); break;
        case HTTOPRIGHT: q->startSystemResize(Qt::TopEdge | Qt::RightEdge); break;
        case HTBOTTOMLEFT: q->startSystemResize(Qt::BottomEdge | Qt::LeftEdge); break;
        case HTBOTTOMRIGHT: q->startSystemResize(Qt::BottomEdge | Qt::RightEdge); break;
        default: break;
      }
      return 0;
    }
    case WM_ERASEBKGND:
      if (w->classBrush) {
        TRect r;
        GetClientRect(hwnd, r);
        FillRect(reinterpret_cast<HDC>(wParam), r, w->classBrush);
        return 1;
      }
      return 0;
    case WM_PAINT: {
      TPaintStruct ps;
      BeginPaint(hwnd, ps);
      EndPaint(hwnd, ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      return SendMessage(hwnd, WM_PAINT, wParam, lParam);
    case WM_PRINT: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      if ((lParam & PRF_CHECKVISIBLE) && !(w->style & WS_VISIBLE)) return 0;
      const int saved = SaveDC(dc);
      if (lParam & PRF_NONCLIENT) {
        // With the DC on the stack, GetWindowDC gives the frame painter the caller's DC, so the
        // frame lands in the printed picture and not on the screen.
        gPrinting.push_back({hwnd, dc});
        SendMessage(hwnd, WM_NCPAINT, 1, 0);
        gPrinting.pop_back();
      }
      if (!(w = Win(hwnd))) return 0;
      const TRect client = w->client;
      // Moves the origin to the client corner, so handlers draw from 0,0 as they do on screen. The
      // clip after it is given in those new coordinates. SaveDC above and RestoreDC at the end put
      // both back.
      OffsetWindowOrgEx(dc, -client.Left, -client.Top, nullptr);
      IntersectClipRect(dc, 0, 0, client.Width(), client.Height());
      if (lParam & PRF_ERASEBKGND) SendMessage(hwnd, WM_ERASEBKGND, wParam, 0);
      if (lParam & PRF_CLIENT) SendMessage(hwnd, WM_PRINTCLIENT, wParam, lParam);
      if ((lParam & PRF_CHILDREN) && (w = Win(hwnd))) {
        const std::vector<HWND> children = w->children;
        for (HWND c : children) {
          Window* cw = Win(c);
          if (!cw || !(cw->style & WS_VISIBLE)) continue;
          const int s2 = SaveDC(dc);
          // The clip is set first, as the child's rect is in the coordinates of this client area;
          // then the origin moves to the child's corner. The other order would clip at the wrong
          // place. The child prints its own children by the same message.
          IntersectClipRect(dc, cw->rect.Left, cw->rect.Top, cw->rect.Right, cw->rect.Bottom);
          OffsetWindowOrgEx(dc, -cw->rect.Left, -cw->rect.Top, nullptr);
          SendMessage(c, WM_PRINT, wParam, lParam | PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
          RestoreDC(dc, s2);
        }
      }
      RestoreDC(dc, saved);
      return 0;
    }
    case WM_SETTEXT:
      w->text = lParam ? std::string(reinterpret_cast<const char*>(lParam)) : std::string();
      if (w->native && w->native->window) w->native->window->setTitle(QString::fromStdString(w->text));
      return 1;
    case WM_GETTEXT:
      return CopyToBuffer(w->text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_WINDOWPOSCHANGED: {
      auto* p = reinterpret_cast<const TWindowPos*>(lParam);
      // WM_MOVE and WM_SIZE come from the flags, not from a comparison, so a call that names an
      // unchanged position still sends WM_MOVE. The position given is that of the client area.
      if (!(p->flags & SWP_NOMOVE)) CallProc(w, WM_MOVE, 0, MAKELPARAM(w->rect.Left + w->client.Left, w->rect.Top + w->client.Top));
      if ((w = Win(hwnd)) && !(p->flags & SWP_NOSIZE))
        CallProc(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->client.Width(), w->client.Height()));
      return 0;
    }
    case WM_SYSCOMMAND:
      // The low four bits of a system command are for the system's own use and are masked off
      // before the comparison.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_MOUSEACTIVATE:
      if (w->parent) {
        // Parents are asked first, up to the top-level window, and an answer other than 0 counts.
        // Without one the window is activated and the press goes through.
        if (const LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam)) return r;
      }
      return MA_ACTIVATE;
    case WM_MOUSEWHEEL:
      // An unhandled wheel message climbs to the parent, so a scrolling container moves when the
      // pointer or focus is on a control inside it.
      return w->parent ? SendMessage(w->parent, msg, wParam, lParam) : 0;
    case WM_ACTIVATE:
      // Gives an activated window the focus unless it is already there or in one of its children.
      // A form that sets the focus to a control itself must do so before this runs or not pass the
      // message on.
      if (LOWORD(wParam) != WA_INACTIVE && gFocus != hwnd && !IsChild(hwnd, gFocus)) SetFocus(hwnd);
      return 0;
    case WM_CANCELMODE:
      if (gCapture == hwnd) ReleaseCapture();
      return 0;
    case WM_IME_COMPOSITION:
      // A procedure that does not handle the message gets the committed text as WM_CHAR messages,
      // one per UTF-16 unit. One that reads it with ImmGetCompositionString must not pass it on,
      // or the text arrives twice.
      if (lParam & GCS_RESULTSTR) QueueCharsFirst(hwnd, WM_CHAR, gImeCurrent, 1);
      return 0;
    case WM_SETCURSOR: return 0;
    default: return 0;
  }
}

// ---- Painting API ----

BOOL InvalidateRect(HWND hwnd, const TRect* rect, BOOL) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  Window* top = TopLevelOf(w);
  if (!top->native) return 1;
  const TRect cr = ClientRectInSurface(*w);
  QRegion reg(QR(cr));
  if (rect) {
    TRect r = *rect;
    r.Offset(cr.Left, cr.Top);
    reg &= QR(r);
  }
  // Cut to the client area of the window and its parents, so that nothing outside them is
  // repainted. Siblings above are not cut out here; PaintTree works out the visible parts when it
  // paints. The last parameter is unused, as painting sends WM_ERASEBKGND in any case.
  for (const Window* a = w; a; a = Win(a->parent)) reg &= QR(ClientRectInSurface(*a));
  InvalidateSurfaceRegion(top, reg);
  return 1;
}
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  GdiRegion* r = Region(rgn);
  // Without a region the whole client area is invalidated.
  if (!r) return InvalidateRect(hwnd, nullptr, erase);
  Window* w = Win(hwnd);
  if (!w) return 0;
  const TRect cr = ClientRectInSurface(*w);
  InvalidateSurfaceRegion(TopLevelOf(w), r->region.translated(cr.Left, cr.Top) & QR(cr));
  return 1;
}
BOOL ValidateRect(HWND hwnd, const TRect* rect) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  Window* top = TopLevelOf(w);
  if (!top->native) return 1;
  TRect r = rect ? *rect : Rect(0, 0, w->client.Width(), w->client.Height());
  const TRect cr = ClientRectInSurface(*w);
  r.Offset(cr.Left, cr.Top);
  // The dirty region belongs to the whole top-level window, so this also takes away what children
  // in the rectangle still had to paint.
  top->native->dirty -= QR(r);
  return 1;
}
BOOL RedrawWindow(HWND hwnd, const TRect* rect, HRGN rgn, UINT flags) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  if (flags & RDW_INVALIDATE) {
    if (flags & RDW_FRAME) InvalidateWindowArea(*w);
    if (rgn) InvalidateRgn(hwnd, rgn, 1); else InvalidateRect(hwnd, rect, 1);
  }
  if (flags & RDW_VALIDATE) ValidateRect(hwnd, rect);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(hwnd);
  return 1;
}
// The window system exposes a window shown a moment ago only once its events are read, and until then
// nothing painted reaches the screen; an update paints on the screen at once, so the first update of a
// shown window waits briefly for its exposure (window-system events only, no input, no messages).
static void AwaitFirstExpose(Window& top) {
  NativeWindow* n = top.native.get();
  if (!n || !n->window || !n->shownNatively || n->exposeAwaited) return;
  // Set before the waiting, so it happens once per native window and a call from inside the event
  // processing does not wait again. The 500 ms are measured on the real clock, because a manual
  // one would not move here.
  n->exposeAwaited = true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (!n->window->isExposed() && std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!n->window->isExposed()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Paints the dirty region of the whole top-level window at once, not just that of the window
// named. Nothing is posted; the handlers have run when this returns.
BOOL UpdateWindow(HWND hwnd) {
  Window* top = TopLevelOf(Win(hwnd));
  if (!top) return 0;
  AwaitFirstExpose(*top);
  RunPaintPhase(top->self);
  return 1;
}
BOOL GetUpdateRect(HWND hwnd, TRect* rect, BOOL) {
  Window* w = Win(hwnd);
  if (!w) return 0;
  Window* top = TopLevelOf(w);
  if (!top->native) return 0;
  const TRect cr = ClientRectInSurface(*w);
  const QRect b = (top->native->dirty & QR(cr)).boundingRect();
  // The bounding box is turned back to client coordinates with 1 added at the far edges. A box
  // from 14,24 to 33,43 in the surface with the client area at 14,24 gives 0,0,20,20. Nothing to
  // update gives an empty rectangle and the answer 0.
  if (rect) *rect = b.isEmpty() ? TRect{} : Rect(b.left() - cr.Left, b.top() - cr.Top, b.right() + 1 - cr.Left, b.bottom() + 1 - cr.Top);
  return !b.isEmpty();
}

HDC BeginPaint(HWND hwnd, TPaintStruct& ps) {
  ps = TPaintStruct{};
  Window* w = Win(hwnd);
  if (!w) return nullptr;
  // Searched from the newest entry, so a paint nested in another gets its own DC. The DC stays
  // with PaintTree, and rcPaint is the box around the visible dirty part.
  for (auto it = gPaintDC.rbegin(); it != gPaintDC.rend(); ++it)
    if (it->hwnd == hwnd) {
      ps.hdc = it->dc;
      const QRect b = GetDCRecord(it->dc)->visible.boundingRect();
      const TRect cr = ClientRectInSurface(*w);
      ps.rcPaint = Rect(b.left() - cr.Left, b.top() - cr.Top, b.right() + 1 - cr.Left, b.bottom() + 1 - cr.Top);
      return ps.hdc;
    }
  // Outside the paint phase: the visible client area; its update region is validated.
  ps.hdc = GetDC(hwnd);
  GetClientRect(hwnd, ps.rcPaint);
  // Without this the region would stay dirty and PeekInternal would go on making WM_PAINT messages
  // for it.
  ValidateRect(hwnd, nullptr);
  return ps.hdc;
}
BOOL EndPaint(HWND hwnd, const TPaintStruct& ps) {
  for (const PrintContext& c : gPaintDC)
    if (c.dc == ps.hdc) return 1;
  ReleaseDC(hwnd, ps.hdc);
  return 1;
}

HDC GetDC(HWND hwnd) {
  if (!hwnd) {
    HDC dc = NewWindowDC(nullptr, false, QRegion(), TPoint{});
    return dc;
  }
  Window* w = Win(hwnd);
  if (!w) return nullptr;
  Window* top = TopLevelOf(w);
  // A window without a surface gets an empty region, so drawing leaves no trace but the DC can
  // still be used for measuring. The DC for a null window works the same way.
  QRegion vis = top->native ? VisibleRegion(*w, true) : QRegion();
  return NewWindowDC(hwnd, false, vis, ClientRectInSurface(*w).TopLeft());
}
HDC GetWindowDC(HWND hwnd) {
  for (auto it = gPrinting.rbegin(); it != gPrinting.rend(); ++it)
    if (it->hwnd == hwnd) return it->dc;
  Window* w = Win(hwnd);
  if (!w) return nullptr;
  Window* top = TopLevelOf(w);
  QRegion vis = top->native ? VisibleRegion(*w, false) : QRegion();
  return NewWindowDC(hwnd, true, vis, WindowRectInSurface(*w).TopLeft());
}
int ReleaseDC(HWND hwnd, HDC dc) {
  for (const PrintContext& c : gPrinting)
    if (c.dc == dc) return 1;
  DC* d = GetDCRecord(dc);
  // A memory DC belongs to whoever made it and is not released here.
  if (!d || d->kind == DCKind::Memory) return 0;
  if (d->kind == DCKind::Window && hwnd && Win(hwnd)) {
    // Drawing through GetDC shows at once.
    Window* top = TopLevelOf(Win(hwnd));
    if (top && top->native && (top->style & WS_VISIBLE)) FlushNative(*top, d->visible);
  }
  return DeleteDC(dc);
}

// ---- Timers and clock ----

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TTimerProc proc) {
  if (hwnd && !Win(hwnd)) return 0;
  // A timer without a window gets a new id each time, so such a call makes a new timer and does
  // not change an old one. The caller has to keep the returned id for KillTimer.
  if (!hwnd) id = gNextThreadTimerId++;
  const uint64_t now = NowMs();
  elapse = std::max<UINT>(elapse, 1);
  for (Timer& t : gTimers)
    if (t.hwnd == hwnd && t.id == id) {
      // Setting an existing timer again changes its period and procedure and starts a full period
      // from now. Its place in the creation order stays, and so does a firing that is already
      // pending.
      t.elapse = elapse;
      t.proc = std::move(proc);
      t.due = now + elapse;
      ArmNativeTimer();
      // An id of 0 is stored as it is, but 0 as a result would mean failure, so 1 is returned for
      // it.
      return id ? id : 1;
    }
  gTimers.push_back({hwnd, id, elapse, std::move(proc), now + elapse, 0, false, ++gTimerSeq});
  ArmNativeTimer();
  return id ? id : 1;
}
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  // A firing that waits is part of the record, so it goes too: no WM_TIMER is made for the timer
  // after this.
  const auto n = std::erase_if(gTimers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  ArmNativeTimer();
  return n ? 1 : 0;
}
DWORD GetTickCount() { return static_cast<DWORD>(NowMs()); }
uint64_t GetTickCount64() { return NowMs(); }
void Sleep(DWORD ms) { gClock.load()->SleepMs(ms); }
UINT GetDoubleClickTime() { return 500; }
void InstallLayerClock(TLayerClock* clock) {
  gClock.store(clock ? clock : &gSteadyClock);
  // Readings of two clocks cannot be compared, so each timer starts a full period anew on the
  // clock just installed. Null brings the steady clock back.
  for (Timer& t : gTimers) t.due = NowMs() + t.elapse;
  if (QCoreApplication::instance() && IsMainThread()) ArmNativeTimer();
}

// ---- Monitors, metrics, colours ----

int GetMonitorCount() { return static_cast<int>(Monitors().size()); }
HMONITOR GetMonitorByIndex(int index) {
  if (index < 0 || index >= GetMonitorCount()) return nullptr;
  // The handle stands for a place in the list of monitors, which is read afresh on each use. After
  // a change of monitors the same handle may name another one or none.
  return reinterpret_cast<HMONITOR>(EncodeHandle(THandleKind::Monitor, static_cast<uint32_t>(index), 1));
}
static int MonitorIndex(HMONITOR m) {
  uint32_t i, g;
  if (!DecodeHandle(m, THandleKind::Monitor, i, g) || static_cast<int>(i) >= GetMonitorCount()) return -1;
  return static_cast<int>(i);
}
HMONITOR MonitorFromRect(const TRect& r, DWORD flags) {
  const std::vector<TMonitorDescription> list = Monitors();
  int best = -1;
  long bestArea = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    TRect x;
    // The monitor that shows the largest part of the rectangle wins, and the first one on a tie.
    // The product is taken as long.
    if (IntersectRect(x, r, list[i].rcMonitor) && long{x.Width()} * x.Height() > bestArea) {
      bestArea = long{x.Width()} * x.Height();
      best = static_cast<int>(i);
    }
  }
  if (best < 0) {
    if (flags == MONITOR_DEFAULTTONULL) return nullptr;
    long bestDist = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const TRect& m = list[i].rcMonitor;
      // Distance between the edges, 0 where the ranges overlap. For a rectangle from 2000 to 2100
      // and a monitor from 0 to 1920, dx is the largest of -2100, 0 and 80, so 80; with dy 0 the
      // squared distance is 6400. The root is not needed to compare.
      const long dx = std::max({m.Left - r.Right, 0, r.Left - m.Right});
      const long dy = std::max({m.Top - r.Bottom, 0, r.Top - m.Bottom});
      const long d = dx * dx + dy * dy;
      if (flags == MONITOR_DEFAULTTOPRIMARY ? list[i].primary : (bestDist < 0 || d < bestDist)) {
        bestDist = d;
        best = static_cast<int>(i);
      }
    }
    if (best < 0) best = 0;
  }
  return GetMonitorByIndex(best);
}
// A point is tested as a rectangle of 1 x 1, because an empty one overlaps nothing.
HMONITOR MonitorFromPoint(TPoint p, DWORD flags) { return MonitorFromRect(Bounds(p.X, p.Y, 1, 1), flags); }
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  TRect r;
  if (!GetWindowRect(hwnd, r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (r.IsEmpty()) r = Bounds(r.Left, r.Top, 1, 1);
  return MonitorFromRect(r, flags);
}
BOOL GetMonitorInfo(HMONITOR monitor, TMonitorDescription& info) {
  const int i = MonitorIndex(monitor);
  if (i < 0) return 0;
  info = Monitors()[static_cast<std::size_t>(i)];
  return 1;
}
BOOL GetMonitorInfo(HMONITOR monitor, TMonitorInfo& info) {
  TMonitorDescription d;
  // The caller must set cbSize before the call; another size is refused and the structure stays
  // untouched.
  if (info.cbSize != sizeof(TMonitorInfo) || !GetMonitorInfo(monitor, d)) return 0;
  info.rcMonitor = d.rcMonitor;
  info.rcWork = d.rcWork;
  info.dwFlags = d.primary ? MONITORINFOF_PRIMARY : 0;
  return 1;
}
void OverrideMonitors(const std::vector<TMonitorDescription>& monitors) { gMonitorOverride = monitors; }

int GetSystemMetrics(int index) {
  const std::vector<TMonitorDescription> list = Monitors();
  TMonitorDescription primary = list.front();
  for (const TMonitorDescription& m : list)
    if (m.primary) primary = m;
  // The virtual screen is the smallest rectangle around the monitors. With the primary from 0 to
  // 1920 and a second one from -1280 to 0, it starts at -1280 and is 3200 wide.
  TRect virt = primary.rcMonitor;
  for (const TMonitorDescription& m : list) {
    virt.Left = std::min(virt.Left, m.rcMonitor.Left);
    virt.Top = std::min(virt.Top, m.rcMonitor.Top);
    virt.Right = std::max(virt.Right, m.rcMonitor.Right);
    virt.Bottom = std::max(virt.Bottom, m.rcMonitor.Bottom);
  }
  switch (index) {
    case SM_CXSCREEN: return primary.rcMonitor.Width();
    case SM_CYSCREEN: return primary.rcMonitor.Height();
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: case SM_CYVTHUMB: case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CMONITORS: return static_cast<int>(list.size());
    case SM_XVIRTUALSCREEN: return virt.Left;
    case SM_YVIRTUALSCREEN: return virt.Top;
    case SM_CXVIRTUALSCREEN: return virt.Width();
    case SM_CYVIRTUALSCREEN: return virt.Height();
    default: return 0;
  }
}

COLORREF GetSysColor(int index) { return static_cast<COLORREF>(GetSystemColor(index)); }

HBRUSH GetSysColorBrush(int index) {
  // One brush per system colour, made again when the colour changes; never deleted by callers.
  static std::map<int, std::pair<COLORREF, HBRUSH>> brushes;
  const COLORREF c = GetSysColor(index);
  auto it = brushes.find(index);
  if (it != brushes.end() && it->second.first == c) return it->second.second;
  HBRUSH b = CreateSolidBrush(c);
  if (GdiBrush* gb = Brush(b)) gb->stock = true;
  if (it != brushes.end()) {
    if (GdiBrush* old = Brush(it->second.second)) old->stock = false;
    // The brush for the old colour is gone after this, so callers should ask again after a colour
    // change and not keep the handle.
    DeleteObject(it->second.second);
  }
  brushes[index] = {c, b};
  return b;
}

BOOL SetSysColors(int count, const int* indices, const COLORREF* colors) {
  // The new colours are all in place before the first WM_SYSCOLORCHANGE, so handlers that read
  // them get the final set. Top-level windows alone are told here, and their surfaces are then
  // repainted in full.
  for (int i = 0; i < count; ++i) SetSystemColor(indices[i], static_cast<TColor>(colors[i]));
  const std::vector<HWND> tops = TopLevels();
  for (HWND h : tops) SendMessage(h, WM_SYSCOLORCHANGE, 0, 0);
  for (HWND h : tops) {
    Window* w = Win(h);
    if (w && w->native) InvalidateSurfaceRegion(w, QRegion(0, 0, w->native->surface->width, w->native->surface->height));
  }
  return 1;
}

TOSVersionInfo GetVersionInfo() { return {10, 0, 19045}; }
bool IsUserAnAdmin() { return ::geteuid() == 0; }
BOOL GetCursorPos(TPoint& p) {
  p = gCursorPos;
  return 1;
}


// ---- Focus, activation, capture ----

HWND SetFocus(HWND hwnd) {
  const HWND old = gFocus;
  if (!hwnd) {
    if (old) {
      gFocus = nullptr;
      SendMessage(old, WM_KILLFOCUS, 0, 0);
    }
    return old;
  }
  Window* w = Win(hwnd);
  if (!w || w->messageOnly || w->destroying || !IsEnabledChain(w)) return nullptr;
  if (old == hwnd) return old;
  Window* top = TopLevelOf(w);
  // Activation comes before the focus, so the window that gets the keys lies in the active form.
  // It sends messages, and their handlers may destroy the window or move the focus, which the next
  // lines check.
  if (top->self != gActive && CanActivate(*top)) ActivateInternal(top->self, WA_ACTIVE, true);
  if (!Win(hwnd)) return nullptr;
  const HWND previous = gFocus;  // activation may have moved it already
  if (previous == hwnd) return old;
  // Set before the messages. If the handler of WM_KILLFOCUS moves the focus elsewhere, gFocus no
  // longer matches and WM_SETFOCUS is not sent to a window that has already lost it.
  gFocus = hwnd;
  if (previous && Win(previous)) SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (gFocus == hwnd && Win(hwnd)) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return old;
}

HWND GetFocus() { return Win(gFocus) ? gFocus : nullptr; }

HWND SetActiveWindow(HWND hwnd) {
  if (!hwnd) return ActivateInternal(nullptr, WA_INACTIVE, false);
  Window* w = Win(hwnd);
  if (!w || !CanActivate(*w)) return nullptr;
  return ActivateInternal(hwnd, WA_ACTIVE, true);
}
HWND GetActiveWindow() { return Win(gActive) ? gActive : nullptr; }
BOOL SetForegroundWindow(HWND hwnd) {
  Window* t = TopLevelOf(Win(hwnd));
  if (!t || !CanActivate(*t)) return 0;
  ActivateInternal(t->self, WA_ACTIVE, true);
  return 1;
}
HWND GetForegroundWindow() { return GetActiveWindow(); }

static void GrabPointer(HWND hwnd, bool grab) {
  Window* t = TopLevelOf(Win(hwnd));
  // Only X grabs the pointer for a window; other platforms say they cannot.
  if (t && t->native && t->native->window && t->native->shownNatively && QGuiApplication::platformName() == "xcb")
    t->native->window->setMouseGrabEnabled(grab);
}

HWND SetCapture(HWND hwnd) {
  const HWND old = gCapture;
  if (!Win(hwnd) || old == hwnd) return old;
  // Changed before WM_CAPTURECHANGED goes out, so the former holder sees the new one when it asks.
  // The platform's grab is per native window and moves only if the two lie in different top-level
  // windows.
  gCapture = hwnd;
  if (old && GetAncestorRoot(old) != GetAncestorRoot(hwnd)) GrabPointer(old, false);
  GrabPointer(hwnd, true);
  if (Win(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return Win(old) ? old : nullptr;
}
BOOL ReleaseCapture() {
  const HWND old = gCapture;
  if (!old) return 1;
  // Cleared first: handlers of WM_CAPTURECHANGED often release the capture themselves, and such a
  // call then finds nothing to do.
  gCapture = nullptr;
  GrabPointer(old, false);
  if (Win(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return 1;
}
HWND GetCapture() { return Win(gCapture) ? gCapture : nullptr; }

SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  const uint8_t v = gKeyState[vk];
  // The down bit becomes 0x8000, which makes the result negative, and the toggle goes to bit 0: a
  // stored 0x81 gives 0x8001.
  return static_cast<SHORT>(((v & 0x80) ? 0x8000 : 0) | (v & 0x01));
}
// The same state as GetKeyState, which changes with the messages retrieved. A loop that waits for
// a key to go up has to take messages from the queue.
SHORT GetAsyncKeyState(int vk) { return GetKeyState(vk); }

// ---- Caret ----

static void RestartCaretBlink() {
  if (!QCoreApplication::instance()) return;
  if (!gCaretTimer) {
    gCaretTimer = new QTimer(QCoreApplication::instance());
    QObject::connect(gCaretTimer, &QTimer::timeout, [] {
      // The timer may still fire for a caret that is gone or hidden; then nothing changes on
      // screen.
      if (!gCaret || gCaret->hideLevel > 0) return;
      gCaret->blinkOn = !gCaret->blinkOn;
      FlushCaret();
    });
  }
  // Starting a running timer begins the interval anew, so a caret just moved or shown stays lit
  // for a full period. A blink time of 0 stops the timer.
  if (gCaret && gCaret->hideLevel == 0 && gCaretBlinkTime > 0) gCaretTimer->start(static_cast<int>(gCaretBlinkTime));
  else gCaretTimer->stop();
}

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!Win(hwnd)) return 0;
  DestroyCaret();
  Caret c;
  c.owner = hwnd;
  // Of a bitmap only the size is used; the caret is drawn as an inverted rectangle. A width or
  // height of 0 takes the thickness of a border, and the result is at least 1.
  if (GdiBitmap* b = Bitmap(bitmap)) {
    width = b->width;
    height = b->height;
  }
  c.width = std::max(1, width ? width : GetSystemMetrics(SM_CXBORDER));
  c.height = std::max(1, height ? height : GetSystemMetrics(SM_CYBORDER));
  gCaret = c;
  return 1;
}
BOOL DestroyCaret() {
  if (!gCaret) return 0;
  const bool shown = gCaret->hideLevel == 0;
  if (shown) {
    // The caret is put out and flushed while its record still exists, as FlushCaret needs the
    // position to know what to clean.
    gCaret->blinkOn = false;
    FlushCaret();
  }
  gCaret.reset();
  RestartCaretBlink();
  return 1;
}
BOOL ShowCaret(HWND hwnd) {
  // A caret already shown returns 0, so the level does not fall below 0 and extra calls need no
  // HideCaret to balance them.
  if (!gCaret || (hwnd && hwnd != gCaret->owner) || gCaret->hideLevel == 0) return 0;
  if (--gCaret->hideLevel == 0) {
    gCaret->blinkOn = true;
    FlushCaret();
  }
  RestartCaretBlink();
  return 1;
}
BOOL HideCaret(HWND hwnd) {
  if (!gCaret || (hwnd && hwnd != gCaret->owner)) return 0;
  if (gCaret->hideLevel++ == 0) FlushCaret();  // hidden now: the flush takes it away
  RestartCaretBlink();
  return 1;
}
BOOL SetCaretPos(int x, int y) {
  if (!gCaret) return 0;
  const bool shown = gCaret->hideLevel == 0;
  if (shown) {
    // Erased at the old place before the position changes, then drawn at the new one. After the
    // change FlushCaret would reach only the new place and leave the old caret standing.
    gCaret->blinkOn = false;
    FlushCaret();
  }
  gCaret->pos = {x, y};
  if (shown) {
    gCaret->blinkOn = true;
    FlushCaret();
    RestartCaretBlink();
  }
  return 1;
}
BOOL GetCaretPos(TPoint& p) {
  if (!gCaret) return 0;
  p = gCaret->pos;
  return 1;
}
UINT GetCaretBlinkTime() { return gCaretBlinkTime; }
BOOL SetCaretBlinkTime(UINT ms) {
  gCaretBlinkTime = ms;
  RestartCaretBlink();
  return 1;
}

// ---- Input method ----

HIMC ImmGetContext(HWND hwnd) { return Win(hwnd) ? reinterpret_cast<HIMC>(hwnd) : nullptr; }
BOOL ImmReleaseContext(HWND, HIMC context) { return context ? 1 : 0; }
// Gives the text of the WM_IME_COMPOSITION message retrieved last, so it is to be called while
// that message is handled. Sizes are in bytes and no closing zero is written. -1 stands for a
// missing context or a kind of string not offered.
LONG ImmGetCompositionString(HIMC context, DWORD index, void* buffer, DWORD bufferBytes) {
  if (!context) return -1;
  if (index == static_cast<DWORD>(GCS_COMPSTR)) return 0;  // the platform draws the composition itself
  if (index != static_cast<DWORD>(GCS_RESULTSTR)) return -1;
  const DWORD needed = static_cast<DWORD>(gImeCurrent.size() * sizeof(char16_t));
  // Without a buffer the call reports the size needed: three UTF-16 units give 6.
  if (!buffer || bufferBytes == 0) return static_cast<LONG>(needed);
  // An odd buffer size is rounded down so that no unit is split: 5 bytes take two units, 4 bytes.
  const DWORD n = std::min(needed, bufferBytes - bufferBytes % static_cast<DWORD>(sizeof(char16_t)));
  std::memcpy(buffer, gImeCurrent.data(), n);
  return static_cast<LONG>(n);
}

}  // namespace gui
