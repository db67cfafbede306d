// Private to the window system of the Qt back-end (the qt/Window*.cpp, MessageQueue, Input, Focus,
// Painting, TimersHooks and Metrics files): the state they share — the window table, the queue, the
// timers, the hooks, the input state, the caret — and the steps one of them makes on another's.
// Everything here runs on the main thread unless it says otherwise.
#pragma once

#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/gui/qt/QtPrivate.h"

namespace gui::detail {

// ---- Windows (WindowRecords.cpp) ----------------------------------------------------------------

THandleTable<Window>& Windows();
std::vector<HWND>& TopLevels();  // bottom to top
std::thread::id& MainThreadId();

LRESULT CallProc(Window* w, UINT msg, WPARAM wp, LPARAM lp);
QRect QR(const TRect& r);
// The window's own shape in its top-level surface (its window region, else its rectangle).
QRegion OwnShape(const Window& w);
bool IsShownOnScreen(const Window& w);
// The deepest visible, enabled child of `h` under a point of its top-level surface (`h` itself
// when none is).
HWND DeepestChildAt(HWND h, QPoint surfacePoint);
// The client rectangle the window procedure answers for WM_NCCALCSIZE.
void ComputeClient(Window& w);
// The region of a window in its top-level surface (for invalidation when it moves or hides).
void InvalidateWindowArea(Window& w);

// ---- Clock (TimersHooks.cpp) ----------------------------------------------------------------------

extern std::atomic<TLayerClock*> gClock;

// ---- Queue (MessageQueue.cpp) ---------------------------------------------------------------------

struct QueueEntry {
  QueueEntry() = default;
  QueueEntry(const TMsg& m, bool mouse = false, bool key = false, bool seen = false)
      : msg(m), rawMouse(mouse), rawKey(key), hooked(seen) {}
  TMsg msg;
  bool rawMouse = false;  // hwnd is the top-level window, lParam the surface point
  bool rawKey = false;    // hwnd is the native window's; the key goes to the focus when retrieved
  bool hooked = false;    // the input hooks have seen it
  bool imeResult = false; // WM_IME_COMPOSITION carrying the next text of gImeResults
  std::u16string text;    // the characters a key-down gives through TranslateMessage
};
struct SentItem {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  std::promise<LRESULT> answer;
};
// gQueueMutex guards gPosted, gSent, gLiveWindows, the quit and gImeResults (any thread).
extern std::mutex gQueueMutex;
extern std::deque<QueueEntry> gPosted;
extern std::deque<std::shared_ptr<SentItem>> gSent;
// The windows that exist, for the calls other threads make (the handle table is the main thread's).
extern std::unordered_set<HWND> gLiveWindows;
extern bool gQuitPosted;
extern int gQuitCode;
extern DWORD gLastMessageTime;

// The window is gone for other threads too: their messages still waiting to be sent to it are
// answered 0.
void ForgetLiveWindow(HWND hwnd);
bool MatchesFilter(const TMsg& m, HWND hwnd, UINT fmin, UINT fmax);
// Puts character messages at the front of the queue, in order, so that they come next.
void QueueCharsFirst(HWND hwnd, UINT msg, const std::u16string& text, LPARAM data);
// A window's text into a caller's buffer of `size` bytes; answers the bytes written.
int CopyToBuffer(const std::string& text, char* buffer, int size);

// ---- Timers and hooks (TimersHooks.cpp) -----------------------------------------------------------

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TTimerProc proc;
  uint64_t due;
  uint64_t pendingSince = 0;
  bool pending = false;
  uint64_t seq;
};
extern std::vector<Timer> gTimers;
// Marks the timers that came due as pending.
void UpdateTimers();
// Wakes the pump when the next timer comes due (real clock only).
void ArmNativeTimer();

struct Hook {
  int kind;
  THookProc proc;
  uintptr_t handle;
};
extern std::vector<Hook> gHooks;  // newest last
LRESULT CallHooks(int kind, int code, WPARAM wp, LPARAM lp);

// ---- Metrics (Metrics.cpp) ------------------------------------------------------------------------

extern std::vector<TMonitorDescription> gMonitorOverride;
std::vector<TMonitorDescription> Monitors();

// ---- Input (Input.cpp, Focus.cpp) -----------------------------------------------------------------

