// The form and dialog bases: help keywords and F1, the test mode of modal forms, stored and
// fitted dialog bounds, Tab into hosted forms, the client font and the font substitution of
// controls added at run time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/RT_ApiImports.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/Registry.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/common/LocationsTestSupport.h"
#include "tests/support/LookSwitchGuard.h"
#include "tests/support/NullClient.h"
#include "tests/support/NullGUIManager.h"
#include "tests/xp/ExternalFormRecorder.h"
#include "xp/forms/ClientFont.h"
#include "xp/forms/ExternalFormHost.h"
#include "xp/forms/FormServices.h"
#include "xp/forms/PageControl.h"
#include "xp/forms/ServerDialog.h"

using namespace gui;

namespace {

// ---- Fakes ----

struct TKeyLookup {
  int key, alt, shift, ctrl;
};

// Stands in for the client's GUI manager and keeps what it is asked, so a test can check both the
// number of calls and their arguments. The lists only grow, and a test that wants a fresh start
// clears them itself.
class TRecordingGUIManager : public TNullGUIManager {
 public:
  std::vector<TKeyLookup> Lookups;
  int Launched = 0;
  HRESULT LaunchPendingProcessLauncher() override { return ++Launched, S_OK; }
  // Answers that a binding was found whatever the key, so the caller goes on to
  // LaunchPendingProcessLauncher and Launched shows that it did.
  HRESULT FindKeyBinding(int32_t key, int32_t alt, int32_t shift, int32_t ctrl, int32_t& found) override {
    Lookups.push_back({key, alt, shift, ctrl});
    found = 1;
    return S_OK;
  }
  HRESULT GetStatusBarText(int32_t index, std::string& text) override {
    text = "pane " + std::to_string(index);
    return StatusAnswer;
  }
  // Joins index and text with a colon: index 4 with "Place Part" is kept as "4:Place Part", and an
  // empty text leaves just "-1:". The call is recorded before the status is returned, so failing
  // calls are listed too.
  HRESULT SetStatusBarText(int32_t index, const std::string& text) override {
    StatusCalls.push_back(std::to_string(index) + ":" + text);
    return StatusAnswer;
  }
  std::vector<std::string> StatusCalls;
  // The status that both status bar methods return. Setting it to a failure code makes the callers
  // see an error, although the text is still filled in and the call still recorded.
  HRESULT StatusAnswer = S_OK;
};

class TFormsClient : public TNullClient {
 public:
  TRecordingGUIManager Manager;
  HWND ApplicationWindow = nullptr;
  // Hands out the address of a member without adding a reference, so the pointer is good only as
  // long as this client lives.
  HRESULT GetGUIManager(IGUIManager** manager) override {
    *manager = &Manager;
    return S_OK;
  }
  HRESULT GetApplicationWindow(HWND& handle) override {
    handle = ApplicationWindow;
    return S_OK;
  }
};

// Registered through a cast to void*, so the compiler no longer checks the signature. It has to
// stay exactly what the caller of ClientAPI_GetServerName expects.
bool ServerNameClient(const std::string&, std::string& server) {
  server = "Client";
  return true;
}
// The prefix lets a test see from the opened name that the keyword went through the topic lookup,
// and the rest shows the complete keyword that was looked up.
bool TopicOfKeyword(const std::string& alias, std::string& topic) {
  topic = "help:" + alias;
  return true;
}

// ---- Forms of the tests ----

class TEditItemForm : public TServerDialog {
 public:
  // The button sits on the panel and not directly on the form, which gives the help keyword a
  // parent level between form and control. The names set here are the parts the keyword tests
  // expect.
  explicit TEditItemForm(TComponent* owner) : TServerDialog(owner) {
    SetName("EditItemForm");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetBounds(0, 0, 300, 200);
    pnlButtons = new TPanel(this);
    pnlButtons->SetName("pnlButtons");
    pnlButtons->SetParent(this);
    pnlButtons->SetBounds(0, 150, 300, 50);
    btnOK = new TButton(this);
    btnOK->SetName("btnOK");
    btnOK->SetParent(pnlButtons);
    btnOK->SetBounds(10, 10, 75, 25);
    btnOK->TabStop = true;
  }
  std::string ClassName() const override { return "TEditItemForm"; }
  TPanel* pnlButtons;
  TButton* btnOK;
};

class TSizeableDialog : public TServerDialog {
 public:
  // Leaves the border style alone, which is what makes this dialog count as sizeable. TFixedDialog
  // has the same size but sets bsDialog itself.
  explicit TSizeableDialog(TComponent* owner) : TServerDialog(owner) { SetBounds(0, 0, 320, 240); }
  // The class name is also the name of the registry key below GetFormsRegistryKey() under which
  // the stored bounds are looked up, so the tests that write the key depend on this text.
  std::string ClassName() const override { return "TSizeableDialog"; }
};

class TFixedDialog : public TServerDialog {
 public:
  explicit TFixedDialog(TComponent* owner) : TServerDialog(owner) {
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetBounds(0, 0, 320, 240);
  }
  std::string ClassName() const override { return "TFixedDialog"; }
};

class TFittingDialog : public TServerDialog {
 public:
  TFittingDialog(TComponent* owner, TRect design) : TServerDialog(owner) {
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetBoundsRect(design);
  }
  std::string ClassName() const override { return "TFittingDialog"; }
  bool FitsIntoWorkArea() override { return true; }
  // Sets the bounds first because FitIntoWorkArea takes no rectangle and works on the dialog's
  // current bounds. One dialog can thus be run through many cases.
  void FitAgain(TRect r) {
    SetBoundsRect(r);
    FitIntoWorkArea();
  }
};

// ---- The fixture ----

struct TFormsTest : TInstallationTest {
  TLookSwitchGuard Look;  // the system frame: the own frame's sizes are its own test's
  TFormsClient Client;
  std::vector<std::string> Opened;
  // One monitor of 1024 x 768 whose work area ends 28 rows higher, at 740. The difference tells
  // the two apart: centring is expected to use 768, fitting to use 740.
  test::TMonitorOverride Monitors{{{Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 740), true, 96}}};

