// The application object's reactions to the notifications it sends, its document operations that
// keep documents and document windows in step, the last active document of each kind, the queue
// of commands waiting for the portal sign-in, the sign-in through the web page, and the overrides
// that hand a request to the GUI manager, the document-kind service or the client registry.
#include <algorithm>

#include "bars/RibbonManager.h"
#include "bars/search/SearchMgr.h"
#include "base/RT_Text.h"
#include "client/Client2001.h"
#include "client/ClientRegistry.h"
#include "catalog/ProductInfo.h"
#include "catalog/ServerRecords.h"
#include "client/SmallClientServices.h"
#include "common/RT_ServerNotifications.h"
#include "platform/SafeCall.h"
#include "common/RT_TextBuffer.h"
#include "gui/DocumentPreview.h"
#include "gui/ClientGUIManager.h"
#include "portal/PortalLibrary.h"
#include "preferences/CloudPreferences.h"
#include "vfs/VFSClientFiles.h"
#include "vfs/kinds/VFSDocumentKind.h"
#include "vfs/kinds/VFSFileExtensions.h"

namespace {

// Asks the notification for another of its interfaces; null means it does not have it, which is
// how ReactToNotification tells the kinds apart.
template <class I>
ComPtr<I> AsInterface(INotification* notification) {
  return ComPtr<INotification>(notification).As<I>();
}

// The parts of an address that decide where it leads.
struct TAddressParts {
  std::string Scheme;
  std::string Host;
  // Filled in for http and https when the address names none; for other schemes it may stay empty.
  std::string Port;
  // Starts with the slash and has no query or fragment; empty when the address ends after the
  // host.
  std::string Path;
};

// Cuts an address into its parts and returns false without a scheme or a host. The parts may be
// half filled then, so they count only after true.
bool SplitAddress(const std::string& address, TAddressParts& parts) {
  const size_t schemeEnd = address.find("://");
  if (schemeEnd == std::string::npos || schemeEnd == 0) return false;
  parts.Scheme = address.substr(0, schemeEnd);
  const size_t authorityStart = schemeEnd + 3;
  const size_t authorityEnd = address.find_first_of("/?#", authorityStart);
  // If nothing follows the host, authorityEnd is npos; the length is then huge and substr stops at
  // the end of the text.
  std::string authority = address.substr(authorityStart, authorityEnd - authorityStart);
  // What stands before the last '@' is user information. Left in, it would be compared as part of
  // the host.
  if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  const size_t colon = authority.rfind(':');
  parts.Host = colon == std::string::npos ? authority : authority.substr(0, colon);
  parts.Port = colon == std::string::npos ? std::string() : authority.substr(colon + 1);
  // The usual port is written out so that an https address without a port equals the same one with
  // 443.
  if (parts.Port.empty()) parts.Port = AsciiSameText(parts.Scheme, "http") ? "80" : AsciiSameText(parts.Scheme, "https") ? "443" : "";
  parts.Path = authorityEnd == std::string::npos ? std::string() : address.substr(authorityEnd);
  // A slash or a name inside the query must not count as path when the two paths are compared.
  const size_t query = parts.Path.find_first_of("?#");
  if (query != std::string::npos) parts.Path.erase(query);
  return !parts.Host.empty();
}

// The address lies under the home page: same scheme, host and port, and the home page's path
// ends at a segment boundary of the address's path.
bool AddressUnderHomePage(const std::string& address, const std::string& homePage) {
  TAddressParts a, h;
  if (!SplitAddress(address, a) || !SplitAddress(homePage, h)) return false;
  // Scheme and host ignore case, while ports are compared as text after the defaults were filled
  // in.
  if (!AsciiSameText(a.Scheme, h.Scheme) || !AsciiSameText(a.Host, h.Host) || a.Port != h.Port) return false;
  // Trailing slashes go, so that "/zeb/" and "/zeb" mean the same home page.
  std::string home = h.Path;
  while (!home.empty() && home.back() == '/') home.pop_back();
  // A home page at the root takes in every path of its host.
  if (home.empty()) return true;
  if (a.Path.size() < home.size() || !AsciiSameText(std::string_view(a.Path).substr(0, home.size()), home)) return false;
  // The prefix must end where a segment ends. With home "/zeb", the paths "/zeb" and "/zeb/x"
  // pass; "/zebra" has 'r' at index 4 and does not.
  return a.Path.size() == home.size() || a.Path[home.size()] == '/';
}

}  // namespace

