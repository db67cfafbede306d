// Event objects named by handles.
#include <gtest/gtest.h>

#include <thread>

#include "platform/WaitEvents.h"

TEST(WaitEvents, AutoAndManualResetAndUnknownHandles) {
  const HANDLE automatic = CreateEvent(false, false);
  const HANDLE manual = CreateEvent(true, true);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  // The thread is joined before the wait, so the event is already set and the INFINITE wait below
  // returns at once.
  std::thread([&] { EXPECT_TRUE(SetEvent(automatic)); }).join();
  EXPECT_EQ(WaitForSingleObject(automatic, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);  // cleared by the wait
  // Created in the set state, so the first wait succeeds without a SetEvent.
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);    // stays set
  EXPECT_TRUE(ResetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

  EXPECT_TRUE(CloseHandle(automatic));
  EXPECT_FALSE(IsEventHandle(automatic));
  EXPECT_FALSE(SetEvent(automatic));
  // A closed or unknown handle must fail immediately even with INFINITE, because nothing could
  // ever set it and the wait would not end.
  EXPECT_EQ(WaitForSingleObject(automatic, INFINITE), WAIT_FAILED);
  EXPECT_EQ(WaitForSingleObject(0, INFINITE), WAIT_FAILED);
  EXPECT_FALSE(CloseHandle(automatic));
  const HANDLE next = CreateEvent(false, false);
  EXPECT_NE(next, automatic);  // never reused
  CloseHandle(next);
  CloseHandle(manual);
}