  TFormsTest() {
    // The switch has to be set before InitColorScheme, so that the colours are made for the look
    // the test runs in.
    SetXPLookSwitch(false);
    InitColorScheme();
    SetClient(&Client);
    SetClientAPIEntry("ClientAPI_GetServerName", reinterpret_cast<void*>(&ServerNameClient));
    SetClientAPIEntry("ClientAPI_GetHelpTopic", reinterpret_cast<void*>(&TopicOfKeyword));
    // The routine captures this, so it must be taken out again before Opened is destroyed. The
    // destructor does so first.
    SetShellOpenRoutine([this](const std::string& name) { Opened.push_back(name); });
  }
  // The hooks and the client are set outside the fixture and would otherwise outlive it. A
  // destructor's body runs before the members are destroyed, so Client and Opened still exist
  // while they are being unhooked.
  ~TFormsTest() override {
    SetShellOpenRoutine({});
    UnbindClientAPI();
    SetClient(nullptr);
    SetIsClientFontDefined({});
    SetAdjustLogFont({});
    SetLocalisationFontStateQuery({});
    InstallBaseFormHooks();
  }
};

TEST_F(TFormsTest, HelpKeywordsJoinServerFormParentsAndControl) {
  std::unique_ptr<TEditItemForm> form(TServerDialog::Create<TEditItemForm>(nullptr));
  // The keyword runs from the outside in: the server name given by ServerNameClient, "Dlg", the
  // form, the parents and last the control. Without a control it stops at the form.
  EXPECT_EQ(form->GetHelpKeyword(form->btnOK), "Client.Dlg.EditItemForm.pnlButtons.btnOK");
  EXPECT_EQ(form->GetHelpKeyword(nullptr), "Client.Dlg.EditItemForm");

  auto* pages = new TWinXPPageControl(form.get());
  pages->SetName("pcMain");
  pages->SetParent(form.get());
  auto* sheet = new TWinXPTabSheet(form.get());
  sheet->SetName("tsGeneral");
  sheet->SetPageControl(pages);
  pages->SetActivePage(sheet);
  // The page control is asked for, not the sheet, and still the active page's name is appended.
  // Topics can thus differ from page to page.
  EXPECT_EQ(form->GetHelpKeyword(pages), "Client.Dlg.EditItemForm.pcMain.tsGeneral");

  // A further instance, named by the framework, and a control without a name.
  std::unique_ptr<TEditItemForm> second(TServerDialog::Create<TEditItemForm>(nullptr));
  // The "_1" must not reach the keyword, or a second instance of the form would ask for a topic of
  // its own. The unnamed button falls back to "Button", so the keyword keeps its last part.
  second->SetName("EditItemForm_1");
  second->btnOK->SetName("");
  EXPECT_EQ(second->GetHelpKeyword(second->btnOK), "Client.Dlg.EditItemForm.pnlButtons.Button");
}