// ---- Notifications --------------------------------------------------------------------------------

HRESULT TClient2001::BroadcastNotification(INotification* notification) {
  // The receivers come first and the application object reacts afterwards; a failed delivery
  // brings no reaction.
  const HRESULT delivered = TClient::BroadcastNotification(notification);
  if (Failed(delivered)) return delivered;
  return SafeCall([&] { ReactToNotification(notification); });
}

HRESULT TClient2001::SendNotification(IServerModule* module, INotification* notification) {
  // Without a module it is a broadcast, which reacts itself.
  if (!module) return BroadcastNotification(notification);
  const HRESULT delivered = TClient::SendNotification(module, notification);
  if (Failed(delivered)) return delivered;
  return SafeCall([&] { ReactToNotification(notification); });
}

// Asks the notification for one interface after another. The blocks are not exclusive, so an
// object with several interfaces runs several of them. A code has meaning only within its
// interface: 15 is handled differently for documents, the portal and views.
void TClient2001::ReactToNotification(INotification* notification) {
  if (!notification) return;
  // Shared by the blocks below; each one overwrites it with the code of its own interface before
  // testing it.
  int32_t code = -1;
  if (ComPtr<IDocumentNotification> document = AsInterface<IDocumentNotification>(notification)) {
    OleCheck(document->GetCode(code));
    ComPtr<IServerDocument> subject;
    OleCheck(document->GetServerDocument(subject.Put()));
    ComPtr<IClientGUIManager> gui = FGUIManager.As<IClientGUIManager>();
    switch (code) {
      case 0:
        if (subject && FDocumentPreviewManager) FDocumentPreviewManager->HandleDocumentLoading(subject.Get());
        // Before the first idle pass is done, a document notification does not renew the watch.
        if (FFirstIdlePassDone) RenewFolderWatch();
        break;
      case 2:
        if (subject && FDocumentPreviewManager) FDocumentPreviewManager->HandleDocumentClosing(subject.Get());
        break;
      case 3:
        if (subject) {
          std::string kind, fileName;
          OleCheck(subject->GetKind(kind));
          OleCheck(subject->GetFileName(fileName));
          // Two lists side by side hold the kind and the file name at the same index.
          // GetFirstShownDocumentOfKind reads them the same way, so they must grow together.
          auto found = std::find_if(FLastActiveKinds.begin(), FLastActiveKinds.end(),
                                    [&](const std::string& entry) { return SameText(entry, kind); });
          if (found == FLastActiveKinds.end()) {
            FLastActiveKinds.push_back(kind);
            FLastActiveDocs.push_back(fileName);
          } else {
            FLastActiveDocs[static_cast<size_t>(found - FLastActiveKinds.begin())] = fileName;
          }
        }
        if (FFileCheckTimer) {
          FFileCheckTimer->SetEnabled(false);
          FFileCheckTimer->SetEnabled(true);
        }
        break;
      case 4:
      case 10:
      case 11:
        if (subject) {
          std::string fileName;
          OleCheck(subject->GetFileName(fileName));
          // Files ending in ".$$$" get neither new captions nor a saved preview. The break leaves
          // the switch, and the interface checks after it still run.
          if (AsciiSameText(ExtractFileExtFromPath(fileName), ".$$$")) break;
          if (gui) OleCheck(gui->UpdateDocumentCaptions(subject.Get()));
          // Of the three codes that share this case, 10 alone also tells the preview manager that
          // the document was saved.
          if (code == 10 && FDocumentPreviewManager) FDocumentPreviewManager->HandleDocumentSaved(subject.Get());
        }
        break;
      case 15:
        if (gui) {
          OleCheck(gui->UpdateAllCaptions());
          OleCheck(gui->UpdatePanelsForProject());
        }
        if (FFileCheckTimer) {
          FFileCheckTimer->SetEnabled(false);
          FFileCheckTimer->SetEnabled(true);
        }
        break;
      default:
        break;
    }
  }
  if (ComPtr<IPanelButtonsNotification> panels = AsInterface<IPanelButtonsNotification>(notification)) {
    OleCheck(panels->GetCode(code));
    if (code == 5 || code == 6)
      if (ComPtr<IClientGUIManager> gui = FGUIManager.As<IClientGUIManager>()) OleCheck(gui->FlagPanelButtonUpdate());
  }
  if (ComPtr<IKorvanPortalNotification> portal = AsInterface<IKorvanPortalNotification>(notification)) {
    OleCheck(portal->GetCode(code));
    if (code == 0) {
      ComPtr<IZebKorvanPortal> session;
      OleCheck(GetPortalSession(session.Put()));
      if (session) OleCheck(session->StartBackgroundRequest());
      // The queue waits for this code. If the session cannot start its background request, the
      // error leaves first and the commands stay queued.
      RunCommandsAfterLoggedIn();
    } else if (code == 15) {
      ComPtr<IPortal> library;
      // A portal library that cannot be had is passed over, while a failing question to one that
      // is there raises.
      if (Succeeded(GetPortalInterface(library.Put())) && library) {
        int32_t inCloud = 0, enabled = 0;
        OleCheck(library->GetPreferencesStoredInCloud(inCloud));
        OleCheck(library->GetCloudPreferencesEnabled(enabled));
        // Needs both answers: preferences kept in the cloud, and the cloud preferences switched
        // on.
        if (inCloud && enabled) StartCloudPreferencesDownload(false);
      }
    }
  }
  if (ComPtr<ISystemNotification> system = AsInterface<ISystemNotification>(notification)) {
    OleCheck(system->GetCode(code));
    if (code == 1) NotifyChangedDirectories(true);
    // LoadPreferencesFromVault broadcasts a system notification made with 22 after an import, so
    // the resources are refreshed by this line.
    if (code == 22)
      if (ComPtr<IClientGUIManager> gui = FGUIManager.As<IClientGUIManager>()) OleCheck(gui->ResourcesModifiedAll());
    // This can come back into the method: applying the configuration loads preferences, and the
    // load broadcasts its own notification.
    if (code == 24) ApplyConfigurationPreferences();
    if (code == 25) {
      // The two identifiers and the list of loaded sets describe the same configuration, so they
      // are dropped together; IsPreferenceSetLoaded then answers 0.
      FGlobalPrefsVaultGUID.clear();
      FGlobalPrefsRevisionGUID.clear();
      FLoadedPrefList.Clear();
    }
  }
  if (ComPtr<IViewNotification> view = AsInterface<IViewNotification>(notification)) {
    OleCheck(view->GetCode(code));
    if (code == 15)
      if (ComPtr<IClientGUIManager> gui = FGUIManager.As<IClientGUIManager>()) OleCheck(gui->ResourcesModifiedAll());
  }
  if (ComPtr<IWebSignInNotification> web = AsInterface<IWebSignInNotification>(notification)) {
    OleCheck(web->GetCode(code));
    bool quitting = false;
    IsQuitting(quitting);
    // Ignored during a quit, since DoQuit signs out of the portal and a new sign-in would work
    // against it.
    if (code == 0 && !quitting) SignInThroughWebPage(web.Get());
  }
}

