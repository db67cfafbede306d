// The native window of a top-level window: a Qt raster window that shows the window's surface
// through its backing store and posts Qt's input and window-system events to the layer's queue as
// raw input (the window under the point, the focus and the capture are found when it is retrieved).
#pragma once

#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>

#include "platform/gui/qt/QtPrivate.h"

namespace gui::detail {

class TLayerWindow final : public QWindow {
 public:
  explicit TLayerWindow(HWND hwnd) : FHwnd(hwnd) { setSurfaceType(QSurface::RasterSurface); }
  // Set while the layer itself places the native window (its geometry events are not news then).
  bool FSettingGeometry = false;

 protected:
  bool event(QEvent* e) override;

 private:
  // A key press or release as the system gives it: WM_SYSKEYDOWN / WM_SYSKEYUP while Alt is held
  // without Ctrl (and for Alt and F10 themselves); the characters follow through TranslateMessage.
  void QueueKey(QKeyEvent* ke, bool down);
  // Mouse input at the point p in the window, g on the screen as the window system gave it.
  void QueueMouse(UINT m, QPoint p, QPoint g, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int wheel);
  // The caret rectangle in the window's coordinates (the input method's cursor rectangle).
  QRect CaretRectInWindow() const;

  HWND FHwnd;
};

}  // namespace gui::detail
