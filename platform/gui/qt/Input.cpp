// Raw input to window messages: the key table, the window under the mouse, the capture, double
// clicks, the key state and the input method's text.
#include "platform/gui/qt/WindowSystem.h"

#include <algorithm>
#include <cstring>

namespace gui {
namespace detail {

TPoint gCursorPos;

// ---- Input state ----
HWND gFocus = nullptr;
HWND gActive = nullptr;
HWND gCapture = nullptr;
uint8_t gKeyState[256] = {};  // 0x80 down, 0x01 toggled
struct LastDown {
  HWND hwnd = nullptr;
  UINT msg = 0;
  DWORD time = 0;
  TPoint pt;
};
LastDown gLastDown;
LastKey gLastKey;
std::deque<std::u16string> gImeResults;  // committed texts waiting for their message
std::u16string gImeCurrent;              // the text of the WM_IME_COMPOSITION last retrieved
// ---- Keys ----

namespace {
struct TKeyMapping {
  int qt;
  int vk;
};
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
constexpr TKeyMapping kKeypadTable[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD}, {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Comma, VK_SEPARATOR}, {Qt::Key_Slash, VK_DIVIDE},
};
}  // namespace

int VirtualKeyFromQt(int key, bool keypad) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return (keypad ? VK_NUMPAD0 : '0') + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  if (keypad)
    for (const TKeyMapping& m : kKeypadTable)
      if (m.qt == key) return m.vk;
  for (const TKeyMapping& m : kKeyTable)
    if (m.qt == key) return m.vk;
  return 0;
}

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

HWND DeepestChildAt(HWND h, QPoint surfacePoint) {
  Window* w = Win(h);
  for (;;) {
    HWND next = nullptr;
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

// The window of the point for mouse input: the deepest visible, enabled window under it whose
// hit test does not pass the point on.
static HWND HitWindow(TMsg& m, LRESULT& hit) {
  const QPoint sp(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam));
  HWND target = DeepestChildAt(m.hwnd, sp);
  Window* t = Win(target);
  if (!t || !IsEnabledChain(t)) return nullptr;
  hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(m.pt.X, m.pt.Y));
  if (!Win(target) || hit == HTTRANSPARENT || hit == HTNOWHERE) return nullptr;
  return target;
}

// The layer's own double clicks: a second press of the same button on the same window within the
// double-click time and distance.
static void ApplyDoubleClick(TMsg& m) {
  const bool clientDown = m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_MBUTTONDOWN;
  const bool ncDown = m.message == WM_NCLBUTTONDOWN || m.message == WM_NCRBUTTONDOWN || m.message == WM_NCMBUTTONDOWN;
  if (!clientDown && !ncDown) return;
  const bool again = gLastDown.hwnd == m.hwnd && gLastDown.msg == m.message && m.time - gLastDown.time <= GetDoubleClickTime() &&
                     std::abs(m.pt.X - gLastDown.pt.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                     std::abs(m.pt.Y - gLastDown.pt.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  if (again) {
    m.message += 2;  // ...BUTTONDOWN → ...BUTTONDBLCLK
    gLastDown = LastDown{};
  } else {
    gLastDown = LastDown{m.hwnd, m.message, m.time, m.pt};
  }
}

// Turns raw mouse input into the message of its window: the capture holder's in its client
// coordinates; else the window under the point, client messages in client coordinates and
// non-client messages with the hit-test code and screen coordinates; the wheel to the focus.
// A press in an inactive window activates it as its WM_MOUSEACTIVATE answer says.
bool ResolveMouse(TMsg& m) {
  Window* top = Win(m.hwnd);
  if (!top) return false;
  if (m.message == WM_MOUSEWHEEL) {
    HWND target = gFocus && IsEnabledChain(Win(gFocus)) ? gFocus : nullptr;
    LRESULT hit = HTCLIENT;
    if (!target && !(gCapture && Win(gCapture))) target = HitWindow(m, hit);
    if (!target) target = gCapture;
    if (!target || !Win(target)) return false;
    m.hwnd = target;
    m.lParam = MAKELPARAM(m.pt.X, m.pt.Y);
    return true;
  }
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
    m.hwnd = top->self;
    m.lParam = MAKELPARAM(m.pt.X - top->rect.Left, m.pt.Y - top->rect.Top);
  }
  LRESULT hit = HTNOWHERE;
  HWND target = HitWindow(m, hit);
  if (!target) {
    // Input over a disabled window is dropped; the mouse hooks still see it, aimed at the
    // top-level window with the hit code of a disabled window.
    const QPoint sp(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam));
    if (Window* under = Win(DeepestChildAt(m.hwnd, sp)); under && !IsEnabledChain(under)) {
      TMouseHookStruct mh{m.pt, m.hwnd, static_cast<UINT>(HTERROR)};
      CallHooks(WH_MOUSE, HC_ACTION, m.message, reinterpret_cast<LPARAM>(&mh));
    }
    return false;
  }
  const bool press = m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_MBUTTONDOWN;
  if (press && (top = Win(m.hwnd)) && gActive != m.hwnd && !top->messageOnly && !(top->exStyle & WS_EX_NOACTIVATE)) {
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
    m.message = m.message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    m.wParam = static_cast<WPARAM>(hit);
    m.lParam = MAKELPARAM(m.pt.X, m.pt.Y);
  }
  ApplyDoubleClick(m);
  return true;
}

// Keys go to the focus, else to the active window; nowhere while that is disabled.
bool ResolveKey(TMsg& m) {
  HWND target = gFocus && Win(gFocus) ? gFocus : (gActive && Win(gActive) ? gActive : nullptr);
  if (!target) target = Win(m.hwnd) && !Win(m.hwnd)->messageOnly ? m.hwnd : nullptr;
  if (!target || !IsEnabledChain(Win(target))) return false;
  m.hwnd = target;
  return true;
}

// What retrieving an input message changes: the key state, the key TranslateMessage works on and
// the input method's text.
void NoteRetrieved(const QueueEntry& e) {
  const TMsg& m = e.msg;
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (m.wParam < 256) {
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

}  // namespace detail

using namespace detail;

// ---- Input method ----

HIMC ImmGetContext(HWND hwnd) { return Win(hwnd) ? reinterpret_cast<HIMC>(hwnd) : nullptr; }
BOOL ImmReleaseContext(HWND, HIMC context) { return context ? 1 : 0; }
LONG ImmGetCompositionString(HIMC context, DWORD index, void* buffer, DWORD bufferBytes) {
  if (!context) return -1;
  if (index == static_cast<DWORD>(GCS_COMPSTR)) return 0;  // the platform draws the composition itself
  if (index != static_cast<DWORD>(GCS_RESULTSTR)) return -1;
  const DWORD needed = static_cast<DWORD>(gImeCurrent.size() * sizeof(char16_t));
  if (!buffer || bufferBytes == 0) return static_cast<LONG>(needed);
  const DWORD n = std::min(needed, bufferBytes - bufferBytes % static_cast<DWORD>(sizeof(char16_t)));
  std::memcpy(buffer, gImeCurrent.data(), n);
  return static_cast<LONG>(n);
}

}  // namespace gui
