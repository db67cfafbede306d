/*
 * Session and power events are passed on to the top-level windows with SendMessage, so each window
 * has answered before the next is asked. WatchSessionEvents makes the connections: a commit-data
 * request runs QueryEndSession and then EndSession, and the sleep signal reaches
 * BroadcastResumeFromSleep through the watcher. Each broadcast walks a list taken beforehand and
 * checks every handle, because a handler may destroy other windows.
 */
#include "platform/gui/qt/SessionEvents.h"

#include <QtDBus/QDBusConnection>
#include <QtGui/QSessionManager>

#include "platform/gui/DeliveredMessages.h"
#include "platform/gui/qt/WindowSystem.h"

namespace gui {

bool QueryEndSession() {
  bool allowed = true;
  const std::vector<HWND> windows = detail::TopLevels();
  // A refusal does not stop the round; the remaining windows are still asked.
  for (HWND hwnd : windows)
    if (IsWindow(hwnd) && SendMessage(hwnd, WM_QUERYENDSESSION, 0, 0) == 0) allowed = false;
  return allowed;
}

void EndSession(bool ending) {
  const std::vector<HWND> windows = detail::TopLevels();
  for (HWND hwnd : windows)
    if (IsWindow(hwnd)) SendMessage(hwnd, WM_ENDSESSION, ending ? 1 : 0, 0);
}

void BroadcastResumeFromSleep() {
  const std::vector<HWND> windows = detail::TopLevels();
  for (HWND hwnd : windows)
    if (IsWindow(hwnd)) SendMessage(hwnd, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
}

namespace detail {

TSessionWatcher::TSessionWatcher(QObject* parent) : QObject(parent) {}

void TSessionWatcher::PrepareForSleep(bool start) {
  if (!start) BroadcastResumeFromSleep();
}

void WatchSessionEvents() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  // The watcher is a child of the application, so finding one there means the connections exist.
  if (!app || app->findChild<TSessionWatcher*>()) return;
  auto* watcher = new TSessionWatcher(app);
  QObject::connect(app, &QGuiApplication::commitDataRequest, watcher, [](QSessionManager& manager) {
    const bool allowed = QueryEndSession();
    // Without interaction a refusal cannot be honoured, and the windows are told that the session
    // ends.
    if (!allowed && manager.allowsInteraction()) {
      manager.cancel();
      EndSession(false);
      return;
    }
    EndSession(true);
  });
  QDBusConnection bus = QDBusConnection::systemBus();
  if (bus.isConnected())
    bus.connect("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                "PrepareForSleep", watcher, SLOT(PrepareForSleep(bool)));
}

}  // namespace detail
}  // namespace gui
