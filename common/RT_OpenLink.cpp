/*
 * Opens links by trying a series of targets until one takes the link: the desktop, a PDF page, an
 * open view, the current document, the navigation system and last the start page. OpenLink runs
 * the whole series, while OpenDocumentViewLink runs a shorter one that also restores a favourite
 * view state. Both first map the link and split it into protocol, path and parameters. The order
 * matters, since a step that accepts the link ends the search. BuildViewLink produces the links
 * that open views are compared with.
 */
#include "common/RT_OpenLink.h"

#include <algorithm>
#include <functional>

#include "base/RT_Text.h"
#include "common/RT_ApiImports.h"
#include "common/RT_PDFViewer.h"
#include "common/Rt_Locations.h"
#include "common/rt_FileUtil.h"
#include "platform/DesktopOpen.h"
#include "platform/FileSystem.h"

namespace {

constexpr const char* kBuiltInDocumentationRoot = "https://documentation.zeb.invalid/";
constexpr const char* kStartPageKind = "PICKATASK";

struct TSplitLink {
  std::string Protocol, Path, Parameters;
};

// Without a client the result is an empty pointer, which Split and MappedLink accept.
ComPtr<INavigationSystem> NavigationOf(IClient* client) {
  ComPtr<INavigationSystem> navigation;
  if (client) OleCheck(client->GetNavigationSystem(navigation.Put()));
  return navigation;
}

// Without a navigation system all three parts stay empty. IsShellProtocol then refuses the empty
// protocol, so ExternalStep opens nothing.
TSplitLink Split(INavigationSystem* navigation, const std::string& link) {
  TSplitLink split;
  if (navigation) OleCheck(navigation->ParseAddress(link, split.Protocol, split.Path, split.Parameters));
  return split;
}

// The link mapped through the product's address mapping (a leading "/" made a native path first).
std::string MappedLink(INavigationSystem* navigation, const std::string& link) {
  const std::string native = !link.empty() && link[0] == '/' ? ConvertSlashPath(link) : link;
  if (!navigation) return native;
  std::string mapped;
  OleCheck(navigation->MapAddress(native, mapped));
  return mapped;
}

// The user's external-browser preference as stored; true when it cannot be asked.
bool UseExternalWebBrowser(IClient* client) {
  ComPtr<IClientAPI_Interface> api;
  if (!client || Failed(client->CreateClientAPI(api.Put())) || !api) return true;
  bool use = false;
  if (Failed(api->GetUseExternalWebBrowser(use))) return true;
  return use;
}

// A "file" target that names a program is never handed to the desktop.
bool NamesProgram(const std::string& path) {
  // Judged by name alone, before the file system is asked, so a launcher counts as a program
  // without any execute permission.
  if (path.size() >= 8 && SameText(std::string_view(path).substr(path.size() - 8), ".desktop")) return true;
  platform_fs::TEntryInfo info;
  if (!platform_fs::GetEntryInfo(path, info, true)) return false;
  // 0111 covers the execute bits of owner, group and others: mode 0755 counts as a program, 0644
  // does not. Directories usually carry these bits too, so the kind is tested as well.
  return info.Kind == platform_fs::TEntryKind::File && (info.Permissions & 0111) != 0;
}

// False means that the link was not opened here and the caller goes on to its next step. The
// documentation address, when the product lacks its own documentation scene, goes outside whatever
// the browser preference says; other links go outside only when that preference is set.
bool ExternalStep(IClient* client, INavigationSystem* navigation, const std::string& mapped) {
  std::string target;
  if (SameText(mapped, "Zeb://Documentation") && !ClientProductSupportsUIFeature("DocumentationScene", false))
    target = GetDocumentationRoot();
  else if (UseExternalWebBrowser(client))
    target = mapped;
  else
    return false;
  // Split again from the target, because the documentation root may have replaced the mapped link.
  const TSplitLink split = Split(navigation, target);
  if (!IsShellProtocol(split.Protocol)) return false;
  if (SameText(split.Protocol, "file")) {
    // Drops the authority slashes, so "///tmp/a.txt" becomes "/tmp/a.txt". The shortened path
    // serves only the program test; the desktop receives the full target.
    const std::string path = split.Path.compare(0, 2, "//") == 0 ? split.Path.substr(2) : split.Path;
    if (NamesProgram(path)) return false;
  }
  return platform_desktop::OpenWithDesktop(target);
}

// "#PAGE=" and a page after a ".PDF" file: opens it and answers true.
bool PdfPageStep(const std::string& mapped) {
  // Upper-casing ASCII letters keeps the length, so an offset found here also fits the mapped
  // link. For "guide.pdf#page=12" the mark is 9, the file is the first 9 characters and the page
  // text starts at 15.
  const std::string upper = AsciiUpperCase(mapped);
  const size_t mark = upper.find("#PAGE=");
  if (mark == std::string::npos) return false;
  const std::string file = mapped.substr(0, mark);
  if (file.size() < 4 || AsciiUpperCase(file.substr(file.size() - 4)) != ".PDF") return false;
  const std::string pageText = mapped.substr(mark + 6);
  int32_t page = -1;
  // Nine digits at most keep the number within 32 bits (999999999), so stoi cannot overflow.
  // Empty, longer or non-digit text leaves the page at -1 and the file is still opened.
  if (!pageText.empty() && pageText.size() <= 9 &&
      std::all_of(pageText.begin(), pageText.end(), [](char c) { return c >= '0' && c <= '9'; }))
    page = std::stoi(pageText);
  std::string path = file;
  // Only a bare file name is looked up in the help folders, the local one first. A name with a
  // folder is used as it stands.
  if (ExtractFileName(file) == file) {
    const std::string local = SpecialFolder_KorvanLocalHelp() + file;
    path = FileExists(local) ? local : SpecialFolder_KorvanHelp() + file;
  }
  OpenPDFAtPage(path, page);
  return true;
}

// Calls back for every view of every document of every running server, in order; the walk stops
// when the callback answers true (and answers true).
bool ForEachView(IClient* client, const std::function<bool(IServerDocument*, IServerDocumentView*)>& visit) {
  int32_t modules = 0;
  OleCheck(client->GetServerModuleCount(modules));
  for (int32_t m = 0; m < modules; ++m) {
    ComPtr<IServerModule> module;
    OleCheck(client->GetServerModule(m, module.Put()));
    // An empty slot is passed over, here and for documents and views below, so one gap does not
    // end the walk.
    if (!module) continue;
    int32_t documents = 0;
    OleCheck(module->GetDocumentCount(documents));
    for (int32_t d = 0; d < documents; ++d) {
      ComPtr<IServerDocument> document;
      OleCheck(module->GetDocuments(d, document.Put()));
      if (!document) continue;
      int32_t views = 0;
      OleCheck(document->GetCount(views));
      for (int32_t v = 0; v < views; ++v) {
        ComPtr<IServerDocumentView> view;
        OleCheck(document->GetView(v, view.Put()));
        if (view && visit(document.Get(), view.Get())) return true;
      }
    }
  }
  return false;
}

// The result alone cannot tell "does not show it" from "has no way to answer"; asked is false only
// in the second case, and the caller then compares view links instead.
bool DocumentShowsLink(IServerDocument* document, const std::string& link, bool& asked) {
  asked = false;
  ComPtr<IDocumentLinkInfo> info = ComPtr<IInterface>(document).As<IDocumentLinkInfo>();
  if (!info) return false;
  asked = true;
  bool shows = false;
  OleCheck(info->ShowsLink(link, shows));
  return shows;
}

// The open-view step: the first view showing the link has its document shown.
bool OpenViewStep(IClient* client, const std::string& mapped,
                  const std::function<std::string(IServerDocumentView*)>& viewLink, bool refresh) {
  return ForEachView(client, [&](IServerDocument* document, IServerDocumentView* view) {
    bool asked = false;
    // A document that can answer has the last word; its "no" is not overruled by comparing the
    // view's link.
    const bool matches = DocumentShowsLink(document, mapped, asked) || (!asked && SameText(viewLink(view), mapped));
    if (!matches) return false;
    OleCheck(client->ShowDocument(document));
    if (refresh) RefreshNavigableView(view);
    return true;
  });
}

// Answers -1 when the step does not apply (no view, no document, a missing interface or a foreign
// protocol), 0 when the link is already current or navigation failed, and 1 when it navigated.
// OpenLink goes on to later steps only for -1.
int CurrentDocumentStep(IClient* client, const std::string& mapped, const std::string& protocol) {
  ComPtr<IServerDocumentView> view;
  OleCheck(client->GetCurrentView(view.Put()));
  if (!view) return -1;
  ComPtr<IServerDocument> document;
  OleCheck(view->GetOwnerDocument(document.Put()));
  if (!document) return -1;
  ComPtr<IDocumentNavigation> navigation = document.As<IDocumentNavigation>();
  ComPtr<IDocumentLinkInfo> info = document.As<IDocumentLinkInfo>();
  if (!navigation || !info) return -1;
  bool handles = false;
  OleCheck(info->HandlesProtocol(protocol, handles));
  if (!handles) return -1;
  std::string current;
  OleCheck(info->GetCurrentLink(current));
  if (SameText(current, mapped)) return 0;
  bool success = false;
  OleCheck(navigation->NavigateToLink(mapped, success));
  return success ? 1 : 0;
}

// Tries the desktop first, then opens the start page document with the link and asks it to
// navigate there. The result is that navigation's own success, so an opened page can still answer
// false.
bool StartPageFallback(IClient* client, INavigationSystem* navigation, const std::string& mapped) {
  if (ExternalStep(client, navigation, mapped)) return true;
  ComPtr<IServerDocument> document;
  OleCheck(client->OpenAndShowDocument(kStartPageKind, mapped, document.Put()));
  if (!document) return false;
  OleCheck(client->ShowDocument(document.Get()));
  ComPtr<IDocumentNavigation> pageNavigation = document.As<IDocumentNavigation>();
  if (!pageNavigation) return false;
  bool success = false;
  OleCheck(pageNavigation->NavigateToLink(mapped, success));
  return success;
}

// The view link with the state that `state` reads from the view.
std::string BuildViewLink(IServerDocumentView* view, bool documentLink,
                          const std::function<HRESULT(std::string&)>& state) {
  if (!view) return {};
  ComPtr<IServerDocument> document;
  OleCheck(view->GetOwnerDocument(document.Put()));
  if (!document) return {};
  // A document that knows its current link supplies it whole, without view name or state.
  // Favourite links skip this, since they must carry the view's state.
  if (documentLink) {
    if (ComPtr<IDocumentLinkInfo> info = document.As<IDocumentLinkInfo>()) {
      std::string link;
      OleCheck(info->GetCurrentLink(link));
      return link;
    }
  }
  std::string link;
  OleCheck(document->GetFileName(link));
  int32_t views = 0;
  OleCheck(document->GetCount(views));
  bool named = false;
  // The view name is added only where it is needed to tell views apart. With file "a.doc", view
  // "Main" and state "X=1|Y=2", two views give "a.doc?ViewName=Main;X=1;Y=2" and a single view
  // gives "a.doc?X=1;Y=2".
  if (views > 1) {
    std::string name;
    OleCheck(view->GetViewName(name));
    link += "?ViewName=" + name;
    named = true;
  }
  std::string viewState;
  OleCheck(state(viewState));
  if (!viewState.empty()) {
    // Inside a link the items are separated by ";". OpenDocumentViewLink turns them back into "|"
    // before the state is applied.
    std::replace(viewState.begin(), viewState.end(), '|', ';');
    link += (named ? ";" : "?") + viewState;
  }
  return link;
}

// The value of a parameter of a "|"-separated list ("Name=value"), names without regard to case.
std::string ParameterValue(const std::string& parameters, const std::string& name) {
  size_t start = 0;
  while (start <= parameters.size()) {
    size_t end = parameters.find('|', start);
    if (end == std::string::npos) end = parameters.size();
    const std::string item = parameters.substr(start, end - start);
    const size_t equals = item.find('=');
    if (equals != std::string::npos && AsciiSameText(item.substr(0, equals), name)) return item.substr(equals + 1);
    start = end + 1;
  }
  return {};
}

// The view is found by the state's "ViewName" item, and the whole state, that item included, is
// then handed to it. An empty state changes nothing, and a view without IServerView is left alone.
void ApplyFavoriteState(IServerDocument* document, const std::string& state) {
  if (!document || state.empty()) return;
  ComPtr<IServerDocumentView> named;
  OleCheck(document->GetViewByName(ParameterValue(state, "ViewName"), named.Put()));
  if (ComPtr<IServerView> view = named.As<IServerView>()) OleCheck(view->SetFavoritesViewState(state));
}

}  // namespace

