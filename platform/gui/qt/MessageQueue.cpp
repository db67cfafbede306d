// The message queue of the main thread and its pump: posted and sent messages (from any thread),
// raw input, WM_QUIT, WM_PAINT and WM_TIMER in the system's order, and the loops of Qt's own
// dialogs.
#include "platform/gui/qt/WindowSystem.h"

#include <algorithm>
#include <map>

#include "base/RT_Text.h"
#include "platform/gui/ActiveNotifier.h"

namespace gui {
namespace detail {

std::mutex gQueueMutex;
std::deque<QueueEntry> gPosted;
std::deque<std::shared_ptr<SentItem>> gSent;
// The windows that exist, for the calls other threads make (the handle table is the main thread's).
std::unordered_set<HWND> gLiveWindows;
bool gQuitPosted = false;
int gQuitCode = 0;
DWORD gLastMessageTime = 0;
// ---- Queue ----

namespace {
// While a Qt loop of its own runs (the system's file and print dialogs), the layer's queue is
// dispatched from it: each wake-up posts an event that drains the queue.
std::atomic<int> gForeignLoops{0};
class TQueueDispatcher final : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    if (gForeignLoops.load() > 0) DrainQueue();
    return true;
  }
};
TQueueDispatcher* gDispatcher = nullptr;
}  // namespace

TForeignLoopScope::TForeignLoopScope() {
  if (!gDispatcher && QCoreApplication::instance()) gDispatcher = new TQueueDispatcher();
  ++gForeignLoops;
  WakePump();
}
TForeignLoopScope::~TForeignLoopScope() { --gForeignLoops; }

void WakePump() {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    if (gForeignLoops.load() > 0 && gDispatcher) QCoreApplication::postEvent(gDispatcher, new QEvent(QEvent::User));
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(app->thread())) d->wakeUp();
  }
}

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
      std::lock_guard lock(gQueueMutex);
      if (gSent.empty()) return;
      item = gSent.front();
      gSent.pop_front();
    }
    LRESULT r = 0;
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
void ForgetLiveWindow(HWND hwnd) {
  std::vector<std::shared_ptr<SentItem>> waiting;
  {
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

bool MatchesFilter(const TMsg& m, HWND hwnd, UINT fmin, UINT fmax) {
  if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) return false;
  if (fmin == 0 && fmax == 0) return true;
  return m.message >= fmin && m.message <= fmax;
}

// Puts character messages at the front of the queue, in order, so that they come next.
void QueueCharsFirst(HWND hwnd, UINT msg, const std::u16string& text, LPARAM data) {
  {
    std::lock_guard lock(gQueueMutex);
    const DWORD now = static_cast<DWORD>(NowMs());
    for (auto it = text.rbegin(); it != text.rend(); ++it)
      gPosted.push_front({TMsg{hwnd, msg, static_cast<WPARAM>(*it), data, now, gCursorPos}, false, false, true});
  }
  WakePump();
}

static bool PeekInternal(TMsg& out, HWND hwnd, UINT fmin, UINT fmax, UINT remove) {
  RunSentItems();
  if (QCoreApplication::instance() && !(remove & PM_NOYIELD)) QCoreApplication::processEvents(QEventLoop::AllEvents);
  for (;;) {
    bool found = false;
    QueueEntry entry;
    std::size_t index = 0;
    {
      std::lock_guard lock(gQueueMutex);
      for (auto it = gPosted.begin(); it != gPosted.end(); ++it) {
        const bool raw = it->rawMouse || it->rawKey;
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
        gPosted.insert(gPosted.begin() + static_cast<std::ptrdiff_t>(std::min(index, gPosted.size())), entry);
        continue;
      }
    } else if (m.hwnd && !Win(m.hwnd)) {
      if (!(remove & PM_REMOVE)) {
        std::lock_guard lock(gQueueMutex);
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
    if (remove & PM_REMOVE) NoteRetrieved(entry);
    out = m;
    gLastMessageTime = m.time;
    CallHooks(WH_GETMESSAGE, HC_ACTION, remove & PM_REMOVE, reinterpret_cast<LPARAM>(&out));
    return true;
  }
  {
    std::lock_guard lock(gQueueMutex);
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
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (gPreprocessor) {
      const TMessagePreprocessor pre = gPreprocessor;
      if (pre(msg)) continue;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
}

}  // namespace detail

using namespace detail;

// ---- Queue API ----

bool IsMainThread() { return std::this_thread::get_id() == MainThreadId(); }

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard lock(gQueueMutex);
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
  const LRESULT result = CallProc(Win(hwnd), msg, wParam, lParam);
  if (msg == WM_SETFOCUS) detail::FocusMessageProcessed();
  return result;
}

BOOL PeekMessage(TMsg& msg, HWND hwnd, UINT fmin, UINT fmax, UINT remove) {
  return PeekInternal(msg, hwnd, fmin, fmax, remove) ? 1 : 0;
}

void WaitMessage() {
  for (;;) {
    TMsg probe;
    if (PeekInternal(probe, nullptr, 0, 0, PM_NOREMOVE)) return;
    TLayerClock* clock = gClock.load();
    if (clock->IsManual()) return;  // time moves only when told: no waiting
    if (!QCoreApplication::instance()) {
      clock->SleepMs(1);
      continue;
    }
    ArmNativeTimer();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

BOOL GetMessage(TMsg& msg, HWND hwnd, UINT fmin, UINT fmax) {
  for (;;) {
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
  if (gLastKey.text.empty() || k.hwnd != msg.hwnd || k.message != msg.message || k.wParam != msg.wParam ||
      k.lParam != msg.lParam || k.time != msg.time)
    return 0;
  const std::u16string text = std::move(gLastKey.text);
  gLastKey = LastKey{};
  QueueCharsFirst(msg.hwnd, msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, text, msg.lParam);
  return 1;
}

LRESULT DispatchMessage(const TMsg& msg) {
  if (msg.message == WM_TIMER) {
    for (const Timer& t : gTimers)
      if (t.hwnd == msg.hwnd && t.id == msg.wParam && t.proc) {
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
      const TRect r = NativeSizingRect(*w, Bounds(x, y, cx, cy));
      if (w->rect != r)
        SetWindowPos(msg.hwnd, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
  }
  Window* w = Win(msg.hwnd);
  if (!w) return 0;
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
  const UINT id = 0xC000 + static_cast<UINT>(names.size());
  names.emplace(key, id);
  return id;
}

}  // namespace gui
