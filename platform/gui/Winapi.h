// The window system of the windowing layer: handles, the message queue, windows, timers, the clock,
// monitors, system metrics and colours, and the drawing contexts with their objects (pens, brushes,
// fonts, bitmaps, regions) and raster operations.
//
// Handles come from tables with generation counts: a destroyed window's or object's handle never
// names another one, so calls on a stale handle fail (IsWindow false, SendMessage 0). Everything runs
// on the main thread except PostMessage, PostThreadMessage, PostQuitMessage's caller thread check
// and SendMessage, which other threads may call (a send from another thread is run on the main
// thread while it retrieves messages, and the caller waits for the answer).
//
// Texts are UTF-8. Coordinates follow the system's pixel rules: right and bottom edges are exclusive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Handles.h"
#include "platform/Screen.h"
#include "platform/SystemColors.h"

namespace gui {

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using BOOL = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;
using UINT_PTR = uintptr_t;
using ::TColor;
using ::TPoint;
using ::TRect;
using ::TSize;

using ::HWND;  // platform/Handles.h: the one window-handle type of the program
struct HDC__;
using HDC = HDC__*;
using HGDIOBJ = void*;
struct HPEN__;
using HPEN = HPEN__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HFONT__;
using HFONT = HFONT__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HRGN__;
using HRGN = HRGN__*;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HHOOK__;
using HHOOK = HHOOK__*;
struct HMONITOR__;
using HMONITOR = HMONITOR__*;
struct HDWP__;
using HDWP = HDWP__*;

constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<int16_t>(l & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return c & 0xFF; }
constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

// ---- Messages and the queue -------------------------------------------------------------------

struct TMsg {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  TPoint pt;
};
using MSG = TMsg;

using TWindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
using TTimerProc = std::function<void(HWND, UINT, UINT_PTR, DWORD)>;
using THookProc = std::function<LRESULT(int code, WPARAM, LPARAM)>;

constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
constexpr UINT PM_NOYIELD = 2;

// Posts a message for `hwnd` (0: the main thread's queue). Any thread; wakes a waiting pump.
// False for a stale window.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(UINT msg, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure chain now (from another thread: on the main thread, waiting).
// 0 for a stale window.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Retrieves the next message in the system's order: sent messages from other threads are run
// first; then posted and input messages, then WM_QUIT, then WM_PAINT of a window with an update
// region, then WM_TIMER of a due timer. GetMessage waits; it answers 0 for WM_QUIT.
BOOL GetMessage(TMsg& msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(TMsg& msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const TMsg& msg);
LRESULT DispatchMessage(const TMsg& msg);
// Waits until a message is available.
void WaitMessage();
DWORD GetMessageTime();
// A message number unique to the name, from $C000 on.
UINT RegisterWindowMessage(std::string_view name);
bool IsMainThread();

// ---- Hooks ------------------------------------------------------------------------------------

constexpr int WH_GETMESSAGE = 3;
constexpr int WH_CALLWNDPROC = 4;
constexpr int WH_KEYBOARD = 2;
constexpr int WH_MOUSE = 7;
constexpr int HC_ACTION = 0;

// WH_CALLWNDPROC gets a TCwpStruct*, WH_GETMESSAGE a TMsg* (wParam PM_REMOVE or PM_NOREMOVE),
// WH_MOUSE a TMouseHookStruct* (wParam the message), WH_KEYBOARD the key code and key data.
// Mouse input over a disabled window reaches the mouse hooks only, as the client message with
// the top-level window and the hit code HTERROR; it goes to no window afterwards.
struct TCwpStruct {
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  HWND hwnd;
};
struct TMouseHookStruct {
  TPoint pt;
  HWND hwnd;
  UINT wHitTestCode;
};
HHOOK SetWindowsHookEx(int idHook, THookProc proc);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// ---- Windows ----------------------------------------------------------------------------------

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
// The layer's own: the window system draws no drop shadow under the window.
constexpr DWORD WS_EX_NOSHADOW = 0x00800000;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

constexpr int GWL_WNDPROC = -4;
// The owner of a top-level window (an HWND; nil for none). Setting it on a child does nothing.
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;

constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

struct TWindowPos {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x, y, cx, cy;
  UINT flags;
};
struct TNCCalcSizeParams {
  TRect rgrc[3];
  TWindowPos* lppos;
};
struct TWindowInfo {
  TRect rcWindow;  // screen coordinates
  TRect rcClient;  // screen coordinates
  DWORD dwStyle;
  DWORD dwExStyle;
};
struct TCreateStruct {
  void* lpCreateParams;
  HWND hwndParent;
  int cy, cx, y, x;
  LONG style;
  std::string lpszName;
  std::string lpszClass;
  DWORD dwExStyle;
};

// Creates a window. A WS_CHILD window lives inside its parent's top-level window and has no native
// window of its own; any other window is top-level, with `parent` as its owner. The window gets
// WM_NCCREATE, WM_NCCALCSIZE and WM_CREATE (a negative WM_CREATE answer destroys it and gives 0).
HWND CreateWindowEx(DWORD exStyle, std::string_view className, std::string_view windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, TWindowProc proc,
                    void* createParams = nullptr);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
HDWP BeginDeferWindowPos(int count);
HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL EndDeferWindowPos(HDWP info);
BOOL GetWindowRect(HWND hwnd, TRect& rect);  // screen coordinates
BOOL GetClientRect(HWND hwnd, TRect& rect);  // (0, 0, client width, client height)
BOOL GetWindowInfo(HWND hwnd, TWindowInfo& info);
BOOL ClientToScreen(HWND hwnd, TPoint& p);
BOOL ScreenToClient(HWND hwnd, TPoint& p);
int MapWindowPoints(HWND from, HWND to, TPoint* points, UINT count);
HWND GetParent(HWND hwnd);         // the parent of a child, the owner of a top-level window
HWND GetAncestorRoot(HWND hwnd);   // the top-level window that holds it
HWND SetParent(HWND hwnd, HWND newParent);  // 0 makes it top-level
HWND GetWindow(HWND hwnd, UINT cmd);        // z-order walks over the layer's own lists
HWND GetTopWindow(HWND hwnd);               // the topmost child (0: the topmost top-level window)
HWND GetDesktopWindow();
HWND ChildWindowFromPoint(HWND parent, TPoint clientPoint);
HWND WindowFromPoint(TPoint screenPoint);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
intptr_t GetWindowLongPtr(HWND hwnd, int index);
intptr_t SetWindowLongPtr(HWND hwnd, int index, intptr_t value);
// The procedure chain: SetWindowProc answers the procedure it replaces, which the new one calls
// through CallWindowProc for what it does not handle.
TWindowProc SetWindowProc(HWND hwnd, TWindowProc proc);
TWindowProc GetWindowProc(HWND hwnd);
LRESULT CallWindowProc(const TWindowProc& proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The default handling of every message: the non-client area from the border styles, erasing with
// the class brush, the text, position messages, WM_PRINT.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL SetWindowText(HWND hwnd, std::string_view text);
// Writes at most `size` bytes including the terminator, never splitting a character; answers the
// bytes written without the terminator.
int GetWindowText(HWND hwnd, char* buffer, int size);
int GetWindowTextLength(HWND hwnd);
std::string GetWindowTextString(HWND hwnd);
int GetClassName(HWND hwnd, char* buffer, int size);
std::string GetClassNameString(HWND hwnd);
// Sets the window's class background brush used by DefWindowProc's WM_ERASEBKGND (0: none).
void SetClassBackground(HWND hwnd, HBRUSH brush);
// The window's region (owned by the system afterwards; 0 removes it). A top-level window's region
// becomes its native mask.
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw);
int GetWindowRgn(HWND hwnd, HRGN rgn);
BOOL IsChild(HWND parent, HWND hwnd);
// A hidden top-level window for messages only.
HWND AllocateHWnd(TWindowProc proc);
void DeallocateHWnd(HWND hwnd);

// ---- Input: focus, activation, capture, keys, caret, input method ------------------------------

// The keyboard focus. SetFocus sends WM_KILLFOCUS (wParam: the new focus) to the window losing it,
// then WM_SETFOCUS (wParam: the old focus) to the window gaining it, activating its top-level window
// first. Answers the previous focus; 0 (and nothing changes) for a stale or disabled window.
// SetFocus(0) removes the focus.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// Activation of top-level windows: the window losing it gets WM_CANCELMODE at the capture holder,
// WM_NCACTIVATE (0) and WM_ACTIVATE (WA_INACTIVE), the new one WM_NCACTIVATE (1) and WM_ACTIVATE
// (WA_ACTIVE or WA_CLICKACTIVE, lParam the other window); WM_ACTIVATEAPP goes to every top-level
// window when the process gains or loses the active window. Answers the previous active window;
// 0 for a stale, hidden, child or disabled window.
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
// WM_MOUSEACTIVATE answers
constexpr LRESULT MA_ACTIVATE = 1;
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// The mouse capture: every mouse message goes to the capturing window in its client coordinates,
// wherever the pointer is (its native window grabs the pointer where the platform allows).
// Taking or releasing it sends WM_CAPTURECHANGED (lParam: the new holder) to the window losing it.
// SetCapture answers the previous holder.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Virtual key codes.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
using ::VK_SHIFT;    // 0x10, platform/Screen.h
using ::VK_CONTROL;  // 0x11
using ::VK_MENU;     // 0x12, Alt
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SELECT = 0x29;
constexpr int VK_PRINT = 0x2A;
constexpr int VK_EXECUTE = 0x2B;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their own codes.
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F24 = 0x87;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_OEM_1 = 0xBA;       // ;:
constexpr int VK_OEM_PLUS = 0xBB;    // =+
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;       // /?
constexpr int VK_OEM_3 = 0xC0;       // `~
constexpr int VK_OEM_4 = 0xDB;       // [{
constexpr int VK_OEM_5 = 0xDC;       // \|
constexpr int VK_OEM_6 = 0xDD;       // ]}
constexpr int VK_OEM_7 = 0xDE;       // '"
using SHORT = int16_t;
// The state of a key as of the input message last retrieved: the high bit (negative) while it is
// down, the low bit toggled at each press. Mouse buttons are VK_LBUTTON, VK_RBUTTON, VK_MBUTTON.
SHORT GetKeyState(int vk);
// The same, read now (the layer knows no later state than its input).
SHORT GetAsyncKeyState(int vk);
// Key message lParam: repeat count in bits 0-15, bit 24 extended key, bit 29 Alt down (context),
// bit 30 previous state down, bit 31 released.
constexpr LPARAM AltMask = 0x20000000;

// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// WM_MOUSEWHEEL: the high word of wParam is the signed distance in units of WHEEL_DELTA; lParam
// holds the screen point.
constexpr int WHEEL_DELTA = 120;
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM w) { return static_cast<int16_t>(HIWORD(w)); }

// The caret: one per process, owned by a window, drawn by the layer over the window's surface
// (inverted, blinking). A caret starts hidden; ShowCaret and HideCaret nest.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);  // client coordinates of the owner
BOOL GetCaretPos(TPoint& p);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT ms);

