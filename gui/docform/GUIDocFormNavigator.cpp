// The document window's back-forward navigator over its navigation bar's history.
#include "platform/SafeCall.h"
#include "common/RT_OpenLink.h"
#include "gui/ClientGUIManager.h"
#include "gui/docform/GUIDocForm.h"
#include "vfs/navigation/NavigationFrame.h"

namespace {

// The entry at `index` when it lies inside the history, else nil.
const TfrmNavigation::THistoryEntry* EntryAt(const TfrmNavigation* frame, int64_t index) {
  // Both bounds are compared in 64 bits, the width BackIndex and ForwardIndex compute in, so an
  // index too large for int is refused here before any narrowing cast.
  if (!frame || index < 0 || index >= static_cast<int64_t>(frame->History().size())) return nullptr;
  return &frame->History()[static_cast<size_t>(index)];
}

// Entry i back of the current one: current - i - 1, valid only for i < current.
int64_t BackIndex(const TfrmNavigation* frame, int32_t i) {
  // With the current entry at 3, i = 0 gives 2 and i = 2 gives 0, while i = 3 is refused. The -1
  // needs no handling by callers, because EntryAt turns it into nil.
  if (!frame || i < 0 || i >= frame->CurrentIndex()) return -1;
  return static_cast<int64_t>(frame->CurrentIndex()) - i - 1;
}

// Entry i forward of the current one: with the current entry at 3, i = 0 gives 4. The end of the
// history is not checked here but by EntryAt; widening before the addition keeps a very large i
// from overflowing.
int64_t ForwardIndex(const TfrmNavigation* frame, int32_t i) {
  if (!frame || i < 0) return -1;
  return static_cast<int64_t>(frame->CurrentIndex()) + i + 1;
}

// An index outside the history is no error: the text is empty, just as for an entry whose text is
// empty.
HRESULT EntryText(const TfrmNavigation* frame, int64_t index, bool address, std::string& text) {
  text.clear();
  return SafeCall([&] {
    if (const TfrmNavigation::THistoryEntry* entry = EntryAt(frame, index))
      text = address ? entry->Address : entry->Caption;
  });
}

// An index outside the history goes nowhere and reports no error; the check also guarantees that
// the cast to int keeps the value.
HRESULT GoTo(TfrmNavigation* frame, int64_t index) {
  return SafeCall([&] {
    if (EntryAt(frame, index)) frame->GoToHistoryItem(static_cast<int>(index));
  });
}

}  // namespace

HRESULT TDocumentForm::GetCurrentAddress(std::string& address) {
  // The frame is tested here as well as in EntryAt, because the argument is evaluated before the
  // call.
  return EntryText(NavigationFrame, NavigationFrame ? NavigationFrame->CurrentIndex() : -1, true, address);
}

HRESULT TDocumentForm::GetCurrentCaption(std::string& caption) {
  return EntryText(NavigationFrame, NavigationFrame ? NavigationFrame->CurrentIndex() : -1, false, caption);
}

HRESULT TDocumentForm::GetBackCount(int32_t& count) {
  // The entries before the current one number as many as its index: at 3 there are three, reached
  // with 0 to 2.
  count = NavigationFrame ? std::max(0, NavigationFrame->CurrentIndex()) : 0;
  return S_OK;
}

HRESULT TDocumentForm::GetBackAddress(int32_t index, std::string& address) {
  return EntryText(NavigationFrame, BackIndex(NavigationFrame, index), true, address);
}

HRESULT TDocumentForm::GetBackCaption(int32_t index, std::string& caption) {
  return EntryText(NavigationFrame, BackIndex(NavigationFrame, index), false, caption);
}

HRESULT TDocumentForm::GoBack(int32_t index) { return GoTo(NavigationFrame, BackIndex(NavigationFrame, index)); }

HRESULT TDocumentForm::GetForwardCount(int32_t& count) {
  count = 0;
  // Six entries with the current one at 3 leave 6 - 3 - 1 = 2 ahead; an empty history with index
  // -1 gives 0.
  if (NavigationFrame)
    count = std::max(0, static_cast<int32_t>(NavigationFrame->History().size()) - NavigationFrame->CurrentIndex() - 1);
  return S_OK;
}

HRESULT TDocumentForm::GetForwardAddress(int32_t index, std::string& address) {
  return EntryText(NavigationFrame, ForwardIndex(NavigationFrame, index), true, address);
}

HRESULT TDocumentForm::GetForwardCaption(int32_t index, std::string& caption) {
  return EntryText(NavigationFrame, ForwardIndex(NavigationFrame, index), false, caption);
}

HRESULT TDocumentForm::GoForward(int32_t index) {
  return GoTo(NavigationFrame, ForwardIndex(NavigationFrame, index));
}

void TDocumentForm::ShowCurrentViewAddress() {
  ComPtr<IClient> client = GetClient();
  ComPtr<IClientGUIManager> manager = GetGUIManager();
  if (!client || !manager || !NavigationFrame) return;
  ComPtr<IServerDocumentView> view;
  OleCheck(client->GetCurrentView(view.Put()));
  if (!view) return;
  ComPtr<IServerDocument> document;
  OleCheck(view->GetOwnerDocument(document.Put()));
  IDocumentWindow* window = nullptr;
  if (document) OleCheck(manager->FindDocumentFormOfDocument(document.Get(), window));
  // The window stays nil when the view has no document, so only the window that holds the current
  // view's document changes its address.
  if (window != this) return;
  const std::string link = GetDocumentViewLink(view.Get());
  if (!link.empty()) NavigationFrame->SetCurrentAddress(link);
}