// True means that a step opened the link. Without a client nothing is tried.
bool OpenLink(const std::string& link) {
  ComPtr<IClient> client = GetClient();
  if (!client) return false;
  ComPtr<INavigationSystem> navigation = NavigationOf(client.Get());
  const std::string mapped = MappedLink(navigation.Get(), link);
  const TSplitLink split = Split(navigation.Get(), mapped);
  if (ExternalStep(client.Get(), navigation.Get(), mapped)) return true;
  if (PdfPageStep(mapped)) return true;
  if (OpenViewStep(client.Get(), mapped, [](IServerDocumentView* view) { return GetDocumentViewLink(view); }, true))
    return true;
  const int current = CurrentDocumentStep(client.Get(), mapped, split.Protocol);
  // Zero ends the search too: a link that is already current, or that the current document failed
  // to reach, is not offered to the later steps.
  if (current >= 0) return current == 1;
  // An existing path, or an address of a protocol the navigation system may serve, goes there; an
  // address it does not handle goes on to the start page.
  if (!SameText(split.Protocol, "file") && navigation &&
      (!split.Protocol.empty() || CallVFSAPI_VFS_FileExists(split.Path))) {
    // A separate copy goes to Navigate, so the fallback below still gets the mapped link
    // unchanged.
    std::string address = mapped;
    ComPtr<IExternalForm> form;
    bool handled = false;
    OleCheck(navigation->Navigate(nullptr, address, form.Put(), handled));
    // An existing path stops here even when it was not handled; only an unhandled address without
    // such a file reaches the start page.
    if (handled || CallVFSAPI_VFS_FileExists(split.Path)) return handled;
  }
  return StartPageFallback(client.Get(), navigation.Get(), mapped);
}