// The input method: a commit arrives as WM_IME_COMPOSITION with GCS_RESULTSTR; its text is read
// with ImmGetCompositionString while that message is handled. DefWindowProc turns an unhandled
// commit into one WM_CHAR per UTF-16 unit.
struct HIMC__;
using HIMC = HIMC__*;
constexpr LPARAM GCS_COMPSTR = 0x0008;
constexpr LPARAM GCS_RESULTSTR = 0x0800;
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC context);
// Copies the UTF-16 text (no terminator) into the buffer of `bufferBytes` bytes, whole units only;
// answers the bytes copied, or with a nil buffer or size 0 the bytes needed; a negative value for
// an index the layer does not hold.
LONG ImmGetCompositionString(HIMC context, DWORD index, void* buffer, DWORD bufferBytes);

// ---- Painting ---------------------------------------------------------------------------------

struct TPaintStruct {
  HDC hdc = nullptr;
  BOOL fErase = 0;
  TRect rcPaint;
};

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

BOOL InvalidateRect(HWND hwnd, const TRect* rect, BOOL erase);  // client coordinates
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND hwnd, const TRect* rect);
BOOL RedrawWindow(HWND hwnd, const TRect* rect, HRGN rgn, UINT flags);
// Runs the paint phase of the window's top-level window now when anything is dirty.
BOOL UpdateWindow(HWND hwnd);
BOOL GetUpdateRect(HWND hwnd, TRect* rect, BOOL erase);
HDC BeginPaint(HWND hwnd, TPaintStruct& ps);
BOOL EndPaint(HWND hwnd, const TPaintStruct& ps);
HDC GetDC(HWND hwnd);        // the client area, drawing on the surface at once; 0: the screen
HDC GetWindowDC(HWND hwnd);  // the whole window (while it prints: the print DC)
// The explicit print target of one window: between the two calls GetWindowDC of that window (of it
// alone) answers `dc`, and ReleaseDC of it does nothing. WM_PRINT with PRF_NONCLIENT sets it around
// the WM_NCPAINT it sends; a control that prints its own non-client area sets it the same way.
// Pairs nest; EndWindowPrint ends the newest one of the window.
void BeginWindowPrint(HWND hwnd, HDC dc);
void EndWindowPrint(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

// ---- Window scroll bars -------------------------------------------------------------------------
// A window with WS_HSCROLL or WS_VSCROLL has that scroll bar in its non-client area, below or right
// of the client area, drawn by DefWindowProc in the classic look (arrow buttons, track, thumb).
// A press on it sends the window WM_HSCROLL or WM_VSCROLL with the SB_ code in the low word of
// wParam (a thumb drag: SB_THUMBTRACK while it moves, then SB_THUMBPOSITION, the position in the high
// word; every gesture ends with SB_ENDSCROLL). Setting a range that the page covers hides the bar
// (removes the style) unless SIF_DISABLENOSCROLL asks to keep it; a range larger than the page
// shows it.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
struct TScrollInfo {
  UINT cbSize = sizeof(TScrollInfo);
  UINT fMask = 0;
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  int nTrackPos = 0;
};
// Sets the parts of the bar that fMask names (SB_HORZ or SB_VERT); the position is kept within
// nMin .. nMax - max(nPage - 1, 0). Answers the new position; 0 for a stale window or another bar.
int SetScrollInfo(HWND hwnd, int bar, const TScrollInfo& info, BOOL redraw);
// Fills the parts fMask names; false for a stale window or another bar.
BOOL GetScrollInfo(HWND hwnd, int bar, TScrollInfo& info);
// Sets the position (kept within the range); answers the previous one.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
// Shows or hides the bars (SB_HORZ, SB_VERT or SB_BOTH) by their styles.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);

// ---- Timers and the clock ---------------------------------------------------------------------

// One timer table for the process. A window's timer is keyed by (window, id); a timer without a
// window gets a new id. WM_TIMER is generated only when nothing else is queued, and never twice
// pending per timer.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TTimerProc proc = nullptr);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
// Milliseconds of the layer's clock (32 bits, wrapping).
DWORD GetTickCount();
uint64_t GetTickCount64();
// Waits on the layer's clock; a fake clock advances instead.
void Sleep(DWORD ms);
UINT GetDoubleClickTime();

// The clock behind every time of the layer. Tests install a fake one (platform/gui/testing).
class TLayerClock {
 public:
  virtual ~TLayerClock() = default;
  virtual uint64_t NowMs() = 0;
  virtual void SleepMs(DWORD ms) = 0;
  // True when the clock only moves when told: the layer then arms no native timer.
  virtual bool IsManual() const = 0;
};
// Installs a clock (nullptr: the system's steady clock). The caller keeps it alive while installed.
void InstallLayerClock(TLayerClock* clock);
// The due time of the earliest timer; none without timers. For clocks that are moved by hand.
std::optional<uint64_t> NextTimerDue();

// ---- Monitors and system values ---------------------------------------------------------------

// A monitor as the layer describes it (the system's record is ::TMonitorInfo, platform/Screen.h).
struct TMonitorDescription {
  TRect rcMonitor;
  TRect rcWork;
  bool primary = false;
  int pixelsPerInch = 96;
};
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
int GetMonitorCount();
HMONITOR GetMonitorByIndex(int index);
HMONITOR MonitorFromPoint(TPoint p, DWORD flags);
HMONITOR MonitorFromRect(const TRect& r, DWORD flags);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
BOOL GetMonitorInfo(HMONITOR monitor, TMonitorDescription& info);
// The system's record: bounds, work area, MONITORINFOF_PRIMARY; false for a stale handle or a record
// whose size field is not its size.
using ::MONITORINFOF_PRIMARY;
using ::TMonitorInfo;
BOOL GetMonitorInfo(HMONITOR monitor, TMonitorInfo& info);
// Replaces the monitors the layer reports (tests); an empty list restores the screens'.
void OverrideMonitors(const std::vector<TMonitorDescription>& monitors);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_CMONITORS = 80;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
// The height of a small (tool window) caption; whether the mouse buttons are swapped (never here).
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_SWAPBUTTON = 23;
// WM_SETTINGCHANGE's wParam: the fonts and sizes of window frames and menus changed, or the work
// area of a monitor changed. The layer sends both to every top-level window when the screens tell it.
constexpr UINT SPI_SETNONCLIENTMETRICS = 0x002A;
constexpr UINT SPI_SETWORKAREA = 0x002F;
int GetSystemMetrics(int index);

COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
// Sets system colours and broadcasts WM_SYSCOLORCHANGE to every top-level window.
BOOL SetSysColors(int count, const int* indices, const COLORREF* colors);

struct TOSVersionInfo {
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
};
TOSVersionInfo GetVersionInfo();  // 10.0

BOOL GetCursorPos(TPoint& p);
// True when the process runs with the system's administrator rights (effective user id 0).
bool IsUserAnAdmin();

// ---- Drawing contexts and objects -------------------------------------------------------------

constexpr int OBJ_PEN = 1;
constexpr int OBJ_BRUSH = 2;
constexpr int OBJ_DC = 3;
constexpr int OBJ_FONT = 6;
constexpr int OBJ_BITMAP = 7;
constexpr int OBJ_REGION = 8;
constexpr int OBJ_MEMDC = 10;

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

struct TLogPen {
  UINT lopnStyle = PS_SOLID;
  TPoint lopnWidth;
  COLORREF lopnColor = 0;
};
struct TLogBrush {
  UINT lbStyle = BS_SOLID;
  COLORREF lbColor = 0;
  uintptr_t lbHatch = 0;
};

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;

struct TLogFont {
  LONG lfHeight = 0;       // negative: character height in pixels; positive: cell height
  LONG lfWidth = 0;
  LONG lfEscapement = 0;   // tenths of a degree, counter-clockwise
  LONG lfOrientation = 0;
  LONG lfWeight = FW_NORMAL;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = DEFAULT_CHARSET;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = DEFAULT_QUALITY;
  BYTE lfPitchAndFamily = DEFAULT_PITCH;
  std::string lfFaceName;
};

struct TBitmapInfoHeader {
  DWORD biSize = 40;
  LONG biWidth = 0;
  LONG biHeight = 0;  // positive: bottom-up rows; negative: top-down
  WORD biPlanes = 1;
  WORD biBitCount = 32;
  DWORD biCompression = 0;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};
struct TRGBQuad {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;

// What GetObject tells of a bitmap.
struct TBitmapData {
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;
  WORD bmPlanes = 1;
  WORD bmBitsPixel = 0;
  void* bmBits = nullptr;  // DIB sections only
};

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr int DC_BRUSH = 18;
constexpr int DC_PEN = 19;
HGDIOBJ GetStockObject(int index);

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const TLogPen& pen);
// Geometric pens (ExtCreatePen): a pen of any width whose ends and joins the style chooses; the
// brush gives the colour (a solid brush only). Cosmetic pens are the plain pens of CreatePen.
constexpr DWORD PS_COSMETIC = 0x00000000;
constexpr DWORD PS_GEOMETRIC = 0x00010000;
constexpr DWORD PS_ENDCAP_ROUND = 0x00000000;
constexpr DWORD PS_ENDCAP_SQUARE = 0x00000100;
constexpr DWORD PS_ENDCAP_FLAT = 0x00000200;
constexpr DWORD PS_JOIN_ROUND = 0x00000000;
constexpr DWORD PS_JOIN_BEVEL = 0x00001000;
constexpr DWORD PS_JOIN_MITER = 0x00002000;
// 0 for a brush that is not solid or a width below 1.
HPEN ExtCreatePen(DWORD style, DWORD width, const TLogBrush& brush, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const TLogBrush& brush);
HFONT CreateFontIndirect(const TLogFont& font);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A bitmap whose pixel memory the caller reads and writes through `bits` (`header.biHeight`
// positive: bottom-up rows). `colors` gives the palette of 1, 4 and 8-bit sections.
HBITMAP CreateDIBSection(HDC dc, const TBitmapInfoHeader& header, const TRGBQuad* colors, void** bits);
BOOL DeleteObject(HGDIOBJ object);
int GetObjectType(HGDIOBJ object);
int GetObject(HGDIOBJ object, TBitmapData& out);
int GetObject(HGDIOBJ object, TLogFont& out);
int GetObject(HGDIOBJ object, TLogPen& out);
int GetObject(HGDIOBJ object, TLogBrush& out);
// Copies rows of a bitmap as 32-bit top-down pixels (blue, green, red, fourth byte) / writes them.
int GetBitmapBits32(HBITMAP bitmap, std::vector<uint32_t>& pixels, int& width, int& height);
// A new 32-bit bitmap holding the bitmap turned a quarter turn: clockwise the top row becomes the
// right column (what read left to right reads top to bottom), else the left column; nil for a handle
// that names no bitmap.
HBITMAP CreateQuarterTurnBitmap(HBITMAP bitmap, bool clockwise);
// Reads rows of a bitmap as a device-independent picture: the header names 40 bytes, the bitmap's
// width, a height whose sign gives the row order (positive: bottom-up, row `start` is the `start`th
// row from the bottom), 1 plane, 32 bits per pixel and no compression; `lines` rows from `start`
// (cut at the bitmap's height) go to `bits` (width x 4 bytes per row, no padding). With nil `bits`
// only the header is filled in (size, image size). Answers the rows copied; 0 for a handle that
// names no bitmap or any other header.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, TBitmapInfoHeader& info, UINT usage);
// Writes such rows into the bitmap (the same header rules); the rows copied, 0 on failure.
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const TBitmapInfoHeader& info,
              UINT usage);
// Live pens, brushes, fonts, bitmaps, regions and memory DCs (stock objects excluded); for tests.
int GetLiveGdiObjectCount();

HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, int type);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);  // negative: relative to the latest
BOOL GdiFlush();

constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int BLACKONWHITE = 1;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr int GM_COMPATIBLE = 1;
constexpr int GM_ADVANCED = 2;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
COLORREF SetDCBrushColor(HDC dc, COLORREF color);
COLORREF SetDCPenColor(HDC dc, COLORREF color);
BOOL SetBrushOrgEx(HDC dc, int x, int y, TPoint* old);

BOOL SetWindowOrgEx(HDC dc, int x, int y, TPoint* old);
BOOL GetWindowOrgEx(HDC dc, TPoint& p);
BOOL SetViewportOrgEx(HDC dc, int x, int y, TPoint* old);
BOOL GetViewportOrgEx(HDC dc, TPoint& p);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, TPoint* old);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, TPoint* old);
struct TXForm {
  float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
};
int SetGraphicsMode(HDC dc, int mode);
int GetGraphicsMode(HDC dc);
BOOL SetWorldTransform(HDC dc, const TXForm& xf);  // GM_ADVANCED only
BOOL GetWorldTransform(HDC dc, TXForm& xf);
constexpr DWORD MWT_IDENTITY = 1;
constexpr DWORD MWT_LEFTMULTIPLY = 2;
constexpr DWORD MWT_RIGHTMULTIPLY = 3;
BOOL ModifyWorldTransform(HDC dc, const TXForm* xf, DWORD mode);
BOOL LPtoDP(HDC dc, TPoint* points, int count);
BOOL DPtoLP(HDC dc, TPoint* points, int count);

