/*
 * Checks monitor lookup on a TScreenState filled in by hand, then what the running system reports
 * about the process: its address-space limit, locale identifiers and the computer and user names.
 * The monitor cases compare fixed coordinates, while the limit test changes a real resource limit
 * and so works in a forked child.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Screen.h"
#include "platform/SystemInfo.h"

namespace {

TEST(Screen, NearestMonitors) {
  TScreenState s;
  EXPECT_EQ(MonitorNearestPoint(s, {0, 0}), -1);
  EXPECT_EQ(DesktopRect(s), TRect{});
  // The monitors share the edge x = 100 and the second is half as high, so the desktop is their
  // bounding box, 300 by 100, with an uncovered area below the second.
  s.Monitors.push_back({Rect(0, 0, 100, 100), Rect(0, 0, 100, 90), false});
  s.Monitors.push_back({Rect(100, 0, 300, 50), Rect(100, 0, 300, 50), true});
  EXPECT_EQ(DesktopRect(s), Rect(0, 0, 300, 100));
  EXPECT_EQ(MonitorNearestPoint(s, {150, 10}), 1);
  // The point lies about 40 below the second monitor but 150 to the right of the first.
  EXPECT_EQ(MonitorNearestPoint(s, {250, 90}), 1);  // below the right monitor, nearer to it
  // The rectangle covers 20 by 10 of the first monitor and 100 by 10 of the second.
  EXPECT_EQ(MonitorNearestRect(s, Rect(80, 0, 200, 10)), 1);  // the larger share
  EXPECT_EQ(MonitorNearestRect(s, Rect(-50, 20, -10, 30)), 0);
  EXPECT_EQ(PrimaryMonitor(s), 1);
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
}

TEST(SystemInfo, AddressSpaceLimit) {
  // Changed in a child process, so that this one keeps its own limit.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child reports through its exit code, since a failed expectation here would be recorded
  // only in its own copy of the test state. _exit also keeps it from running the parent's exit
  // handlers.
  if (child == 0) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0) ::_exit(10);
    const bool unlimited = limit.rlim_cur == RLIM_INFINITY;
    if (unlimited != (GetAddressSpaceLimit() == 0)) ::_exit(11);
    constexpr rlim_t kLimit = rlim_t{64} << 30;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < kLimit) ::_exit(0);  // cannot be set here
    limit.rlim_cur = kLimit;
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(12);
    if (GetAddressSpaceLimit() != kLimit) ::_exit(13);
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(14);
    if (GetAddressSpaceLimit() != (limit.rlim_max == RLIM_INFINITY ? 0 : limit.rlim_max)) ::_exit(15);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed";
}

TEST(SystemInfo, LocaleIdentifiers) {
  struct Case {
    const char* Name;
    uint32_t Lcid;
  } cases[] = {{"de_AT.UTF-8", 3079}, {"de_DE", 1031}, {"de_BE.UTF-8@euro", 1031}, {"en_GB.utf8", 2057},
               {"pt_BR", 1046},       {"zh_TW.UTF-8", 1028}, {"C", 1033},          {"POSIX", 1033},
               {"", 1033},            {"xx_YY", 1033},       {"fr", 1036}};
  // Encoding and modifier suffixes do not change the result, a language alone is enough, and "C",
  // "POSIX", an empty or an unknown name give 1033.
  for (const Case& c : cases) EXPECT_EQ(LocaleNameToLCID(c.Name), c.Lcid) << c.Name;
}

TEST(SystemInfo, ComputerAndUserNames) {
  EXPECT_FALSE(GetHostComputerName().empty());
  EXPECT_FALSE(GetLoginUserName().empty());
}

}  // namespace
