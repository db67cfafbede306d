// Private to the windowing layer's Qt back-end: the session manager's and the system's power
// events turned into the windows' messages. The session manager's commit-data request asks every
// top-level window WM_QUERYENDSESSION (a refusal cancels the logout where the session manager lets
// the program interact) and tells them WM_ENDSESSION; the end of sleep that logind announces on the
// system bus (PrepareForSleep(false)) becomes WM_POWERBROADCAST with PBT_APMRESUMEAUTOMATIC.
// Without a system bus there are no power messages.
#pragma once

#include <QtCore/QObject>

namespace gui::detail {

class TSessionWatcher : public QObject {
  Q_OBJECT

 public:
  explicit TSessionWatcher(QObject* parent);

 public slots:
  void PrepareForSleep(bool start);
};

// Connects the watcher to the application and the system bus; once.
void WatchSessionEvents();

}  // namespace gui::detail