// Runs the waiting commands in the order they were queued. One that raises ends the loop, and
// those behind it stay for the next call.
void TClient2001::RunCommandsAfterLoggedIn() {
  while (!FCommands_AfterLoggedIn.empty()) {
    // Taken out of the queue before it runs, so a command that raises, or that leads back here, is
    // not run a second time.
    std::unique_ptr<TCommandInfo> command = std::move(FCommands_AfterLoggedIn.front());
    FCommands_AfterLoggedIn.pop_front();
    ComPtr<IServerDocumentView> view;
    // Asked for each command anew, because the one before may have changed the current view.
    OleCheck(GetCurrentView(view.Put()));
    // Leaves room for an answer longer than the parameters: 100 characters of parameters give a
    // capacity of 4196.
    const int32_t capacity = static_cast<int32_t>(command->Parameters.size()) + 4096;
    TTextBuffer parameters(capacity, command->Parameters);
    OleCheck(SendCommand(command->Command, parameters, view.Get()));
  }
}

void TClient2001::SignInThroughWebPage(IInterface* notification) {
  if (!ProductSupportsUIFeature("LoginViaWebUI", false)) return;
  // An unchecked cast: the caller must pass an IWebSignInNotification, as ReactToNotification
  // does.
  auto* web = static_cast<IWebSignInNotification*>(notification);
  std::string session, address;
  OleCheck(web->GetSessionText(session));
  OleCheck(web->GetAddress(address));
  const TProductInfo* info = ::GetProductInfo();
  const std::string home = info ? info->GetValue("URLs", "HomePage") : std::string();
  // The page's address must lie under the product's home page before its session text is used.
  // Without product information home is empty and nobody is signed in.
  if (home.empty() || !AddressUnderHomePage(address, home)) return;
  ComPtr<IZebKorvanPortal> portal;
  OleCheck(GetPortalSession(portal.Put()));
  if (!portal) return;
  bool signedIn = false;
  OleCheck(portal->IsSignedIn(signedIn));
  if (signedIn) {
    std::string current;
    OleCheck(portal->GetUserName(current));
    // The exact text counts here, including case. Someone signed in under a different name is
    // signed out first.
    if (current != session) {
      int32_t reserved = 0;
      OleCheck(portal->SignOut(reserved));
    }
  }
  // Asked again because the sign-out may have changed it. The same name stays signed in and
  // nothing more happens; a different one was signed out and is replaced; an empty session text
  // leaves the user signed out.
  OleCheck(portal->IsSignedIn(signedIn));
  if (!signedIn && !session.empty()) OleCheck(portal->SignInAs(false, session));
}

