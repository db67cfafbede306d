#include "xp/forms/ClientMessageDialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/Rt_Locations.h"
#include "platform/Registry.h"
#include "tests/support/NullClient.h"

namespace {

using B = TMessageDialogButton;

// Answers scripted results and keeps the dialogs it was given.
class TScriptedPresenter : public IClientMessageDialogPresenter {
 public:
  TMessageDialogMetrics MeasureDialog(const std::string& message) override {
    measured.push_back(message);
    return metrics;
  }
  int ShowModal(const TClientMessageForm& form) override {
    shown.push_back(form);
    return answer;
  }

  TMessageDialogMetrics metrics{312, 13, {200, 26}, {1000, 800}, {6, 30}, "Zeb"};
  int answer = 1;
  std::vector<std::string> measured;
  std::vector<TClientMessageForm> shown;
};

class MessageDialog : public ::testing::Test {
 protected:
  void SetUp() override { SetClientMessageDialogPresenter(&presenter); }
  void TearDown() override { SetClientMessageDialogPresenter(nullptr); }

  TScriptedPresenter presenter;
};

TEST(MessageDialogModel, ButtonTable) {
  const struct {
    B button;
    const char *name, *caption;
    int result;
  } rows[] = {
      {B::Yes, "Yes", "&Yes", 6},           {B::No, "No", "&No", 7},
      {B::OK, "OK", "OK", 1},               {B::Cancel, "Cancel", "Cancel", 2},
      {B::Abort, "Abort", "&Abort", 3},     {B::Retry, "Retry", "&Retry", 4},
      {B::Ignore, "Ignore", "&Ignore", 5},  {B::All, "All", "All", 12},
      {B::NoToAll, "NoToAll", "NoToAll", 13}, {B::YesToAll, "YesToAll", "YesToAll", 14},
      {B::Help, "Help", "&Help", 0},
  };
  for (size_t bit = 0; bit < std::size(rows); ++bit) {
    const auto& row = rows[bit];
    EXPECT_EQ(static_cast<size_t>(row.button), bit);
    const TMessageDialogButtonInfo& info = MessageDialogButtonInfo(row.button);
    EXPECT_EQ(info.Name, row.name);
    EXPECT_EQ(info.Caption, row.caption);
    EXPECT_EQ(info.ModalResult, row.result) << row.name;
  }
  // A full set lays its buttons out in table order.
  const TClientMessageForm form = LayoutClientMessageForm(
      "m", TMessageDialogKind::Custom, TMessageDialogButtons::FromBits(0x7FF), {});
  ASSERT_EQ(form.Buttons.size(), 11u);
  for (size_t i = 0; i < form.Buttons.size(); ++i) EXPECT_EQ(static_cast<size_t>(form.Buttons[i].Button), i);
}

TEST(MessageDialogModel, DefaultAndCancelButtons) {
  const struct {
    TMessageDialogButtons set;
    int defaultResult, escapeResult;  // 0: none
  } cases[] = {
      {B::Yes | B::No, 6, 7},
      {B::OK | B::Cancel, 1, 2},
      {B::Yes | B::No | B::Cancel, 6, 2},
      {B::OK, 1, 1},
      {B::Abort | B::Retry | B::Ignore, 4, 0},
      {B::Retry | B::Cancel, 4, 2},
      {B::Help, 0, 0},
      {{}, 0, 0},
  };
  for (const auto& c : cases) {
    const TClientMessageForm form = LayoutClientMessageForm("m", TMessageDialogKind::Warning, c.set, {});
    int defaultResult = 0, defaults = 0, cancels = 0;
    for (const auto& button : form.Buttons) {
      if (button.Default) defaultResult = button.ModalResult, ++defaults;
      if (button.Cancel) ++cancels;
    }
    EXPECT_EQ(defaultResult, c.defaultResult) << c.set.Bits();
    EXPECT_LE(defaults, 1);
    EXPECT_LE(cancels, 1);
    EXPECT_EQ(form.EscapeResult(), c.escapeResult) << c.set.Bits();
  }
}

TEST(MessageDialogModel, LayoutInDialogUnits) {
  const TMessageDialogMetrics metrics{312, 13, {200, 26}, {1000, 800}, {6, 30}, "Zeb"};
  const TClientMessageForm form = LayoutClientMessageForm("m", TMessageDialogKind::Confirmation, B::Yes | B::No, metrics);
  EXPECT_EQ(form.ClientSize, (TSize{271, 97}));
  EXPECT_EQ(form.Icon, TMessageDialogIcon::Question);
  ASSERT_TRUE(form.Image.has_value());
  EXPECT_EQ(form.Image->Name, "Image");
  EXPECT_EQ(form.Image->Bounds, Bounds(12, 13, 32, 32));
  EXPECT_EQ(form.MessageLabel.Name, "Message");
  EXPECT_EQ(form.MessageLabel.Bounds, Bounds(59, 13, 200, 26));
  ASSERT_EQ(form.Buttons.size(), 2u);
  EXPECT_EQ(form.Buttons[0].Name, "Yes");
  EXPECT_EQ(form.Buttons[0].Caption, "&Yes");
  EXPECT_EQ(form.Buttons[0].Bounds, Bounds(57, 61, 75, 23));
  EXPECT_EQ(form.Buttons[1].Bounds, Bounds(138, 61, 75, 23));
  // Centred on the screen with the frame counted.
  EXPECT_EQ(form.Left, 500 - 277 / 2);
  EXPECT_EQ(form.Top, 400 - 127 / 2);
  EXPECT_EQ(form.Caption, "Zeb");

  // The custom kind: no image, the label at the left margin, the text's own height.
  const TClientMessageForm custom = LayoutClientMessageForm("m", TMessageDialogKind::Custom, B::OK, metrics);
  EXPECT_FALSE(custom.Image.has_value());
  EXPECT_EQ(custom.Icon, TMessageDialogIcon::None);
  EXPECT_EQ(custom.MessageLabel.Bounds, Bounds(12, 13, 200, 26));
  EXPECT_EQ(custom.ClientSize, (TSize{224, 26 + 23 + 16 + 26}));

  // Without buttons the height keeps the button row.
  const TClientMessageForm bare = LayoutClientMessageForm("m", TMessageDialogKind::Confirmation, {}, metrics);
  EXPECT_TRUE(bare.Buttons.empty());
  EXPECT_EQ(bare.ClientSize.cy, 97);

  // A wide button row sets the width, and the text is placed right of the icon as before.
  const TClientMessageForm wide = LayoutClientMessageForm(
      "m", TMessageDialogKind::Error, B::Yes | B::No | B::OK | B::Cancel, {312, 13, {100, 10}, {}, {}, ""});
  EXPECT_EQ(wide.ClientSize.cx, 4 * 75 + 3 * 6 + 24);
  EXPECT_EQ(wide.ClientSize.cy, 32 + 23 + 16 + 26) << "the icon is taller than the text";
  EXPECT_EQ(wide.MessageLabel.Bounds.Left, 12 + 32 + 15);
  EXPECT_EQ(wide.Buttons[0].Bounds.Left, 12);
}

TEST(MessageDialogModel, KindsAndIcons) {
  EXPECT_EQ(MessageDialogIcon(TMessageDialogKind::Warning), TMessageDialogIcon::Exclamation);
  EXPECT_EQ(MessageDialogIcon(TMessageDialogKind::Error), TMessageDialogIcon::Hand);
  EXPECT_EQ(MessageDialogIcon(TMessageDialogKind::Information), TMessageDialogIcon::Asterisk);
  EXPECT_EQ(MessageDialogIcon(TMessageDialogKind::Confirmation), TMessageDialogIcon::Question);
  EXPECT_EQ(MessageDialogIcon(TMessageDialogKind::Custom), TMessageDialogIcon::None);
}

TEST_F(MessageDialog, ClientMessageDialogShowsAmpersands) {
  presenter.answer = 7;
  EXPECT_EQ(ClientMessageDialog("a&b", "Title", TMessageDialogKind::Confirmation, B::Yes | B::No), 7);
  ASSERT_EQ(presenter.shown.size(), 1u);
  const TClientMessageForm& form = presenter.shown[0];
  EXPECT_EQ(form.Message, "a&&b");
  EXPECT_EQ(presenter.measured, std::vector<std::string>{"a&&b"});
  EXPECT_EQ(form.Caption, "Title");
  EXPECT_EQ(form.HelpContext, -1);
  EXPECT_EQ(form.HelpFile, "");
  EXPECT_TRUE(form.CenterOnActiveMonitor);
  EXPECT_EQ(form.EscapeResult(), 7);
  EXPECT_EQ(form.OwnerWindow, nullptr) << "no client, no owner";
}

TEST_F(MessageDialog, PositionHelpAndOwner) {
  class TWindowedClient : public TNullClient {
   public:
    HRESULT GetApplicationWindow(HWND& handle) override {
      handle = reinterpret_cast<HWND>(4242);
      return S_OK;
    }
  } client;
  TScopedClient scoped(&client);

  ShowClientMessageDialog("m", "c", TMessageDialogKind::Information, B::OK | B::Help, 17, 5, -1, "zeb.hlp");
  ShowClientMessageDialog("m", "c", TMessageDialogKind::Information, B::OK, 0, -1, 9, "");
  ASSERT_EQ(presenter.shown.size(), 2u);
  const TClientMessageForm& first = presenter.shown[0];
  EXPECT_EQ(first.OwnerWindow, reinterpret_cast<HWND>(4242));
  EXPECT_EQ(first.Left, 5);
  EXPECT_EQ(first.Top, LayoutClientMessageForm("m", TMessageDialogKind::Information, B::OK | B::Help, presenter.metrics).Top);
  EXPECT_FALSE(first.CenterOnActiveMonitor);
  EXPECT_EQ(first.HelpContext, 17);
  EXPECT_EQ(first.HelpFile, "zeb.hlp");
  ASSERT_NE(first.FindButton(B::Help), nullptr);
  EXPECT_EQ(first.FindButton(B::Help)->ModalResult, 0) << "Help does not close the dialog";
  EXPECT_EQ(presenter.shown[1].Top, 9);
  EXPECT_FALSE(presenter.shown[1].CenterOnActiveMonitor);
}

TEST(MessageDialogWithoutPresenter, WritesToStandardErrorAndAnswersEscape) {
  ::testing::internal::CaptureStderr();
  const int no = ClientMessageDialog("Go\ron?", "Question", TMessageDialogKind::Confirmation, B::Yes | B::No);
  const int cancel = ClientMessageDialog("x", "Info", TMessageDialogKind::Information, B::Retry);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Question: Go on?\nInfo: x\n");
  EXPECT_EQ(no, 7);
  EXPECT_EQ(cancel, 2) << "closing a dialog without a cancel button answers Cancel";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(MessageDialogDeathTest, TestModeWritesOneLineAndExits) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "zeb-msgdlg-testmode";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "inst");
  ResetLocations((folder / "inst/").string());  // the machine hive lies in this installation
  ApplyInstallationFolder();
  ASSERT_TRUE(TRegistry(HKEY_LOCAL_MACHINE).CreateKey("Software\\Korvan\\TestMode"));
  const std::string out = (folder / "stdout.txt").string();
  TScriptedPresenter presenter;  // never reached: test mode shows nothing
  SetClientMessageDialogPresenter(&presenter);
  EXPECT_EXIT(
      {
        if (!std::freopen(out.c_str(), "w", stdout)) std::_Exit(2);
        ClientMessageDialog("Line one\r\nLine & two", "Configuration Error", TMessageDialogKind::Error, B::Yes | B::No);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(ReadFile(out), "Running modal ClientMessageDialog Configuration Error Line one  Line && two\n");
  SetClientMessageDialogPresenter(nullptr);
  ResetLocations();
  std::filesystem::remove_all(folder);
}

}  // namespace
