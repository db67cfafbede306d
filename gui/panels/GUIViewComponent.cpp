/*
 * Ties a hosted form to the names, caption and descriptions the rest of the GUI asks for.
 * SetExternalForm is where the state changes: it clears the cached pointers, queries the new form
 * for its server view and document view, and looks up the panel description by base name.
 * BuildCaption chooses the caption text from that state, UpdateCaption translates it and makes it
 * the component's text, and a CM_TEXTCHANGED message reaching Dispatch calls the registered
 * handlers. The cached interface pointers hold no reference, so they are usable only while
 * something else keeps their objects alive.
 */
#include "gui/panels/GUIViewComponent.h"

#include <algorithm>
#include <atomic>

#include "base/RT_Text.h"
#include "catalog/ServerRecords.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/SafeCall.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Winapi.h"
#include "xp/XPUtils.h"

using namespace gui;

namespace {

// The hidden window that holds view components no panel, popup or tab group holds yet: a hosted
// form needs a parent window. Made on first use and kept to the process end (the framework's
// windows outlive every view component).
TWinControl* ViewParkingWindow() {
  static TForm* parking = new TForm(nullptr);
  return parking;
}

// The first number is 1, and a number is not used again after its component is gone. The atomic
// counter keeps numbers distinct even if two threads ask at once.
int NextViewComponentNumber() {
  static std::atomic<int> counter{0};
  return ++counter;
}

// Every ".view" (any case) replaced by " (", then ")" appended.
std::string WebAppCaption(const std::string& fileName) {
  std::string result;
  // The search runs on the lower-case copy while the text is taken from the original, so the case
  // of the name survives: "Home.ViewMain" matches at 4, goes on at 9 and gives "Home (Main)". The
  // offsets fit both strings only because they have the same length.
  const std::string lower = LowerCase(fileName);
  size_t position = 0;
  for (;;) {
    const size_t found = lower.find(".view", position);
    if (found == std::string::npos) break;
    result += fileName.substr(position, found - position) + " (";
    position = found + 5;
  }
  return result + fileName.substr(position) + ")";
}

// Returns null when there is no object, the query fails or it yields nothing. The caller must not
// Release the result, and may use it only as long as another owner holds the object.
template <class T>
T* QueryFrom(IInterface* object) {
  if (!object) return nullptr;
  void* answer = nullptr;
  if (Failed(object->QueryInterface(T::IID, &answer)) || !answer) return nullptr;
  T* typed = static_cast<T*>(answer);
  typed->Release();  // held without a counted reference
  return typed;
}

}  // namespace

TViewComponent::TViewComponent(TComponent* owner) : TClientExternalFormComponent(owner) {
  SetAlign(TAlign::alClient);
  SetName("View" + std::to_string(NextViewComponentNumber()));
}

TViewComponent::~TViewComponent() {
  // The interface pointers are just cleared, since no reference was taken for them; the handler
  // list is the one thing owned here.
  FDocument = nullptr;
  FServerDocView = nullptr;
  FServerView = nullptr;
  delete FCaptionChangedHandlers;
  FCaptionChangedHandlers = nullptr;
}

void TViewComponent::SetExternalForm(IExternalForm* form) {
  if (form && !Parent()) SetParent(ViewParkingWindow());
  TClientExternalFormComponent::SetExternalForm(form);
  // Showing the component shows its parents: the parking window itself never shows.
  if (Parent() == ViewParkingWindow()) ViewParkingWindow()->SetVisible(false);
  // Everything taken from the former form goes first, so a null form, or one without these
  // interfaces, leaves no stale pointer or name behind. FSuffix is kept.
  FDocument = nullptr;
  FServerDocView = nullptr;
  FServerView = nullptr;
  FServerPanelInfo = nullptr;
  FBaseName.clear();
  // The server view has to be taken before the document view, because UpdateCaption below reaches
  // IsPanel, which reads FServerView.
  if (IServerView* view = QueryFrom<IServerView>(form)) {
    FServerView = view;
    std::string name;
    if (Succeeded(view->GetViewName(name))) FBaseName = name;
  }
  if (IServerDocumentView* docView = QueryFrom<IServerDocumentView>(form)) {
    FServerDocView = docView;
    ComPtr<IServerDocument> document;
    if (Succeeded(docView->GetOwnerDocument(document.Put()))) FDocument = document.Get();
    UpdateCaption();
  }
  // The lookup uses the base name without the suffix, so a further instance such as "X 1" shares
  // the panel description of "X".
  if (!FBaseName.empty())
    if (TServerRecord* server = InstalledServers().GetState_Editor_ForPanelInfo(FBaseName))
      FServerPanelInfo = server->GetState_PanelInfoByName(FBaseName);
}