std::string GetDocumentViewLink(IServerDocumentView* view) {
  return BuildViewLink(view, true, [view](std::string& state) { return view->GetViewState(state); });
}

// The index selects which favourite state is read from the view; the document's own current link
// is deliberately passed over.
std::string GetFavoriteViewLink(IServerDocumentView* view, int32_t index) {
  return BuildViewLink(view, false,
                       [view, index](std::string& state) { return view->GetFavoritesViewState(index, state); });
}

// Restores a view from a link made by GetFavoriteViewLink. The result is true only when the
// closing start page step succeeds; the branches before it answer false even after showing a
// document or applying a state.
bool OpenDocumentViewLink(const std::string& link) {
  ComPtr<IClient> client = GetClient();
  if (!client) return false;
  ComPtr<INavigationSystem> navigation = NavigationOf(client.Get());
  const std::string mapped = MappedLink(navigation.Get(), link);
  const TSplitLink split = Split(navigation.Get(), mapped);
  std::string state = split.Parameters;
  std::replace(state.begin(), state.end(), ';', '|');

  // This path names no file: the state applies to the document of the current view, and only when
  // its kind is "PCB".
  if (SameText(split.Path, "PCBGenericFavoriteView")) {
    ComPtr<IServerDocumentView> view;
    OleCheck(client->GetCurrentView(view.Put()));
    ComPtr<IServerDocument> document;
    if (view) OleCheck(view->GetOwnerDocument(document.Put()));
    std::string kind;
    if (document) OleCheck(document->GetKind(kind));
    if (SameText(kind, "PCB")) ApplyFavoriteState(document.Get(), state);
    return false;
  }
  // Compares with favourite links of index 0 and shows the matching document without refreshing
  // its view.
  if (OpenViewStep(client.Get(), mapped, [](IServerDocumentView* view) { return GetFavoriteViewLink(view, 0); },
                   false))
    return false;
  if (CallVFSAPI_VFS_FileExists(split.Path)) {
    std::string kind;
    OleCheck(client->GetDocumentKindOfPath(split.Path, kind));
    // A file of another kind is not opened here and does not fall through to the start page.
    if (SameText(kind, "PCB")) {
      ComPtr<IServerDocument> document;
      OleCheck(client->OpenAndShowDocument(kind, split.Path, document.Put()));
      if (document) {
        OleCheck(client->ShowDocument(document.Get()));
        // Applied after opening and showing, because the named view is looked up in the opened
        // document.
        ApplyFavoriteState(document.Get(), state);
      }
    }
    return false;
  }
  return StartPageFallback(client.Get(), navigation.Get(), mapped);
}

