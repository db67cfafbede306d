// The system's event sounds: a named sound alias played through the desktop's sound theme.
// Playing is asynchronous (the call never waits), never stops another sound, and plays nothing
// when the theme has no sound for the event (there is no default sound). Any failure, including
// a missing sound service, does nothing. Main thread.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

// Plays the alias: "MenuPopup" (a menu opens) and "MenuCommand" (a menu command runs) map to the
// freedesktop events "menu-popup" and "menu-click"; other aliases play nothing.
void PlaySoundAlias(std::string_view alias);

// The freedesktop event name of an alias; empty for an alias without one.
std::string_view SoundEventOfAlias(std::string_view alias);

// While a sink is installed every alias goes to it instead of the sound service (tests); an
// empty function removes it. Returns the sink installed before.
using TSoundSink = std::function<void(std::string_view alias)>;
TSoundSink SetSoundSink(TSoundSink sink);

}  // namespace platform
