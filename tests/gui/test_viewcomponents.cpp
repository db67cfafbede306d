// View components: captions of document and panel views, button captions, the panel description's
// defaults, caption-changed handlers and key routing; panel frames and the GUI manager's focus
// tracking, offscreen.
#include <gtest/gtest.h>

#include "common/RT_ClientServerInterface.h"
#include "gui/panels/GUIAbstractPanelFrame.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messages.h"
#include "platform/gui/testing/GuiTesting.h"
#include "tests/gui/GUIManagerTestSupport.h"

// The host's translation export, as this test program offers it: the keys a test sets.
namespace gui_caption_host {
// Tests view components against test documents and panels: the captions they build, the panel
// description they answer from, and their routing of keys, then focus tracking across panel
// frames. Captions pass through a stand-alone translation manager, which the exported function
// below hands to the code under test. Translations supplies its answers and AskedKeys logs its
// lookups; both are globals that outlive a test, so the tests clear what they depend on. The
// on-screen tests add a shown form and a current window, because keys and focus need real window
// handles.
std::map<std::string, std::string> Translations;
std::vector<std::string> AskedKeys;

// Answers constant lookups from Translations and reports nothing found for form and property
// queries, so captions are the only texts a test can translate.
class TCaptionTranslations : public ITranslationManager {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, ITranslationManager::IID});
  }
  // The manager is a static object, so the reference count is a fixed 1 and releasing it never
  // destroys it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetTranslatedProperty(const std::string&, const std::string&, std::string&, int32_t& found) override {
    // The comma expression first sets the out parameter and then returns S_OK, a pattern the other
    // one-line answers repeat.
    return found = 0, S_OK;
  }
  HRESULT SetCurrentForm(const std::string&) override { return S_OK; }
  HRESULT FormsDatabaseExists(int32_t& exists) override { return exists = 0, S_OK; }
  HRESULT IsFormTranslated(const std::string&, int32_t& found) override { return found = 0, S_OK; }
  HRESULT GetTranslatedConstant(const std::string& key, const std::string& defaultValue, std::string& value) override {
    AskedKeys.push_back(key);
    // A key without an entry gives back the caller's default, which is why untranslated captions
    // come through unchanged.
    auto it = Translations.find(key);
    value = it == Translations.end() ? defaultValue : it->second;
    return S_OK;
  }
};
TCaptionTranslations Manager;
}  // namespace gui_caption_host

extern "C" void ClientAPI_GetTranslationManager(ITranslationManager** manager) {
  *manager = &gui_caption_host::Manager;
}

