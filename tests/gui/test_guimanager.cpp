// The GUI manager's registries, windows, documents, status commands and notifications, against the
// document-window double.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "api/Api.h"
#include "api/ClientAPIObject.h"
#include "gui/MainThreadQueue.h"
#include "platform/SafeCall.h"
#include "gui/GUIManagerPrivate.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/SystemInfo.h"
#include "platform/Threads.h"
#include "platform/WaitEvents.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Winapi.h"
#include "tests/gui/GUIManagerTestSupport.h"

namespace {

using GUIManagerCore = TGUIManagerTest;

// Makes a visible panel layout of that name in a tools layout of the current workspace layout.
void AddVisiblePanelLayout(TToolsLayout* layout, const std::string& name) {
  // The created flag only satisfies the call and is dropped. The layout is then looked up by the
  // same name and used unchecked, so the lookup depends on AddToDefaultFrame having run first.
  bool created = false;
  layout->AddToDefaultFrame(name, created);
  layout->GetPanelLayoutByViewName(name)->Visible = true;
}

// The interface keeps every operation in its slot: slot 7 hands out nothing, and the operations after
// it are where the servers' calls expect them (slot 8 the current window, 9 a document's window).
TEST_F(GUIManagerCore, TheSlotThatOnceHandedOutTheManagerAnswersNothingAndTheOthersKeepTheirPlaces) {
  // Starts as a non-null value, so the null found afterwards proves that the call wrote its out
  // parameter and did not merely return E_NOTIMPL.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(Manager->ReservedSlot7(&object), E_NOTIMPL);
  EXPECT_EQ(object, nullptr);
  using TSlot7 = HRESULT (IClientGUIManager::*)(void**);
  using TSlot8 = HRESULT (IClientGUIManager::*)(IDocumentWindow*&);
  // The spelled-out member types pin the signatures too: a changed parameter list in either
  // operation stops this test from compiling.
  const TSlot7 slot7 = &IClientGUIManager::ReservedSlot7;
  const TSlot8 slot8 = &IClientGUIManager::GetCurrentDocumentForm;
  // A virtual member pointer of the Itanium ABI holds 1 + the slot's byte offset in its vtable.
  uintptr_t offset7 = 0, offset8 = 0;
  // A member pointer is wider than one word, so only its first word, which holds the slot
  // encoding, is copied out.
  std::memcpy(&offset7, &slot7, sizeof offset7);
  std::memcpy(&offset8, &slot8, sizeof offset8);
  // With 8-byte pointers, slot 7 is encoded as 7 * 8 + 1 = 57, and (57 - 1) / 8 gives 7 again.
  EXPECT_EQ((offset7 - 1) / sizeof(void*), 7u);
  // The added 1 is in both values and cancels out: 65 - 57 = 8, one pointer, so the two operations
  // are direct neighbours.
  EXPECT_EQ(offset8 - offset7, sizeof(void*));
}

// Two panels of one name can live side by side only when a visible panel layout of that name
// exists. The second then gets a number in both its view name and its caption.
TEST_F(GUIManagerCore, DuplicatePanelNamesAreNumberedWhileTheirLayoutIsVisible) {
  TToolsLayout* layout = AddToolsLayout({}, true);
  // This visible layout is what lets the second AddServerView succeed; without it the duplicate is
  // refused, as the next test shows.
  AddVisiblePanelLayout(layout, "X");
  NewCurrentWindow(layout);
  NewCurrentWindow(layout);
  // Both panels carry the same view name and the same caption, so whatever tells them apart later
  // was added by the manager.
  TGuiTestPanel& first = MakePanel("X", true, "Files");
  TGuiTestPanel& second = MakePanel("X", true, "Files");

  ASSERT_EQ(Manager->AddServerView(&first), S_OK);
  ASSERT_EQ(Manager->AddServerView(&second), S_OK);
  // The first panel keeps the plain name "X"; the second is filed under the base name, a space and
  // the number 1.
  TViewComponent* numbered = Object->FindServerViewComponent("X 1");
  ASSERT_TRUE(numbered);
  // The base name stays unnumbered, so a duplicate can still be traced to the name its panel
  // reported.
  EXPECT_EQ(numbered->BaseName(), "X");
  EXPECT_EQ(numbered->ViewName(), "X 1");
  EXPECT_TRUE(numbered->IsDuplicate());
  EXPECT_EQ(numbered->BuildCaption(), "Files 1");
  EXPECT_EQ(numbered->ServerView(), &second);
  // The startup screen gets the unnumbered name both times, although the second view ends up as "X
  // 1".
  EXPECT_EQ(StartupScreenMessages(), (std::vector<std::string>{"Adding View: X", "Adding View: X"}));
  for (const char* window : {"W1", "W2"}) {
    const auto lines = Factory.LogOf(window);
    // Each of the two registrations rebuilds the buttons once in each window, which makes two
    // lines per window, also in W1, which is not the current one.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "RebuildPanelButtons"), 2) << window;
  }
  // The lower-case "x 1" finds "X 1", so the lookup ignores case. True comes back as -1, not 1.
  int32_t registered = 0;
  EXPECT_EQ(Manager->IsServerViewRegistered("x 1", registered), S_OK);
  EXPECT_EQ(registered, -1);
}

TEST_F(GUIManagerCore, ADuplicateWithoutVisibleLayoutIsRefusedAndTheFirstStays) {
  // The tools layout holds no panel layout for "X", which is the one difference in set-up that
  // turns the duplicate into an error.
  AddToolsLayout();
  TGuiTestPanel& first = MakePanel("X", true);
  TGuiTestPanel& second = MakePanel("X", true);
  ASSERT_EQ(Manager->AddServerView(&first), S_OK);
  EXPECT_TRUE(Failed(Manager->AddServerView(&second)));
  // The failure code alone does not say which view was refused; the text left in the thread's
  // error information has to name it.
  std::string source, message;
  ASSERT_TRUE(TakeThreadErrorInfo(source, message));
  EXPECT_NE(message.find("X"), std::string::npos) << message;
  // The refused panel leaves no trace: the count stays at one, and the name still leads to the
  // first object.
  EXPECT_EQ(Object->ServerViewCount(), 1);
  ComPtr<IServerView> found;
  EXPECT_EQ(Manager->FindServerView("x", found.Put()), S_OK);
  EXPECT_EQ(found.Get(), &first);
}

TEST_F(GUIManagerCore, ANonPanelServerViewShowsTheErrorBoxAndIsNotRegistered) {
  std::vector<TMessageBoxRequest> boxes;
  // The replacement back end records the request and answers 1 at once, so no real dialog waits
  // for a user during the run.
  SetMessageBoxBackEnd([&](const TMessageBoxRequest& request) {
    boxes.push_back(request);
    return 1;
  });
  // The second argument is false, which makes this view something other than a panel.
  TGuiTestPanel& editor = MakePanel("Editor", false);
  // The call reports S_OK although nothing is registered. A caller can't learn of the rejection
  // from the result, so the test looks at the box and the count.
  EXPECT_EQ(Manager->AddServerView(&editor), S_OK);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Message, "Zeb Error: Non-panel server views are not currently supported.");
  EXPECT_EQ(Object->ServerViewCount(), 0);
}

