// Server actions: one per launcher and form, refreshed from the launcher, updated from the command's
// state, launching with the reserved parameters; the shared image list; the bar-item register.
#include <gtest/gtest.h>

#include <filesystem>

#include "bars/manager/XPBarItems.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPBarsModule.h"
#include "bars/manager/XPItemControls.h"
#include "catalog/FormActions.h"
#include "gui/commands/PLControls.h"
#include "platform/gui/Menus.h"
#include "tests/client/RoutingTestSupport.h"
#include "tests/support/FakeDocumentWindow.h"

namespace serveractions {

// A document form: a form that is a document window, with its bar manager.
class TDocForm : public gui::TForm, public TFakeDocumentWindow {
 public:
  // The log is taken by reference and handed to the fake window, so it must outlive the form. The
  // bar manager gets the form as its owner and is not deleted here.
  explicit TDocForm(std::vector<std::string>& log) : gui::TForm(nullptr), TFakeDocumentWindow("Form", log) {
    Manager = new xpbars::TxpBarManager(this);
  }
  xpbars::TxpBarManager* Manager;
};

// A bar item that records what its action tells it.
class TProbeItem : public xpbars::TxpBarButton, public IPLBarItem {
 public:
  using TxpBarButton::TxpBarButton;
  // Answers two interfaces with the same pointer and clears the result for the rest. The comma
  // operator stores the pointer first and then yields the status to return.
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (iid == IPLBarItem::IID || iid == IInterface::IID) return *obj = static_cast<IPLBarItem*>(this), S_OK;
    return *obj = nullptr, E_NOINTERFACE;
  }
  // The counts are constant because references do not control this object's life: it belongs to
  // the owner passed to its constructor, and a Release must not free it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  // Null is recorded like any other value, so an unbinding appears as a nullptr entry after the
  // action.
  HRESULT SetServerAction(TCustomServerAction* action) override {
    Bound.push_back(action);
    return S_OK;
  }
  HRESULT ExtraStateChanged(const std::string& state) override {
    States.push_back(state);
    return S_OK;
  }
  // Pointers in the order of the calls. They may refer to freed actions, so compare them but do
  // not follow them.
  std::vector<TCustomServerAction*> Bound;
  std::vector<std::string> States;
};
// Couples the class name with a factory, so that an item can be created from a registered kind. At
// namespace scope it stays valid for the registration that receives its address.
const gui::TComponentClassInfo ProbeItemClass{"TProbeItem",
                                              [](gui::TComponent* owner) { return new TProbeItem(owner); }};

// Ties a launcher to a "Probe" command of the host. Launching fills Launched, a state query fills
// Asked, and the answer comes from the fields Enabled, Caption, Image and Extra.
class ServerActions : public TRoutingTest {
 protected:
  ServerActions() {
    // The handlers capture the fixture and read its fields when they are called, so a test can
    // change the next answer just by assigning a field.
    Client().ClientCommandLauncher().RegisterCommand(
        "Probe", [this](IServerDocumentView*, TTextBuffer& p) { Launched.push_back(p.Text()); },
        [this](IServerDocumentView*, TTextBuffer& p, int32_t& enabled, int32_t& checked, int32_t& visible,
               TTextBuffer& caption, TTextBuffer& image) {
          // Must come before SetText below: the same buffer brings the question in and takes the
          // extra state out, so the question would be overwritten.
          Asked.push_back(p.Text());
          enabled = Enabled;
          checked = true;
          visible = true;
          caption.SetText(Caption);
          image.SetText(Image);
          p.SetText(Extra);
        });
    Launcher = new TProcessLauncher("PL1", true);
    EXPECT_TRUE(Launcher->SetFieldValue("Command", "Client:Probe"));
    EXPECT_TRUE(Launcher->SetFieldValue("Caption", "&Probe"));
    Form = new TDocForm(Log);
  }
  // The form goes first, together with its bar manager, so the bars module is reset when this
  // test's bars are gone.
  ~ServerActions() override {
    delete Form;
    xpbars::ResetBarsModuleForTests();
  }
  std::string WriteImage(const std::string& name, int w, int h, gui::TPixelFormat format) {
    // The name is appended without a separator, so SystemFolder() has to end in one.
    const std::string path = SystemFolder() + name;
    gui::TBitmap bitmap(w, h, format);
    bitmap.SaveToFile(path);
    return path;
  }