// Regions (device coordinates).
constexpr int ERROR_REGION = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
HRGN CreateRectRgn(int l, int t, int r, int b);
HRGN CreateRectRgnIndirect(const TRect& r);
HRGN CreateEllipticRgn(int l, int t, int r, int b);
HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h);
HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode);
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, TRect& box);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const TRect& r);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL SetRectRgn(HRGN rgn, int l, int t, int r, int b);
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h);

// Clipping: the system's visible region of the DC and the application's clip region.
int SelectClipRgn(HDC dc, HRGN rgn);  // 0 removes the application clip region
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
int GetClipRgn(HDC dc, HRGN rgn);     // 0 without an application clip region, 1 with one
int GetClipBox(HDC dc, TRect& r);     // logical coordinates
int ExcludeClipRect(HDC dc, int l, int t, int r, int b);
int IntersectClipRect(HDC dc, int l, int t, int r, int b);
int OffsetClipRgn(HDC dc, int dx, int dy);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const TRect& r);

// Shapes (logical coordinates).
BOOL MoveToEx(HDC dc, int x, int y, TPoint* old);
BOOL LineTo(HDC dc, int x, int y);  // without its end pixel
BOOL GetCurrentPositionEx(HDC dc, TPoint& p);
BOOL Polyline(HDC dc, const TPoint* points, int count);
BOOL Polygon(HDC dc, const TPoint* points, int count);
BOOL Rectangle(HDC dc, int l, int t, int r, int b);
BOOL RoundRect(HDC dc, int l, int t, int r, int b, int w, int h);
BOOL Ellipse(HDC dc, int l, int t, int r, int b);
BOOL Arc(HDC dc, int l, int t, int r, int b, int x1, int y1, int x2, int y2);
BOOL Pie(HDC dc, int l, int t, int r, int b, int x1, int y1, int x2, int y2);
int FillRect(HDC dc, const TRect& r, HBRUSH brush);
int FrameRect(HDC dc, const TRect& r, HBRUSH brush);
BOOL InvertRect(HDC dc, const TRect& r);
BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
// The antialiasing switch of a DC's shapes (GDI draws aliased).
void SetShapeAntialiasing(HDC dc, bool on);

