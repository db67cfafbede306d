#include <gtest/gtest.h>

#include "platform/Screen.h"
#include "platform/SystemInfo.h"

namespace {

TEST(Screen, NearestMonitors) {
  TScreenState s;
  EXPECT_EQ(MonitorNearestPoint(s, {0, 0}), -1);
  EXPECT_EQ(DesktopRect(s), TRect{});
  s.Monitors.push_back({Rect(0, 0, 100, 100), Rect(0, 0, 100, 90), false});
  s.Monitors.push_back({Rect(100, 0, 300, 50), Rect(100, 0, 300, 50), true});
  EXPECT_EQ(DesktopRect(s), Rect(0, 0, 300, 100));
  EXPECT_EQ(MonitorNearestPoint(s, {150, 10}), 1);
  EXPECT_EQ(MonitorNearestPoint(s, {250, 90}), 1);  // below the right monitor, nearer to it
  EXPECT_EQ(MonitorNearestRect(s, Rect(80, 0, 200, 10)), 1);  // the larger share
  EXPECT_EQ(MonitorNearestRect(s, Rect(-50, 20, -10, 30)), 0);
  EXPECT_EQ(PrimaryMonitor(s), 1);
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
}

TEST(SystemInfo, LocaleIdentifiers) {
  struct Case {
    const char* Name;
    uint32_t Lcid;
  } cases[] = {{"de_AT.UTF-8", 3079}, {"de_DE", 1031}, {"de_BE.UTF-8@euro", 1031}, {"en_GB.utf8", 2057},
               {"pt_BR", 1046},       {"zh_TW.UTF-8", 1028}, {"C", 1033},          {"POSIX", 1033},
               {"", 1033},            {"xx_YY", 1033},       {"fr", 1036}};
  for (const Case& c : cases) EXPECT_EQ(LocaleNameToLCID(c.Name), c.Lcid) << c.Name;
}

TEST(SystemInfo, ComputerAndUserNames) {
  EXPECT_FALSE(GetHostComputerName().empty());
  EXPECT_FALSE(GetLoginUserName().empty());
}

}  // namespace