// ---- Documents ------------------------------------------------------------------------------------

HRESULT TClient2001::CloseDocument(IServerDocument* document) {
  return SafeCall([&] {
    if (document) {
      // Sent while the document is still open and has its windows, so that listeners can still
      // work with it.
      ComPtr<TDocumentNotification> closing(NewInstance<TDocumentNotification>(8, document));
      OleCheck(BroadcastNotification(closing->AsNotification()));
      // Marked before its windows go, so that code run by their removal can see that the document
      // is closing.
      OleCheck(document->SetBeingClosed(true));
      if (ComPtr<IClientGUIManager> gui = FGUIManager.As<IClientGUIManager>()) OleCheck(gui->RemoveDocument(document));
    }
    // Comes last, after the windows have let go of the document. A null document skips the steps
    // above and goes straight to the base class.
    OleCheck(TClient::CloseDocument(document));
    if (FGUIManager) OleCheck(FGUIManager->SetStatusBarText(1, ""));
  });
}

HRESULT TClient2001::ShowDocument(IServerDocument* document) {
  return SafeCall([&] {
    // The base class shows the document first; the lines below bring its window to the front, and
    // each missing piece ends the method without an error.
    OleCheck(TClient::ShowDocument(document));
    ComPtr<IClientGUIManager> gui = FGUIManager.As<IClientGUIManager>();
    if (!gui || !document) return;
    // A plain pointer that is not released here; it serves to find out whether the document has an
    // editor view at all.
    TViewComponent* view = nullptr;
    OleCheck(gui->GetEditorView(document, 0, view));
    if (!view) return;
    IDocumentWindow* window = nullptr;
    OleCheck(gui->FindDocumentFormOfDocument(document, window));
    if (window) window->ActivateDocument(document);
  });
}

HRESULT TClient2001::AnnounceDocumentShown(IServerDocument* document) {
  return SafeCall([&] {
    if (!document) return;
    // The base class hears of it first and the window follows; HideDocument goes the other way
    // round and removes the window before telling the base class.
    OleCheck(TClient::AnnounceDocumentShown(document));
    if (ComPtr<IClientGUIManager> gui = FGUIManager.As<IClientGUIManager>()) OleCheck(gui->ShowDocument(document));
  });
}

HRESULT TClient2001::HideDocument(IServerDocument* document) {
  return SafeCall([&] {
    if (!document) return;
    if (ComPtr<IClientGUIManager> gui = FGUIManager.As<IClientGUIManager>()) OleCheck(gui->RemoveDocument(document));
    OleCheck(TClient::HideDocument(document));
  });
}

