#include "common/RT_OpenLink.h"

#include "common/RT_ClientServerInterface.h"
#include "common/rt_FileUtil.h"

#include <algorithm>
#include <functional>

namespace {

// The view link with the state that `state` reads from the view.
std::string BuildViewLink(IServerDocumentView* view, const std::function<HRESULT(std::string&)>& state) {
  if (!view) return {};
  ComPtr<IServerDocument> document;
  OleCheck(view->GetOwnerDocument(document.Put()));
  if (!document) return {};
  if (ComPtr<IDocumentLinkInfo> info = document.As<IDocumentLinkInfo>()) {
    std::string link;
    OleCheck(info->GetCurrentLink(link));
    return link;
  }
  std::string link;
  OleCheck(document->GetFileName(link));
  int32_t views = 0;
  OleCheck(document->GetCount(views));
  bool named = false;
  if (views > 1) {
    std::string name;
    OleCheck(view->GetViewName(name));
    link += "?ViewName=" + name;
    named = true;
  }
  std::string viewState;
  OleCheck(state(viewState));
  if (!viewState.empty()) {
    std::replace(viewState.begin(), viewState.end(), '|', ';');
    link += (named ? ";" : "?") + viewState;
  }
  return link;
}

}  // namespace

bool OpenLink(const std::string& link) {
  ComPtr<IClient> client = GetClient();
  if (!client) return false;
  ComPtr<INavigationSystem> navigation;
  OleCheck(client->GetNavigationSystem(navigation.Put()));
  if (!navigation) return false;
  const std::string native = !link.empty() && link[0] == '/' ? ConvertSlashPath(link) : link;
  std::string mapped;
  OleCheck(navigation->MapAddress(native, mapped));
  ComPtr<IExternalForm> form;
  bool handled = false;
  OleCheck(navigation->Navigate(nullptr, mapped, form.Put(), handled));
  return handled;
}

std::string GetDocumentViewLink(IServerDocumentView* view) {
  return BuildViewLink(view, [view](std::string& state) { return view->GetViewState(state); });
}

std::string GetFavoriteViewLink(IServerDocumentView* view, int32_t index) {
  return BuildViewLink(view, [view, index](std::string& state) { return view->GetFavoritesViewState(index, state); });
}