TEST_F(GUIManagerCore, RemovingAServerViewHidesItsPanelAndTellsTheOwnerModule) {
  TFakeDocumentWindow& window = NewCurrentWindow(AddToolsLayout());
  TGuiTestPanel& panel = MakePanel("Files", true);
  ASSERT_EQ(Manager->AddServerView(&panel), S_OK);
  // A separate object that was never registered, with the name in other case. Removal therefore
  // has to match by name without regard to case, not by object identity.
  TGuiTestPanel sameName("FILES", true);
  EXPECT_EQ(Manager->RemoveServerViewByName(&sameName), S_OK);
  EXPECT_EQ(Object->ServerViewCount(), 0);
  // The window is asked to hide "FILES", the spelling of the object passed in, not the "Files"
  // under which the panel was registered.
  const auto lines = Factory.LogOf(window.Name);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "HidePanel FILES"), lines.end());
}

TEST_F(GUIManagerCore, DocumentsWithoutEditorViewsAreNeitherRegisteredNorPlaced) {
  TFakeDocumentWindow& window = NewCurrentWindow(AddToolsLayout());
  TGuiTestDocument& panelsOnly = MakeDocument("SCH", "/work/a.SchDoc");
  // The document's single view is a panel, so it has no editor view that a window could place.
  panelsOnly.AddTestView("Inspector", true);
  IDocumentWindow* holder = nullptr;
  TDocumentViewComponents* entry = nullptr;
  // A document with nothing to place is not an error: the result is S_OK, and the null entry is
  // the sign that no registration took place.
  EXPECT_EQ(Manager->RegisterDocument(&panelsOnly, holder, entry), S_OK);
  EXPECT_FALSE(entry);
  // ShowDocument follows the same rule, so the current window stays without documents and no entry
  // appears as a side effect.
  EXPECT_EQ(Manager->ShowDocument(&panelsOnly), S_OK);
  EXPECT_TRUE(window.Documents.empty());
  EXPECT_EQ(Object->DocumentEntryCount(), 0);
}