  std::vector<std::string> Log, Launched, Asked;
  // False by default, so a test can tell an answered state from that of an action that was shown
  // enabled.
  bool Enabled = false;
  std::string Caption, Image, Extra = "_Value_=7";
  TProcessLauncher* Launcher = nullptr;
  TDocForm* Form = nullptr;
};

// The action is keyed by launcher and form together: the same pair gives the same object, while a
// second form gives a new one and raises the launcher's reference count to 2. Either side may be
// freed first.
TEST_F(ServerActions, OneActionPerLauncherAndFormFreedWithEither) {
  TCustomServerAction* action = FindOrCreateServerAction(Launcher, Form);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(FindOrCreateServerAction(Launcher, Form), action);
  EXPECT_EQ(action->Caption(), "&Probe");
  EXPECT_EQ(action->Category(), "Client");
  EXPECT_EQ(action->ActionList(), &ServerActionList());
  EXPECT_EQ(ServerActionList().Images(), &ClientImageList());

  gui::TForm other(nullptr);
  TCustomServerAction* second = FindOrCreateServerAction(Launcher, &other);
  EXPECT_NE(second, action);
  EXPECT_EQ(Launcher->ActionReferenceCount(), 2);

  // The launcher's change reaches its actions.
  Launcher->Caption = "Renamed";
  Launcher->Changed();
  EXPECT_EQ(action->Caption(), "Renamed");

  delete second;
  EXPECT_EQ(Launcher->ActionReferenceCount(), 1) << "a freed action detaches itself";
  // Counted beforehand because the form may own other components too; the fall by exactly one is
  // what shows that the action went with its launcher.
  const int components = Form->ComponentCount();
  delete Launcher;
  // The launcher is gone, so the fixture's pointer is cleared rather than left dangling.
  Launcher = nullptr;
  EXPECT_EQ(Form->ComponentCount(), components - 1) << "freeing the launcher freed the form's action";
}

TEST_F(ServerActions, TheShortcutIsTheFirstWithATextElseTheSecond) {
  struct TCase {
    const char *First, *Second;
    // 0x74 is the virtual key code of F5. The second row has both texts filled and expects the
    // first, the first row falls through to the second text, and the last gives no shortcut.
    gui::TShortCut Expected;
  } cases[] = {
      {"", "Ctrl+S", gui::ShortCut('S', {gui::ssCtrl})},
      {"Alt+Shift+F5", "Ctrl+S", gui::ShortCut(0x74, {gui::ssAlt, gui::ssShift})},
      {"", "", gui::scNone},
  };
  for (const TCase& c : cases) {
    EXPECT_TRUE(Launcher->SetFieldValue("Shortcut1", c.First));
    EXPECT_TRUE(Launcher->SetFieldValue("Shortcut2", c.Second));
    // The same launcher and form are used in each round, so the action made in the first round is
    // found again and must have taken over the changed fields.
    EXPECT_EQ(FindOrCreateServerAction(Launcher, Form)->ShortCut(), c.Expected) << c.First << " / " << c.Second;
  }
}

TEST_F(ServerActions, LaunchesCarryTheReservedParameters) {
  Launcher->Parameters = "P=1";
  TCustomServerAction* action = FindOrCreateServerAction(Launcher, Form);
  EXPECT_TRUE(action->Execute());
  action->LaunchEditor();
  action->LaunchToSetValue("a|b");
  // The bar character separates parameters, so the one inside the value "a|b" is sent as the
  // character 2. The literal is split because "\x02b" would be read as the single hex escape 2B, a
  // plus sign.
  EXPECT_EQ(Launched, (std::vector<std::string>{"P=1", "P=1|_Edit_=True", std::string("P=1|_Value_=a\x02") + "b"}));
}