TEST_F(TFormsTest, PlainF1OpensTheTopicOnce_CtrlF1GoesToTheKeyBinding) {
  std::unique_ptr<TEditItemForm> form(TServerDialog::Create<TEditItemForm>(nullptr));
  form->Show();
  form->btnOK->SetFocus();
  test::PumpPending();
  test::KeyClick(form->btnOK->Handle(), VK_F1);
  test::PumpPending();
  // Comparing the complete list is what checks "once": Windows also turns F1 into a WM_HELP
  // message, and a second opening by that way would add a second entry.
  EXPECT_EQ(Opened, (std::vector<std::string>{"help:Client.Dlg.EditItemForm.pnlButtons.btnOK"}));
  EXPECT_TRUE(Client.Manager.Lookups.empty());

  // Emptied so that the next check sees only what Ctrl+F1 does.
  Opened.clear();
  test::KeyClick(form->btnOK->Handle(), VK_F1, TShiftState{ssCtrl});
  test::PumpPending();
  EXPECT_TRUE(Opened.empty());
  ASSERT_EQ(Client.Manager.Lookups.size(), 1u);
  EXPECT_EQ(Client.Manager.Lookups[0].key, VK_F1);
  // Only compared with zero, as the flag says whether the key was down and its exact value does
  // not matter.
  EXPECT_NE(Client.Manager.Lookups[0].ctrl, 0);
  EXPECT_EQ(Client.Manager.Launched, 1);

  // A window help request of its own (the caption's help button) opens the topic and resets the
  // status bars.
  THelpInfo info;
  // The handle names the control the help is wanted for. The record may live on the stack because
  // Perform returns only after the message has been handled.
  info.hItemHandle = form->btnOK->Handle();
  form->Perform(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  // The list was emptied before Ctrl+F1, which added nothing, so the single entry comes from this
  // message.
  EXPECT_EQ(Opened.size(), 1u);
  // Nothing has cleared StatusCalls in this test, so the one entry also shows that the two key
  // presses before did not touch the status bars.
  EXPECT_EQ(Client.Manager.StatusCalls, std::vector<std::string>{"-1:"});
}

// The status routines hand index and text to the client's GUI manager as they are; a failing
// status raises.
TEST_F(TFormsTest, TheStatusRoutinesGoToTheGUIManager) {
  SetStatusBarText(4, "Place Part");
  BeginStatusBarOperation();
  EndStatusBarOperation();
  ResetStatusBar();
  // The three routines without arguments are told apart by a negative index with an empty text: -3
  // for begin, -4 for end and -1 for reset.
  EXPECT_EQ(Client.Manager.StatusCalls, (std::vector<std::string>{"4:Place Part", "-3:", "-4:", "-1:"}));
  EXPECT_EQ(GetStatusBarText(2), "pane 2");

  // The fake still fills in the text after this, so the exceptions below can come only from the
  // returned status.
  Client.Manager.StatusAnswer = E_FAIL;
  EXPECT_THROW(SetStatusBarText(1, "x"), EOleError);
  EXPECT_THROW(GetStatusBarText(1), EOleError);
}

class TMyDialog : public TServerDialog {
 public:
  explicit TMyDialog(TComponent* owner) : TServerDialog(owner) { SetCaption("My caption"); }
  std::string ClassName() const override { return "TMyDialog"; }
};

using TFormsDeathTest = TFormsTest;

TEST_F(TFormsDeathTest, InTestModeAModalDialogPrintsItsLineAndEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "fast");
  SetTestMode();
  const std::string output = ChildOutput(
      [] {
        // The dialog is not freed, since the process is expected to end inside ShowModal.
        TMyDialog* dialog = TServerDialog::Create<TMyDialog>(nullptr);
        dialog->ShowModal();
      },
      1);
  // The expected line is put together from ClassName() and the caption that the constructor sets,
  // so changing either one changes the output.
  EXPECT_EQ(output, "TFormWithHelp.ShowModal - Running modal dialog TMyDialog My caption\n");
}