TEST_F(GUIManagerCore, AShownDocumentGoesToTheWindowOfItsKindWhenRemembered) {
  // The general layout names no document kind, while the other is tied to "SCH". The current
  // window uses the general one, so the document has to leave it to reach its own kind.
  TToolsLayout* general = AddToolsLayout({}, true);
  TToolsLayout* schematic = AddToolsLayout({"SCH"});
  // Puts a leftover document into the layout's saved tree, so that the later IsEmpty check can
  // show that making the window cleared it.
  schematic->FormLayout.TopDocumentNode->AddDocument("/work/old.SchDoc", "", "");
  TFakeDocumentWindow& current = NewCurrentWindow(general);
  TGuiTestDocument& document = MakeDocument("SCH", "/work/a.SchDoc");
  document.AddTestView("Editor", false);
  document.AddTestView("Inspector", true);

  // Must be set before ShowDocument, which takes the preference into account when it picks the
  // target window.
  GetSystemPreferences().RememberFormForDocKind = true;
  ASSERT_EQ(Manager->ShowDocument(&document), S_OK);
  // No open window used the schematic layout, so a second one was made for it: index 0 is the
  // current window and index 1 the new one.
  ASSERT_EQ(Factory.Windows.size(), 2u);
  TFakeDocumentWindow& made = Factory.Window(1);
  EXPECT_EQ(made.Layout, schematic);
  EXPECT_EQ(made.Documents, std::vector<IServerDocument*>{&document});
  EXPECT_TRUE(schematic->FormLayout.TopDocumentNode->IsEmpty());
  EXPECT_TRUE(document.Shown);
  EXPECT_TRUE(current.Documents.empty());
  const auto lines = Factory.LogOf("W2");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Show"), lines.end());  // not the current window

  // Showing also registered the document, and its two views were sorted by type: "Editor" among
  // the editor views and "Inspector" among the panel views.
  TDocumentViewComponents* entry = Object->FindDocumentEntry(&document);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->EditorViews().size(), 1u);
  EXPECT_EQ(entry->PanelViews().size(), 1u);

  ASSERT_EQ(Manager->ShowDocument(&document), S_OK);  // shown again: its window activates it
  EXPECT_EQ(Factory.LogOf("W2").back(), "ActivateDocument");
}

