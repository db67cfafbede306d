// Event sounds: the two menu aliases and their freedesktop events, nothing for other aliases, and
// the sink that takes the aliases instead of the sound service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Sound.h"

namespace {

TEST(SoundAliases, MenuAliasesMapToTheirEventsAndTheSinkHearsEveryCall) {
  EXPECT_EQ(platform::SoundEventOfAlias("MenuPopup"), "menu-popup");
  EXPECT_EQ(platform::SoundEventOfAlias("MenuCommand"), "menu-click");
  EXPECT_EQ(platform::SoundEventOfAlias("SystemAsterisk"), "");
  std::vector<std::string> heard;
  platform::SetSoundSink([&](std::string_view alias) { heard.emplace_back(alias); });
  platform::PlaySoundAlias("MenuPopup");
  platform::PlaySoundAlias("Unknown");
  platform::SetSoundSink(nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"MenuPopup", "Unknown"}));
  platform::PlaySoundAlias("NoSuchAlias");  // plays nothing and returns at once
}

}  // namespace