namespace {

using ViewComponents = TGUIManagerTest;

struct TCaptionCase {
  const char* Name;
  const char* Kind;
  const char* FileName;
  bool Modified;
  const char* WindowKindClass;  // of the window kind named Kind; empty: none
  const char* Expected;
};

TEST_F(ViewComponents, DocumentViewCaptions) {
  // The star for a modified document appears in the plain case but not for the task list or the
  // web application. The control panel name is cut at its first dot, so Options.cfg.txt gives
  // Options. The view's own text, Form caption, is expected in no case.
  const TCaptionCase cases[] = {
      {"modified", "SCH", "/work/board/a.SchDoc", true, "", "a.SchDoc *"},
      {"unmodified", "SCH", "/work/board/a.SchDoc", false, "", "a.SchDoc"},
      {"task list", "PICKATASK", "/work/Tasks.task", true, "", "Tasks.task"},
      {"web application", "WEBKIND", "name.view", true, "WebApp", "name ()"},
      {"control panel", "PANELKIND", "/work/Options.cfg.txt", false, "ControlPanel", "Options"},
      {"control panel without a dot", "PANELKIND", "/work/Options", false, "ControlPanel", "Options"},
  };
  TServerWindowKind* web = AddWindowKind("Web", "WEBKIND");
  web->AddWindowKindClass("WebApp");
  TServerWindowKind* panel = AddWindowKind("Ctrl", "PANELKIND");
  panel->AddWindowKindClass("ControlPanel");
  for (const TCaptionCase& c : cases) {
    TGuiTestDocument& document = MakeDocument(c.Kind, c.FileName);
    document.Modified = c.Modified;
    TGuiTestView& view = document.AddTestView("Editor", false, "Form caption");
    TViewComponent component(nullptr);
    // Emptied for each case so that the last key checked below cannot come from an earlier one.
    gui_caption_host::AskedKeys.clear();
    component.SetExternalForm(&view);
    EXPECT_EQ(component.BuildCaption(), c.Expected) << c.Name;
    EXPECT_EQ(component.Caption(), c.Expected) << c.Name;
    EXPECT_EQ(component.Document(), &document) << c.Name;
    ASSERT_FALSE(gui_caption_host::AskedKeys.empty()) << c.Name;
    // The lookup key is the prefix plus the finished caption, star included: the first case asks
    // for Common.GuiViewComponentCaption.a.SchDoc * as a whole.
    EXPECT_EQ(gui_caption_host::AskedKeys.back(), std::string("Common.GuiViewComponentCaption.") + c.Expected) << c.Name;
    // Detaches the form while the component still exists; the component goes at the end of this
    // pass.
    component.SetExternalForm(nullptr);
  }
}

TEST_F(ViewComponents, PanelCaptionsCarryTheSuffixAndAreTranslated) {
  TGuiTestDocument& document = MakeDocument("SCH", "/work/a.SchDoc");
  TGuiTestView& docPanel = document.AddTestView("Inspector", true, "Inspector");
  TViewComponent onDocument(nullptr);
  onDocument.SetExternalForm(&docPanel);
  onDocument.SetSuffix(" 2");
  EXPECT_EQ(onDocument.Caption(), "Inspector 2");
  EXPECT_TRUE(onDocument.IsPanel());

  TGuiTestPanel& files = MakePanel("Files", true, "Files");
  // Set before the form is attached. Caption then returns the translation, while BuildCaption
  // keeps returning the untranslated Files.
  gui_caption_host::Translations["Common.GuiViewComponentCaption.Files"] = "Dateien";
  TViewComponent server(nullptr);
  server.SetExternalForm(&files);
  EXPECT_EQ(server.Caption(), "Dateien");
  EXPECT_EQ(server.BuildCaption(), "Files");
  // The map is shared by the whole program, so an entry left here would change the captions in
  // later tests.
  gui_caption_host::Translations.clear();
  server.SetExternalForm(nullptr);
  onDocument.SetExternalForm(nullptr);

  TViewComponent empty(nullptr);
  EXPECT_EQ(empty.BuildCaption(), "");
  EXPECT_TRUE(empty.Name().starts_with("View"));
  TViewComponent next(nullptr);
  EXPECT_NE(empty.Name(), next.Name());
}

TEST_F(ViewComponents, ButtonCaptionsAndDescriptionDefaults) {
  // The first three captions have a shorter button text and match whatever their case; Messages
  // has none and is used as it stands.
  const std::pair<const char*, const char*> captions[] = {
      {"object filter", "Filter"}, {"Navigator", "Navigate"}, {"INSPECTOR", "Inspect"}, {"Messages", "Messages"}};
  for (const auto& [caption, button] : captions) {
    TViewComponent component(nullptr);
    component.SetText(caption);
    EXPECT_EQ(component.ButtonCaption(), button) << caption;
  }
  // No installed server describes this panel, so the answers are defaults: docking allowed both
  // ways, every other property false or empty, and any document kind accepted.
  TGuiTestPanel& undeclared = MakePanel("Undeclared", true, "Undeclared");
  TViewComponent component(nullptr);
  component.SetExternalForm(&undeclared);
  EXPECT_FALSE(component.ServerPanelInfo());
  EXPECT_TRUE(component.CanDockHorizontal());
  EXPECT_TRUE(component.CanDockVertical());
  EXPECT_FALSE(component.ButtonVisible());
  EXPECT_FALSE(component.MultipleCreation());
  EXPECT_EQ(component.Hotkey(), "");
  EXPECT_EQ(component.Category(), "");
  EXPECT_TRUE(component.SupportsDocumentKind("PCB"));
  component.SetButtonVisible(true);  // nothing to store it in
  EXPECT_FALSE(component.ButtonVisible());
  component.SetExternalForm(nullptr);

  auto record = std::make_unique<TServerRecord>();
  record->Name = "Sch";
  record->AddPanelInfo(std::make_unique<TServerPanelInfo>("Declared", "Design", "declared.bmp", "F12", false, false,
                                                          true, "SCH", ""));
  // The record is moved into the installed servers before the form named Declared is attached, and
  // must not be used through this pointer afterwards.
  InstalledServers().AddServer(std::move(record));
  TGuiTestPanel& declared = MakePanel("Declared", true, "Declared");
  TViewComponent described(nullptr);
  described.SetExternalForm(&declared);
  ASSERT_TRUE(described.ServerPanelInfo());
  EXPECT_FALSE(described.CanDockVertical());
  EXPECT_EQ(described.Hotkey(), "F12");
  EXPECT_EQ(described.Category(), "Design");
  EXPECT_FALSE(described.SupportsDocumentKind("PCB"));
  // Here a description exists to hold the flag, so the value set is read back, unlike for the
  // undeclared panel.
  described.SetButtonVisible(true);
  EXPECT_TRUE(described.ButtonVisible());
  EXPECT_FALSE(described.IsHelpPanel());
  described.SetExternalForm(nullptr);
}

TEST_F(ViewComponents, CaptionChangedHandlersRunInOrderAndTheListGoesWithTheLast) {
  TViewComponent component(nullptr);
  std::vector<std::string> calls;
  // Their addresses serve as the keys under which handlers are added and removed; the values do
  // not matter.
  int first = 0, second = 0;
  component.AddCaptionChangedHandler(&first, [&](::TObject* sender) {
    calls.push_back(std::string("first ") + (sender == &component ? "component" : "other"));
  });
  component.AddCaptionChangedHandler(&second, [&](::TObject*) { calls.push_back("second"); });
  component.SetText("New caption");
  EXPECT_EQ(calls, (std::vector<std::string>{"first component", "second"}));
  component.RemoveCaptionChangedHandler(&first);
  EXPECT_TRUE(component.HasCaptionChangedHandlers());
  component.RemoveCaptionChangedHandler(&second);
  EXPECT_FALSE(component.HasCaptionChangedHandlers());
  // Adding after the last removal must start a new list, and the next text change must reach the
  // new handler.
  component.AddCaptionChangedHandler(&first, [&](::TObject*) { calls.push_back("again"); });
  EXPECT_TRUE(component.HasCaptionChangedHandlers());
  component.SetText("Third");
  EXPECT_EQ(calls.back(), "again");
}

// ---- Offscreen: key routing and focus ------------------------------------------------------------

// A window control that records the key notifications it gets and answers them.
class TKeyRecordingControl : public gui::TCustomControl {
 public:
  using gui::TCustomControl::TCustomControl;
  // Records the key and returns without calling the base class, so Answer becomes the result of
  // the notification. Other messages keep their normal handling.
  void Dispatch(gui::TMessage& msg) override {
    if (msg.Msg == gui::CN_KEYDOWN || msg.Msg == gui::CN_SYSKEYDOWN) {
      Keys.push_back(static_cast<int>(msg.WParam));
      msg.Result = Answer;
      return;
    }
    gui::TCustomControl::Dispatch(msg);
  }
  std::vector<int> Keys;
  gui::LRESULT Answer = 0;
};

// A plug-in's panel form whose window is a control of the test.
class TRoutedPanelForm : public TGuiTestPanel {
 public:
  TRoutedPanelForm() : TGuiTestPanel("Routed", true, "Routed") {}
  HRESULT GetHandle(HWND& handle) override { return handle = Window, S_OK; }
  HWND Window = nullptr;
};

class TFocusTestPanelFrame : public TAbstractPanelFrame {
 public:
  TFocusTestPanelFrame(gui::TComponent* owner, std::string name, std::vector<std::string>& looks)
      : TAbstractPanelFrame(owner), FName(std::move(name)), FLooks(looks) {}
  // Frames append to one shared list, so the test sees both which frames were updated and in what
  // order.
  void UpdateLook() override { FLooks.push_back(FName); }
  TViewComponent* CurrentView() override { return View; }
  TViewComponent* View = nullptr;