TEST_F(GUIManagerCore, WithoutTheRememberedKindTheCurrentWindowTakesTheDocument) {
  // A layout for "SCH" exists here as well, so only the preference can explain why it is not used.
  AddToolsLayout({"SCH"});
  TFakeDocumentWindow& current = NewCurrentWindow(AddToolsLayout({}, true));
  TGuiTestDocument& document = MakeDocument("SCH", "/work/a.SchDoc");
  document.AddTestView("Editor", false);
  GetSystemPreferences().RememberFormForDocKind = false;
  ASSERT_EQ(Manager->ShowDocument(&document), S_OK);
  // No window was added for the kind; W1 is still the only one and holds the document.
  EXPECT_EQ(Factory.Windows.size(), 1u);
  EXPECT_EQ(current.Documents, std::vector<IServerDocument*>{&document});
  EXPECT_EQ(Factory.LogOf("W1").back(), "UpdateHiddenDocumentsButton");

  // Removal undoes both halves of showing: the window gives up the document, and the manager drops
  // its entry.
  EXPECT_EQ(Manager->RemoveDocument(&document), S_OK);
  EXPECT_TRUE(current.Documents.empty());
  EXPECT_EQ(Object->DocumentEntryCount(), 0);
}

TEST_F(GUIManagerCore, RemovingWindowsMovesTheCurrentOneAndTheLastEndsTheApplication) {
  // The application object outlives this test, so its terminated flag is cleared here and again at
  // the end. Otherwise a quit from one test would show up in another.
  gui::Application->ResetTerminated();
  TToolsLayout* layout = AddToolsLayout();
  TFakeDocumentWindow& first = NewCurrentWindow(layout);
  // Each NewCurrentWindow call makes its window the current one, so the second is current when it
  // is removed and the manager has to fall back to the first.
  TFakeDocumentWindow& second = NewCurrentWindow(layout);
  IDocumentWindow* current = nullptr;
  ASSERT_EQ(Manager->RemoveDocumentForm(&second), S_OK);
  Manager->GetCurrentDocumentForm(current);
  EXPECT_EQ(current, &first);
  EXPECT_FALSE(gui::Application->Terminated());
  // With the last window gone there is nothing to fall back to: the current window becomes null
  // and a quit is requested.
  ASSERT_EQ(Manager->RemoveDocumentForm(&first), S_OK);
  Manager->GetCurrentDocumentForm(current);
  EXPECT_EQ(current, nullptr);
  gui::Application->ProcessMessages();  // the loop meets the quit request
  EXPECT_TRUE(gui::Application->Terminated());
  gui::Application->ResetTerminated();
}

// The status commands reach every window or the current one; complex operations nest.
TEST_F(GUIManagerCore, StatusCommands) {
  // Two windows are needed to tell the commands for every window from those for the current one,
  // which is W2.
  TToolsLayout* layout = AddToolsLayout();
  NewCurrentWindow(layout);
  NewCurrentWindow(layout);  // current
  struct TCase {
    int32_t Index;
    const char* Text;
    std::vector<std::string> Expected;  // the log lines this call adds
  };
  // The rows run in order and share state. For the nested operations the count goes 0, 1, 2 on the
  // two -8 rows, then 1 and 0 on the first two -9 rows; only the steps from 0 to 1 and from 1 to 0
  // reach the window.
  const TCase cases[] = {
      {2, "ready", {"W2:SetStatusBarText 2 ready"}},
      {-1, "", {"W1:ResetStatusBar", "W2:ResetStatusBar"}},
      {-3, "", {"W1:PushStatusBar", "W2:PushStatusBar"}},
      {-4, "", {"W1:PopStatusBar", "W2:PopStatusBar"}},
      {-5, "Loading", {"W2:StartProgressBar Loading"}},
      {-7, "", {"W2:StepProgressBar"}},
      {-6, "", {"W2:StopProgressBar"}},
      {-8, "Outer", {"W2:BeginComplexOperation Outer"}},
      {-8, "Inner", {}},
      {-9, "", {}},
      {-9, "", {"W2:EndComplexOperation"}},
      {-9, "", {}},  // no operation runs: nothing, and the count stays at 0
      {-10, "Wait", {"W2:BeginUndeterminedOperation Wait"}},
      {-11, "", {"W2:EndUndeterminedOperation"}},
      {-2, "", {}},
  };
  for (const TCase& c : cases) {
    // The log keeps growing, so its size before the call marks where this row's own lines begin.
    // An empty Expected thus checks that the call added nothing.
    const size_t before = Factory.Log.size();
    EXPECT_EQ(Object->SetStatusBarText(c.Index, c.Text), S_OK);
    EXPECT_EQ(std::vector<std::string>(Factory.Log.begin() + static_cast<long>(before), Factory.Log.end()), c.Expected)
        << c.Index << " " << c.Text;
  }
  // After the balanced calls and the surplus -9 the manager must report that no operation is
  // running.
  int32_t running = 0;
  EXPECT_EQ(Manager->IsComplexOperationRunning(running), S_OK);
  EXPECT_EQ(running, 0);
  std::string text;
  // An index that is not negative addresses a text field instead of a command, and the text set
  // there can be read back under the same index.
  EXPECT_EQ(Object->SetStatusBarText(5, "done"), S_OK);
  EXPECT_EQ(Object->GetStatusBarText(5, text), S_OK);
  EXPECT_EQ(text, "done");
}

