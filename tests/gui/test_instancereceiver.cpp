// The receiving end inside a running message loop: the query answers busy while a modal form shows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "gui/InstanceReceiver.h"
#include "platform/gui/Forms.h"
#include "platform/InstanceMessages.h"
#include "tests/platform/ProcessTestSupport.h"

namespace {

TEST(InstanceReceiver, BusyWhileAModalFormShows) {
  TPrivateRuntimeDir runtime;
  gui::Application->Initialize();
  std::string error;
  ASSERT_TRUE(StartInstanceReceiver({}, error)) << error;
  ASSERT_TRUE(IsInstanceReceiverRunning());
  const int pid = static_cast<int>(::getpid());
  // The address is built from this process's own ID, so the test sends to itself.
  const TInstanceAddress self{pid, runtime.Path() + "/zeb/instance-" + std::to_string(pid) + ".sock"};

  // Asks from another thread while this one goes on handling messages.
  auto query = [&] {
    std::atomic<bool> done{false};
    int64_t answer = 0;
    std::thread sender([&] {
      std::string sendError;
      SendInstanceMessage(self, InstanceQueryMessage, 0, 0, answer, sendError, 5000);
      done = true;
    });
    // Waiting in join alone would block the very thread whose message loop must answer, and the
    // sender would get no reply.
    while (!done) {
      gui::Application->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The answer is read only after the join, when the sender can no longer write it.
    sender.join();
    return answer;
  };
  EXPECT_EQ(query(), kInstanceReady);
  EXPECT_FALSE(IsModalFormShowing());

  gui::TForm dialog(nullptr);
  int64_t whileModal = 0;
  // Posted beforehand because ShowModal blocks: the call runs inside the dialog's own loop, asks
  // while it is showing, then sets the result that ends it.
  gui::PostCall([&] {
    whileModal = query();
    dialog.SetModalResult(gui::mrOk);
  });
  dialog.ShowModal();
  EXPECT_EQ(whileModal, kInstanceBusy);
  EXPECT_EQ(query(), kInstanceReady);

  StopInstanceReceiver();
  EXPECT_FALSE(IsInstanceReceiverRunning());
}

}  // namespace