TEST_F(ServerActions, UpdateTakesTheStateAndPassesTheExtraStateOn) {
  TCustomServerAction* action = FindOrCreateServerAction(Launcher, Form);
  auto* item = new TProbeItem(Form);
  action->RegisterExtraStateHandler(item);
  // Registering the same item twice counts once, which is why a single UpdateState below yields
  // one entry in States.
  action->RegisterExtraStateHandler(item);
  EXPECT_EQ(action->ExtraStateClientCount(), 1);

  Caption = "Answered";
  action->UpdateState();
  EXPECT_FALSE(action->Enabled());
  EXPECT_TRUE(action->Checked());
  EXPECT_EQ(action->Caption(), "Answered");
  EXPECT_EQ(action->ExtraState(), "_Value_=7");
  EXPECT_EQ(item->States, (std::vector<std::string>{"_Value_=7"}));
  action->FullUpdate();
  // UpdateState asks with the launcher's own parameters, empty here, while FullUpdate adds
  // "_GetList_=True" to request the list as well.
  EXPECT_EQ(Asked, (std::vector<std::string>{"", "_GetList_=True"}));

  Caption.clear();
  action->UpdateState();
  EXPECT_EQ(action->Caption(), "Answered") << "an empty caption keeps the shown one";

  // While the bars are customised every command shows enabled, and nothing is asked.
  Form->Manager->Customizing(true, false);
  action->UpdateState();
  EXPECT_TRUE(action->Enabled());
  EXPECT_TRUE(action->Visible());
  EXPECT_FALSE(action->Checked());
  // Three questions so far: two UpdateState calls and one FullUpdate. The update during
  // customising adds none and replaces the disabled, checked state by enabled and unchecked.
  EXPECT_EQ(Asked.size(), 3u);
  Form->Manager->Customizing(false, false);

  action->UnregisterExtraStateHandler(item);
  EXPECT_EQ(action->ExtraStateClientCount(), 0);

  // An action of a form that is no document form asks nothing.
  gui::TForm plain(nullptr);
  // The plain form is no document window, so its action returns without a query and the count
  // stays at 3.
  FindOrCreateServerAction(Launcher, &plain)->UpdateState();
  EXPECT_EQ(Asked.size(), 3u);
}

TEST_F(ServerActions, TheBarManagersUpdatePassUpdatesTheActionsOfItsLinks) {
  TCustomServerAction* action = FindOrCreateServerAction(Launcher, Form);
  auto* item = new xpbars::TxpBarButton(Form);
  item->SetAction(action);
  auto* bar = Form->Manager->Bars()->Add();
  bar->ItemLinks()->Add()->SetItem(item);
  bar->SetVisible(true);
  // The pass goes from the visible bar through its link to the item and on to the item's action,
  // so the launcher is asked once without a direct UpdateState. The fixture's Enabled is false,
  // and that value must arrive at the item.
  Form->Manager->InitiateAction();
  EXPECT_EQ(Asked.size(), 1u);
  EXPECT_FALSE(item->Enabled()) << "the state reached the item";
}

TEST_F(ServerActions, FreeingAnActionUnbindsItsItems) {
  RegisterPLBarItemClass("Probe", &ProbeItemClass, &xpbars::ButtonControlClass);
  EXPECT_TRUE(Launcher->SetFieldValue("EditorKind", "PROBE"));
  TCustomServerAction* action = FindOrCreateServerAction(Launcher, Form);
  auto* item = dynamic_cast<TProbeItem*>(CreatePLBarItem(Launcher, action, Form));
  ASSERT_NE(item, nullptr) << "kinds are looked up without regard to case";
  // Creating the item already binds it once through SetServerAction. The later SetAction adds no
  // entry; deleting the action adds the nullptr.
  EXPECT_EQ(item->Bound, (std::vector<TCustomServerAction*>{action}));
  item->SetAction(action);
  delete action;
  EXPECT_EQ(item->Bound, (std::vector<TCustomServerAction*>{action, nullptr}));

  EXPECT_TRUE(Launcher->SetFieldValue("EditorKind", "Unregistered"));
  // A kind nobody registered gives null instead of a default item, so callers have to check the
  // result.
  EXPECT_EQ(CreatePLBarItem(Launcher, nullptr, Form), nullptr);
}