TEST_F(GUIManagerCore, TitleBarMessageJoinsLinesAndIgnoresTheSameTextInOtherCase) {
  NewCurrentWindow(AddToolsLayout());
  // The pair of carriage return and line feed becomes one space, which keeps the message on the
  // single line of a title bar.
  ASSERT_EQ(Manager->SetTitleBarErrorMessage("Licence expired\r\nSave your work"), S_OK);
  std::string message;
  Manager->GetTitleBarErrorMessage(message);
  EXPECT_EQ(message, "Licence expired Save your work");
  EXPECT_EQ(Factory.LogOf("W1").back(), "UpdateCaption");
  // The same words in capitals count as unchanged, so no window is asked to redraw its caption and
  // the log keeps its size.
  const size_t before = Factory.Log.size();
  ASSERT_EQ(Manager->SetTitleBarErrorMessage("LICENCE EXPIRED SAVE YOUR WORK"), S_OK);
  EXPECT_EQ(Factory.Log.size(), before);
}

TEST_F(GUIManagerCore, WithoutAWindowEveryCurrentWindowRequestDoesNothing) {
  // Both start at -1, which also means true, so a 0 afterwards shows that the calls wrote an
  // answer even with no window to ask.
  int32_t found = -1, active = -1;
  EXPECT_EQ(Object->FindKeyBinding('A', 0, 0, -1, found), S_OK);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(Manager->IsBarActive("Menu", active), S_OK);
  EXPECT_EQ(active, 0);
  // Beginning a complex operation without a window still succeeds, so callers need not check for a
  // window first.
  EXPECT_EQ(Object->SetStatusBarText(-8, "x"), S_OK);
  EXPECT_EQ(Manager->Customize(), S_OK);
  // Begins as a non-null handle, to show that the call resets it to null when there is no window.
  HWND handle = reinterpret_cast<HWND>(1);
  EXPECT_EQ(Object->GetCurrentDocumentFormHandle(handle), S_OK);
  EXPECT_EQ(handle, nullptr);
  EXPECT_TRUE(Factory.Log.empty());
}

