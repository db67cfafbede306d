/*
 * Builds and runs the error dialog, the bug report dialog and the progress window for sending a
 * report, with their controls created in code. The two Show functions each create a form, fill it,
 * run it modally and read the outcome before the form is destroyed. The progress window is shown
 * without a modal loop: Open creates it, SetLabel and Progress update it and Close frees it. The
 * user's name and email address are kept through the options manager, the two check box states in
 * the shared system preferences.
 */
#include "client/ExceptionDialogs.h"

#include <algorithm>

#include "common/RT_ApiImports.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Memo.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/Winapi.h"
#include "preferences/SystemPreferences.h"
#include "xp/controls/WinXPButtons.h"
#include "xp/controls/XPProgress.h"
#include "xp/edits/XPEdits.h"
#include "xp/forms/ServerDialog.h"

using namespace gui;

namespace {

// Shared by the reading and the writing function below; if the two used different sections, stored
// values would not be found again.
constexpr const char* kBugReportSection = "BugReportSettings";

// The parent is also the owner, so the button is freed with it. A result other than mrNone closes
// the modal form on a click; mrNone leaves that to an OnClick handler. The size is fixed, and a
// caller that needs another width sets it afterwards.
TButton* AddDialogButton(TWinControl* parent, const char* name, const char* caption, TModalResult result, int x, int y) {
  auto* button = new TButton(parent);
  button->SetName(name);
  button->SetParent(parent);
  button->SetCaption(caption);
  button->ModalResult = result;
  button->SetBounds(x, y, 100, 25);
  return button;
}

TLabel* AddDialogLabel(TWinControl* parent, const char* name, const std::string& caption, int x, int y) {
  auto* label = new TLabel(parent);
  label->SetName(name);
  label->SetParent(parent);
  label->SetCaption(caption);
  label->SetLeft(x);
  label->SetTop(y);
  return label;
}

// Owned by the form (which finds it by name), shown in the parent.
TMemo* AddDialogMemo(TComponent* form, TWinControl* parent, const char* name, bool readOnly, TScrollStyle bars,
                     bool wordWrap, const TRect& r) {
  auto* memo = new TMemo(form);
  memo->SetName(name);
  memo->SetParent(parent);
  memo->ReadOnly = readOnly;
  memo->ScrollBars = bars;
  memo->SetWordWrap(wordWrap);
  // The rectangle holds edges while SetBounds takes sizes: Rect(8, 22, 480, 198) gives a memo 472
  // wide and 176 high.
  memo->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  return memo;
}

// The error dialog.
class TExceptionIgnoreForm : public TServerDialog {
 public:
  TExceptionIgnoreForm(TComponent* owner, TExceptionIgnore& logic) : TServerDialog(owner), FLogic(logic) {
    SetName("ExceptionIgnore");
    SetCaption("Error");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    Position = TPosition::poScreenCenter;
    SetBounds(0, 0, 520, 300);
    SetClientWidth(504);
    SetClientHeight(262);
    // A panel with its caption label stands in for the themed group box.
    Group = new TPanel(this);
    Group->SetName("TeThemeGroupBox1");
    Group->SetParent(this);
    Group->SetBounds(8, 8, 488, 206);
    AddDialogLabel(Group, "GroupCaption", "Information", 8, 4);
    Information = AddDialogMemo(this, Group, "Information", true, TScrollStyle::ssVertical, true, Rect(8, 22, 480, 198));
    SendReport = AddDialogButton(this, "Button_SendBugReport", "&Send Report...", mrNone, 8, 226);
    SendReport->SetWidth(130);
    // The button itself has the result mrNone, so the dialog closes only when SendBugReport
    // answers true. Otherwise it stays open and the user can still read the error or try again.
    SendReport->OnClick = [this](::TObject*) {
      if (FLogic.SendBugReport()) SetModalResult(mrOk);
    };
    Quit = AddDialogButton(this, "Quit", "Quit", mrAbort, 288, 226);
    Quit->SetVisible(false);
    Ignore = AddDialogButton(this, "Ignore", "OK", mrOk, 396, 226);
    // Being default and cancel button at once, it makes Escape end the dialog with mrOk just as
    // Enter does.
    Ignore->SetDefault(true);
    Ignore->Cancel = true;
  }
  // An empty set leaves the title bar without a close box, so the dialog is left through its
  // buttons.
  TBorderIcons GetBorderIcons() override { return 0; }
  bool StoresBounds() override { return false; }