// Antialiased figures (the antialiased renderer's paths): outlines of lines and elliptical arcs in
// logical coordinates with pixel centres on whole numbers, so that a one-pixel line along y = 3
// covers exactly row 3. The parts of a figure are joined in order: each part's start is joined to
// the previous part's end by a straight line; a closed figure also joins its end to its start.
// Angles are degrees, clockwise as the screen shows them, 0 along the positive x axis.
struct TFigurePart {
  bool Arc = false;
  // A line from (X1, Y1) to (X2, Y2); an arc: its ellipse's bounding box (X1, Y1, width X2,
  // height Y2), starting at StartAngle and sweeping SweepAngle.
  float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  float StartAngle = 0, SweepAngle = 0;
};
struct TFigure {
  std::vector<TFigurePart> Parts;
  bool Closed = false;
};
void AddFigureLine(TFigure& figure, float x1, float y1, float x2, float y2);
void AddFigureArc(TFigure& figure, float x, float y, float width, float height, float startAngle, float sweepAngle);
// Strokes the figures antialiased (whatever SetShapeAntialiasing says) with a pen `width` pixels
// wide, flat caps and mitred joins, in `color` (system colours resolved) at opacity `alpha` (255
// opaque), under the DC's clip and transforms. Empty figures draw nothing; false for a bad DC.
BOOL StrokeFigures(HDC dc, const std::vector<TFigure>& figures, COLORREF color, BYTE alpha, float width);
BOOL DrawFocusRect(HDC dc, const TRect& r);  // XOR: drawing it twice erases it

constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT BDR_OUTER = 0x0003;
constexpr UINT BDR_INNER = 0x000C;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_SOFT = 0x1000;
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;
BOOL DrawEdge(HDC dc, TRect& r, UINT edge, UINT flags);

constexpr UINT DFC_CAPTION = 1;
constexpr UINT DFC_MENU = 2;
constexpr UINT DFC_SCROLL = 3;
constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFCS_CAPTIONCLOSE = 0x0000;
constexpr UINT DFCS_SCROLLUP = 0x0000;
constexpr UINT DFCS_SCROLLDOWN = 0x0001;
constexpr UINT DFCS_SCROLLLEFT = 0x0002;
constexpr UINT DFCS_SCROLLRIGHT = 0x0003;
constexpr UINT DFCS_BUTTONCHECK = 0x0000;
constexpr UINT DFCS_BUTTONRADIO = 0x0004;
constexpr UINT DFCS_BUTTON3STATE = 0x0008;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_INACTIVE = 0x0100;
constexpr UINT DFCS_PUSHED = 0x0200;
constexpr UINT DFCS_CHECKED = 0x0400;
constexpr UINT DFCS_HOT = 0x1000;
constexpr UINT DFCS_ADJUSTRECT = 0x2000;
constexpr UINT DFCS_FLAT = 0x4000;
constexpr UINT DFCS_MONO = 0x8000;
// The classic look of buttons, check boxes, radio buttons, scroll arrows and the caption close box.
BOOL DrawFrameControl(HDC dc, TRect& r, UINT type, UINT state);

