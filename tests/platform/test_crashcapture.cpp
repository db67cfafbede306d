// Crash capture in child processes: two threads that fault at the same moment leave one whole
// report, every time.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/CrashCapture.h"
#include "tests/support/TestFolders.h"

namespace crash_capture_test {

namespace fs = std::filesystem;

// The child: crash capture into the folder, then two threads that fault together.
[[noreturn]] void FaultOnTwoThreads(const std::string& folder) {
  // No core file: the system's dump would take longer than the whole report.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  std::string error;
  if (!InstallCrashCapture(folder, error)) _exit(3);
  static std::atomic<int> ready{0};
  auto fault = [] {
    PrepareThreadForCrashCapture();
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    *static_cast<volatile int*>(nullptr) = 1;
  };
  std::thread first(fault), second(fault);
  first.join();
  second.join();
  _exit(4);
}

// Waits for the child at most `limit`; kills it when it does not end. Its wait status, or -1.
int WaitForChild(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST(CrashCapture, TwoThreadsFaultingTogetherLeaveAWholeReportEveryTime) {
  constexpr int kRuns = 40;
  constexpr int kAtOnce = 8;  // children running side by side, to keep the test short
  TTestFolder root;
  int reports = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int batch = 0; batch < kRuns; batch += kAtOnce) {
    std::vector<pid_t> children;
    for (int run = batch; run < batch + kAtOnce && run < kRuns; ++run) {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) FaultOnTwoThreads(root / ("run" + std::to_string(run)));
      children.push_back(pid);
    }
    for (size_t i = 0; i < children.size(); ++i) {
      const int run = batch + static_cast<int>(i);
      const int status = WaitForChild(children[i], std::chrono::seconds(10));
      ASSERT_NE(status, -1) << "run " << run << ": the child did not end";
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << "run " << run << ": status " << status;
      std::vector<std::string> files;
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(root / ("run" + std::to_string(run)), ec))
        files.push_back(entry.path());
      if (files.size() != 1) {
        ADD_FAILURE() << "run " << run << ": " << files.size() << " reports";
        continue;
      }
      std::ifstream in(files[0]);
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      const bool whole = text.rfind("Access Violation at ", 0) == 0 && text.find("\nThread ") != std::string::npos &&
                         text.find("\n  ") != std::string::npos && text.back() == '\n';
      EXPECT_TRUE(whole) << "run " << run << ":\n" << text;
      reports += whole;
    }
  }
  EXPECT_EQ(reports, kRuns);
  // The runs stay short: a waiting fault does not hold the process once the report is written.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace crash_capture_test