TEST_F(GUIManagerCore, BulkRequestsReachEveryWindowInCreationOrder) {
  TToolsLayout* layout = AddToolsLayout();
  NewCurrentWindow(layout);
  NewCurrentWindow(layout);
  // Drops whatever making the windows has logged, because the check below compares the whole log.
  Factory.Log.clear();
  // Each request finishes with W1 before it goes on to W2, and the next request starts only after
  // that, so the expected lines come in pairs.
  EXPECT_EQ(Manager->StartBulkClose(), S_OK);
  EXPECT_EQ(Manager->SetUseShadow(-1), S_OK);
  EXPECT_EQ(Manager->DisableInterface(), S_OK);
  // The first argument, 0, selects the command status bar, as the log lines and the stored
  // preference show; -1 turns it on.
  EXPECT_EQ(Manager->SetStatusBarVisible(0, -1), S_OK);
  EXPECT_EQ(Factory.Log, (std::vector<std::string>{"W1:StartBulkClose", "W2:StartBulkClose", "W1:UseShadow on",
                                                   "W2:UseShadow on", "W1:DisablePanelFrames", "W2:DisablePanelFrames",
                                                   "W1:SetStatusBarVisible command on",
                                                   "W2:SetStatusBarVisible command on"}));
  // Besides telling the windows, the manager keeps the disabled state itself, and the status bar
  // call also stores its value in the system preferences.
  EXPECT_TRUE(Object->InterfaceDisabled());
  EXPECT_TRUE(GetSystemPreferences().CommandStatusBarVisible);
  // The preferences are shared by the whole process, so the value is turned off again for the
  // tests that follow.
  GetSystemPreferences().CommandStatusBarVisible = false;
}

// ---- The application's null message --------------------------------------------------------------

class TQueuedGuiCall : public IThreadSynchronize {
 public:
  // The event handle belongs to the call object, so the object has to outlive the worker that may
  // still use the handle.
  ~TQueuedGuiCall() { CloseHandle(Signal); }
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IThreadSynchronize::IID});
  }
  // The object lives on the test's stack, so the reference counts are fixed and a Release can't
  // delete it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT RunSynchronized() override {
    Ran = true;
    return S_OK;
  }
  HRESULT AfterRunSynchronized() override { return S_OK; }
  HRESULT GetSourceThreadID(uint32_t& threadId) override {
    threadId = Source;
    return S_OK;
  }
  HRESULT GetSignalHandle(HANDLE& handle) override {
    handle = Signal;
    return S_OK;
  }
  // Set by the worker and open to questions from the main thread through GetSourceThreadID, hence
  // atomic.
  std::atomic<uint32_t> Source{0};
  HANDLE Signal = CreateEvent(false, false);
  std::atomic<bool> Ran{false};
};

TEST_F(GUIManagerCore, ACallQueuedFromAnotherThreadRunsWhenItsNullMessageArrives) {
  // Empties the queue, so that a null message left from earlier is not taken for the one the
  // worker sends.
  gui::Application->ProcessMessages();
  TQueuedGuiCall call;
  std::thread worker([&] {
    // The source thread has to be known before the call is queued, since it can be asked for from
    // then on.
    call.Source = GetCurrentThreadId();
    SynchronizeWithMainThread(&call);
  });
  // The worker wakes the loop with a null message; only messages are handled here, no idle pass.
  // A loaded machine may start the worker late: wait for it by the clock, not by a count.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!call.Ran && std::chrono::steady_clock::now() < deadline) {
    gui::TMsg msg;
    // PeekMessage returns at once when the queue is empty, so the loop gets back to its deadline;
    // a blocking read could hang if the worker's message failed to come.
    if (gui::PeekMessage(msg, nullptr, 0, 0, gui::PM_REMOVE)) {
      bool handled = false;
      // The message goes straight to the manager's handler, so the queued call can only have run
      // through that path.
      Object->ApplicationMessage(msg, handled);
      if (msg.message == gui::WM_NULL) {
        EXPECT_TRUE(handled);
      }
    } else {
      std::this_thread::yield();
    }
  }
  // A plain EXPECT, because returning from here with the worker still joinable would end the whole
  // process.
  EXPECT_TRUE(call.Ran);
  // Never leave the worker waiting for the main thread.
  if (!call.Ran) RunPendingSynchronizations();
  // The worker uses the call object by reference, so it must finish before that object is
  // destroyed at the end of the test.
  worker.join();
}