TEST_F(ServerActions, ImagesLoadOnceAndAMissingFileIsTriedAgain) {
  TClientImageList& images = ClientImageList();
  EXPECT_EQ(images.Width(), 18);
  const int before = images.Count();
  const std::string later = SystemFolder() + "later.bmp";
  // A failed load gives -1 and is not remembered: the same path succeeds below once the file
  // exists. An empty name also gives -1.
  EXPECT_EQ(images.GetImageIndex(later), -1);
  EXPECT_EQ(images.GetImageIndex(""), -1);
  WriteImage("later.bmp", 24, 20, gui::TPixelFormat::pf24bit);
  const int index = images.GetImageIndex(later);
  // The 24 by 20 bitmap is larger than the 18-pixel image but adds one entry, not several, so the
  // next new file gets before + 1.
  EXPECT_EQ(index, before) << "a larger bitmap is cut to one image";
  // Paths are compared without regard to case, so this finds the loaded image and Count does not
  // grow.
  EXPECT_EQ(images.GetImageIndex(SystemFolder() + "LATER.BMP"), index);
  EXPECT_EQ(images.Count(), before + 1);

  WriteImage("alpha.bmp", 18, 18, gui::TPixelFormat::pf32bit);
  EXPECT_EQ(images.GetImageIndex(SystemFolder() + "alpha.bmp"), before + 1);
  gui::TPngImage png;
  png.SetSize(10, 10);
  png.SaveToFile(SystemFolder() + "small.png");
  EXPECT_EQ(images.GetImageIndex(SystemFolder() + "small.png"), before + 2) << "a smaller picture is placed top left";

  // Size rules depend on the kind of picture: the 10 by 10 PNG above was accepted, yet a bitmap of
  // 16 pixels is below the list's 18 and raises.
  WriteImage("small.bmp", 16, 16, gui::TPixelFormat::pf24bit);
  try {
    images.GetImageIndex(SystemFolder() + "small.bmp");
    ADD_FAILURE() << "a 16-pixel bitmap was taken";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid image size");
  }

  // The action takes its image from the launcher, and a state answer's image when it differs.
  EXPECT_TRUE(Launcher->SetFieldValue("Image", later));
  TCustomServerAction* action = FindOrCreateServerAction(Launcher, Form);
  EXPECT_EQ(action->ImageIndex(), index);
  Image = SystemFolder() + "alpha.bmp";
  action->UpdateState();
  // The launcher's image gave the first index; the state answer names alpha.bmp, loaded earlier,
  // so the action moves to before + 1 without a new image.
  EXPECT_EQ(action->ImageIndex(), before + 1);
}

TEST_F(ServerActions, ABatchPassesOneChangeOn) {
  TClientImageList& images = ClientImageList();
  int changes = 0;
  images.OnChange = [&](::TObject*) { ++changes; };
  WriteImage("one.bmp", 18, 18, gui::TPixelFormat::pf24bit);
  WriteImage("two.bmp", 18, 18, gui::TPixelFormat::pf24bit);
  {
    // While the batch object lives, changes are held back. Its destructor at the end of the block
    // passes on one notification for both images and brings UpdateCount back to 0.
    TClientImageListBatch batch;
    images.GetImageIndex(SystemFolder() + "one.bmp");
    images.GetImageIndex(SystemFolder() + "two.bmp");
    EXPECT_EQ(changes, 0);
  }
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(images.UpdateCount(), 0);
  // The image list is shared and the handler refers to a local counter, so it must be removed
  // before the test returns.
  images.OnChange = nullptr;
}

TEST_F(ServerActions, TheCurrentWindowsActionAnswersTheFormActionsQuestion) {
  InstallServerActionsAsFormActions();
  Client().CreateGUIManagerObject();
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  ASSERT_TRUE(manager);
  // Nothing is current yet, so the lookup gives null. It finds the action once the form it was
  // created for becomes the current one.
  EXPECT_EQ(CurrentFormActions().FindAction(*Launcher), nullptr);
  TCustomServerAction* action = FindOrCreateServerAction(Launcher, Form);
  manager->SetCurrentDocumentForm(Form);
  EXPECT_EQ(CurrentFormActions().FindAction(*Launcher), action);
  // Switched to true before the update, so that IsEnabled reflects the new answer and not the
  // fixture's default.
  Enabled = true;
  CurrentFormActions().UpdateAction(action);
  EXPECT_TRUE(CurrentFormActions().IsEnabled(action));
  // Both settings reach beyond this test. The form must stop being current before the fixture's
  // destructor deletes it.
  manager->SetCurrentDocumentForm(nullptr);
  SetCurrentFormActions(nullptr);
}

}  // namespace serveractions
