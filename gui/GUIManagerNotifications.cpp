// The GUI manager's notification bubbles: the parameter set servers get through ShowNotification
// and ShowNotificationEx, run by the animated notification runner.
#include <string>

#include "base/RT_Exceptions.h"
#include "platform/SafeCall.h"
#include "common/Rt_RuntimeUtils.h"
#include "gui/GUIManager.h"
#include "gui/docform/GUIDocForm.h"
#include "gui/notifications/AnimatedNotificationRunner.h"
#include "xp/XPExtPanels.h"
#include "xp/controls/XPButton.h"

using namespace gui;

namespace {

// Icons cross the interface as bitmap handles; the bubbles copy the icon made here.
struct TNotificationIcon {
  HICON Handle = nullptr;
  explicit TNotificationIcon(HANDLE bitmap) {
    // A null bitmap is accepted and leaves Handle null, so a bubble without an icon is no error.
    if (!bitmap) return;
    TIconInfo info;
    info.hbmColor = reinterpret_cast<HBITMAP>(bitmap);
    Handle = CreateIconIndirect(info);
    if (!Handle) throw Exception("The notification icon is not a bitmap");
  }
  ~TNotificationIcon() {
    if (Handle) DestroyIcon(Handle);
  }
};

// Checks the arguments, fills one parameter set and starts the runner. Both public methods end
// here, so the checks cover the values a server passes to ShowNotificationEx unchanged.
void RunNotification(const std::string& text, HANDLE smallIcon, HANDLE fullIcon, uint32_t fontColor, uint32_t backColor,
                     HWND anchor, TPoint origin, int32_t corner, int32_t direction, TNotificationClickCallback onBody,
                     TNotificationClickCallback onClose) {
  // The integers are cast to enums further down, so a value out of range has to stop here: corner
  // 4 throws before any icon is created.
  if (corner < crnLeftTop || corner > crnRightBottom)
    throw Exception("The notification's anchor corner " + std::to_string(corner) + " is not one of 0 to 3");
  if (direction < dirLeft || direction > dirDown)
    throw Exception("The notification's direction " + std::to_string(direction) + " is not one of 0 to 3");
  // A null anchor passes; only a handle that is given must belong to an existing window.
  if (anchor && !IsWindow(anchor)) throw Exception("The notification's anchor is not a window");
  // If making the second icon throws, unwinding destroys the first. Otherwise both live until this
  // function returns, after the call to Run.
  const TNotificationIcon small(smallIcon), full(fullIcon);
  TAnimatedNotificationParams p;
  TNotificationFont font;
  font.Name = IsWindowsVistaOrLater() ? "Segoe UI" : "Tahoma";
  font.Size = 9;
  font.Color = static_cast<TColor>(fontColor);
  p.N_B_Window.Icon = small.Handle;
  p.N_B_Window.BackColor = static_cast<TColor>(backColor);
  p.N_B_Window.Font = font;
  // The copy is taken once background and font are set, so both windows share them; the full
  // window then gets its own icon and the text. A setting made on N_B_Window after this line would
  // not reach FullWindow.
  p.FullWindow = p.N_B_Window;
  p.FullWindow.Icon = full.Handle;
  p.FullWindow.Message = text;
  const auto dir = static_cast<TXPDirection>(direction);
  p.Transition = {takFade, dir, 250};
  p.NotaBene = {nakBounce, 5000, 250, 6, 24, true, dir, oriVertical};
  p.Anchor = {anchor, static_cast<TXPCorner>(corner), origin, 0};
  p.WindowOptions = woDrawFrame | woDrawShadow;
  p.BehaviorOptions = boKeepWithinAnchorBounds;
  p.BodyClickCallback = std::move(onBody);
  p.CloseClickCallback = std::move(onClose);
  (new TAnimatedNotificationRunner(p))->Run();
}

}  // namespace

HRESULT TGUIManager::ShowNotification(const std::string& text, HANDLE smallIcon, HANDLE fullIcon,
                                      TNotificationClickCallback onBodyClick, TNotificationClickCallback onCloseClick) {
  return SafeCall([&] {
    // The cast gives null both without a current window and for a window that is no TDocumentForm;
    // both cases report the same error.
    auto* form = dynamic_cast<TDocumentForm*>(CurrentWindow());
    if (!form) throw Exception("There is no current window to show the notification at");
    HWND hwnd = form->Handle();
    TRect client;
    gui::GetClientRect(hwnd, client);
    TPoint origin{client.Right, client.Bottom};
    gui::ClientToScreen(hwnd, origin);
    // With the client area ending at screen point (900, 650), a visible status bar 20 high and the
    // collapse button starting at screen X 860, the origin becomes (860, 630). Without a visible
    // status bar it stays (900, 650).
    if (form->StatusBar1 && form->StatusBar1->Visible()) {
      if (form->Button_Collapse) origin.X = form->Button_Collapse->ClientToScreen(TPoint{0, 0}).X;
      origin.Y -= form->StatusBar1->Height();
    }
    RunNotification(text, smallIcon, fullIcon, 0, 0x0099DEFF, hwnd, origin, crnRightBottom, dirUp,
                    std::move(onBodyClick), std::move(onCloseClick));
  });
}

HRESULT TGUIManager::ShowNotificationEx(const std::string& text, HANDLE smallIcon, HANDLE fullIcon, uint32_t fontColor,
                                        uint32_t backColor, HWND anchor, int32_t x, int32_t y, int32_t anchorCorner,
                                        int32_t direction, TNotificationClickCallback onBodyClick,
                                        TNotificationClickCallback onCloseClick) {
  return SafeCall([&] {
    // x and y go into the same origin that ShowNotification fills with screen coordinates; nothing
    // is converted here.
    RunNotification(text, smallIcon, fullIcon, fontColor, backColor, anchor, TPoint{x, y}, anchorCorner, direction,
                    std::move(onBodyClick), std::move(onCloseClick));
  });
}

