// The classic start menu of a document window: the start-menu actions, the application menu
// "Z&eb" built from them with the three right-hand command buttons, and the recent-item lists of
// the ribbon's extra pane.
#include <string>
#include <vector>

#include "base/RT_Text.h"
#include "bars/manager/XPBarItemLinks.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "bars/search/ZebMenu.h"
#include "catalog/PLProcessLaunchers.h"
#include "catalog/ProductInfo.h"
#include "catalog/ServerResources.h"
#include "common/RT_ApiImports.h"
#include "common/RT_OpenLink.h"
#include "common/RT_TextBuffer.h"
#include "common/Rt_EDMS.h"
#include "common/Rt_EDMSInterfaces.h"
#include "common/Rt_RuntimeUtils.h"
#include "common/Rt_Util.h"
#include "common/rt_FileUtil.h"
#include "gui/docform/GUIDocForm.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/ImgList.h"

using namespace gui;

namespace {

// A window action standing for a command resource: it takes the launcher's state when it updates
// and launches it when executed.
class TServerCommandAction : public TAction {
 public:
  // The name is left empty so that many of these can share one owner form without clashing;
  // WindowActionFor tells them apart by the launcher's ID instead.
  TServerCommandAction(TComponent* owner, TProcessLauncher* launcher) : TAction(owner), FLauncher(launcher) {
    SetName("");
    SetCaption(launcher->Caption);
    OnExecute = [this](::TObject*) { FLauncher->Launch(nullptr, ""); };
  }
  std::string ClassName() const override { return "TServerCommandAction"; }
  TProcessLauncher* Launcher() const { return FLauncher; }
  // Each value passed to GetState starts with a default: enabled, visible, unchecked and the
  // present caption. Whatever the launcher leaves untouched keeps that default. The image file and
  // the extra text are received but not applied to the action.
  void UpdateState() {
    bool enabled = true, visible = true, checked = false;
    std::string caption = Caption(), imageFile, extra;
    FLauncher->GetState(nullptr, "", enabled, visible, checked, caption, imageFile, extra);
    SetEnabled(enabled);
    SetVisible(visible);
    SetChecked(checked);
    SetCaption(caption);
  }

 private:
  // Held, not owned: the action has no destructor that frees it, so the launcher must outlive the
  // action.
  TProcessLauncher* FLauncher;
};

// Sends the command through the application object's router, parameters in a buffer with room.
void SendStartMenuCommand(const std::string& processString, const std::string& parameters = {}) {
  // A named local, so the scope lasts until the command has returned.
  const TUserCommandScope userCommand;
  ComPtr<IClient> client = GetClient();
  // The router is the client object itself, asked for its launcher interface. With no client, or a
  // client without that interface, the command is dropped silently.
  ComPtr<IProcessLauncher> router = client ? client.As<IProcessLauncher>() : ComPtr<IProcessLauncher>();
  if (!router) return;
  TTextBuffer buffer(CommandBufferCapacity(parameters, processString), parameters);
  router->SendCommand(processString, buffer, nullptr);
}

// Runs the command with no room for an answer.
void RunStartMenuCommand(const std::string& processString, const std::string& parameters = {}) {
  const TUserCommandScope userCommand;
  // The capacity is the length of the parameters plus one. The 46 characters that actVaultExplorer
  // passes give 47, and empty parameters give 1.
  TTextBuffer buffer(static_cast<int32_t>(Utf8Length(parameters)) + 1, parameters);
  RunServerProcess(processString, buffer, nullptr);
}

// Two different results come back false: managerPresent tells "no manager at all" from "manager
// there, nobody signed in". Signed in means that the call succeeded and also handed back an
// object; the object is released on return.
bool LibrarySignedInSession(bool& managerPresent) {
  ComPtr<IEDMS_ZebServerManager> manager;
  managerPresent = Succeeded(GetEDMSZebServerManager(manager.Put())) && manager;
  if (!managerPresent) return false;
  ComPtr<IInterface> login;
  return Succeeded(manager->Slot8(login.Put())) && login;
}

// The static inside the function is built on first use, so it is ready whichever caller comes
// first. It is returned by reference because SetStartMenuSessionSource replaces it in place.
TStartMenuSessionSource& SessionSource() {
  static TStartMenuSessionSource source = LibrarySignedInSession;
  return source;
}

// The flag is cleared before the call, so a replacement source that never sets it counts as having
// no manager.
bool HasSignedInSession(bool& managerPresent) {
  managerPresent = false;
  return SessionSource()(managerPresent);
}

}  // namespace