// ---- Notifications --------------------------------------------------------------------------------

class TGuiSystemNotification : public ISystemNotification {
 public:
  explicit TGuiSystemNotification(int32_t code) : Code(code) {}
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, INotification::IID, ISystemNotification::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  // The comma expression stores the code first and then yields S_OK as the result.
  HRESULT GetCode(int32_t& code) override { return code = Code, S_OK; }
  int32_t Code;
};

TEST_F(GUIManagerCore, SystemNotificationOneRefreshesNavigationBarsAndDocumentBars) {
  TServerWindowKind* kind = AddWindowKind("SchServer", "SCH");
  TToolsLayout* layout = AddToolsLayout();
  layout->FormLayout.IsActive = true;
  NewCurrentWindow(layout);
  Factory.Log.clear();
  // Set before the notification is sent, because the refresh works from the preference's value at
  // that moment.
  GetSystemPreferences().BuiltInNavigationBar = false;
  TGuiSystemNotification notification(1);
  ASSERT_EQ(Object->HandleNotification(&notification), S_OK);
  // With the built-in navigation bar off, the refresh leaves the "TBNavigation" bar available for
  // the document kind.
  EXPECT_TRUE(kind->GetIsBarAvailable("TBNavigation"));
  EXPECT_EQ(Factory.Log, (std::vector<std::string>{"W1:UpdateNavigationTarget", "W1:UpdateDocumentBars preferences",
                                                   "W1:UpdateAllBars"}));
  // Another code must leave the windows alone, which shows that the refresh hangs on code 1 and
  // not on any system notification.
  TGuiSystemNotification other(2);
  Factory.Log.clear();
  ASSERT_EQ(Object->HandleNotification(&other), S_OK);
  EXPECT_TRUE(Factory.Log.empty());
}

// The design workspace as the product server would give it: a focused project and the project
// that holds one file.
class TGuiTestProject : public IZebProject {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IZebProject::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
};

class TGuiTestWorkspace : public IZebWorkSpace {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IZebWorkSpace::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  // Hands out the address of a member, so the project lives exactly as long as the workspace; its
  // fixed reference counts make a ComPtr's Release harmless.
  HRESULT GetFocusedProject(IZebProject** project) override {
    *project = &Project;
    return S_OK;
  }
  // Records each question, so a test can count how often the manager asked. A file outside the
  // project gives a null project together with S_OK, not an error.
  HRESULT GetProjectOfFile(const std::string& fileName, IZebProject** project) override {
    Asked.push_back(fileName);
    *project = fileName == ProjectFile ? &Project : nullptr;
    return S_OK;
  }
  TGuiTestProject Project;
  std::string ProjectFile;
  std::vector<std::string> Asked;
};

class TGuiDocumentNotification : public IDocumentNotification {
 public:
  // The document is only borrowed and has to outlive the notification.
  TGuiDocumentNotification(int32_t code, IServerDocument* document) : Code(code), Document(document) {}
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, INotification::IID, IDocumentNotification::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetCode(int32_t& code) override { return code = Code, S_OK; }
  HRESULT GetServerDocument(IServerDocument** document) override {
    *document = Document;
    return S_OK;
  }
  HRESULT GetOldFileName(std::string& fileName) override { return fileName.clear(), S_OK; }
  int32_t Code;
  IServerDocument* Document;
};