  TPanel* Group = nullptr;
  TMemo* Information = nullptr;
  TButton* SendReport = nullptr;
  TButton* Quit = nullptr;
  TButton* Ignore = nullptr;

 private:
  // Held by reference: the logic object must outlive the form, since the send button calls into
  // it.
  TExceptionIgnore& FLogic;
};

// The send dialog.
class TSendBugReportForm : public TServerDialog {
 public:
  explicit TSendBugReportForm(TComponent* owner) : TServerDialog(owner) {
    SetName("SendBugReportForm");
    SetCaption("Sending Report (You have to be connected to the Internet)");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    Position = TPosition::poScreenCenter;
    KeyPreview = true;
    SetBounds(0, 0, 560, 520);
    SetClientWidth(544);
    SetClientHeight(482);
    AddDialogLabel(this, "Label1", "The following crash log will be sent to Korvan:", 8, 8);
    // Word wrap is off so that long log lines stay whole and are scrolled sideways.
    Memo_Report = AddDialogMemo(this, this, "Memo_Report", true, TScrollStyle::ssBoth, false, Rect(8, 26, 536, 186));
    AddDialogLabel(this, "Label_SendTo", "Please provide any additional comments:", 8, 194);
    Memo_UserReport = AddDialogMemo(this, this, "Memo_UserReport", false, TScrollStyle::ssBoth, false, Rect(8, 212, 536, 300));
    AddDialogLabel(this, "Label2", "Your name (Optional)", 8, 310);
    txtUserName = new TXPEdit(this);
    txtUserName->SetName("txtUserName");
    txtUserName->SetParent(this);
    txtUserName->SetBounds(8, 328, 260, 22);
    AddDialogLabel(this, "Label3", "Your email address (Optional)", 276, 310);
    txtUserEmail = new TXPEdit(this);
    txtUserEmail->SetName("txtUserEmail");
    txtUserEmail->SetParent(this);
    txtUserEmail->SetBounds(276, 328, 260, 22);
    Check_IncludeSettings = new TXPCheckBox(this);
    Check_IncludeSettings->SetName("Check_IncludeSettings");
    Check_IncludeSettings->SetParent(this);
    // The "%s" is a placeholder that InitDialog replaces with the product name.
    Check_IncludeSettings->SetCaption("Include %s preferences");
    Check_IncludeSettings->SetBounds(8, 362, 400, 20);
    Check_IncludeScreenshot = new TXPCheckBox(this);
    Check_IncludeScreenshot->SetName("Check_IncludeScreenshot");
    Check_IncludeScreenshot->SetParent(this);
    Check_IncludeScreenshot->SetCaption("Include desktop screenshot");
    Check_IncludeScreenshot->SetBounds(8, 386, 400, 20);
    Button1 = AddDialogButton(this, "Button1", "Cancel", mrCancel, 436, 448);
    Button1->Cancel = true;
    Button2 = AddDialogButton(this, "Button2", "OK", mrOk, 328, 448);
    Button2->SetDefault(true);
    // Escape in either memo cancels.
    for (TMemo* memo : {Memo_Report, Memo_UserReport})
      memo->OnKeyDown = [this](::TObject*, WORD& key, TShiftState) {
        if (key == VK_ESCAPE) {
          // Clearing the key marks it as handled, so the memo does not process it further.
          key = 0;
          SetModalResult(mrCancel);
        }
      };
  }
  void InitDialog() override {
    TServerDialog::InitDialog();
    std::string caption = Check_IncludeSettings->Text();
    const size_t at = caption.find("%s");
    // The test is needed because replace at npos would throw; a caption without the placeholder is
    // left as it is.
    if (at != std::string::npos) caption.replace(at, 2, GetProductName());
    Check_IncludeSettings->SetCaption(caption);
  }
  bool StoresBounds() override { return false; }

