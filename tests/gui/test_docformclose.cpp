// Closing a document window: the quit with one window, the question with several, closing only
// this window through the design space's answer, and the question dialog itself.
#include <gtest/gtest.h>

#include "gui/docform/Form_QueryExit.h"
#include "gui/panels/VistaControls.h"
#include "platform/gui/Bevel.h"
#include "platform/gui/DeliveredMessages.h"
#include "tests/gui/DocFormTestSupport.h"
#include "xp/XPAlphaImages.h"
#include "xp/XPExtPanels.h"
#include "xp/XPLabels.h"
#include "xp/controls/WinXPButtons.h"

namespace {

using namespace gui;

// Finds the question dialog among the screen's forms, since the test is given no pointer to it.
// Hidden ones are passed over; null means that no question is being asked.
TQueryExitForm* ShowingQueryExitForm() {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (auto* form = dynamic_cast<TQueryExitForm*>(Screen->Forms(i)); form && form->Visible()) return form;
  return nullptr;
}

class DocFormClose : public DocForm {
 protected:
  // The fixture owns the documents. Each is allocated on its own, so a returned reference stays
  // valid when the vector grows.
  TGuiTestDocument& MakeDocument(const std::string& kind, const std::string& fileName) {
    FDocuments.push_back(std::make_unique<TGuiTestDocument>(kind, fileName));
    return *FDocuments.back();
  }
  std::vector<std::unique_ptr<TGuiTestDocument>> FDocuments;
  // Closes the window by its close box while `answer` acts on the question dialog (nothing when
  // no dialog shows); answers whether the window went.
  bool CloseByCloseBox(TDocumentForm& form, const std::function<void(TQueryExitForm&)>& answer) {
    int32_t before = 0;
    Manager->GetDocumentFormCount(before);
    DialogShown = false;
    // Queued before the close is sent, because SendMessage does not return while the modal dialog
    // runs; the dialog's own message loop then makes the call. Without a dialog, PumpPending makes
    // it, while the captured locals still exist.
    PostCall([&] {
      if (TQueryExitForm* dialog = ShowingQueryExitForm()) {
        DialogShown = true;
        answer(*dialog);
      }
    });
    SendMessage(form.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    test::PumpPending();
    int32_t after = 0;
    Manager->GetDocumentFormCount(after);
    // The number of windows decides the answer; the form itself may already be freed and must not
    // be asked.
    if (after == before) return false;
    // Only the address is compared here. Removing it keeps the fixture from deleting the window a
    // second time; the form must have come from the fixture's list.
    FForms.erase(std::find(FForms.begin(), FForms.end(), &form));  // freed by the close
    return true;
  }
  static void Click(TControl& control) { control.Click(); }

  bool DialogShown = false;
};

TEST_F(DocFormClose, OneWindowStartsTheQuitWithoutAsking) {
  TDocumentForm& form = NewShownForm();
  EXPECT_FALSE(CloseByCloseBox(form, [](TQueryExitForm&) {}));
  EXPECT_FALSE(DialogShown);
  EXPECT_EQ(Client.Sent, std::vector<std::string>{"Client:QuitFromEDAClient|"});
  EXPECT_TRUE(form.Visible());
}

TEST_F(DocFormClose, TheQuestionWithTwoWindows) {
  TGuiTestDocument& document = MakeDocument("Text", "/w/x=y.txt");
  // An equals sign separates name and value in the command text, so the one in the file name
  // /w/x=y.txt is sent as {}.
  const std::string closeCommand =
      "%Workfield%:CloseObject|FromDocBar=True|ObjectKind=DocumentList|Document1=/w/x{}y.txt";
  struct TCase {
    const char* Name;
    bool WithDocument;
    std::string ServerAnswer;
    std::function<void(TQueryExitForm&)> Answer;
    bool Closes;
    std::vector<std::string> Sent;
  };
  // Closing takes the choice in the dialog and, when the window has documents, the server's
  // Result=true. Without documents no command is sent at all, and leaving the dialog by Cancel,
  // Escape or its close box sends nothing either.
  const TCase cases[] = {
      {"close this window, server agrees", true, "Result=true", [](TQueryExitForm& d) { Click(*d.btnCloseWnd); },
       true, {closeCommand}},
      {"close this window, server refuses", true, "Result=False", [](TQueryExitForm& d) { Click(*d.btnCloseWnd); },
       false, {closeCommand}},
      {"close this window, no documents", false, "", [](TQueryExitForm& d) { Click(*d.btnCloseWnd); }, true, {}},
      {"close the application", true, "", [](TQueryExitForm& d) { Click(*d.btnCloseNQ); }, false,
       {"Client:QuitFromEDAClient|"}},
      {"cancel", true, "", [](TQueryExitForm& d) { Click(*d.btnCancel); }, false, {}},
      {"escape", true, "", [](TQueryExitForm& d) { test::KeyClick(d.Handle(), VK_ESCAPE); }, false, {}},
      {"close box", true, "", [](TQueryExitForm& d) { PostMessage(d.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }, false,
       {}},
  };
  // Stays open through the loop, so each case starts with at least two windows and the question is
  // asked.
  TDocumentForm& other = NewShownForm();
  for (const TCase& c : cases) {
    TDocumentForm& form = NewShownForm();
    if (c.WithDocument) form.AddDocument(&document);
    Client.Sent.clear();
    Client.Capacities.clear();
    Client.Answer = [&](const std::string&) { return c.ServerAnswer; };
    EXPECT_EQ(CloseByCloseBox(form, c.Answer), c.Closes) << c.Name;
    EXPECT_TRUE(DialogShown) << c.Name;
    EXPECT_EQ(Client.Sent, c.Sent) << c.Name;
    // Only a window that stayed may be looked at; after a close the reference points to freed
    // memory.
    if (!c.Closes) {
      EXPECT_TRUE(form.Visible()) << c.Name;
      EXPECT_EQ(form.DocumentCount(), c.WithDocument ? 1 : 0) << c.Name;
    }
    // The server's answer needs room beyond the list.
    if (c.Sent == std::vector<std::string>{closeCommand}) {
      ASSERT_EQ(Client.Capacities.size(), 1u);
      EXPECT_EQ(Client.Capacities[0], 512) << c.Name;
    }
  }
  EXPECT_TRUE(other.Visible());
  // The handler refers to the loop's case, which is gone by now.
  Client.Answer = nullptr;
}

TEST_F(DocFormClose, ClosingHandsFloatingPanelsToTheOtherWindow) {
  TDocumentForm& first = NewShownForm();
  TDocumentForm& second = NewShownForm();
  std::vector<std::pair<TDocumentForm*, IDocumentWindow*>> handed;
  TFloatingPanelHandOver previous =
      SetFloatingPanelHandOver([&](TDocumentForm& closing, IDocumentWindow& to) { handed.emplace_back(&closing, &to); });
  TDocumentForm* closing = &second;
  EXPECT_TRUE(CloseByCloseBox(second, [](TQueryExitForm& d) { Click(*d.btnCloseWnd); }));
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].first, closing);
  EXPECT_EQ(handed[0].second, static_cast<IDocumentWindow*>(&first));
  EXPECT_FALSE(Layout->FormLayout.IsOpen);
  // The handler writes to a local vector, so the previous one has to be back before the test ends.
  SetFloatingPanelHandOver(std::move(previous));
}

TEST_F(DocFormClose, TheDialogAsDesigned) {
  // As designed, before the dialog base places it.
  std::unique_ptr<TQueryExitForm> dialog(new TQueryExitForm(nullptr));
  EXPECT_EQ(dialog->Caption(), "Zeb");
  EXPECT_EQ(dialog->btnCloseNQ->Caption(), "Close Zeb");
  EXPECT_EQ(dialog->btnCloseNQ->HintCaption(), "This will exit the application");
  EXPECT_EQ(dialog->btnCloseWnd->Caption(), "Close this window only");
  EXPECT_EQ(dialog->btnCloseWnd->HintCaption(), "Current window will be closed");
  EXPECT_EQ(dialog->lblTitle->Caption(), "Do you want to");
  EXPECT_EQ(dialog->btnCancel->Caption(), "Cancel");
  EXPECT_EQ(dialog->ClientWidth(), 345);
  EXPECT_EQ(dialog->ClientHeight(), 209);
  EXPECT_EQ(dialog->ActiveControl, dialog->btnCloseWnd);
  EXPECT_FALSE(dialog->imgIcon->Picture().Icon().Empty());
  // Edges are left, top, right, bottom: each choice is 281 wide and 49 high with a gap of 7
  // between them, and both end 8 short of the client width of 345.
  EXPECT_EQ(dialog->btnCloseNQ->BoundsRect(), (TRect{56, 56, 337, 105}));
  EXPECT_EQ(dialog->btnCloseWnd->BoundsRect(), (TRect{56, 112, 337, 161}));
  EXPECT_EQ(dialog->pnlBottom->Height(), 41);
  EXPECT_EQ(dialog->pnlBottom->Top(), 209 - 41);
  EXPECT_EQ(dialog->bvlSeparator->Height(), 9);
  EXPECT_EQ(dialog->btnCancel->BoundsRect(), (TRect{264, 8, 337, 33}));
  // Each choice has its own 32 x 32 glyph: the corners carry the key colour (its bottom-left pixel)
  // that drawing leaves out, the tile does not.
  auto* closeApplication = dynamic_cast<TAlphaBitmap*>(dialog->btnCloseNQ->Glyph());
  auto* closeWindow = dynamic_cast<TAlphaBitmap*>(dialog->btnCloseWnd->Glyph());
  for (TAlphaBitmap* glyph : {closeApplication, closeWindow}) {
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->Width(), 32);
    EXPECT_EQ(glyph->Height(), 32);
    EXPECT_EQ(glyph->GetScanLine(31)[31] & 0xFFFFFF, glyph->GetScanLine(0)[0] & 0xFFFFFF) << "corners";
    EXPECT_NE(glyph->GetScanLine(16)[3] & 0xFFFFFF, glyph->GetScanLine(0)[0] & 0xFFFFFF) << "tile";
  }
  EXPECT_NE(closeApplication->GetScanLine(16)[16], closeWindow->GetScanLine(16)[16]) << "two different marks";
  // Only mrYes and mrYesToAll have an answer of their own; the other results tried here, mrNone
  // and mrNo among them, count as 0 like mrCancel.
  for (const auto& [result, answer] : {std::pair{mrYes, 2}, {mrYesToAll, 1}, {mrCancel, 0}, {mrNone, 0}, {mrNo, 0}})
    EXPECT_EQ(QueryExitAnswerOf(result), answer) << result;
}

}  // namespace
