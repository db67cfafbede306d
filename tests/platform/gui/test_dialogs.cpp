// The system's file and folder dialogs driven as a person would: typed name, Enter or Escape.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/MessageBox.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"

using namespace gui;

namespace {

struct TDialogFixture : ::testing::Test {
  std::filesystem::path dir;
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    dir = std::filesystem::temp_directory_path() / ("zeb-dialogs-" + std::to_string(::getpid()));
    // Creates dir as well as sub, so it has to come before the file is written.
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(dir / "board.BrdDoc") << "x";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Types the text (when given) and presses the key once the dialog shows; the dialog closes on it
  // (or is cancelled, failing the test, rather than left open).
  static void Answer(std::string text, test::TDialogKey key, bool* done) {
    // Execute does not return until the dialog closes, so the answer is queued beforehand and runs
    // from the dialog's own message loop. The text is captured by value because Answer has
    // returned by then; done must point to something that outlives Execute.
    PostCall([=] { *done = test::AnswerFileDialog(text, key); });
  }
};

}  // namespace

TEST_F(TDialogFixture, OpenDialogTakesTheTypedNameAndEnter) {
  TForm form(nullptr);
  form.Show();
  bool disabledMeanwhile = false;
  // Queued ahead of the answer, so it sees the owner form while the dialog is still open.
  PostCall([&] { disabledMeanwhile = !IsWindowEnabled(form.Handle()); });
  TOpenDialog dialog(nullptr);
  dialog.Title = "Open Board";
  dialog.InitialDir = dir.string();
  dialog.Filter = "Boards (*.BrdDoc)|*.BrdDoc|All files|*.*";
  dialog.Options |= ofFileMustExist;
  bool answered = false;
  Answer("board.BrdDoc", test::TDialogKey::Enter, &answered);
  ASSERT_TRUE(dialog.Execute(form.Handle()));
  EXPECT_TRUE(answered);
  EXPECT_EQ(dialog.FileName, (dir / "board.BrdDoc").string());
  EXPECT_EQ(dialog.Files, std::vector<std::string>{dialog.FileName});
  // Filters count from 1, so this is the "Boards" pair.
  EXPECT_EQ(dialog.FilterIndex, 1);
  EXPECT_TRUE(disabledMeanwhile);
  EXPECT_TRUE(IsWindowEnabled(form.Handle()));
}

TEST_F(TDialogFixture, CancellingGivesNothing) {
  TOpenDialog open(nullptr);
  open.InitialDir = dir.string();
  open.FileName = "before.txt";
  bool answered = false;
  // The typed name is a file that exists, so only Escape can be the reason for the refusal.
  Answer("board.BrdDoc", test::TDialogKey::Escape, &answered);
  EXPECT_FALSE(open.Execute());
  EXPECT_TRUE(answered);
  EXPECT_EQ(open.FileName, "before.txt");
  EXPECT_TRUE(open.Files.empty());

  TBrowseFolderDialog folder(nullptr);
  folder.Folder = (dir / "sub").string();
  Answer("", test::TDialogKey::Escape, &answered);
  EXPECT_FALSE(folder.Execute());
  EXPECT_EQ(folder.Folder, (dir / "sub").string());
}

TEST_F(TDialogFixture, SaveDialogAddsTheDefaultExtensionAndFolderPickerGivesTheFolder) {
  TSaveDialog save(nullptr);
  save.InitialDir = dir.string();
  // Given without a dot: "sheet" becomes "sheet.SchSheet".
  save.DefaultExt = "SchSheet";
  bool answered = false;
  Answer("sheet", test::TDialogKey::Enter, &answered);
  ASSERT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName, (dir / "sheet.SchSheet").string());

  TBrowseFolderDialog folder(nullptr);
  folder.Root = dir.string();
  Answer((dir / "sub").string(), test::TDialogKey::Enter, &answered);
  ASSERT_TRUE(folder.Execute());
  EXPECT_EQ(folder.Folder, (dir / "sub").string());
}

TEST_F(TDialogFixture, FolderPickerRefusesTypedPathsThatNameNoFolder) {
  std::vector<std::string> shown;
  // Records each message and answers it at once, so no message box waits for a person.
  SetMessageBoxBackEnd([&](const TMessageBoxRequest& r) {
    shown.push_back(r.Message);
    return mrOk;
  });
  // The first name does not exist; the second exists but is a file.
  const std::vector<std::string> typed{"missing", "board.BrdDoc"};  // relative to the root shown
  TBrowseFolderDialog folder(nullptr);
  folder.Root = dir.string();
  bool stayedOpen = true;
  PostCall([&] {
    // After a failed step the && skips the remaining typing and key presses.
    for (const std::string& t : typed)
      stayedOpen = stayedOpen && test::TypeInFileDialog(t) && test::PressKeyInFileDialog(test::TDialogKey::Enter);
    // Posted from inside the running call, so Escape queues behind whatever the two Enter presses
    // have posted.
    PostCall([&] { stayedOpen = stayedOpen && test::PressKeyInFileDialog(test::TDialogKey::Escape); });
  });
  EXPECT_FALSE(folder.Execute());
  // The back end holds a reference to the local shown, so it is removed before the ASSERT below
  // can leave the test early.
  SetMessageBoxBackEnd(nullptr);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(shown.size(), typed.size());
  for (std::size_t i = 0; i < typed.size(); ++i) EXPECT_EQ(shown[i], "\"" + typed[i] + "\" is an invalid path");
  EXPECT_EQ(folder.Folder, "");
}