// False means that the view does not offer INavigableView; a refresh that fails raises instead.
bool RefreshNavigableView(IServerDocumentView* view) {
  ComPtr<INavigableView> navigable = ComPtr<IInterface>(view).As<INavigableView>();
  if (!navigable) return false;
  OleCheck(navigable->Refresh());
  return true;
}

// The link is used as given, without the address mapping that OpenLink applies first.
bool OpenExternalLink(const std::string& link) {
  ComPtr<IClient> client = GetClient();
  if (!client) return false;
  ComPtr<INavigationSystem> navigation = NavigationOf(client.Get());
  return ExternalStep(client.Get(), navigation.Get(), link);
}

// Takes the link unmapped as well. The desktop still comes first, so the start page opens only
// when ExternalStep declines.
bool OpenInStartPage(const std::string& link) {
  ComPtr<IClient> client = GetClient();
  if (!client) return false;
  ComPtr<INavigationSystem> navigation = NavigationOf(client.Get());
  return StartPageFallback(client.Get(), navigation.Get(), link);
}

std::string GetDocumentationRoot() {
  const std::string root = GetClientProductInfoValue("URLs", "Documentation");
  return root.empty() ? kBuiltInDocumentationRoot : root;
}

// Compares whole names without regard to case, so "HTTPS" passes, while an empty protocol or one
// outside the four does not.
bool IsShellProtocol(const std::string& protocol) {
  for (const char* known : {"http", "ftp", "https", "file"})
    if (AsciiSameText(protocol, known)) return true;
  return false;
}
