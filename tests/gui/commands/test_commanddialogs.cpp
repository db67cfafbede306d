// The command dialogs, driven offscreen: the command dialog's checks and changes, the shortcut
// boxes, the shortcut dialog of "@" commands, the sub-menu dialog's checks and the process browser.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "gui/commands/PLCommandDialogs.h"
#include "catalog/CommandTrees.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ServerRecords.h"
#include "platform/MessageBox.h"
#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/common/LocationsTestSupport.h"
#include "tests/support/ModalScript.h"
#include "xp/XPLabels.h"
#include "xp/controls/WinXPButtons.h"
#include "xp/controls/XPLists.h"
#include "xp/edits/XPEdits.h"

namespace commanddialogs {

using namespace gui;

// A client whose servers are the records given.
class TRecordsClient : public TNullClient {
 public:
  // These are borrowed pointers. The browser test owns the records through a unique_ptr vector of
  // its own and puts only the raw pointers here, so a record must stay alive for as long as a
  // dialog may ask for it.
  std::vector<TServerRecord*> Records;
  HRESULT GetServerRecordCount(int32_t& count) override {
    count = static_cast<int32_t>(Records.size());
    return S_OK;
  }
  // at() throws std::out_of_range for a bad index. A negative index turns into a huge size_t in
  // the cast and so throws as well.
  HRESULT GetServerRecord(int32_t index, IServerRecord** record) override {
    *record = Records.at(static_cast<std::size_t>(index));
    return S_OK;
  }
};

class CommandDialogsTest : public TInstallationTest {
 protected:
  CommandDialogsTest() {
    RegisterProcessLauncherClasses();
    SetClient(&Client);
    SetMessageBoxBackEnd([this](const TMessageBoxRequest& request) {
      Errors.push_back(request.Message);
      return mrOk;
    });
  }
  // The back end writes to Errors and the client in use is the member Client, so both are unhooked
  // here, before the members themselves are destroyed. The resources go while the client is still
  // set.
  ~CommandDialogsTest() override {
    Application->OnMessage = nullptr;
    SetMessageBoxBackEnd(nullptr);
    TServerResource::DestroyAllInstances();
    SetClient(nullptr);
  }
  template <class T>
  void WhenShown(std::function<void(T&)> act) {
    // The script has to be queued before the call that opens the dialog, because that call returns
    // only when the modal form closes. Each script must therefore end the form itself, by an
    // accepted OK or by setting ModalResult.
    gui::test::WhenModalShown<T>(std::move(act));
  }
  // An installed command.
  static TProcessLauncher* Installed(const std::string& id, const std::string& process) {
    // The dialogs start from these values: a process, a caption and one shortcut, with shortcut 2
    // left alone. Setting them here does not count as a user change, since the tests still find
    // NumUserUpdates at 0 afterwards.
    auto* command = new TProcessLauncher(id, true);
    command->SetServerCommand(process);
    command->SetCaptionText("&Open...");
    command->ShortCut1().SetText("Ctrl+O");
    return command;
  }
  static void Click(TXPBitBtn* button) { button->Click(); }
  TRecordsClient Client;
  std::vector<std::string> Errors;
};

TEST_F(CommandDialogsTest, OkChecksProcessAndShortcutsBeforeChangingAnything) {
  TProcessLauncher* command = Installed("Open", "Files:Open");
  struct Case {
    std::string Process, Shortcut1, Shortcut2, Error;
    int Focused;  // 0: none, 1 or 2: that shortcut box
  };
  // Each row fails at one field while the fields checked before it are valid, so the message shows
  // how far the checks got. An empty shortcut 2 passes in the second row, but the typed text
  // "<None>" in the third is refused.
  const Case cases[] = {
      {"", "Ctrl+O", "", "Enter a process to execute when this command is run.", 0},
      {"Files:Open", "Ctrl+Nothing", "", "The text entered for shortcut 1 is not a valid shortcut", 1},
      {"Files:Open", "Ctrl+O", "<None>", "The text entered for shortcut 2 is not a valid shortcut", 2},
  };
  for (const Case& c : cases) {
    Errors.clear();
    bool stayed = false;
    WhenShown<TEditProcessLauncherForm>([&](TEditProcessLauncherForm& form) {
      EXPECT_EQ(form.Caption(), "Edit Command");
      form.Edit_Process->SetText(c.Process);
      form.List_ShortCut1->SetText(c.Shortcut1);
      form.List_ShortCut2->SetText(c.Shortcut2);
      Click(form.Button_OK);
      // A refused OK leaves ModalResult at mrNone. It must be read before the mrCancel below
      // overwrites it.
      stayed = form.ModalResult() == mrNone;
      if (c.Focused == 1) {
        EXPECT_TRUE(form.List_ShortCut1->Focused());
      } else if (c.Focused == 2) {
        EXPECT_TRUE(form.List_ShortCut2->Focused());
      }
      // The refused form is still open, so without this cancel the modal call would never return.
      form.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(ShowEditCommandDialog(command, nullptr, nullptr));
    EXPECT_TRUE(stayed) << c.Error;
    // The whole list is compared, so one click gives exactly one message: checking stops at the
    // first failure.
    EXPECT_EQ(Errors, std::vector<std::string>{c.Error});
  }
  // Three refused clicks have gone by, and the launcher has neither a new process nor a counted
  // update.
  EXPECT_EQ(command->NumUserUpdates(), 0);
  EXPECT_EQ(command->ServerCommand(), "Files:Open");
}

TEST_F(CommandDialogsTest, OkRecordsAUserChangeOnlyWhenSomethingDiffers) {
  TProcessLauncher* command = Installed("Open", "Files:Open");
  WhenShown<TEditProcessLauncherForm>([&](TEditProcessLauncherForm& form) {
    EXPECT_EQ(form.Edit_Process->Text(), "Files:Open");
    EXPECT_EQ(form.Edit_Caption->Text(), "&Open...");
    EXPECT_EQ(form.List_ShortCut1->Text(), "Ctrl+O");
    Click(form.Button_OK);
  });
  // An OK with nothing edited still returns true, so the result says that the dialog was confirmed
  // and not that the command changed. NumUserUpdates is what tells the two apart.
  EXPECT_TRUE(ShowEditCommandDialog(command, nullptr, nullptr));
  EXPECT_EQ(command->NumUserUpdates(), 0);
  EXPECT_TRUE(Errors.empty());

  WhenShown<TEditProcessLauncherForm>([&](TEditProcessLauncherForm& form) {
    form.Edit_Parameters->SetText("Mode=Fast");
    Click(form.Button_OK);
  });
  EXPECT_TRUE(ShowEditCommandDialog(command, nullptr, nullptr));
  // The single edited field raises the count from 0 to 1, and the fields left alone, such as
  // Ctrl+O, are written back unchanged.
  EXPECT_EQ(command->NumUserUpdates(), 1);
  EXPECT_EQ(command->Parameters, "Mode=Fast");
  EXPECT_EQ(command->ShortCut1().Text(), "Ctrl+O");
}

TEST_F(CommandDialogsTest, ShortcutBoxesTakeKeysWithTheirModifiers) {
  TProcessLauncher* command = Installed("Open", "Files:Open");
  // The text is sampled after each step inside the script and compared once the dialog has closed,
  // because the form and its boxes are only used while it is open.
  std::string afterCtrl, afterCtrlS, afterNone, afterTyping;
  WhenShown<TEditProcessLauncherForm>([&](TEditProcessLauncherForm& form) {
    TShortcutComboBox* box = form.List_ShortCut2;
    box->SetFocus();
    // Ctrl on its own is a modifier without a key, so the box must stay empty until a real key
    // follows.
    test::KeyClick(box->Handle(), VK_CONTROL, {ssCtrl});
    test::PumpPending();
    afterCtrl = box->Text();
    test::KeyClick(box->Handle(), 'S', {ssCtrl});
    test::PumpPending();
    afterCtrlS = box->Text();
    // The new key replaces the earlier shortcut instead of adding to it: "Ctrl+S" becomes "X", not
    // "Ctrl+SX".
    test::TypeText(box->Handle(), "x");
    test::PumpPending();
    afterTyping = box->Text();
    box->SetDroppedDown(true);
    // Choosing "<None>" from the list empties the box. That differs from setting the same words as
    // text, which the OK check refuses.
    box->SetItemIndex(box->Items().IndexOf("<None>"));
    box->SetDroppedDown(false);
    afterNone = box->Text();
    form.SetModalResult(mrCancel);
  });
  ShowEditCommandDialog(command, nullptr, nullptr);
  EXPECT_EQ(afterCtrl, "");
  EXPECT_EQ(afterCtrlS, "Ctrl+S");
  EXPECT_EQ(afterTyping, "X");  // the key's name; the character itself is swallowed
  EXPECT_EQ(afterNone, "");
  // The second argument is a set of modifier bits. 4 alone gives "Ctrl+S", and 4 | 1 = 5 adds
  // "Shift+" in front. Shift pressed as the key itself gives no text.
  EXPECT_EQ(ShortcutTextOfKeyPress(VK_SHIFT, 1), "");
  EXPECT_EQ(ShortcutTextOfKeyPress('S', 4 | 1), "Shift+Ctrl+S");
  EXPECT_EQ(ShortcutTextOfKeyPress('S', 4), "Ctrl+S");
}

TEST_F(CommandDialogsTest, ACancelledNewCommandLeavesNoneAndAConfirmedOneIsRegistered) {
  // This deliberately invalid, non-null value is never dereferenced. It makes the null check after
  // the cancelled dialog meaningful, since null can then only come from the call writing its out
  // parameter.
  TProcessLauncher* made = reinterpret_cast<TProcessLauncher*>(1);
  WhenShown<TEditProcessLauncherForm>([](TEditProcessLauncherForm& form) {
    EXPECT_EQ(form.Caption(), "New Command");
    form.Edit_Process->SetText("Files:Save");
    form.SetModalResult(mrCancel);
  });
  EXPECT_FALSE(ShowNewCommandDialog(nullptr, nullptr, made));
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(TProcessLauncher::ProcessLauncherFromID("PLUser"), nullptr);

  WhenShown<TEditProcessLauncherForm>([this](TEditProcessLauncherForm& form) {
    form.Edit_Process->SetText("Files:Save");
    form.Edit_Caption->SetText("&Save");
    Click(form.Button_OK);
  });
  ASSERT_TRUE(ShowNewCommandDialog(nullptr, nullptr, made));
  ASSERT_TRUE(made);
  // The confirmed command is found under the id "PLUser", the same lookup that gave null after the
  // cancel, so nothing was left registered by the first dialog.
  EXPECT_EQ(TProcessLauncher::ProcessLauncherFromID("PLUser"), made);
  EXPECT_EQ(made->ServerCommand(), "Files:Save");
  EXPECT_FALSE(made->IsSystemResource);
}

TEST_F(CommandDialogsTest, AnAtSignCommandOpensOnlyTheShortcutDialog) {
  // The leading "@" of the process selects the dialog. Everything else about this launcher is the
  // same as for the ordinary commands.
  TProcessLauncher* command = Installed("Keys", "@Keys:Next");
  WhenShown<TEditPLShortcutsForm>([](TEditPLShortcutsForm& form) {
    EXPECT_EQ(form.Caption(), "Edit Shortcuts");
    EXPECT_EQ(form.List_ShortCut1->Text(), "Ctrl+O");
    // "<None>" is kept as the shortcut's text here.
    form.List_ShortCut2->SetText("<None>");
    Click(form.Button_OK);
  });
  // Only the shortcut dialog runs: a command dialog would be left open by the script above.
  EXPECT_TRUE(ShowEditCommandDialog(command, nullptr, nullptr));
  EXPECT_EQ(command->ShortCut2().Text(), "<None>");
  // The changed shortcut counts as one user update.
  EXPECT_EQ(command->NumUserUpdates(), 1);
}

TEST_F(CommandDialogsTest, SubmenuDialogRefusesAnEmptyCaptionAndNoKey) {
  auto* tree = new TPLTree("Tools", false);
  tree->Caption = "&Tools";
  struct Case {
    std::string Caption, Key, Error;
  };
  // In the first row both fields are wrong but only the caption is reported, so the caption is
  // checked before the key. The second row has a valid caption and reaches the key check.
  const Case cases[] = {
      {"", "", "Please enter a caption."},
      {"&Tools", "<None>", "Please enter a valid shortcut key."},
  };
  for (const Case& c : cases) {
    Errors.clear();
    WhenShown<TEditSubmenuForm>([&](TEditSubmenuForm& form) {
      form.Edit1->SetText(c.Caption);
      TXPComboBox* keys = form.SelectHotkeyComboBox1->cbKeys;
      keys->SetItemIndex(keys->Items().IndexOf(c.Key));
      Click(form.Button_OK);
      EXPECT_EQ(form.ModalResult(), mrNone);
      form.SetModalResult(mrCancel);
    });
    // All rounds share one tree, so a refused value that slipped through would show in the next
    // dialog.
    EXPECT_FALSE(ShowEditSubmenuDialog(tree));
    EXPECT_EQ(Errors, std::vector<std::string>{c.Error});
  }
  WhenShown<TEditSubmenuForm>([](TEditSubmenuForm& form) {
    TXPComboBox* keys = form.SelectHotkeyComboBox1->cbKeys;
    keys->SetItemIndex(keys->Items().IndexOf("Alt+T"));
    Click(form.Button_OK);
  });
  EXPECT_TRUE(ShowEditSubmenuDialog(tree));
  // This dialog never touched the caption box, so "&Tools" also proves that the empty caption of
  // the first row was not stored.
  EXPECT_EQ(tree->PopupKey, "Alt+T");
  EXPECT_EQ(tree->Caption, "&Tools");
}

TEST_F(CommandDialogsTest, ProcessBrowserFiltersInAnyCaseAndRemembersTheLastBrowse) {
  std::vector<std::unique_ptr<TServerRecord>> records;
  for (const auto& [server, commands] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"Files", {"Close", "Open", "ReOpen"}}, {"Edit", {"Copy", "OPERATE"}}}) {
    auto record = std::make_unique<TServerRecord>();
    record->Name = server;
    for (const std::string& id : commands) {
      auto process = std::make_unique<TServerProcess>();
      process->OriginalId = id;
      process->LongSummary = "About " + id;
      record->AddCommand(std::move(process));
    }
    // The raw pointer is taken before the move below, after which record would be null.
    Client.Records.push_back(record.get());
    records.push_back(std::move(record));
  }
  std::vector<std::string> listed;
  WhenShown<TCommandBrowser>([&](TCommandBrowser& form) {
    EXPECT_EQ(form.cbServers->Text(), "All");
    EXPECT_FALSE(form.butOK->Enabled());
    form.ebFilter->SetText("ope");
    // The list is read straight after the filter text is set, so setting the text must refill it
    // by itself. "ope" is found in Open, ReOpen and OPERATE but not in Close or Copy, and entries
    // keep the order of the client's records.
    for (int i = 0; i < form.lbProcesses->Items().Count(); ++i) listed.push_back(form.lbProcesses->Items().Strings(i));
    form.cbServers->SetItemIndex(form.cbServers->Items().IndexOf("Files"));
    form.FillProcesses();
    // With server Files and filter "ope" the list is Open, ReOpen, so index 1 is ReOpen.
    form.lbProcesses->SetItemIndex(1);
    form.SelectionChanged();
    EXPECT_EQ(form.lblDescription->Caption(), "About ReOpen");
    EXPECT_TRUE(form.butOK->Enabled());
    Click(form.butOK);
  });
  EXPECT_EQ(BrowseForProcess(), "Files:ReOpen");
  EXPECT_EQ(listed, (std::vector<std::string>{"Files:Open", "Files:ReOpen", "Edit:OPERATE"}));
  WhenShown<TCommandBrowser>([](TCommandBrowser& form) {
    EXPECT_EQ(form.cbServers->Text(), "Files");
    EXPECT_EQ(form.ebFilter->Text(), "ope");
    // The count of 2 shows that the remembered server and filter are applied on opening, not just
    // displayed: Files has three commands and one of them, Close, is filtered out.
    EXPECT_EQ(form.lbProcesses->Items().Count(), 2);
    form.SetModalResult(mrCancel);
  });
  // A cancelled browse returns an empty string, whatever the previous one returned.
  EXPECT_EQ(BrowseForProcess(), "");
}

}  // namespace commanddialogs