// Prefers the document of this kind that was active last, if it is still open and shown; otherwise
// the base class picks the first one.
HRESULT TClient2001::GetFirstShownDocumentOfKind(const std::string& kind, IServerDocument** document) {
  return SafeCallInterface(document, [&]() -> ComPtr<IServerDocument> {
    auto found = std::find_if(FLastActiveKinds.begin(), FLastActiveKinds.end(),
                              [&](const std::string& entry) { return SameText(entry, kind); });
    if (found != FLastActiveKinds.end()) {
      ComPtr<IServerDocument> last;
      // Looked up by file name, since the list holds no reference to the document; one closed in
      // the meantime is simply not found.
      OleCheck(FindOpenDocument(FLastActiveDocs[static_cast<size_t>(found - FLastActiveKinds.begin())], last.Put()));
      bool shown = false;
      if (last) OleCheck(last->GetIsShown(shown));
      if (shown) return last;
    }
    ComPtr<IServerDocument> first;
    OleCheck(TClient::GetFirstShownDocumentOfKind(kind, first.Put()));
    return first;
  });
}

HRESULT TClient2001::GetCurrentView(IServerDocumentView** view) {
  return SafeCallInterface(view, [&]() -> ComPtr<IServerDocumentView> {
    ComPtr<IClientGUIManager> gui = FGUIManager.As<IClientGUIManager>();
    // Without a GUI manager the answer is a null view, not an error, so callers must test the
    // pointer as well as the result.
    if (!gui) return nullptr;
    ComPtr<IServerDocumentView> current;
    OleCheck(gui->GetCurrentDocumentView(current.Put()));
    return current;
  });
}

HRESULT TClient2001::SetCurrentDocumentView(IServerDocumentView* view) {
  return SafeCall([&] {
    // The base class is told of a null view too, which clears its current one; the GUI manager is
    // asked to show a view only if there is one.
    OleCheck(TClient::SetCurrentDocumentView(view));
    if (view)
      if (ComPtr<IClientGUIManager> gui = FGUIManager.As<IClientGUIManager>()) OleCheck(gui->ShowEditorView(view));
  });
}

// ---- Document kinds ------------------------------------------------------------------------------

HRESULT TClient2001::GetDocumentKind(const std::string& path, bool sniff, std::string& kind) {
  return SafeCallText(kind, [&] { return GetDocumentKindFromPath(path, sniff); });
}

HRESULT TClient2001::GetDocumentKindOfPath(const std::string& path, std::string& kind) {
  return GetDocumentKind(path, true, kind);
}

HRESULT TClient2001::GetDocumentKindAndSubKind(const std::string& path, std::string& kind, std::string& subKind) {
  // Emptied before the lookup, so old text in the caller's strings cannot pass for an answer.
  kind.clear();
  subKind.clear();
  // The leading colons are needed: without them the name would find this method instead of the
  // free function.
  return SafeCall([&] { ::GetDocumentKindAndSubKind(path, true, kind, subKind); });
}

HRESULT TClient2001::IsPathOfDocumentKind(const std::string& path, const std::string& kind, bool& isOfKind) {
  // Set first, so that a lookup that raises leaves the answer at no.
  isOfKind = false;
  return SafeCall([&] { isOfKind = IsDocumentOfKind(path, kind); });
}

HRESULT TClient2001::GetDefaultExtension(const std::string& kind, std::string& extension) {
  return SafeCallText(extension, [&] { return GetDefaultExtensionForKind(kind); });
}

HRESULT TClient2001::GetDocumentKindCaption(const std::string& kind, std::string& caption) {
  return SafeCallText(caption, [&] { return GetDocumentCaptionFromKind(kind); });
}

HRESULT TClient2001::GetPathKindCaption(const std::string& path, std::string& caption) {
  return SafeCallText(caption, [&] { return GetDocumentCaptionFromPath(path); });
}

// ---- Views and managers --------------------------------------------------------------------------

HRESULT TClient2001::AddServerView(IServerView* view) {
  return SafeCall([&] {
    if (ComPtr<IClientGUIManager> gui = FGUIManager.As<IClientGUIManager>()) OleCheck(gui->AddServerView(view));
  });
}

HRESULT TClient2001::RemoveServerView(IServerView* view) {
  return SafeCall([&] {
    if (ComPtr<IClientGUIManager> gui = FGUIManager.As<IClientGUIManager>()) OleCheck(gui->RemoveServerViewByName(view));
  });
}

HRESULT TClient2001::GetServerViewByName(const std::string& name, IServerView** view) {
  return SafeCallInterface(view, [&]() -> ComPtr<IServerView> {
    ComPtr<IClientGUIManager> gui = FGUIManager.As<IClientGUIManager>();
    if (!gui) return nullptr;
    ComPtr<IServerView> found;
    OleCheck(gui->FindServerView(name, found.Put()));
    return found;
  });
}

