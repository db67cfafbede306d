// Focus tracking: listeners that run after every WM_SETFOCUS the main thread has processed, so a
// watcher learns which control holds the keyboard focus once the control has taken it.
#pragma once

#include <functional>

#include "platform/gui/Classes.h"

namespace gui {

// Adds a listener under an id (a second one under the same id replaces it); listeners run in the
// order they were added, on the main thread only, after the receiving window procedure returned.
void AddFocusProcessedListener(const void* id, std::function<void()> listener);
void RemoveFocusProcessedListener(const void* id);

// A component whose OnActiveControlChange runs after every processed WM_SETFOCUS while it exists.
class TCustomActiveNotifier : public TComponent {
 public:
  explicit TCustomActiveNotifier(TComponent* owner);
  ~TCustomActiveNotifier() override;
  std::string ClassName() const override { return "TCustomActiveNotifier"; }

  TNotifyEvent OnActiveControlChange;
};

namespace detail {
// Called by the message path after a WM_SETFOCUS was processed on the main thread.
void FocusMessageProcessed();
}  // namespace detail

}  // namespace gui