void TViewComponent::SetSuffix(const std::string& suffix) {
  FSuffix = suffix;
  UpdateCaption();
}

// The cases are tried in order, and the suffix is added only where the form's own caption is used,
// not to a document's name. A failing document call throws out of here through OleCheck;
// UpdateCaption catches that, a direct caller has to expect it.
std::string TViewComponent::BuildCaption() {
  IExternalForm* form = ExternalForm();
  auto formCaption = [&] {
    std::string caption;
    if (form) form->GetCaption(caption);
    return caption + FSuffix;
  };
  if (FServerDocView) {
    ComPtr<IServerDocument> document;
    OleCheck(FServerDocView->GetOwnerDocument(document.Put()));
    // The owner document is asked for on each build, so FDocument follows the view if its document
    // has changed since the form was attached.
    FDocument = document.Get();
    if (IsPanel()) return formCaption();
    if (!document) return formCaption();
    std::string kind;
    OleCheck(document->GetKind(kind));
    std::string caption = GetDocumentDisplayName(document.Get());
    if (SameText(kind, "PICKATASK")) return caption;
    const TServerWindowKind* windowKind = InstalledServers().GetState_WindowKind_ByName(kind);
    if (windowKind && windowKind->IsOfWindowKindClass("WebApp")) {
      std::string fileName;
      OleCheck(document->GetFileName(fileName));
      return WebAppCaption(fileName);
    }
    if (windowKind && windowKind->IsOfWindowKindClass("ControlPanel")) {
      // Cut at the first dot, so "Setup.v2.panel" becomes "Setup".
      const size_t dot = caption.find('.');
      return dot == std::string::npos ? caption : caption.substr(0, dot);
    }
    bool modified = false;
    OleCheck(document->GetModified(modified));
    return modified ? caption + " *" : caption;
  }
  if (form) return formCaption();
  return {};
}

HRESULT TViewComponent::UpdateCaption() {
  return SafeCall([&] {
    const std::string caption = BuildCaption();
    // The whole caption is part of the translation key, so a modified document looks up another
    // key, ending in " *", than the same document once saved.
    SetText(TLocalizationHelper::GetTranslatedValue("Common.GuiViewComponentCaption." + caption, caption));
  });
}

bool TViewComponent::IsPanel() {
  if (!FServerView) return false;
  int32_t isPanel = 0;
  return Succeeded(FServerView->GetIsPanel(isPanel)) && isPanel != 0;
}

// ViewName includes the suffix, so an instance with a suffix does not match.
bool TViewComponent::IsHelpPanel() const { return SameText(ViewName(), "HelpAdvisor"); }

bool TViewComponent::Focused() {
  // Tested first because Handle() would create the window just to answer the question.
  if (!HandleAllocated()) return false;
  const HWND focus = GetFocus();
  return focus && (focus == Handle() || IsChild(Handle(), focus));
}

std::string TViewComponent::ButtonCaption() const {
  const std::string& caption = Caption();
  if (SameText(caption, "Object Filter")) return "Filter";
  if (SameText(caption, "Navigator")) return "Navigate";
  if (SameText(caption, "Inspector")) return "Inspect";
  return caption;
}

bool TViewComponent::SupportsDocumentKind(const std::string& kind) const {
  return !FServerPanelInfo || FServerPanelInfo->SupportsDocumentKind(kind);
}