// Returns the source that was in force, so a caller can put it back later. Passing an empty source
// restores the library's own check, which keeps HasSignedInSession from calling an empty function.
TStartMenuSessionSource SetStartMenuSessionSource(TStartMenuSessionSource source) {
  return std::exchange(SessionSource(), source ? std::move(source) : TStartMenuSessionSource(LibrarySignedInSession));
}

// The form owns the new action. StartMenuActions must exist before the first call, because the
// image index counts into the image list attached to that action list.
TAction* TDocumentForm::NewStartMenuAction(const char* name, const std::string& caption, int imageIndex,
                                           std::function<void()> execute) {
  auto* action = new TAction(this);
  action->SetName(name);
  action->SetCaption(caption);
  action->SetImageIndex(imageIndex);
  action->SetActionList(StartMenuActions);
  action->OnExecute = [execute = std::move(execute)](::TObject*) { execute(); };
  return action;
}

// The action list and its images come first, since every action made below is attached to them.
// The numbers passed are positions in the image table, and 0 is shared by the account, sign-in and
// sign-out actions.
void TDocumentForm::CreateStartMenuActions() {
  StartMenuActions = new TActionList(this);
  StartMenuActions->SetName("StartMenuActions");
  StartMenuLargeImages = new TCustomImageList(this);
  StartMenuLargeImages->SetName("StartMenuLargeImages");
  FillStartMenuLargeImages(*StartMenuLargeImages);
  StartMenuActions->SetImages(StartMenuLargeImages);
  actMyAccount = NewStartMenuAction("actMyAccount", "&My Account", 0, [] { OpenLink("Zeb://MyAccount"); });
  actPreferences = NewStartMenuAction("actPreferences", "&Preferences", 2, [] { SendStartMenuCommand("Client:SetupPreferences"); });
  actConnectedDevices = NewStartMenuAction("actConnectedDevices", "C&onnected Devices", 1,
                                           [] { SendStartMenuCommand("FpgaFlow:ShowDevicesView"); });
  actPluginsAndUpdates = NewStartMenuAction("actPluginsAndUpdates", "E&xtensions and Updates", 4,
                                            [] { SendStartMenuCommand("ExtensionManager:ManageExtensions"); });
  actVaultExplorer = NewStartMenuAction("actVaultExplorer", "&Vault Explorer", 7, [] {
    RunStartMenuCommand("Client:CustomizeResources", "ObjectKind=Panel|Action=Show|Id=Vault Explorer");
  });
  actPublishingDestinations = NewStartMenuAction("actPublishingDestinations", "P&ublishing Destinations", 8, [] {
    SendStartMenuCommand("Client:SetupPreferences", "Server=EDesignData|PageName=PublishingPreferences");
  });
  actDesignRepositories = NewStartMenuAction("actDesignRepositories", "D&esign Repositories (VCS)", 9, [] {
    SendStartMenuCommand("Client:SetupPreferences", "Server=VersionControl|PageName=RegisteredDesignVaults");
  });
  actDesignReleases = NewStartMenuAction("actDesignReleases", "Des&ign Releases", 10, [] {
    // Visibility is only refreshed by UpdateStartMenuActions, so the feature is tested again at
    // the moment the action runs.
    if (ProductSupportsUIFeature("ReleaseManager", true)) SendStartMenuCommand("Workfield:ShowPCBReleaseView");
  });
  // The maker's web addresses are the product's own: without one the action is disabled.
  const std::string forums = GetProductDescriptorValue("ForumsAddress");
  const std::string wiki = GetProductDescriptorValue("WikiAddress");
  // The address is captured by value, because the local string is gone by the time the user
  // clicks.
  actKorvanForums = NewStartMenuAction("actKorvanForums", "&Korvan Forums", 11, [forums] { OpenLink(forums); });
  actKorvanForums->SetEnabled(!forums.empty());
  actKorvanWiki = NewStartMenuAction("actKorvanWiki", "Korvan &Wiki", 12, [wiki] { OpenLink(wiki); });
  actKorvanWiki->SetEnabled(!wiki.empty());
  actZebSignIn = NewStartMenuAction("actZebSignIn", ExpandProductNamePlaceholders("Sign in %ProductVaultServerName%"), 0,
                                    [] { RunStartMenuCommand("EDMSInterface:LoginToZebServer"); });
  actZebSignOut = NewStartMenuAction("actZebSignOut",
                                     ExpandProductNamePlaceholders("Sign out from %ProductVaultServerName%"), 0,
                                     [] { RunStartMenuCommand("EDMSInterface:LogoutFromZebServer"); });
  // Gives the actions their first visible and enabled states before the menu has ever been opened.
  UpdateStartMenuActions();
}

