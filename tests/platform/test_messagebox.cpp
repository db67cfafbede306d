#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/MessageBox.h"

namespace {

// Restores the layer's start-up state after each test.
class MessageBoxLayer : public ::testing::Test {
 protected:
  void TearDown() override {
    SetTestModePredicate({});
    SetMessageBoxBackEnd({});
    SetScreenless(false);
    SetWindowsWatched(false);
  }
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using MessageBoxLayerDeathTest = MessageBoxLayer;

// In test mode every box writes exactly one line to standard output and ends the process with code 1.
TEST_F(MessageBoxLayerDeathTest, TestModeWritesTheLineAndExitsWithOne) {
  // The "fast" style forks without re-running the test, so the child writes into this test's file.
  GTEST_FLAG_SET(death_test_style, "fast");
  struct TCase {
    std::function<void()> box;
    std::string line;
  };
  const TCase cases[] = {
      {[] { ShowConfirmNoYes("Save?"); }, "Running modal ConfirmNoYes Save?\n"},
      {[] { ShowConfirmOKCancel("Overwrite?"); }, "Running modal ConfirmOKCancel Overwrite?\n"},
      {[] { ShowMessageDialog({"Error", "m", TMsgDlgType::Error, TMsgDlgButtons::OK, true}); },
       "ShowDialogWithCaption withError m\n"},
      {[] { CheckModalTestMode("Running modal TOptionsForm"); }, "Running modal TOptionsForm\n"},
  };
  for (const auto& c : cases) {
    char path[] = "/tmp/zeb-test-stdout-XXXXXX";
    int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    EXPECT_EXIT(
        {
          ::dup2(fd, 1);
          SetTestModePredicate([] { return true; });
          std::printf("%s", "");  // standard output in use before the box, as in the program
          c.box();
          std::fprintf(stderr, "returned from the box\n");
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), "^$");
    EXPECT_EQ(ReadFile(path), c.line);
    ::close(fd);
    ::unlink(path);
  }
}

TEST_F(MessageBoxLayer, WithoutTestModeNothingReachesStandardOutput) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  bool yes = ShowConfirmNoYes("Save?");
  bool ok = ShowConfirmOKCancel("Overwrite?");
  int info = ShowMessageDialog({"Korvan", "Done.", TMsgDlgType::Information, TMsgDlgButtons::OK, false});
  int question = ShowMessageDialog({"", "Go?", TMsgDlgType::Warning, TMsgDlgButtons::YesNo, false});
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(yes) << "a question without a display answers No";
  EXPECT_FALSE(ok) << "and Cancel";
  EXPECT_EQ(info, mrOk);
  EXPECT_EQ(question, mrNo);
  EXPECT_EQ(err, "Confirm: Save?\nConfirm: Overwrite?\nKorvan: Done.\nWarning: Go?\n");
}

TEST_F(MessageBoxLayer, PredicateIsAskedAtEveryBoxAndTheBackEndAnswers) {
  int asked = 0;
  SetTestModePredicate([&] {
    ++asked;
    return false;
  });
  std::vector<TMessageBoxRequest> shown;
  SetMessageBoxBackEnd([&](const TMessageBoxRequest& r) {
    shown.push_back(r);
    return r.Buttons == TMsgDlgButtons::YesNo ? mrYes : mrOk;
  });
  EXPECT_TRUE(ShowConfirmNoYes("Save?"));
  EXPECT_TRUE(ShowConfirmOKCancel("Overwrite?"));
  EXPECT_EQ(ShowMessageDialog({"Caption", "Text", TMsgDlgType::Error, TMsgDlgButtons::OK, true}), mrOk);
  EXPECT_EQ(asked, 3);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].Type, TMsgDlgType::Confirmation);
  EXPECT_EQ(shown[0].Caption, "") << "confirmations take the display's own caption";
  EXPECT_EQ(shown[1].Buttons, TMsgDlgButtons::OKCancel);
  EXPECT_EQ(shown[2].Caption, "Caption");
  EXPECT_TRUE(shown[2].StayOnTop);
}

// Where no screen shows the windows nobody could answer one: the back end is not asked, caption and
// text go to standard error and each box answers as its default or cancel button would. A test
// that watches the windows gets them; the test mode keeps its own rule.
TEST_F(MessageBoxLayer, WhereNoScreenShowsTheWindowsBoxesAnswerOnStandardError) {
  int shown = 0;
  SetMessageBoxBackEnd([&](const TMessageBoxRequest&) {
    ++shown;
    return mrYes;
  });
  SetScreenless(true);
  SetWindowsWatched(false);
  EXPECT_TRUE(AreWindowsUnseen());
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(ShowConfirmNoYes("Save?"));
  EXPECT_FALSE(ShowConfirmOKCancel("Overwrite?"));
  EXPECT_EQ(ShowMessageDialog({"Fatal", "Cannot go on.", TMsgDlgType::Error, TMsgDlgButtons::OK, true}), mrOk);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Confirm: Save?\nConfirm: Overwrite?\nFatal: Cannot go on.\n");
  EXPECT_EQ(shown, 0);

  SetWindowsWatched(true);
  EXPECT_FALSE(AreWindowsUnseen());
  EXPECT_TRUE(ShowConfirmNoYes("Save?"));
  EXPECT_EQ(shown, 1);

  SetWindowsWatched(false);
  SetTestModePredicate([] { return true; });
  EXPECT_FALSE(AreWindowsUnseen()) << "the test mode's line comes first";
}

}  // namespace