bool TViewComponent::SupportsProjectKind(const std::string& kind) const {
  return !FServerPanelInfo || FServerPanelInfo->SupportsProjectKind(kind);
}

std::string TViewComponent::Category() const {
  // An answer from the view wins even if it is empty; the description serves only when the
  // interface is missing or the call fails.
  if (auto* categorized = QueryFrom<ICategorizedServerView>(FServerView)) {
    std::string category;
    if (Succeeded(categorized->GetCategory(category))) return category;
  }
  return FServerPanelInfo ? FServerPanelInfo->FCategory : std::string();
}

std::string TViewComponent::SubCategory() const {
  if (auto* categorized = QueryFrom<ICategorizedServerView>(FServerView)) {
    std::string subCategory;
    if (Succeeded(categorized->GetSubCategory(subCategory))) return subCategory;
  }
  return {};
}

std::string TViewComponent::Bitmap() const { return FServerPanelInfo ? FServerPanelInfo->FBitmap : std::string(); }
std::string TViewComponent::Hotkey() const { return FServerPanelInfo ? FServerPanelInfo->FHotkey : std::string(); }
bool TViewComponent::ButtonVisible() const { return FServerPanelInfo && FServerPanelInfo->FButtonVisible; }

void TViewComponent::SetButtonVisible(bool visible) {
  if (FServerPanelInfo) FServerPanelInfo->SetButtonVisible(visible);
}

bool TViewComponent::MultipleCreation() const { return FServerPanelInfo && FServerPanelInfo->FMultipleCreation; }

bool TViewComponent::CanDockHorizontal() const {
  bool canDock = true;
  if (FServerPanelInfo) FServerPanelInfo->GetCanDockHorizontal(canDock);
  return canDock;
}

void TViewComponent::SetCanDockHorizontal(bool value) {
  if (FServerPanelInfo) FServerPanelInfo->SetCanDockHorizontal(value);
}

bool TViewComponent::CanDockVertical() const {
  bool canDock = true;
  if (FServerPanelInfo) FServerPanelInfo->GetCanDockVertical(canDock);
  return canDock;
}

void TViewComponent::SetCanDockVertical(bool value) {
  if (FServerPanelInfo) FServerPanelInfo->SetCanDockVertical(value);
}

void TViewComponent::AddCaptionChangedHandler(const void* id, TNotifyEvent handler) {
  if (!FCaptionChangedHandlers) FCaptionChangedHandlers = new THandlerList;
  // A replaced handler keeps its place in the list, so the order of calls does not change.
  for (auto& entry : *FCaptionChangedHandlers)
    if (entry.first == id) {
      entry.second = std::move(handler);
      return;
    }
  FCaptionChangedHandlers->emplace_back(id, std::move(handler));
}

void TViewComponent::RemoveCaptionChangedHandler(const void* id) {
  if (!FCaptionChangedHandlers) return;
  std::erase_if(*FCaptionChangedHandlers, [&](const auto& entry) { return entry.first == id; });
  // An empty list is deleted because HasCaptionChangedHandlers tests only the pointer.
  if (FCaptionChangedHandlers->empty()) {
    delete FCaptionChangedHandlers;
    FCaptionChangedHandlers = nullptr;
  }
}

void TViewComponent::Dispatch(TMessage& msg) {
  if (msg.Msg == WM_ERASEBKGND && !(ComponentState() & csDesigning)) {
    PaintParentBackground(this, msg.DC());
    // A result of 1 tells Windows the background is erased; the base is skipped so that it cannot
    // paint over the parent's background.
    msg.Result = 1;
    return;
  }
  TClientExternalFormComponent::Dispatch(msg);
  if (msg.Msg == CM_TEXTCHANGED && FCaptionChangedHandlers) {
    // Because the loop runs over a copy, a handler removed by an earlier one in the same round is
    // still called once more.
    const THandlerList handlers = *FCaptionChangedHandlers;  // a handler may unregister itself
    for (const auto& entry : handlers)
      if (entry.second) entry.second(this);
  }
}

void TViewComponent::CreateHandle() {
  TClientExternalFormComponent::CreateHandle();
  UpdateCaption();
}