 private:
  std::string FName;
  std::vector<std::string>& FLooks;
};

class ViewComponentsOnScreen : public TGUIManagerTest {
 protected:
  ViewComponentsOnScreen() {
    Form.SetBounds(0, 0, 400, 300);
    Form.Show();
    NewCurrentWindow(AddToolsLayout());
  }
  gui::TForm Form{nullptr};
};

TEST_F(ViewComponentsOnScreen, BoundKeysRunTheirCommandAndOthersReachTheFocusThenTheForm) {
  auto* system = new TPLTree("SystemLevel", true);
  auto* launcher = new TProcessLauncher("SaveAll", true);
  launcher->AssignServerCommand("Sch:SaveAll");
  launcher->ShortCut1().SetText("F2");
  auto* link = new TPLLink("SystemSaveAll", true);
  // The link refers to the launcher by its name, SaveAll, and the tree holds the link rather than
  // the launcher itself.
  link->ProcessLauncherID = "SaveAll";
  system->Container.push_back(link);

  auto* view = new TViewComponent(&Form);
  view->SetParent(&Form);
  auto* formWindow = new TKeyRecordingControl(view);
  formWindow->SetParent(view);
  // A child of the form and not of the view, so a key sent to the view can arrive here only by
  // being routed to the focus.
  auto* focused = new TKeyRecordingControl(&Form);
  focused->SetParent(&Form);
  focused->SetBounds(0, 250, 50, 20);
  focused->TabStop = true;
  TRoutedPanelForm panelForm;
  view->SetExternalForm(&panelForm);  // makes the view's window (and its children's) anew
  // Taken after SetExternalForm, because that call remakes the windows and an earlier handle would
  // no longer be valid.
  panelForm.Window = formWindow->Handle();
  focused->SetFocus();
  gui::test::PumpPending();

  // The result 1 marks the key as handled: F2 is bound, so its command is sent and neither control
  // is notified.
  EXPECT_EQ(view->Perform(gui::CN_KEYDOWN, 0x71, 0), 1);  // F2
  ASSERT_EQ(Client.Sent.size(), 1u);
  EXPECT_TRUE(Client.Sent[0].starts_with("Sch:SaveAll|"));
  EXPECT_TRUE(focused->Keys.empty());
  EXPECT_TRUE(formWindow->Keys.empty());

  // A nonzero answer from the focused control ends the routing, so the form's window does not see
  // A.
  focused->Answer = 1;
  EXPECT_EQ(view->Perform(gui::CN_KEYDOWN, 'A', 0), 1);
  EXPECT_EQ(focused->Keys, std::vector<int>{'A'});
  EXPECT_TRUE(formWindow->Keys.empty());
  // With 0 the key goes on to the form's window, so B is recorded by both, and the final result 0
  // leaves it unhandled.
  focused->Answer = 0;
  EXPECT_EQ(view->Perform(gui::CN_SYSKEYDOWN, 'B', 0), 0);
  EXPECT_EQ(focused->Keys, (std::vector<int>{'A', 'B'}));
  EXPECT_EQ(formWindow->Keys, std::vector<int>{'B'});
  // panelForm is local to this test while the view belongs to the fixture's form, so the view must
  // let go of it first.
  view->SetExternalForm(nullptr);
}

TEST_F(ViewComponentsOnScreen, FocusMovesBetweenPanelFramesUnderTheLock) {
  std::vector<std::string> looks;
  auto* frameA = new TFocusTestPanelFrame(&Form, "A", looks);
  frameA->SetParent(&Form);
  frameA->SetBounds(0, 0, 200, 200);
  auto* frameB = new TFocusTestPanelFrame(&Form, "B", looks);
  frameB->SetParent(&Form);
  frameB->SetBounds(200, 0, 200, 200);
  auto* inA = new TKeyRecordingControl(frameA);
  inA->SetParent(frameA);
  inA->TabStop = true;
  auto* inB = new TKeyRecordingControl(frameB);
  inB->SetParent(frameB);
  inB->TabStop = true;
  TGuiTestPanel& shown = MakePanel("Messages", true, "Messages");
  auto* viewB = new TViewComponent(frameB);
  viewB->SetParent(frameB);
  viewB->SetExternalForm(&shown);
  frameB->View = viewB;

  inA->SetFocus();
  gui::test::PumpPending();
  EXPECT_EQ(looks, std::vector<std::string>{"A"});
  EXPECT_TRUE(frameA->IsFocused());
  looks.clear();

  // The lock counts: two calls with -1 need two calls with 0. Focus moves to B in between, yet no
  // look changes until the second release, which updates A, the frame left, and then B.
  ASSERT_EQ(Object->LockFocus(-1), S_OK);
  ASSERT_EQ(Object->LockFocus(-1), S_OK);
  inB->SetFocus();
  gui::test::PumpPending();
  ASSERT_EQ(Object->LockFocus(0), S_OK);
  EXPECT_TRUE(looks.empty());
  ASSERT_EQ(Object->LockFocus(0), S_OK);
  EXPECT_EQ(looks, (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(frameB->IsFocused());
  EXPECT_FALSE(frameA->IsFocused());
  std::string focusedView;
  EXPECT_EQ(Object->GetFocusedViewName(focusedView), S_OK);
  EXPECT_EQ(focusedView, "Messages");

  looks.clear();
  // A theme change updates the frame that receives it even though that frame no longer has the
  // focus.
  frameA->Perform(gui::WM_THEMECHANGED, 0, 0);
  EXPECT_EQ(looks, std::vector<std::string>{"A"});
  // Detached before the delete, because frameB owns viewB and takes it along.
  viewB->SetExternalForm(nullptr);
  delete frameB;  // the last focused frame: the manager forgets it
  looks.clear();
  // A remembered pointer to the deleted frame would be used here; the empty list shows that no
  // frame is updated.
  ASSERT_EQ(Object->FocusChanged(), S_OK);
  EXPECT_TRUE(looks.empty());
}

}  // namespace