// Text.
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
BOOL TextOut(HDC dc, int x, int y, std::string_view text);
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const TRect* rect, std::string_view text);
BOOL GetTextExtentPoint32(HDC dc, std::string_view text, TSize& size);
struct TTextMetric {
  LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading, tmAveCharWidth, tmMaxCharWidth,
      tmWeight, tmOverhang;
  BYTE tmItalic, tmUnderlined, tmStruckOut, tmPitchAndFamily, tmCharSet;
};
// tmPitchAndFamily holds the pitch (FIXED_PITCH or VARIABLE_PITCH) and, for a scalable outline
// font, TMPF_TRUETYPE.
constexpr BYTE TMPF_TRUETYPE = 0x04;
BOOL GetTextMetrics(HDC dc, TTextMetric& tm);
// The widths of a character cell of the DC's font: A the space before the glyph's ink (negative
// when the ink reaches left of the pen position), B the width of the ink, C the space after it
// (A + B + C is the advance).
struct TABC {
  int abcA = 0;
  UINT abcB = 0;
  int abcC = 0;
};
// Fills `widths[0 .. last - first]` for the code points first to last (a code point outside the
// Basic Multilingual Plane is one character). 0 for a stale DC, first > last, a nil array or a font
// that is not scalable (no TMPF_TRUETYPE), as the system answers for bitmap fonts.
BOOL GetCharABCWidths(HDC dc, UINT first, UINT last, TABC* widths);
int GetTextFace(HDC dc, std::string& face);

constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_EDITCONTROL = 0x2000;
constexpr UINT DT_PATH_ELLIPSIS = 0x4000;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr UINT DT_MODIFYSTRING = 0x10000;
constexpr UINT DT_RTLREADING = 0x20000;
constexpr UINT DT_WORD_ELLIPSIS = 0x40000;
constexpr UINT DT_HIDEPREFIX = 0x100000;
constexpr UINT DT_PREFIXONLY = 0x200000;
// Draws text in the rectangle; answers the text height (with DT_CALCRECT only measures, and
// widens or heightens `rect`). A single "&" underlines the next character, "&&" is one "&".
int DrawText(HDC dc, std::string_view text, TRect& rect, UINT format);

// Raster operations (ternary: pattern, source, destination) and blits. Our own loops on the
// pixels; blits clip to both bitmaps.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
constexpr DWORD MAKEROP4(DWORD fore, DWORD back) { return ((back << 8) & 0xFF000000) | fore; }
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop);
// Foreground raster operation where the mask is 1 (white), background where it is 0.
BOOL MaskBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, HBITMAP mask, int mx, int my,
             DWORD rop);
struct TBlendFunction {
  BYTE BlendOp = 0;
  BYTE BlendFlags = 0;
  BYTE SourceConstantAlpha = 255;
  BYTE AlphaFormat = 0;
};
constexpr BYTE AC_SRC_OVER = 0;
constexpr BYTE AC_SRC_ALPHA = 1;
BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                TBlendFunction blend);
BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                    UINT transparent);
struct TTriVertex {
  LONG x, y;
  WORD Red, Green, Blue, Alpha;
};
struct TGradientRectIdx {
  UINT UpperLeft, LowerRight;
};
struct TGradientTriangle {
  UINT Vertex1, Vertex2, Vertex3;
};
constexpr UINT GRADIENT_FILL_RECT_H = 0;
constexpr UINT GRADIENT_FILL_RECT_V = 1;
constexpr UINT GRADIENT_FILL_TRIANGLE = 2;
// `mesh` points at TGradientRectIdx or TGradientTriangle records. In a rectangle the first and the
// last pixel column (or row) get the two vertex colours exactly.
BOOL GradientFill(HDC dc, const TTriVertex* vertices, UINT vertexCount, const void* mesh, UINT meshCount,
                  UINT mode);
int GetDeviceCaps(HDC dc, int index);
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int BITSPIXEL = 12;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;

// Icons: a colour bitmap and a mask.
struct TIconInfo {
  BOOL fIcon = 1;
  DWORD xHotspot = 0, yHotspot = 0;
  HBITMAP hbmMask = nullptr;
  HBITMAP hbmColor = nullptr;
};
HICON CreateIconIndirect(const TIconInfo& info);  // copies both bitmaps
BOOL GetIconInfo(HICON icon, TIconInfo& info);    // new copies the caller deletes
BOOL DestroyIcon(HICON icon);
HICON CopyIcon(HICON icon);
constexpr UINT DI_MASK = 1;
constexpr UINT DI_IMAGE = 2;
constexpr UINT DI_NORMAL = 3;
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int w, int h, UINT step, HBRUSH flicker, UINT flags);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
TSize GetIconSize(HICON icon);

// The layer's own stock icons, drawn at the size asked for; the caller destroys them.
enum class TStockIcon { Warning, Error, Information, Question, Shield, Application };
HICON CreateStockIcon(TStockIcon kind, int size);

