// The host's message dialog as a window: laid out from its model with the layer's real font
// metrics, Yes the default and No the cancel button, answering by key.
#include <gtest/gtest.h>

#include "xp/forms/ClientMessageDialogWindow.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/testing/GuiTesting.h"

namespace {

struct TShownDialog {
  std::string ClassName;
  TRect Client;
  std::map<std::string, TRect> Bounds;
  std::string DefaultButton, CancelButton;
};

class MessageDialogWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClientMessageDialogPresenter(&WindowedClientMessageDialogPresenter());
    gui::AddShowingChangedHook(this, [this](gui::TCustomForm& form) {
      if (!form.Showing()) return false;
      shown.ClassName = form.ClassName();
      shown.Client = form.ClientRect();
      for (int i = 0; i < form.ControlCount(); ++i) {
        gui::TControl* c = form.Controls(i);
        shown.Bounds[c->Name()] = c->BoundsRect();
        if (auto* b = dynamic_cast<gui::TButton*>(c)) {
          if (b->Default()) shown.DefaultButton = b->Name();
          if (b->Cancel) shown.CancelButton = b->Name();
        }
      }
      gui::PostCall([h = form.Handle(), key = key] { gui::test::KeyClick(h, key); });
      return false;
    });
  }
  void TearDown() override {
    gui::RemoveShowingChangedHook(this);
    SetClientMessageDialogPresenter(nullptr);
  }
  TShownDialog shown;
  int key = gui::VK_ESCAPE;
};

}  // namespace

TEST_F(MessageDialogWindow, ShowsTheModelsLayoutAndAnswersByKey) {
  const std::string message = "Cancel loading this file?";
  const TMessageDialogButtons buttons = TMessageDialogButton::Yes | TMessageDialogButton::No;
  EXPECT_EQ(ClientMessageDialog(message, "Loading", TMessageDialogKind::Confirmation, buttons), 7);
  EXPECT_EQ(shown.ClassName, "TEDAClientMessageForm");
  EXPECT_EQ(shown.DefaultButton, "Yes");
  EXPECT_EQ(shown.CancelButton, "No");

  // The real metrics of the message font, and the window laid out exactly as the model says.
  const TMessageDialogMetrics metrics = WindowedClientMessageDialogPresenter().MeasureDialog(message);
  gui::TFont font;
  font.Assign(&gui::Screen->MessageFont());
  gui::HDC dc = gui::CreateCompatibleDC(nullptr);
  gui::HGDIOBJ old = gui::SelectObject(dc, font.Handle());
  TSize letters, text;
  gui::GetTextExtentPoint32(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", letters);
  gui::GetTextExtentPoint32(dc, message, text);
  gui::SelectObject(dc, old);
  gui::DeleteDC(dc);
  EXPECT_EQ(metrics.LetterExtent, letters.cx);
  EXPECT_EQ(metrics.TextHeight, letters.cy);
  EXPECT_GT(metrics.TextHeight, 0);
  EXPECT_EQ(metrics.Message, text);  // one line: shorter than half the screen
  const TClientMessageForm model = LayoutClientMessageForm(message, TMessageDialogKind::Confirmation, buttons, metrics);
  EXPECT_EQ(shown.Client, Rect(0, 0, model.ClientSize.cx, model.ClientSize.cy));
  EXPECT_EQ(shown.Bounds["Image"], model.Image->Bounds);
  EXPECT_EQ(shown.Bounds["Message"], model.MessageLabel.Bounds);
  for (const TMessageDialogButtonControl& b : model.Buttons) EXPECT_EQ(shown.Bounds[b.Name], b.Bounds) << b.Name;
  EXPECT_EQ(shown.Bounds.size(), 4u);

  key = gui::VK_RETURN;
  EXPECT_EQ(ClientMessageDialog(message, "Loading", TMessageDialogKind::Confirmation, buttons), 6);
}