TEST_F(TFormsTest, ASizeableDialogIsFramedOwnedAndComesBackWhereItWas) {
  TForm owner(nullptr);
  // The owner's window must exist before its handle is given to the client, and the client must
  // have it before the dialog is created.
  owner.HandleNeeded();
  Client.ApplicationWindow = owner.Handle();
  {
    std::unique_ptr<TSizeableDialog> dialog(TServerDialog::Create<TSizeableDialog>(nullptr));
    EXPECT_TRUE(dialog->SizeableDialog());
    // The property still says bsDialog although the window can be sized. The sizing frame shows
    // only in the window style checked below.
    EXPECT_EQ(dialog->BorderStyle(), TFormBorderStyle::bsDialog);
    EXPECT_EQ(dialog->BorderIcons(), biSystemMenu);
    EXPECT_NE(GetWindowLong(dialog->Handle(), GWL_STYLE) & WS_THICKFRAME, 0);
    EXPECT_EQ(GetParent(dialog->Handle()), owner.Handle());
    // Works out to left 352 and top 264. Centring in the work area would give a top of 250, so
    // this also fixes which rectangle is used.
    EXPECT_EQ(dialog->BoundsRect(), Bounds((1024 - 320) / 2, (768 - 240) / 2, 320, 240));  // centred
    // Differs from the design bounds in position and size, so the second dialog cannot match by
    // being centred. The bounds have to be stored by the end of this block.
    dialog->SetBounds(40, 50, 400, 300);
    EXPECT_TRUE(dialog->CloseQuery());
  }
  std::unique_ptr<TSizeableDialog> again(TServerDialog::Create<TSizeableDialog>(nullptr));
  EXPECT_EQ(again->BoundsRect(), Bounds(40, 50, 400, 300));
}

TEST_F(TFormsTest, StoredBoundsFollowTheDotsPerInch_AndAreIgnoredOffTheDesktop) {
  // Writes the values a closed dialog would have left. The lambda returns nothing because
  // ASSERT_TRUE leaves the function it stands in with a plain return.
  auto store = [](int left, int top, int width, int height, int ppi) {
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(GetFormsRegistryKey() + "TSizeableDialog", true));
    reg.WriteInteger("Left", left);
    reg.WriteInteger("Top", top);
    reg.WriteInteger("Width", width);
    reg.WriteInteger("Height", height);
    reg.WriteInteger("PixelsPerInch", ppi);
  };
  {
    // Replaces the fixture's monitor for this block only, with the same rectangles but 144 dots
    // per inch.
    test::TMonitorOverride hiDpi({{Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 740), true, 144}});
    store(10, 20, 200, 100, 96);
    std::unique_ptr<TSizeableDialog> dialog(TServerDialog::Create<TSizeableDialog>(nullptr));
    // Stored at 96 and shown at 144, the size grows by 1.5: 200 x 100 becomes 300 x 150. Left and
    // top are taken as stored.
    EXPECT_EQ(dialog->BoundsRect(), Bounds(10, 20, 300, 150));
  }
  // The bottom-right corner on a monitor that no longer exists: centred on the active monitor.
  store(900, 600, 400, 300, 96);
  std::unique_ptr<TSizeableDialog> dialog(TServerDialog::Create<TSizeableDialog>(nullptr));
  // The stored corner is at 900 + 400 = 1300 and 600 + 300 = 900, outside 1024 x 768. The stored
  // size is dropped together with the position, so the design size of 320 x 240 is back.
  EXPECT_EQ(dialog->BoundsRect(), Bounds((1024 - 320) / 2, (768 - 240) / 2, 320, 240));
}

TEST_F(TFormsTest, AFixedDialogIsCentredEveryTimeAndStoresNothing) {
  std::unique_ptr<TFixedDialog> dialog(TServerDialog::Create<TFixedDialog>(nullptr));
  EXPECT_FALSE(dialog->SizeableDialog());
  EXPECT_EQ(GetWindowLong(dialog->Handle(), GWL_STYLE) & WS_THICKFRAME, 0);
  // If these bounds were stored on closing, the second dialog would open at 5, 5 and the key
  // checked below would exist.
  dialog->SetBounds(5, 5, 320, 240);
  EXPECT_TRUE(dialog->CloseQuery());
  EXPECT_FALSE(TRegistry(HKEY_CURRENT_USER).KeyExists(GetFormsRegistryKey() + "TFixedDialog"));
  std::unique_ptr<TFixedDialog> again(TServerDialog::Create<TFixedDialog>(nullptr));
  EXPECT_EQ(again->BoundsRect(), Bounds((1024 - 320) / 2, (768 - 240) / 2, 320, 240));
}

