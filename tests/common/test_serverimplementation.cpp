/*
 * Exercises command launching, command state queries, process depth, navigation broadcasts and
 * deferred destruction against a fake host client. A test installs TRouterClient through
 * TScopedClient, and the code under test then finds that client by itself instead of getting it as
 * an argument. The fake records what it is sent and answers from plain fields, so a test sets
 * those fields first, makes the call and then reads the record. Client and view are locals of the
 * test, and the client is declared before its scope so that it outlives the installation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/RT_ServerImplementation.h"
#include "platform/Handles.h"
#include "platform/gui/ActnList.h"
#include "tests/support/HostOwned.h"
#include "tests/support/NullClient.h"
#include "tests/support/StatusBarGUIManager.h"

namespace {

// ---- Fakes --------------------------------------------------------------------------------------------

// A current view that counts its status-bar updates.
class TStatusView : public IServerDocumentView {
 public:
  int StatusBarUpdates = 0;
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    // The list names the interfaces this view admits to; a query for one that is missing here
    // would make the view unusable to code that asks for it.
    return AnswerInterface(this, iid, obj, {IInterface::IID, IServerDocumentView::IID});
  }
  // Constant counts, because the views are locals of a test: releasing one must not delete it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT SetParentWindow(IExternalFormHolder*) override { return S_OK; }
  HRESULT ParentWindowCreated() override { return S_OK; }
  HRESULT ParentWindowDestroyed() override { return S_OK; }
  HRESULT GetBounds(int32_t&, int32_t&, int32_t&, int32_t&) override { return S_OK; }
  HRESULT GetCaption(std::string&) override { return S_OK; }
  HRESULT GetHandle(HWND&) override { return S_OK; }
  HRESULT Hide() override { return S_OK; }
  HRESULT SetBounds(int32_t, int32_t, int32_t, int32_t) override { return S_OK; }
  HRESULT SetFocus() override { return S_OK; }
  HRESULT Show() override { return S_OK; }
  HRESULT FocusFirstTabStop() override { return S_OK; }
  HRESULT GetIsPanel(int32_t&) override { return S_OK; }
  HRESULT GetViewName(std::string&) override { return S_OK; }
  HRESULT GetViewState(std::string&) override { return S_OK; }
  HRESULT SetViewState(const std::string&) override { return S_OK; }
  HRESULT ReceiveNotification(INotification*) override { return S_OK; }
  HRESULT GetFavoritesViewState(int32_t, std::string&) override { return S_OK; }
  HRESULT SetFavoritesViewState(const std::string&) override { return S_OK; }
  HRESULT GetOwnerDocument(IServerDocument** document) override { return Nil(document); }
  HRESULT PerformAutoZoom() override { return S_OK; }
  // The comma expression counts first and then yields S_OK, so the caller sees an ordinary
  // success.
  HRESULT UpdateStatusBar() override { return ++StatusBarUpdates, S_OK; }
};

// A client with a current view, a command router that records what it is asked, and a broadcast.
class TRouterClient : public TNullClient, public IProcessLauncher {
 public:
  // Not owned. Null means that there is no current view, which is the case where the launcher
  // clears status bar panes instead.
  IServerDocumentView* CurrentView = nullptr;
  // One request as it arrived. The parameter text is a copy, so it stays readable after the buffer
  // has been overwritten with an answer or has gone.
  struct TSent {
    std::string ProcessString, Parameters;
    int32_t Capacity;
    IServerDocumentView* Context;
  };
  std::vector<TSent> Sent;
  std::string Answer;  // written into the parameter buffer when not empty
  // Flags as integers, where -1 is true and 0 is false; the action test maps them to bool in that
  // way.
  int32_t Enabled = -1, Checked = 0, Visible = -1;
  std::string Caption;
  std::vector<std::string> Broadcasts;
  // Runs inside BroadcastNotification, which lets a test start a second broadcast while the first
  // is still in progress.
  std::function<void()> OnBroadcast;
  HRESULT BroadcastStatus = S_OK;

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    // The class has two interface bases, so the pointer must be cast to IProcessLauncher before it
    // goes into the untyped result. A plain "this" would carry the address of another base part.
    if (iid == IProcessLauncher::IID) {
      *obj = static_cast<IProcessLauncher*>(this);
      return S_OK;
    }
    return TNullClient::QueryInterface(iid, obj);
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }

  TStatusBarGUIManager GUI;

  HRESULT GetCurrentView(IServerDocumentView** view) override {
    *view = CurrentView;
    return S_OK;
  }
  HRESULT GetGUIManager(IGUIManager** manager) override {
    *manager = &GUI;
    return S_OK;
  }
  HRESULT BroadcastNotification(INotification* notification) override {
    ComPtr<IEventNavigated> event;
    int32_t code = 0;
    // A notification that is not a navigated event leaves the code at 0 and would be recorded as
    // "navigated 0".
    if (Supports(notification, event)) event->GetCode(code);
    Broadcasts.push_back("navigated " + std::to_string(code));
    // The entry is recorded before the callback and before the status is returned. A failing
    // broadcast therefore still leaves a trace, and a nested one that got through would add a
    // second entry.
    if (OnBroadcast) OnBroadcast();
    return BroadcastStatus;
  }

  HRESULT PostCommand(const std::string&, const std::string&, int32_t, IServerDocumentView*) override { return S_OK; }
  HRESULT SendCommand(const std::string& processString, TTextBuffer& parameters,
                      IServerDocumentView* context) override {
    // Taken before the answer is written, since the same buffer carries the parameters in and the
    // result out.
    Sent.push_back({processString, parameters.Text(), parameters.Capacity(), context});
    if (!Answer.empty()) parameters.SetText(Answer);
    return S_OK;
  }
  HRESULT QueryCommandState(const std::string& processString, TTextBuffer& parameters, IServerDocumentView* context,
                            int32_t& enabled, int32_t& checked, int32_t& visible, TTextBuffer& caption,
                            TTextBuffer&) override {
    // State queries go into the same record as sent commands, so Sent.back() is the latest request
    // of either kind.
    Sent.push_back({processString, parameters.Text(), parameters.Capacity(), context});
    enabled = Enabled;
    checked = Checked;
    visible = Visible;
    // Written even when empty, unlike Answer: an empty Caption clears the buffer, which is how a
    // test says that no caption came back.
    caption.SetText(Caption);
    // With an empty Answer the buffer keeps the text it came with, so the caller gets its own
    // parameters back as the result.
    if (!Answer.empty()) parameters.SetText(Answer);
    return S_OK;
  }
};

// Start values that no expected state contains, 7 and two old texts. A check can then pass only
// when the launcher has really written the field.
struct TState {
  int32_t Enabled = 7, Checked = 7, Visible = 7;
  TTextBuffer Caption{64, "old caption"};
  TTextBuffer Image{64, "old.bmp"};
};

// Asks without a view and with an empty parameter buffer that is thrown away, for tests that care
// about the state alone.
HRESULT AskState(TCommandLauncher& launcher, const std::string& id, TState& state) {
  TTextBuffer parameters(64);
  return launcher.GetCommandState(id, parameters, nullptr, state.Enabled, state.Checked, state.Visible, state.Caption,
                                  state.Image);
}

// ---- TCommandLauncher ---------------------------------------------------------------------------------

TEST(CommandLauncher, TheFirstRegistrationOfAnIdentifierInAnyCaseWins) {
  TCommandLauncher launcher("PCB");
  std::vector<std::string> ran;
  launcher.RegisterCommand("Place", [&](IServerDocumentView*, TTextBuffer&) { ran.push_back("first"); }, nullptr);
  launcher.RegisterCommand("PLACE", [&](IServerDocumentView*, TTextBuffer&) { ran.push_back("second"); }, nullptr);
  TTextBuffer parameters(16);
  EXPECT_EQ(launcher.LaunchCommand("place", parameters, nullptr), S_OK);
  EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
  EXPECT_EQ(launcher.ModuleName(), "PCB");
}

TEST(CommandLauncher, StateDefaultsByWhatIsRegistered) {
  TCommandLauncher launcher("PCB");
  // This state procedure enables the command, yet the table below expects 0: without an execute
  // procedure a command is answered like an unknown one.
  launcher.RegisterCommand("NoExecute", nullptr, [](IServerDocumentView*, TTextBuffer&, int32_t& enabled, int32_t&,
                                                    int32_t&, TTextBuffer&, TTextBuffer&) { enabled = -1; });
  launcher.RegisterCommand("ExecuteOnly", [](IServerDocumentView*, TTextBuffer&) {}, nullptr);
  struct TCase {
    const char* Id;
    int32_t Enabled, Checked, Visible;
  };
  // A command with only an execute procedure counts as enabled and visible but not checked, hence
  // -1, 0, -1.
  for (const TCase& c : {TCase{"Unknown", 0, 0, 0}, TCase{"NoExecute", 0, 0, 0}, TCase{"ExecuteOnly", -1, 0, -1}}) {
    TState state;
    EXPECT_EQ(AskState(launcher, c.Id, state), S_OK) << c.Id;
    EXPECT_EQ(state.Enabled, c.Enabled) << c.Id;
    EXPECT_EQ(state.Checked, c.Checked) << c.Id;
    EXPECT_EQ(state.Visible, c.Visible) << c.Id;
    EXPECT_EQ(state.Caption.Text(), "") << c.Id;
    EXPECT_EQ(state.Image.Text(), "") << c.Id;
  }
}

TEST(CommandLauncher, TheGetStateProcedureAnswersWithinTheBuffers) {
  TCommandLauncher launcher("PCB");
  launcher.RegisterCommand(
      "Toggle", [](IServerDocumentView*, TTextBuffer&) {},
      [](IServerDocumentView*, TTextBuffer& parameters, int32_t&, int32_t& checked, int32_t&, TTextBuffer& caption,
         TTextBuffer& image) {
        checked = -1;
        caption.SetText("A caption far longer than its buffer");
        image.SetText("toggle.png");
        parameters.SetText("Extra=1");
      });
  // The procedure above sets only "checked". Enabled and visible start at 0 here and come back as
  // -1, so the launcher has to fill in its defaults before it runs the procedure.
  int32_t enabled = 0, checked = 0, visible = 0;
  // The caption buffer has a capacity of 10 and keeps 9 characters, so the long text comes back as
  // "A caption".
  TTextBuffer parameters(64), caption(10), image(64);
  EXPECT_EQ(launcher.GetCommandState("toggle", parameters, nullptr, enabled, checked, visible, caption, image), S_OK);
  EXPECT_EQ(enabled, -1);
  EXPECT_EQ(checked, -1);
  EXPECT_EQ(visible, -1);
  EXPECT_EQ(caption.Text(), "A caption");
  EXPECT_EQ(image.Text(), "toggle.png");
  EXPECT_EQ(parameters.Text(), "Extra=1");
}

TEST(CommandLauncher, AfterACommandTheCurrentViewOrTheStatusBarIsUpdated) {
  TCommandLauncher launcher("PCB");
  launcher.RegisterCommand("Run", [](IServerDocumentView*, TTextBuffer& p) { p.SetText("Result=True"); }, nullptr);
  TRouterClient client;
  TScopedClient scoped(&client);
  // All four panes are filled so that the clearing shows: without a current view, panes 1 to 3 are
  // emptied and pane 4 keeps its text.
  for (int pane = 1; pane <= 4; ++pane) client.GUI.Panes[pane] = "pane " + std::to_string(pane);

  TTextBuffer parameters(32, "A=1");
  EXPECT_EQ(launcher.LaunchCommand("Run", parameters, nullptr), S_OK);
  EXPECT_EQ(parameters.Text(), "Result=True");
  for (int pane = 1; pane <= 3; ++pane) EXPECT_EQ(client.GUI.Panes[pane], "") << pane;
  EXPECT_EQ(client.GUI.Panes[4], "pane 4");

  TStatusView view;
  client.CurrentView = &view;
  // With a current view the update is left to that view, so a pane filled again must survive the
  // second launch.
  client.GUI.Panes[1] = "kept";
  EXPECT_EQ(launcher.LaunchCommand("Run", parameters, nullptr), S_OK);
  EXPECT_EQ(view.StatusBarUpdates, 1);
  EXPECT_EQ(client.GUI.Panes[1], "kept");
}

TEST(CommandLauncher, AFailingCommandAnswersItsMessageAcrossTheCall) {
  TCommandLauncher launcher("PCB");
  launcher.RegisterCommand("Fail", [](IServerDocumentView*, TTextBuffer&) { throw Exception("No board is open"); },
                           nullptr);
  TTextBuffer parameters(16);
  // The exception must not leave LaunchCommand. It comes back as a failing status, and OleCheck
  // turns that into an exception with the original message.
  const HRESULT status = launcher.LaunchCommand("Fail", parameters, nullptr);
  EXPECT_TRUE(Failed(status));
  try {
    OleCheck(status);
    // Reached only if OleCheck lets the failing status pass.
    ADD_FAILURE();
  } catch (const EOleError& e) {
    EXPECT_EQ(e.Message(), "No board is open");
  }
}

TEST(ProcessControl, PreAndPostProcessCountTheDepth) {
  TProcessControl control;
  control.PreProcess(nullptr, "");
  control.PreProcess(nullptr, "");
  control.PostProcess(nullptr, "");
  int32_t depth = 0;
  EXPECT_EQ(control.GetProcessDepth(depth), S_OK);
  // Two calls of PreProcess and one of PostProcess leave 2 - 1 = 1.
  EXPECT_EQ(depth, 1);
  control.SetProcessDepth(0);
  EXPECT_EQ(control.ProcessDepth(), 0);
}

// ---- TServerDataModule --------------------------------------------------------------------------------

class TPlaceModule : public TServerDataModule {
 public:
  // The name is set after the base constructor has run, so that constructor cannot be what copies
  // it into FindName; CreateDataModule has to leave the copy in place by the time it returns.
  explicit TPlaceModule(gui::TComponent* owner) : TServerDataModule(owner) { SetName("PlaceModule"); }
};

TEST(ServerDataModule, CreationCopiesTheNameIntoFindName) {
  std::unique_ptr<TPlaceModule> module(TServerDataModule::CreateDataModule<TPlaceModule>(nullptr));
  EXPECT_EQ(module->FindName(), "PlaceModule");
}

TEST(ServerDataModule, ExecuteSendsTheCommandWithItsViewAndAnswersTheBuffer) {
  TRouterClient client;
  TScopedClient scoped(&client);
  TStatusView view;
  TServerDataModule module(nullptr);
  module.SetDocumentView(&view);
  client.Answer = "Result=Done";
  std::string result;
  // The result string is separate from the parameters: "Object=Via" goes out in the buffer, and
  // what the client leaves there comes back in result.
  module.ExecuteCommandFunc(nullptr, "PCB:Place", result, "Object=Via");
  ASSERT_EQ(client.Sent.size(), 1u);
  EXPECT_EQ(client.Sent[0].ProcessString, "PCB:Place");
  EXPECT_EQ(client.Sent[0].Parameters, "Object=Via");
  EXPECT_EQ(client.Sent[0].Capacity, 65537);
  EXPECT_EQ(client.Sent[0].Context, &view);
  EXPECT_EQ(result, "Result=Done");

  // A text as long as the whole capacity of 65537 does not fit. It is refused before anything is
  // sent, so the record still holds one request.
  EXPECT_THROW(module.ExecuteCommandFunc(nullptr, "PCB:Place", result, std::string(65537, 'x')), Exception);
  EXPECT_EQ(client.Sent.size(), 1u);
}

TEST(ServerDataModule, UpdateActionStateGivesTheStateToTheAction) {
  TRouterClient client;
  TScopedClient scoped(&client);
  TServerDataModule module(nullptr);
  gui::TAction action(nullptr);
  action.SetCaption("Place Via");
  client.Enabled = 0;
  client.Checked = -1;
  client.Visible = -1;
  client.Caption = "Place &Via";
  std::string result;

  // The command's own parameters come first and the extra ones follow after a "|".
  // UpdateCaption=false is acted on here and still passed to the client.
  module.UpdateActionStateFunc(&action, "PCB:Place", result, "Extra=1", "Object=Via|UpdateCaption=false");
  EXPECT_EQ(client.Sent.back().Parameters, "Object=Via|UpdateCaption=false|Extra=1");
  EXPECT_EQ(action.Caption(), "Place Via");  // kept
  EXPECT_FALSE(action.Enabled());
  EXPECT_TRUE(action.Checked());
  EXPECT_TRUE(action.Visible());
  EXPECT_EQ(result, "Object=Via|UpdateCaption=false|Extra=1");

  // With no extra parameters nothing is joined, so no "|" is left at the end; the third call below
  // shows the same for empty own parameters.
  module.UpdateActionStateFunc(&action, "PCB:Place", result, "", "Object=Via");
  EXPECT_EQ(client.Sent.back().Parameters, "Object=Via");
  EXPECT_EQ(action.Caption(), "Place &Via");
  client.Caption.clear();
  module.UpdateActionStateFunc(&action, "PCB:Place", result, "Extra=2", "");
  EXPECT_EQ(client.Sent.back().Parameters, "Extra=2");
  EXPECT_EQ(action.Caption(), "Place &Via");  // no caption came back
}

// ---- Navigation and deferred destruction --------------------------------------------------------------

TEST(NavigatedEvent, ARecursiveBroadcastIsDroppedAndTheGuardAlwaysReleased) {
  TRouterClient client;
  TScopedClient scoped(&client);
  // Each broadcast that reaches the client starts another one, so without the guard this would
  // recurse without end.
  client.OnBroadcast = [] { BroadcastNavigatedEvent(reinterpret_cast<HWND>(7), 2); };
  BroadcastNavigatedEvent(reinterpret_cast<HWND>(7), 1);
  EXPECT_EQ(client.Broadcasts, (std::vector<std::string>{"navigated 1"}));

  client.OnBroadcast = nullptr;
  client.BroadcastStatus = E_FAIL;
  // The failure leaves by an exception. Broadcast 4 below arrives only if the guard was released
  // on that path too.
  EXPECT_THROW(BroadcastNavigatedEvent(reinterpret_cast<HWND>(7), 3), EOleError);
  client.BroadcastStatus = S_OK;
  BroadcastNavigatedEvent(reinterpret_cast<HWND>(7), 4);
  EXPECT_EQ(client.Broadcasts, (std::vector<std::string>{"navigated 1", "navigated 3", "navigated 4"}));
}

TEST(NavigatedEvent, CarriesItsCodeAndWindow) {
  // Code and window are given values other than the zeros the variables below start with, so a
  // getter that writes nothing is noticed.
  ComPtr<TEventNavigated> event(NewInstance<TEventNavigated>(5, reinterpret_cast<HWND>(42)));
  int32_t code = 0;
  HWND wnd = 0;
  event->GetCode(code);
  event->GetWnd(wnd);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(wnd, reinterpret_cast<HWND>(42));
  std::string type;
  event->GetNotificationType(type);
  EXPECT_EQ(type, GUIDToString(IEventNavigated::IID));
}

// Reports its lifetime through a bool of the caller, which must outlive the object because the
// destructor writes to it.
class TWatched : public TObject {
 public:
  explicit TWatched(bool& alive) : FAlive(alive) { FAlive = true; }
  ~TWatched() override { FAlive = false; }

 private:
  bool& FAlive;
};

TEST(DelayedDestroyer, FreesItsObjectOnTheNextLoopPass) {
  bool alive = false;
  // The test keeps no pointer to either object. The watched one must survive this statement and go
  // only when the message loop runs.
  new TDelayedDestroyer(new TWatched(alive));
  EXPECT_TRUE(alive);
  gui::Application->ProcessMessages();
  EXPECT_FALSE(alive);
}

}  // namespace
