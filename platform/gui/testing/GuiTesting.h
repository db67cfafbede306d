// Testing the windowing layer: a GoogleTest environment that starts the application once per test
// binary (linking this object library directly installs it; a binary that reaches only the fake
// clock through an archive does not start the application), a fake clock, input injected into the native windows
// so that events take the real path, and the read-back of what the layer painted.
//
// GUI tests run with QT_QPA_PLATFORM=offscreen and answer the windows themselves (the environment
// says it watches them: SetWindowsWatched). It adds a configuration file with one
// 1024 x 768 screen at 96 dots per inch and no window frame margins, and points XDG_RUNTIME_DIR at
// a private temporary folder.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/Forms.h"

namespace gui::test {

// A clock that moves only when told. Advance fires the timers that fall due, in due order,
// dispatching everything queued at each step; Sleep advances it without dispatching.
class TFakeClock final : public TLayerClock {
 public:
  TFakeClock();   // installs itself
  ~TFakeClock() override;  // puts the system clock back
  uint64_t NowMs() override { return FNow; }
  void SleepMs(DWORD ms) override { FNow += ms; }
  bool IsManual() const override { return true; }
  void Advance(uint64_t ms);

 private:
  uint64_t FNow = 1000;
};

// Handles every message already queued (paints included) without waiting.
void PumpPending();

// Paints what is pending, then copies the window's part of its top-level surface (its window
// rectangle: non-client area included) as a 32-bit bitmap.
std::unique_ptr<TBitmap> GetWindowImage(HWND hwnd);
// The composition of every visible top-level window inside a screen rectangle.
std::unique_ptr<TBitmap> ComposeScreen(const TRect& rect);
// What the native window of a top-level window shows (its backing store on the offscreen
// platform), as a 32-bit bitmap; nil before the window was first shown.
std::unique_ptr<TBitmap> GetNativeWindowImage(HWND top);
// The pixel of a bitmap as a colour (red in the low byte).
TColor PixelAt(TBitmap& bitmap, int x, int y);

// Input through the native window of the control's top-level window, in the control's client
// coordinates.
void MouseClick(HWND hwnd, TPoint clientPoint);
void MousePress(HWND hwnd, TPoint clientPoint);
void MouseRelease(HWND hwnd, TPoint clientPoint);
void MouseMove(HWND hwnd, TPoint clientPoint);
// A move as the window system reports it when the window has moved on since: the point where it
// happened in the window (client coordinates, as above) and the screen point apart.
void MouseMoveReported(HWND hwnd, TPoint clientPoint, TPoint screenPoint);

// Keys through the native window of the control's top-level window (the layer routes them to the
// focus): a virtual key pressed and released with Shift, Ctrl and Alt of `shift` held; text typed
// character by character; an input-method commit of the text.
void KeyClick(HWND hwnd, int vk, TShiftState shift = {});
void KeyPress(HWND hwnd, int vk, TShiftState shift = {});
void KeyRelease(HWND hwnd, int vk, TShiftState shift = {});
void TypeText(HWND hwnd, std::string_view utf8);
void CommitInputMethodText(HWND hwnd, std::string_view utf8);
// The wheel over a client point, in units of WHEEL_DELTA per notch.
void MouseWheel(HWND hwnd, TPoint clientPoint, int delta);
// The right button.
void RightClick(HWND hwnd, TPoint clientPoint);

// Runs a Qt loop of its own (as the system's dialogs do) for `ms` milliseconds of real time, with
// the layer's queue dispatched from it.
void RunForeignLoop(int ms);

// Drags data from the desktop onto the control's client point and drops it there (enter, move,
// drop on its native window): the URLs ("file:///tmp/a.txt", "https://...") make the file list.
// Answers the effect the drop took (DROPEFFECT_...; 0 when refused).
DWORD DropUrls(HWND hwnd, TPoint clientPoint, const std::vector<std::string>& urls);

// The file dialog that runs (the system's file and folder dialogs): typing into its name field,
// and a key on it. False when no file dialog shows.
enum class TDialogKey { Enter, Escape };
bool TypeInFileDialog(std::string_view text);
bool PressKeyInFileDialog(TDialogKey key);
// Answers the file dialog (types the text when given, presses the key) and waits, in real time, for
// it to close; a key the dialog did not act on (the name field's completion took it) is pressed
// again. A dialog still open after that is cancelled, so a test fails instead of hanging. True when
// the dialog closed on the answer.
bool AnswerFileDialog(std::string_view text, TDialogKey key);

// Replaces the monitors the layer reports; the destructor restores the screens'.
class TMonitorOverride {
 public:
  explicit TMonitorOverride(const std::vector<TMonitorDescription>& monitors);
  ~TMonitorOverride();
};

}  // namespace gui::test