void TDocumentForm::UpdateStartMenuActions() {
  // The action fields are filled in together with the list, so a missing list means there is
  // nothing to update yet.
  if (!StartMenuActions) return;
  actDesignReleases->SetVisible(ProductSupportsUIFeature("ReleaseManager", true));
  bool managerPresent = false;
  const bool signedIn = HasSignedInSession(managerPresent);
  // Without a manager, sign-in is hidden and sign-out shows disabled. With a manager but no
  // session, only sign-in shows. With a session, only sign-out shows, enabled. Sign-out takes the
  // opposite of sign-in's visibility, so sign-in must be set first.
  actZebSignIn->SetVisible(managerPresent && !signedIn);
  actZebSignOut->SetVisible(!actZebSignIn->Visible());
  // Shown without a session manager too, but there is nothing to sign out of until a session exists.
  actZebSignOut->SetEnabled(signedIn);
}

// Reuses the action the form already owns for this command, so repeated calls, such as those from
// RecentItemsList, do not pile up new ones. Returns null when the ID does not name a process
// launcher.
TAction* TDocumentForm::WindowActionFor(const std::string& commandId) {
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* action = dynamic_cast<TServerCommandAction*>(Components(i)))
      if (SameText(action->Launcher()->ID(), commandId)) return action;
  // The cast also gives null when the ID belongs to some other kind of resource.
  auto* launcher = dynamic_cast<TProcessLauncher*>(TServerResource::ResourceFromID(commandId));
  return launcher ? new TServerCommandAction(this, launcher) : nullptr;
}

