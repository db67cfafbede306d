/*
 * Keeps a single list of focus callbacks, each under an opaque id, and runs it on the main thread
 * after a focus message has been handled. A notifier component enters the list under its own
 * address when it is built and leaves it when destroyed, so its event travels the same path as a
 * plain listener. The list has no lock.
 */
#include "platform/gui/ActiveNotifier.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/gui/Winapi.h"

namespace gui {

namespace {

std::vector<std::pair<const void*, std::function<void()>>>& FocusListeners() {
  static std::vector<std::pair<const void*, std::function<void()>>> listeners;
  return listeners;
}

}  // namespace

void AddFocusProcessedListener(const void* id, std::function<void()> listener) {
  auto& listeners = FocusListeners();
  // Replacing in place keeps the listener's position in the running order.
  for (auto& entry : listeners)
    if (entry.first == id) {
      entry.second = std::move(listener);
      return;
    }
  listeners.emplace_back(id, std::move(listener));
}

void RemoveFocusProcessedListener(const void* id) {
  std::erase_if(FocusListeners(), [&](const auto& entry) { return entry.first == id; });
}

TCustomActiveNotifier::TCustomActiveNotifier(TComponent* owner) : TComponent(owner) {
  AddFocusProcessedListener(this, [this] {
    if (OnActiveControlChange) OnActiveControlChange(this);
  });
}

TCustomActiveNotifier::~TCustomActiveNotifier() { RemoveFocusProcessedListener(this); }

namespace detail {

void FocusMessageProcessed() {
  if (!IsMainThread()) return;
  // A listener may add or remove listeners: run over a copy of the ids, skipping removed ones.
  std::vector<const void*> ids;
  for (const auto& entry : FocusListeners()) ids.push_back(entry.first);
  for (const void* id : ids) {
    auto& listeners = FocusListeners();
    auto it = std::find_if(listeners.begin(), listeners.end(), [&](const auto& entry) { return entry.first == id; });
    if (it == listeners.end()) continue;
    // The copy keeps the function alive while it runs, even when it removes or replaces its own
    // entry.
    std::function<void()> listener = it->second;
    if (listener) listener();
  }
}

}  // namespace detail

}  // namespace gui
