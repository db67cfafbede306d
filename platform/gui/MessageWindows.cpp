// The layer's message-only windows serve platform/'s message windows (platform/MessageWindows.h).
#include "platform/MessageWindows.h"

#include "platform/gui/GuiPrivate.h"

namespace gui::detail {

namespace {

class TLayerMessageWindows final : public IMessageWindows {
 public:
  // The procedure gets what is sent or posted to the window; the messages of its creation get the
  // default answers.
  HWND Allocate(TMessageWindowProcedure procedure) override {
    auto created = std::make_shared<bool>(false);
    const HWND hwnd = AllocateHWnd(
        [procedure = std::move(procedure), created](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
          if (!*created || !procedure) return DefWindowProc(hwnd, msg, wParam, lParam);
          return procedure(msg, wParam, lParam);
        });
    *created = true;
    return hwnd;
  }
  void Deallocate(HWND wnd) override { DeallocateHWnd(wnd); }
  bool Post(HWND wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
    return PostMessage(wnd, msg, wParam, lParam);
  }
  intptr_t Send(HWND wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
    return SendMessage(wnd, msg, wParam, lParam);
  }
};

}  // namespace

void InstallMessageWindows() {
  static TLayerMessageWindows windows;
  SetMessageWindows(&windows);
}

}  // namespace gui::detail