TEST_F(TFormsTest, FitIntoWorkAreaNarrowsShortensAndMovesInside) {
  std::unique_ptr<TFittingDialog> dialog(TServerDialog::Create<TFittingDialog>(nullptr, Bounds(0, 0, 300, 200)));
  struct {
    TRect given, fitted;
  } cases[] = {
      {Bounds(100, 100, 300, 200), Bounds(100, 100, 300, 200)},  // inside: unchanged
      {Bounds(-50, 10, 1200, 200), Bounds(0, 10, 1024, 200)},    // wider: narrowed, moved in
      {Bounds(10, 600, 300, 900), Bounds(10, 0, 300, 740)},      // taller: shortened, moved up
      {Bounds(900, 700, 300, 200), Bounds(724, 540, 300, 200)},  // off the right and bottom
      {Bounds(-40, -30, 300, 200), Bounds(0, 0, 300, 200)},      // off the left and top
  };
  for (const auto& c : cases) {
    // The size is cut first and the position follows from it. For 900, 700 with 300 x 200 the left
    // becomes 1024 - 300 = 724 and the top 740 - 200 = 540. The height of 900 is cut to 740, which
    // leaves only 0 as its top.
    dialog->FitAgain(c.given);
    EXPECT_EQ(dialog->BoundsRect(), c.fitted) << c.given.Left << "," << c.given.Top;
  }
}

class TDialogWithHostedForm : public TServerDialog {
 public:
  // The host is added after the button, which makes it the next stop when Tab leaves the button.
  // Edit is a TButton despite its name.
  explicit TDialogWithHostedForm(TComponent* owner) : TServerDialog(owner) {
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetBounds(0, 0, 400, 300);
    Edit = new TButton(this);
    Edit->SetParent(this);
    Edit->SetBounds(10, 10, 100, 22);
    Edit->TabStop = true;
    Host = new TExternalFormComponent(this);
    Host->SetParent(this);
    Host->SetBounds(10, 50, 300, 200);
  }
  std::string ClassName() const override { return "TDialogWithHostedForm"; }
  TButton* Edit;
  TExternalFormComponent* Host;
};

TEST_F(TFormsTest, TabFromTheLastControlLandsOnTheHostedFormsFirstTabStop) {
  std::unique_ptr<TDialogWithHostedForm> dialog(TServerDialog::Create<TDialogWithHostedForm>(nullptr));
  // Declared after the dialog and therefore destroyed before it. That is why the host must let go
  // of it at the end of the test.
  TRecordingExternalForm hosted;
  dialog->Host->SetExternalForm(&hosted);
  dialog->Show();
  dialog->Edit->SetFocus();
  // Drops the calls that attaching the form and showing the dialog may have made, so only the Tab
  // key is measured.
  hosted.Calls.clear();
  test::KeyClick(dialog->Edit->Handle(), VK_TAB);
  test::PumpPending();
  EXPECT_EQ(hosted.Calls, (std::vector<std::string>{"FocusFirstTabStop"}));
  dialog->Host->SetExternalForm(nullptr);
}

TEST_F(TFormsTest, ControlsAddedAtRunTimeGetTheClientFontOrTheSubstitution) {
  std::unique_ptr<TFixedDialog> dialog(TServerDialog::Create<TFixedDialog>(nullptr));
  ClientFont().SetName("Client Face");
  ClientFont().SetHeight(-15);
  // Defined before the label gets its parent, because the font is expected to be in place right
  // after SetParent.
  SetIsClientFontDefined([] { return true; });
  auto* label = new TLabel(dialog.get());
  label->SetParent(dialog.get());
  EXPECT_EQ(label->Font().Name(), "Client Face");
  EXPECT_EQ(label->Font().Height(), -15);

  // With no client font the substitution gets its turn. The two are alternatives, and the client
  // font is the one used when it is defined.
  SetIsClientFontDefined([] { return false; });
  SetAdjustLogFont([](TLogFont& font) {
    font.lfFaceName = "Substituted";
    return true;
  });
  int depth = 0;
  // Captures depth by reference, so changing the variable later changes the answer without
  // installing the query again.
  SetLocalisationFontStateQuery([&depth] { return TLocalisationFontState{true, true, depth}; });
  auto* edit = new TButton(dialog.get());
  edit->SetParent(dialog.get());
  EXPECT_EQ(edit->Font().Name(), "Substituted");

  depth = 1;  // while a form is read, nothing is substituted
  auto* other = new TButton(dialog.get());
  other->SetParent(dialog.get());
  // Only the substituted name is ruled out, since the font the button has otherwise is not the
  // subject here.
  EXPECT_NE(other->Font().Name(), "Substituted");
}

}  // namespace