HRESULT TClient2001::GetDynamicHelpManager(IDynamicHelpManager** manager) {
  return SafeCallInterface(manager, [&] {
    // Made on the first request and kept, so later callers share one manager.
    if (!FDynamicHelpManager) {
      ComPtr<TDynamicHelpManager> made(NewInstance<TDynamicHelpManager>());
      // The cast chooses the interface base through which the object is held; callers get
      // IDynamicHelpManager by asking that one for it.
      FDynamicHelpManager = ComPtr<IInterface>(static_cast<IDynamicHelpManagerOperations*>(made.Get()));
    }
    return FDynamicHelpManager.As<IDynamicHelpManager>();
  });
}

HRESULT TClient2001::GetDocumentPreviewManager(IDocumentPreviewManager** manager) {
  return SafeCallInterface(manager, [&] {
    // Gives out the adapter, not the manager itself, and null when there is no preview manager.
    return FDocumentPreviewManager ? FDocumentPreviewManager->GetAdapterInterface() : ComPtr<IDocumentPreviewManager>();
  });
}

HRESULT TClient2001::GetDocumentPreviewHint(IDocumentPreviewHint** hint) {
  return SafeCallInterface(hint, [&] {
    return FDocumentPreviewHint ? FDocumentPreviewHint->GetAdapterInterface() : ComPtr<IDocumentPreviewHint>();
  });
}

HRESULT TClient2001::GetLabsManager(IInterface** manager) {
  return SafeCallInterface(manager, [&] {
    return ComPtr<IInterface>(FLabsManager ? static_cast<ILabsManager*>(FLabsManager.get()) : nullptr);
  });
}

HRESULT TClient2001::GetSearchManager(IInterface** manager) {
  return SafeCallInterface(manager, [] {
    return ComPtr<IInterface>(static_cast<ISearchManager*>(&GlobalSearchManager()));
  });
}

HRESULT TClient2001::GetRibbonManager(IInterface** manager) {
  return SafeCallInterface(manager, [] { return ComPtr<IInterface>(::GetRibbonManager().Get()); });
}

HRESULT TClient2001::GetLayoutSaveLoadManager(ISaveLoadLayout** manager) {
  return SafeCallInterface(manager, [&] {
    // Created when first asked for and then kept, like the help manager above.
    if (!FLayoutLoadSaveManager) FLayoutLoadSaveManager = CreateLayoutSaveLoadManager();
    return FLayoutLoadSaveManager;
  });
}

// ---- User resources and preference sets -----------------------------------------------------------

HRESULT TClient2001::SaveUserResourcesForExport(std::string& filePath) {
  return SafeCallText(filePath, [] { return ClientRegistry().SaveUserRCSForExport(); });
}

HRESULT TClient2001::ImportUserResources(const std::string& filePath) {
  return SafeCall([&] {
    ClientRegistry().ImportUserRCS(filePath);
    // The import changes the registry; the installed servers must then load their resources again
    // to take the new ones up.
    InstalledServers().LoadAllResources();
  });
}

HRESULT TClient2001::ImportUserResourcesEx(const std::string& filePath) { return ImportUserResources(filePath); }

HRESULT TClient2001::GetPreferencesVaultGUID(std::string& guid) {
  // Set by ApplyConfigurationPreferences and cleared by system code 25; a direct
  // LoadPreferencesFromVault does not change it.
  guid = FGlobalPrefsVaultGUID;
  return S_OK;
}

HRESULT TClient2001::GetPreferencesRevisionGUID(std::string& guid) {
  guid = FGlobalPrefsRevisionGUID;
  return S_OK;
}

// Answers -1 for a loaded set and 0 otherwise, so callers should test for non-zero rather than for
// 1.
HRESULT TClient2001::IsPreferenceSetLoaded(const std::string& group, const std::string& name, int32_t& loaded) {
  loaded = 0;
  return SafeCall([&] {
    // Sets are listed as group and name joined by a colon: "Editor" and "Fonts" are looked up as
    // "Editor:Fonts". The list holds the section names that LoadPreferencesFromVault read after
    // its import.
    const std::string set = group + ":" + name;
    for (int i = 0; i < FLoadedPrefList.Count(); ++i)
      if (SameText(FLoadedPrefList.Strings(i), set)) {
        loaded = -1;
        return;
      }
  });
}