  TMemo* Memo_Report = nullptr;
  TMemo* Memo_UserReport = nullptr;
  TXPEdit* txtUserName = nullptr;
  TXPEdit* txtUserEmail = nullptr;
  TXPCheckBox* Check_IncludeSettings = nullptr;
  TXPCheckBox* Check_IncludeScreenshot = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
};

// Answers the default on each failure path: no options manager, no reader, or a failed read.
std::string ReadBugReportSetting(const char* name, const std::string& defaultValue) {
  std::string value = defaultValue;
  ComPtr<IOptionsManager> manager = CallClientAPI_GetOptionsManager();
  if (!manager) return value;
  ComPtr<IOptionsReader> reader;
  if (Failed(manager->GetOptionsReader("Client", "", reader.Put())) || !reader) return value;
  // A failed read may have changed the output string, so the default is put back.
  if (Failed(reader->ReadString(kBugReportSection, name, defaultValue, value))) value = defaultValue;
  return value;
}

// Saving is best effort: without a manager or a writer nothing is stored, and the caller is not
// told.
void WriteBugReportSettings(const std::string& userName, const std::string& email) {
  ComPtr<IOptionsManager> manager = CallClientAPI_GetOptionsManager();
  if (!manager) return;
  ComPtr<IOptionsWriter> writer;
  if (Failed(manager->GetOptionsWriter("Client", writer.Put())) || !writer) return;
  writer->WriteString(kBugReportSection, "UserName", userName);
  writer->WriteString(kBugReportSection, "UserEMail", email);
}

}  // namespace

TErrorDialogResult ShowExceptionIgnoreWindow(TExceptionIgnore& logic) {
  // Created without an owner, so the unique_ptr alone frees the form.
  std::unique_ptr<TExceptionIgnoreForm> form(TServerDialog::Create<TExceptionIgnoreForm>(nullptr, logic));
  form->Information->SetText(logic.Information);
  // Sending a report is offered only when the program carries debug information.
  form->SendReport->SetVisible(ProgramHasDebugInformation());
  const int result = form->ShowModal();
  // Abort and OK have their own answers; whatever else ends the dialog counts as Cancel.
  if (result == mrAbort) return TErrorDialogResult::Abort;
  return result == mrOk ? TErrorDialogResult::Ok : TErrorDialogResult::Cancel;
}

// Answers false when the dialog is not confirmed with OK; the answers, the stored name and address
// and the preferences are then left untouched.
bool ShowSendBugReportForm(const std::string& report, TBugReportAnswers& answers) {
  std::unique_ptr<TSendBugReportForm> form(TServerDialog::Create<TSendBugReportForm>(nullptr));
  TSystemPreferences& preferences = GetSystemPreferences();
  form->Check_IncludeSettings->SetChecked(preferences.BugReportIncludesSettings);
  form->Check_IncludeScreenshot->SetChecked(preferences.BugReportIncludesScreenshot);
  form->Memo_Report->SetText(report);
  form->txtUserName->SetText(ReadBugReportSetting("UserName", form->txtUserName->Text()));
  // Cleared after prefilling, so that Modified() after the dialog tells the user's typing from the
  // stored text put in here.
  form->txtUserName->SetModified(false);
  form->txtUserEmail->SetText(ReadBugReportSetting("UserEMail", form->txtUserEmail->Text()));
  form->txtUserEmail->SetModified(false);
  if (form->ShowModal() != mrOk) return false;
  // Stores both texts whether edited or not, whereas the answers below carry a name or address
  // only when the user changed it in this dialog.
  WriteBugReportSettings(form->txtUserName->Text(), form->txtUserEmail->Text());
  answers.Name = form->txtUserName->Modified() ? form->txtUserName->Text() : std::string();
  answers.Email = form->txtUserEmail->Modified() ? form->txtUserEmail->Text() : std::string();
  preferences.BugReportIncludesSettings = form->Check_IncludeSettings->GetChecked();
  preferences.BugReportIncludesScreenshot = form->Check_IncludeScreenshot->GetChecked();
  answers.IncludeSettings = preferences.BugReportIncludesSettings;
  answers.IncludeScreenshot = preferences.BugReportIncludesScreenshot;
  answers.Comments = form->Memo_UserReport->Modified() ? form->Memo_UserReport->Text() : std::string();
  return true;
}