// Creates the actions before the menu, because each large button is bound to one of them. The
// order of the calls at the end is the order of the links in the menu.
void TDocumentForm::CreateStartMenu() {
  using namespace xpbars;
  CreateStartMenuActions();
  // The menu's item kinds are registered again when the bar module's register was emptied.
  RegisterZebMenuItems();
  FStartMenu = new TxpZebMenu(FxpBarManager);
  FStartMenu->SetCaption("Z&eb");
  const std::string glyph = FindImageFile("ZebSmall", 31);
  if (FileExists(glyph)) {
    try {
      TPicture picture;
      picture.LoadFromFile(glyph);
      TBitmap bitmap(picture.Width(), picture.Height());
      // Drawing the loaded picture onto a bitmap of the same size turns it into the bitmap that
      // SetGlyph takes.
      bitmap.Canvas().Draw(0, 0, picture.Graphic());
      FStartMenu->SetGlyph(&bitmap);
    } catch (const std::exception&) {
      // The menu shows its caption alone.
    }
  }
  auto addLarge = [&](TAction* action, bool group) {
    auto* button = new TxpBarLargeButton(FxpBarManager);
    button->SetAction(action);
    TdxBarItemLink* link = FStartMenu->ItemLinks()->Add();
    link->SetItem(button);
    link->SetBeginGroup(group);
  };
  // Unlike the large buttons, these depend on a command resource being present: when there is
  // none, no button or link is added.
  auto addRight = [&](const char* commandId, bool group, intptr_t tag) {
    TAction* action = WindowActionFor(commandId);
    if (!action) return;
    auto* button = new TxpMenuRightButton(FxpBarManager);
    button->SetAction(action);
    TdxBarItemLink* link = FStartMenu->ItemLinks()->Add();
    link->SetItem(button);
    link->SetBeginGroup(group);
    link->Tag = tag;
  };
  addLarge(actMyAccount, false);
  addLarge(actPreferences, false);
  addLarge(actConnectedDevices, false);
  addLarge(actPluginsAndUpdates, true);
  addLarge(actZebSignIn, true);
  addLarge(actZebSignOut, false);
  addLarge(actVaultExplorer, true);
  addLarge(actPublishingDestinations, false);
  addLarge(actDesignRepositories, false);
  addLarge(actDesignReleases, false);
  addLarge(actKorvanForums, true);
  addLarge(actKorvanWiki, false);
  addRight("PLClient:CustomizeResources", false, 1);
  addRight("PLClient:RunProcess", true, 0);
  addRight("PLClient:RunScript", true, 0);
  // The session can change while the window is open, so the states are worked out again each time
  // the menu opens.
  FStartMenu->OnPopup = [this](::TObject*) { UpdateStartMenuActions(); };
}

// Does nothing without a bar or a start menu, or when the menu already has the first place, so
// calling it again does not add a second link there.
void PlaceStartMenuFirst(TDocumentForm& form, xpbars::TxpBar* mainMenuBar) {
  if (!mainMenuBar || !form.StartMenu()) return;
  xpbars::TdxBarItemLinks* links = mainMenuBar->ItemLinks();
  if (links->Count() > 0 && links->GetItem(0)->Item() == form.StartMenu()) return;
  links->Insert(0)->SetItem(form.StartMenu());
}

// Joins the three lists with "-" entries between them. Two workspaces, no projects and three
// documents give six entries: 2, one separator, 3. The actions stay owned by the form; the list
// only points to them.
std::vector<TRecentMenuItem> TDocumentForm::RecentItemsList() {
  std::vector<TRecentMenuItem> items;
  const struct {
    const char* Pattern;
    int Count;
  } lists[] = {{"PLWorkspaceManager:OpenRecentWorkspace_%d", 4},
               {"PLWorkspaceManager:OpenRecentProject_%d", 4},
               {"PLWorkspaceManager:OpenRecentDocument_%d", 9}};
  for (const auto& list : lists) {
    std::vector<TRecentMenuItem> found;
    for (int i = 1; i <= list.Count; ++i) {
      std::string id = list.Pattern;
      // The number replaces the placeholder, so 2 gives "OpenRecentWorkspace_2" at the end of the
      // first ID. Each pattern must contain %d, or replace throws.
      id.replace(id.find("%d"), 2, std::to_string(i));
      TAction* action = WindowActionFor(id);
      if (!action) break;
      // The state is fetched before Visible and Caption are read, as both come from the launcher
      // and may have changed since the last call.
      if (auto* server = dynamic_cast<TServerCommandAction*>(action)) server->UpdateState();
      // The first hidden entry ends its list: if number 3 is hidden, number 4 is not looked at.
      if (!action->Visible()) break;
      found.push_back({action->Caption(), action});
    }
    if (found.empty()) continue;
    // Added only once a later list has something to show, so the result neither starts nor ends
    // with a separator.
    if (!items.empty() && items.back().Text != "-") items.push_back({"-", nullptr});
    items.insert(items.end(), found.begin(), found.end());
  }
  return items;
}