extern TPoint gCursorPos;
extern HWND gFocus;
extern HWND gActive;
extern HWND gCapture;
extern uint8_t gKeyState[256];  // 0x80 down, 0x01 toggled
// The key-down last retrieved and the characters TranslateMessage makes of it.
struct LastKey {
  TMsg msg;
  std::u16string text;
};
extern LastKey gLastKey;
extern std::deque<std::u16string> gImeResults;  // committed texts waiting for their message
extern std::u16string gImeCurrent;              // the text of the WM_IME_COMPOSITION last retrieved

// Raw input finds its window: false when it goes nowhere.
bool ResolveMouse(TMsg& m);
bool ResolveKey(TMsg& m);
// What retrieving an input message changes: the key state, the key TranslateMessage works on and
// the input method's text.
void NoteRetrieved(const QueueEntry& e);

// Enabled here and in every parent (a disabled window disables what it holds).
bool IsEnabledChain(const Window* w);
bool CanActivate(const Window& w);
// Makes the top-level window (or none) the active one; `native` asks the platform to activate its
// native window too.
HWND ActivateInternal(HWND hwnd, WPARAM how, bool native);
// A top-level window leaves the screen: activation moves on, a focus or capture inside it goes.
void WindowLeaving(HWND hwnd, bool destroying);

// ---- Caret (Focus.cpp; drawn by NativeWindow.cpp) -------------------------------------------------

struct Caret {
  HWND owner = nullptr;
  int width = 1, height = 1;
  TPoint pos;
  int hideLevel = 1;  // shown at 0
  bool blinkOn = true;
};
extern std::optional<Caret> gCaret;
extern UINT gCaretBlinkTime;
// Shows the caret's blink state on the screen.
void FlushCaret();

// ---- Native windows (NativeWindow.cpp) ------------------------------------------------------------

// The native window's flags for the window's styles.
Qt::WindowFlags FlagsFor(const Window& w);
void UpdateNativeGeometry(Window& w);
void EnsureNativeWindow(Window& w);
// Gives a top-level window's surface its window's size, keeping what it shows.
void ResizeSurface(Window& w);

// ---- Screen changes (ScreenChanges.cpp) ---------------------------------------------------------

// Connects the screens' signals once the toolkit exists, so that top-level windows hear of changes.
void WatchScreenChanges();

// ---- Own frames and window-manager states (OwnFrame.cpp) ------------------------------------------

// SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE on a top-level window.
void ApplyWindowManagerCommand(HWND hwnd, WPARAM command);
// WM_GETMINMAXINFO's minimum tracking size as the native window's minimum size.
void ApplyMinTrackSize(Window& w);

// ---- Sizing by an edge (Sizing.cpp) ---------------------------------------------------------------

// The WMSZ_* edge of a sizing hit-test code (HTLEFT ... HTBOTTOMRIGHT); 0 for any other code.
WPARAM SizingEdgeOfHitTest(LRESULT hitTest);
// A press on a sizing edge of a top-level window: the window manager sizes the window when it can
// (each size it proposes then goes through WM_SIZING); otherwise the layer's own loop does, with
// the capture, until the button is released (Esc restores the window's rectangle).
void BeginSizing(HWND top, WPARAM edge, TPoint screenPoint);
// A rectangle the native window took. While the window manager sizes the window, WM_SIZING may
// adjust it first; answers the rectangle the window is to take.
TRect NativeSizingRect(Window& top, const TRect& proposed);
// Ends a window-manager sizing (the pointer came back to the window).
void EndNativeSizing(Window& top);

// ---- Window scroll bars (ScrollBars.cpp) --------------------------------------------------------

// Takes the scroll bars of the window's styles off the client rectangle (window coordinates).
void AdjustClientForScrollBars(const Window& w, TRect& r);
bool HasScrollBars(const Window& w);
// Draws the bars into the window DC.
void PaintScrollBars(HWND hwnd, HDC dc);
// HTVSCROLL, HTHSCROLL or HTNOWHERE for a point in window coordinates.
LRESULT ScrollBarHitTest(const Window& w, TPoint windowPoint);
// A left press on a bar: line, page or thumb drag.
void ScrollBarPress(HWND hwnd, LRESULT hit, TPoint screenPoint);

}  // namespace gui::detail
