// The runtime's message-only windows (platform/Messages.h, global names) pumped by the layer's
// loop. The two sets of names coexist, so this file names the layer's explicitly.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Messages.h"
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
