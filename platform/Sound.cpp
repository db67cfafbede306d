#include "platform/Sound.h"

#include <canberra.h>

#include <string>
#include <utility>

namespace platform {
namespace {

TSoundSink& Sink() {
  static TSoundSink sink;
  return sink;
}

// The context is made on first use; when it cannot be made no sound is tried again.
struct TSoundContext {
  ca_context* Context = nullptr;
  bool Failed = false;
  ~TSoundContext() {
    if (Context) ca_context_destroy(Context);
  }
};

ca_context* Context() {
  static TSoundContext holder;
  if (holder.Context || holder.Failed) return holder.Context;
  if (ca_context_create(&holder.Context) != CA_SUCCESS) {
    holder.Context = nullptr;
    holder.Failed = true;
  }
  return holder.Context;
}

}  // namespace

std::string_view SoundEventOfAlias(std::string_view alias) {
  if (alias == "MenuPopup") return "menu-popup";
  if (alias == "MenuCommand") return "menu-click";
  return {};
}

void PlaySoundAlias(std::string_view alias) {
  if (const TSoundSink& sink = Sink()) {
    sink(alias);
    return;
  }
  const std::string event(SoundEventOfAlias(alias));
  if (event.empty()) return;
  ca_context* context = Context();
  if (!context) return;
  // Id 0 for every sound: a new one never cancels one still playing; the call returns at once.
  ca_context_play(context, 0, CA_PROP_EVENT_ID, event.c_str(), nullptr);
}

TSoundSink SetSoundSink(TSoundSink sink) { return std::exchange(Sink(), std::move(sink)); }

}  // namespace platform
