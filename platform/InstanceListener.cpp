#include "platform/InstanceListener.h"

#include <poll.h>
#include <sys/eventfd.h>

#include "platform/MessageWindows.h"
#include "platform/PosixFd.h"

namespace {

// Sent by the watcher: handle the requests waiting now.
constexpr uint32_t kHandlePendingRequests = 0x0400 + 0x3E0;  // WM_USER + 0x3E0

}  // namespace

bool TInstanceListener::Start(TInstanceHandler handler, std::string& error) {
  if (Listening()) return true;
  IMessageWindows* windows = GetMessageWindows();
  if (!windows) {
    error = "The instance listener needs the application's message loop, which is not set up";
    return false;
  }
  TUniqueFd stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!stop.Valid()) {
    error = SystemErrorText("Cannot create the wake-up of the instance listener");
    return false;
  }
  TUniqueFd taken(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!taken.Valid()) {
    error = SystemErrorText("Cannot create the hand-back of the instance listener");
    return false;
  }
  if (!FReceiver.Open(error)) return false;
  FReceiver.SetHandler(std::move(handler));
  FWindow = windows->Allocate([this](uint32_t msg, uintptr_t, intptr_t) -> intptr_t {
    if (msg != kHandlePendingRequests) return 0;
    // The watcher may look again: a request that arrives while one of these handlers runs its own
    // modal loop is handled from that loop.
    const uint64_t one = 1;
    (void)!::write(FTakenFd, &one, sizeof one);
    FReceiver.ProcessPending();
    return 0;
  });
  FStopFd = stop.Release();
  FTakenFd = taken.Release();
  FWatcher = std::thread([this] { Watch(); });
  return true;
}

void TInstanceListener::Stop() {
  if (FWatcher.joinable()) {
    const uint64_t one = 1;
    (void)!::write(FStopFd, &one, sizeof one);
    GetMessageWindows()->Deallocate(FWindow);
    FWatcher.join();
  }
  FWindow = nullptr;
  for (int* fd : {&FStopFd, &FTakenFd}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  FReceiver.Close();
}

void TInstanceListener::Watch() {
  for (;;) {
    pollfd waits[2] = {{FStopFd, POLLIN, 0}, {FReceiver.Fd(), POLLIN, 0}};
    if (RetryOnEintr([&] { return ::poll(waits, 2, -1); }) < 0) return;
    if (waits[0].revents != 0) return;
    if (waits[1].revents & (POLLERR | POLLNVAL)) return;
    if (!(waits[1].revents & POLLIN)) continue;
    if (!GetMessageWindows()->Post(FWindow, kHandlePendingRequests, 0, 0)) return;
    // Waits until the pump has taken the message, not until its requests are answered.
    pollfd taken[2] = {{FStopFd, POLLIN, 0}, {FTakenFd, POLLIN, 0}};
    if (RetryOnEintr([&] { return ::poll(taken, 2, -1); }) < 0) return;
    if (taken[0].revents != 0) return;
    uint64_t count = 0;
    (void)!::read(FTakenFd, &count, sizeof count);
  }
}
