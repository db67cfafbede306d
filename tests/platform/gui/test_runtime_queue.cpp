// The runtime's message-only windows (platform/Messages.h, global names) pumped by the layer's
// loop. The two sets of names coexist, so this file names the layer's explicitly.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Messages.h"
#include "platform/Screen.h"
#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"

TEST(RuntimeQueue, MessageWindowsArePumpedByTheLayersLoop) {
  std::vector<uint32_t> got;
  const HWND runtime = AllocateMessageWindow([&](HWND, uint32_t msg, WPARAM, LPARAM) -> LRESULT {
    got.push_back(msg);
    return 0;
  });
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessage(runtime, WM_USER + 5, 0, 0);
  });
  gui::WaitMessage();  // the layer's wait wakes for the runtime's post
  gui::TMsg msg;
  gui::PeekMessage(msg, nullptr, 0, 0, gui::PM_REMOVE);  // and its pump dispatches it
  worker.join();
  EXPECT_EQ(got, std::vector<uint32_t>{WM_USER + 5});
  PostQuitMessage(4);  // the runtime's quit on the main thread ends the layer's loop
  gui::Application->ResetTerminated();
  gui::Application->Run();
  EXPECT_EQ(gui::Application->ExitCode, 4);
  gui::Application->ResetTerminated();
  DeallocateMessageWindow(runtime);
}

TEST(RuntimeScreen, TheRuntimesDisplayStateComesFromTheLayer) {
  gui::test::TMonitorOverride o({{Rect(0, 0, 800, 600), Rect(0, 0, 800, 570), true, 120}});
  const TScreenState state = GetScreenState();
  ASSERT_EQ(state.Monitors.size(), 1u);
  EXPECT_EQ(state.Monitors[0].WorkareaRect, Rect(0, 0, 800, 570));
  EXPECT_TRUE(state.Monitors[0].Primary);
  EXPECT_EQ(state.PixelsPerInch, 120);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);  // no key down
}