TBugReportProgressWindow::TBugReportProgressWindow() = default;

// Close copes with a window that was never opened or is already closed, so no test is needed here.
TBugReportProgressWindow::~TBugReportProgressWindow() { Close(); }

void TBugReportProgressWindow::Open() {
  // A second call keeps the existing window; creating another would lose the pointer to the first.
  if (FForm) return;
  FForm = TServerDialog::CreateNew<TServerDialog>(nullptr);
  FForm->SetCaption("Sending error report");
  FForm->SetBorderStyle(TFormBorderStyle::bsDialog);
  // Without border icons the user gets no close box, so the window stays until Close frees it.
  FForm->SetBorderIcons(0);
  FForm->SetWidth(300);
  // Leaves a margin of 8 on either side: a client width of 284 gives 268 for the label and the
  // bar.
  const int inner = FForm->ClientWidth() - 16;
  FLabel = AddDialogLabel(FForm, "Label", "", 8, 8);
  FLabel->SetWidth(inner);
  FBar = new TXPProgressBar(FForm);
  FBar->SetParent(FForm);
  FBar->SetSmooth(true);
  FBar->SetBounds(8, FLabel->Top() + FLabel->Height() + 6, inner, 16);
  // Fits the height to the stacked controls. With a label 13 high, the bar starts at 8 + 13 + 6 =
  // 27 and the client height becomes 27 + 16 + 8 = 51.
  FForm->SetClientHeight(FBar->Top() + FBar->Height() + 8);
  FForm->Position = TPosition::poScreenCenter;
  FForm->Show();
  // Paints at once instead of waiting for the message loop, which may not run while the caller is
  // busy.
  FForm->Update();
}

void TBugReportProgressWindow::SetLabel(const std::string& text) {
  // The label and the form are set and cleared together, so this test covers the use of FForm
  // below as well.
  if (!FLabel) return;
  FLabel->SetCaption(text);
  FForm->Update();
}

// Kind 0 starts a run with value as its total, kind 1 reports the position reached, and any other
// kind sets the bar back to zero. Calls without an open window do nothing.
void TBugReportProgressWindow::Progress(int kind, int64_t value) {
  if (!FBar) return;
  // The bar counts in int; large bodies are scaled down.
  if (kind == 0) {
    // Keeps the maximum below 1,000,000,000, well within int. A total of 5,000,000,000 gives a
    // scale of 5 + 1 = 6 and a maximum of 833,333,333; totals under 1,000,000,000 keep the scale
    // 1.
    FScale = std::max<int64_t>(1, value / 1000000000 + 1);
    FBar->SetPosition(0);
    FBar->SetMin(0);
    FBar->SetMax(static_cast<int>(value / FScale));
  } else if (kind == 1) {
    // Uses the scale of the latest kind 0 call, so that call has to come first. With the scale 6,
    // a value of 2,500,000,000 becomes 416,666,666, half of the maximum.
    FBar->SetPosition(static_cast<int>(value / FScale));
  } else {
    FBar->SetPosition(0);
  }
  FForm->Update();
}

void TBugReportProgressWindow::Close() {
  // Deleting the form also frees the label and the bar it owns, so their pointers are only
  // cleared. With FForm nil again, a later Open can build a new window.
  delete FForm;
  FForm = nullptr;
  FLabel = nullptr;
  FBar = nullptr;
}
