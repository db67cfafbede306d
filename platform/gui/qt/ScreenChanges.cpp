// The screens' changes as the program's windows hear of them: a screen added, removed or resized
// is WM_DISPLAYCHANGE, a changed work area WM_SETTINGCHANGE with SPI_SETWORKAREA, a changed
// desktop font WM_SETTINGCHANGE with SPI_SETNONCLIENTMETRICS; each is sent to every top-level
// window.
#include "platform/gui/qt/WindowSystem.h"

namespace gui::detail {
namespace {

void SendToTopLevels(UINT msg, WPARAM wParam) {
  const std::vector<HWND> tops = TopLevels();
  for (HWND h : tops)
    if (IsWindow(h)) SendMessage(h, msg, wParam, 0);
}

void WatchScreen(QScreen* screen) {
  QObject::connect(screen, &QScreen::geometryChanged, [] { SendToTopLevels(WM_DISPLAYCHANGE, 32); });
  QObject::connect(screen, &QScreen::availableGeometryChanged,
                   [] { SendToTopLevels(WM_SETTINGCHANGE, SPI_SETWORKAREA); });
}

// The application's font change arrives as an event of the application object.
class TFontChangeFilter final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationFontChange)
      SendToTopLevels(WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS);
    return false;
  }
};

}  // namespace

void WatchScreenChanges() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) return;
  for (QScreen* screen : QGuiApplication::screens()) WatchScreen(screen);
  QObject::connect(app, &QGuiApplication::screenAdded, [](QScreen* screen) {
    WatchScreen(screen);
    SendToTopLevels(WM_DISPLAYCHANGE, 32);
  });
  QObject::connect(app, &QGuiApplication::screenRemoved, [](QScreen*) { SendToTopLevels(WM_DISPLAYCHANGE, 32); });
  app->installEventFilter(new TFontChangeFilter(app));
}

}  // namespace gui::detail