// ---- Layered windows and the screen ------------------------------------------------------------

// A layered window (WS_EX_LAYERED, top-level) is frameless and shows either what it paints, with a
// key colour and a constant alpha (SetLayeredWindowAttributes), or a premultiplied 32-bit picture
// handed over by UpdateLayeredWindow (it then gets no WM_PAINT). Until one of the two is called it
// shows what it paints. With WS_EX_TRANSPARENT as well it is transparent for input: clicks go to
// the window under it. Without a compositing window manager (and on the offscreen platform) the
// layer takes the screen under the window when it is shown or moved and shows the blend over it.
constexpr DWORD ULW_COLORKEY = 0x00000001;
constexpr DWORD ULW_ALPHA = 0x00000002;
constexpr DWORD ULW_OPAQUE = 0x00000004;
constexpr DWORD ULW_EX_NORESIZE = 0x00000008;
constexpr DWORD LWA_COLORKEY = 0x00000001;
constexpr DWORD LWA_ALPHA = 0x00000002;
struct TUpdateLayeredWindowInfo {
  DWORD cbSize = sizeof(TUpdateLayeredWindowInfo);
  HDC hdcDst = nullptr;               // unused
  const TPoint* pptDst = nullptr;     // new screen position (nil: unchanged)
  const TSize* psize = nullptr;       // new size (nil: unchanged)
  HDC hdcSrc = nullptr;               // the picture (nil: the previous one)
  const TPoint* pptSrc = nullptr;     // its top-left point in the source DC
  COLORREF crKey = 0;
  const TBlendFunction* pblend = nullptr;
  DWORD dwFlags = 0;
  const TRect* prcDirty = nullptr;    // only this part of the picture changed (window coordinates)
};
// False for a window that is not a layered top-level window, for one that uses
// SetLayeredWindowAttributes, for unknown flags, and with ULW_EX_NORESIZE for a size change.
BOOL UpdateLayeredWindow(HWND hwnd, HDC hdcDst, const TPoint* pptDst, const TSize* psize, HDC hdcSrc,
                         const TPoint* pptSrc, COLORREF crKey, const TBlendFunction* pblend, DWORD flags);
// These two and UpdateLayeredWindow may be called on other threads (fade threads redraw with
// them): they run on the main thread, the caller waiting as for SendMessage, once any of them ran
// on the main thread.
BOOL UpdateLayeredWindowIndirect(HWND hwnd, const TUpdateLayeredWindowInfo* info);
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);
// Whether a compositing window manager blends translucent windows (on X: the _NET_WM_CM_S<screen>
// selection has an owner; Wayland always; the offscreen platform never).
bool IsCompositionActive();

// The layer's optional system functions, looked up by library and name as code that binds them
// at start-up does ("user32.dll": "UpdateLayeredWindow", "UpdateLayeredWindowIndirect",
// "SetLayeredWindowAttributes"); nil for a function the layer lacks or one a test made absent.
void* GetSystemProcAddress(std::string_view library, std::string_view name);
void SetSystemProcAbsent(std::string_view name, bool absent);
using TUpdateLayeredWindowIndirectProc = BOOL (*)(HWND, const TUpdateLayeredWindowInfo*);

// GetDC(0) is the screen: it reads the composition of the layer's windows with the screen overlay
// over it, and draws into that overlay, one topmost window transparent for input that is shown
// only while it holds pixels. GdiFlush and ReleaseDC show what was drawn; at ReleaseDC of the
// last screen DC every pixel that equals the composition under the overlay again is cleared.

// ---- Modules and resources --------------------------------------------------------------------

// The program's module (the first resource module).
HINSTANCE GetProgramInstance();
// The module (program or shared library) that holds the address.
HINSTANCE GetModuleOfAddress(const void* address);
// Resource modules in the order the layer searches them: the program, then each library in the
// order its resources were registered.
std::vector<HINSTANCE> GetResourceModules();
// Called by the code that zeb_embed_resources generates for each embedded file.
void RegisterModuleResource(HINSTANCE module, std::string_view name, std::string_view type,
                            const uint8_t* data, std::size_t size);
// Finds a resource (names compare without case); false when the module has none of that name.
bool FindModuleResource(HINSTANCE module, std::string_view name, std::string_view type,
                        const uint8_t*& data, std::size_t& size);
inline constexpr std::string_view RT_RCDATA = "RCDATA";
inline constexpr std::string_view RT_BITMAP = "BITMAP";
inline constexpr std::string_view RT_ICON = "ICON";

// The system's predefined bitmaps, drawn by the layer in the classic look (instance nil).
// OBM_CHECKBOXES: 4 columns by 3 rows of 13 x 13 cells; the columns unchecked, checked, pushed
// (unchecked), disabled (checked), the rows check box, radio button, three-state check box. The
// caller deletes the bitmap; nil for an instance or an identifier the layer has no bitmap for.
constexpr int OBM_CHECKBOXES = 32759;
HBITMAP LoadBitmap(HINSTANCE instance, int id);

}  // namespace gui