TEST_F(GUIManagerCore, DocumentNotificationsRecomputeCategoriesForProjectFiles) {
  TGuiTestWorkspace workspace;
  workspace.ProjectFile = "/work/in.SchDoc";
  Client.Workspace = &workspace;
  NewCurrentWindow(AddToolsLayout());
  TGuiTestDocument& inProject = MakeDocument("SCH", "/work/in.SchDoc");
  TGuiTestDocument& loose = MakeDocument("SCH", "/work/loose.SchDoc");
  struct TCase {
    int32_t Code;
    TGuiTestDocument* Document;
    // For codes 1 and 19 the outcome depends on the project: in.SchDoc triggers an update, while
    // loose.SchDoc with code 1 does not. Code 9 updates even for the loose file, and code 2 does
    // nothing even for the project file.
    bool Recomputed;
  } const cases[] = {{1, &inProject, true}, {19, &inProject, true}, {1, &loose, false}, {9, &loose, true}, {2, &inProject, false}};
  for (const TCase& c : cases) {
    Factory.Log.clear();
    TGuiDocumentNotification notification(c.Code, c.Document);
    ASSERT_EQ(Object->HandleNotification(&notification), S_OK);
    // Turns the log comparison into a yes or no, so one line covers both kinds of row: exactly one
    // UpdateDocumentBars line, or anything else.
    EXPECT_EQ(Factory.Log == std::vector<std::string>{"W1:UpdateDocumentBars"}, c.Recomputed) << c.Code << " " << c.Document->FileName;
  }
  // The first three rows ask once each, which makes 3; the rows with codes 9 and 2 are settled
  // without the workspace.
  EXPECT_EQ(workspace.Asked.size(), 3u);  // codes 1 and 19 only
  ComPtr<IZebProject> project;
  EXPECT_EQ(Manager->GetCurrentProject(project.Put()), S_OK);
  EXPECT_EQ(project.Get(), &workspace.Project);
  // The workspace is a local variable, so the client must let go of it before the test ends.
  Client.Workspace = nullptr;
}

}  // namespace

// The exports of three window preferences make the open windows apply the value; the interface
// object's setters only store it.
TEST_F(GUIManagerCore, WindowPreferenceExportsReachEveryWindowAndTheObjectOnlyStores) {
  TSystemPreferences& prefs = GetSystemPreferences();
  // The exports below change preferences shared by the process, so the old values are kept here
  // and put back at the end.
  const bool shadow = prefs.UseShadow, path = prefs.PathInTitleBar, tabs = prefs.HideBinderViewTabs;
  NewCurrentWindow(AddToolsLayout());
  NewCurrentWindow(AddToolsLayout());
  struct TCase {
    std::function<void()> Call;
    std::string Line;
  };
  // The shadow line carries the new value, while the other two only tell the window to refresh.
  const TCase cases[] = {
      {[] { ClientAPI_SetPrefUseShadow(false); }, "UseShadow off"},
      {[] { ClientAPI_SetPrefPathInTitleBar(true); }, "UpdateCaption"},
      {[] { ClientAPI_SetPrefHideBinderViewTabs(true); }, "UpdateHideBinderViewTabs"},
  };
  for (const TCase& c : cases) {
    c.Call();
    // The newest line of each window's log must come from this call, and it has to be there for W1
    // as well, although W2 is the current window.
    EXPECT_EQ(Factory.LogOf("W1").back(), c.Line);
    EXPECT_EQ(Factory.LogOf("W2").back(), c.Line);
  }
  EXPECT_FALSE(prefs.UseShadow);
  EXPECT_TRUE(prefs.PathInTitleBar);
  EXPECT_TRUE(prefs.HideBinderViewTabs);

  TClientAPI object;
  const size_t before = Factory.Log.size();
  // Each setter gets the opposite of what its export stored, so a stored value would differ from
  // the earlier one while the log must not grow.
  EXPECT_EQ(object.SetPrefUseShadow(true), S_OK);
  EXPECT_EQ(object.SetPrefPathInTitleBar(false), S_OK);
  EXPECT_EQ(object.SetPrefHideBinderViewTabs(false), S_OK);
  EXPECT_EQ(Factory.Log.size(), before);
  EXPECT_TRUE(prefs.UseShadow);
  prefs.UseShadow = shadow;
  prefs.PathInTitleBar = path;
  prefs.HideBinderViewTabs = tabs;
}
