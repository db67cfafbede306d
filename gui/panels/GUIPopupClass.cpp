// A popup button: creation, set-up for a view or a section tree, showing and hiding its popup, the
// frame's popup-button interface, the factory and the late-bound calls.
#include "gui/panels/GUIPopupClass.h"

#include <algorithm>

#include "common/RT_AbstractObject.h"
#include "platform/SafeCall.h"
#include "gui/ClientGUIManager.h"
#include "gui/panels/GUIFractalPopupPanel.h"
#include "gui/panels/GUIPopupPanel.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Winapi.h"
#include "xp/edits/XPFormScaling.h"

using namespace gui;

namespace {
// Builds a strip button together with the popup it owns, passes the popup's events on to the frame
// and answers the frame's questions about the views inside. The factory creates the button, gives
// it a parent and then runs one of the two Setup overloads; until that has stored FPopupPanel,
// ShowPanel, HidePanel and the view queries do nothing or return empty results. FPopupPanel and
// FPoppedUp are the shared state that showing, hiding and the queries rely on. Button and popup
// point at each other, so whichever goes first has to clear the pointer held by the other.
const TClassDescriptor kPopupPanelButtonDescriptor{"TPopupPanelButton", nullptr, nullptr, 0};
constexpr int kButtonSize = 22;
}  // namespace

// The frame owns the button (no component owner frees it behind the frame's back); the owner
// only gives the form whose text height scales it.
TPopupPanelButton::TPopupPanelButton(TComponent* owner) : TCustomControl(nullptr) {
  TCustomForm* form = nullptr;
  // Starts at the owner itself and stops at the nearest form; a chain without one leaves form null
  // for ScaleToFormFont.
  for (TComponent* c = owner; c && !form; c = c->Owner()) form = dynamic_cast<TCustomForm*>(c);
  const int size = ScaleToFormFont(form, kButtonSize);
  SetBounds(0, 0, size, size);
  DoubleBuffered = true;
  FCheckHideShowTime = kPopupCheckFirstMs;
  FCheckHideShowID = RegisterTimer(kPopupCheckFirstMs, true);
}

TPopupPanelButton::~TPopupPanelButton() {
  // Both links are cut before the delete: with Button null, the popup's destructor does not call
  // ClearPanel on a button that is itself being destroyed.
  if (FPopupPanel) {
    TBasePopupPanel* popup = FPopupPanel;
    FPopupPanel = nullptr;
    popup->Button = nullptr;
    delete popup;
  }
  for (int32_t* id : {&FLeaveTimerID, &FHoverTimerID, &FShowTimerID, &FHideTimerID, &FCheckHideShowID})
    RemoveTimer(*id);
}

void TPopupPanelButton::CommonSetup(TWinControl* form, TPanelFrameLayout* frameLayout) {
  FForm = form;
  // Without a frame layout the strip counts as a left one, which also makes the button vertical.
  FDockSite = frameLayout ? frameLayout->DockSite : eDSLeft;
  FIsVertical = FDockSite == eDSLeft || FDockSite == eDSRight;
  if (form) Font().Assign(&form->Font());
}

void TPopupPanelButton::Setup(TWinControl* form, TViewComponent* view, TPanelFrameLayout* frameLayout) {
  FView = view;
  FSingleViewMode = true;
  CommonSetup(form, frameLayout);
  UpdateCaption();
  auto* popup = new TPopupPanel(this);
  popup->Button = this;
  // The qualified call skips TPopupPanel::Hide, which would also reset the anchors. Hiding before
  // SetParent keeps the unfinished popup from appearing over the document.
  popup->TControl::Hide();
  popup->SetParent(form);
  // Must be set before popup->Setup, which takes the starting depth from it. Without a layout the
  // depth comes from the frame's rectangle when the popup is first placed.
  if (frameLayout && view) popup->PanelLayout = frameLayout->GetPanelLayoutByName(view->ViewName());
  FPopupPanel = popup;
  WirePopup();
  popup->Setup(view);
}

void TPopupPanelButton::Setup(TWinControl* form, TSectionNode* node, TPanelFrameLayout* frameLayout) {
  FSectionNode = node;
  FSingleViewMode = false;
  CommonSetup(form, frameLayout);
  UpdateCaption();
  // The order is that of the single view, but no PanelLayout is looked up, since there is no one
  // view name to look it up by.
  auto* popup = new TFractalPopupPanel(this);
  popup->Button = this;
  popup->TControl::Hide();
  popup->SetParent(form);
  FPopupPanel = popup;
  WirePopup();
  popup->Setup(node);
}

// The popup's events go to the frame through the button's events.
void TPopupPanelButton::WirePopup() {
  // Each handler looks at Events when it fires, so the frame can fill Events after the factory has
  // handed over the button; an event left empty is dropped. The lambdas hold a bare this and must
  // not fire once the button is gone.
  TBasePopupPanel* popup = FPopupPanel;
  popup->FOnClose = [this](::TObject*, TBasePopupPanel*) {
    if (Events.OnPopupClose) Events.OnPopupClose(this);
  };
  popup->FOnPin = [this](::TObject*, TBasePopupPanel*) {
    if (Events.OnPin) Events.OnPin(this);
  };
  popup->FOnFocus = [this](::TObject*, TBasePopupPanel*) {
    if (Events.OnFocus) Events.OnFocus(this);
  };
  popup->FOnDrag = [this](::TObject*, TBasePopupPanel*) {
    if (Events.OnDrag) Events.OnDrag(this);
  };
  popup->FOnPanelMenu = [this](::TObject* sender, TBasePopupPanel*) {
    // The sender is the control that was pressed; one that is not a TControl reaches the frame as
    // null.
    if (Events.OnPanelMenu) Events.OnPanelMenu(this, dynamic_cast<TControl*>(sender));
  };
  popup->FOnCloseMenu = [this](::TObject*, TBasePopupPanel*, TPoint p) {
    if (Events.OnCloseMenu) Events.OnCloseMenu(this, p);
  };
  FOnCaptionChanged = [this](::TObject*) {
    if (Events.OnCaptionChanged) Events.OnCaptionChanged();
  };
  FGetPopupRect = [this](::TObject*, TRect& r) {
    if (Events.OnGetPopupRect) r = Events.OnGetPopupRect();
  };
  FGetResizeRect = [this](::TObject*, TRect& r) {
    if (Events.OnGetResizeRect) Events.OnGetResizeRect(r);
  };
}

TRect TPopupPanelButton::GetPopupRect() {
  TRect r;
  if (FGetPopupRect) FGetPopupRect(this, r);
  return r;
}

void TPopupPanelButton::GetResizeRect(TRect& rect) {
  if (FGetResizeRect) FGetResizeRect(this, rect);
}

// ---- Showing and hiding ---------------------------------------------------------------------------

void TPopupPanelButton::ShowPanel() {
  // A popup that is already out is left alone, so repeated calls do not place and raise it again.
  if (FPoppedUp || !FPopupPanel) return;
  FPopupPanel->Show();
  FPoppedUp = true;
  SetTimerEnabled(FShowTimerID, false);
  Invalidate();
}

void TPopupPanelButton::HidePanel() {
  if (!FPoppedUp || !FPopupPanel) return;
  // The slide timer stops first, so that no later step moves a popup that is already hidden.
  SetTimerEnabled(FHideTimerID, false);
  FPopupPanel->Hide();
  FPoppedUp = false;
  Invalidate();
  // Comes last, when flag and popup already agree that nothing is out.
  if (ComPtr<IClientGUIManager> manager = GetGUIManager()) manager->FocusChanged();
}

void TPopupPanelButton::ClearPanel() {
  // The popup calls this as it goes, so the pointer is only forgotten, never deleted. Both slide
  // timers stop because they have nothing left to move.
  FPopupPanel = nullptr;
  FPoppedUp = false;
  SetTimerEnabled(FShowTimerID, false);
  SetTimerEnabled(FHideTimerID, false);
}

void TPopupPanelButton::RecalculatePopupSize() {
  if (FPoppedUp && FPopupPanel) FPopupPanel->SetPopupBounds();
}

bool TPopupPanelButton::FormIsActive() {
  TWinControl* form = FForm;
  if (!form && FPopupPanel) form = FPopupPanel->Parent();
  if (!form || !form->HandleAllocated()) return false;
  // GetActiveWindow knows only the windows of the calling thread, so with another program in front
  // the form counts as inactive. The comparison uses the root window, so a form embedded in
  // another window is active along with its host.
  const HWND active = GetActiveWindow();
  return active && active == GetAncestorRoot(form->Handle());
}

bool TPopupPanelButton::MouseOverButton() {
  if (!IsShowing()) return false;
  TPoint p;
  if (!GetCursorPos(p)) return false;
  const TPoint o = ClientToScreen({0, 0});
  // Right and bottom edges are outside: a button 22 pixels wide at screen x 100 covers 100 to 121.
  // Only geometry counts, so a window lying over the button does not change the answer.
  return p.X >= o.X && p.X < o.X + Width() && p.Y >= o.Y && p.Y < o.Y + Height();
}

bool TPopupPanelButton::MouseOverPopup() {
  if (!FPopupPanel || !FPopupPanel->IsShowing() || !FPopupPanel->HandleAllocated()) return false;
  TPoint p;
  if (!GetCursorPos(p)) return false;
  // Unlike the test for the button, this asks which window is on top at the mouse: a popup covered
  // there by another window does not count, a control inside the popup does.
  const HWND under = WindowFromPoint(p);
  const HWND popup = FPopupPanel->Handle();
  return under && (under == popup || IsChild(popup, under));
}

// ---- The frame's popup-button interface -----------------------------------------------------------

bool TPopupPanelButton::ShowsExactly(TViewComponent* view) {
  // A popup holding several views fails at the count, even when the given view is among them.
  return FPopupPanel && FPopupPanel->GetViewCount() == 1 && FPopupPanel->MatchesView(view);
}

bool TPopupPanelButton::Contains(TViewComponent* view) {
  // Goes by the view's name, not its address, so another view object of the same name counts too.
  return FPopupPanel && view && FPopupPanel->ContainsView(view->ViewName());
}

std::vector<TViewComponent*> TPopupPanelButton::Views() {
  std::vector<TViewComponent*> views;
  if (FPopupPanel) FPopupPanel->GetAllViews(views);
  return views;
}

TViewComponent* TPopupPanelButton::PopupCurrentView() { return FPopupPanel ? FPopupPanel->CurrentView() : nullptr; }

bool TPopupPanelButton::PopupVisible() { return FPopupPanel && FPopupPanel->Visible(); }

void TPopupPanelButton::ShowPopup(bool immediately) {
  if (!immediately && AnimatedPanels()) ShowPanelAnimated();
  else ShowPanel();
}

void TPopupPanelButton::FocusPopup() {
  if (FPopupPanel) FPopupPanel->FocusPopup();
}

// ---- Late-bound calls -----------------------------------------------------------------------------

HRESULT TPopupPanelButton::QueryInterface(const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  // Each interface is a separate base, so the pointer is cast to the one asked for. AddRef and
  // Release do not count, so a pointer from here does not keep the button alive.
  if (iid == IInterface::IID || iid == IDispatch::IID) {
    *obj = static_cast<IDispatch*>(this);
    return S_OK;
  }
  if (iid == ITimerHandler::IID) {
    *obj = static_cast<ITimerHandler*>(this);
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}

HRESULT TPopupPanelButton::GetTypeInfoCount(uint32_t* count) {
  if (count) *count = 0;
  return E_NOTIMPL;
}

HRESULT TPopupPanelButton::GetTypeInfo(uint32_t, LCID, void** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT TPopupPanelButton::GetIDsOfNames(const GUID&, const char* const* names, uint32_t nameCount, LCID,
                                         DISPID* dispIds) {
  // Invoke passes the same descriptor, so an id found here means the same there.
  return SafeCall([&] { return SDKGetIDsOfNames(kPopupPanelButtonDescriptor, names, nameCount, dispIds); });
}

HRESULT TPopupPanelButton::Invoke(DISPID dispId, const GUID&, LCID, uint16_t flags, DISPPARAMS* params,
                                  Variant* result, EXCEPINFO* excepInfo, uint32_t* argErr) {
  return SafeCall([&] {
    return SDKInvoke(static_cast<IDispatch*>(this), &kPopupPanelButtonDescriptor, dispId, flags, params, result,
                     excepInfo, argErr);
  });
}

// ---- The factory ------------------------------------------------------------------------------------

namespace {
TWinControl* DocumentWindowOf(TComponent* owner, TWinControl* parent) {
  // An owner that is itself a window wins over the parent's form; with neither, the popup is left
  // without a parent.
  if (auto* window = dynamic_cast<TWinControl*>(owner)) return window;
  return parent ? GetParentForm(parent) : nullptr;
}
}  // namespace

std::unique_ptr<IPopupPanelButton> TPopupPanelButtonFactory::CreateViewButton(TComponent* owner, TWinControl* parent,
                                                                              TViewComponent* view,
                                                                              TPanelFrameLayout* layout) {
  // If a later step throws, the unique_ptr frees the half-built button, and the button's
  // destructor frees a popup already stored.
  auto button = std::make_unique<TPopupPanelButton>(owner);
  button->SetParent(parent);
  button->Setup(DocumentWindowOf(owner, parent), view, layout);
  return button;
}

std::unique_ptr<IPopupPanelButton> TPopupPanelButtonFactory::CreateSectionButton(TComponent* owner,
                                                                                 TWinControl* parent,
                                                                                 TSectionNode* tree,
                                                                                 TPanelFrameLayout* layout) {
  auto button = std::make_unique<TPopupPanelButton>(owner);
  button->SetParent(parent);
  button->Setup(DocumentWindowOf(owner, parent), tree, layout);
  return button;
}

namespace {
TPopupPanelButtonFactory& TheFactory() {
  // Made on first use. RemovePopupButtons recognises the installed factory by this address, so
  // there has to be just one instance.
  static TPopupPanelButtonFactory factory;
  return factory;
}
}  // namespace

void InstallPopupButtons() {
  if (!PopupButtonFactory()) SetPopupButtonFactory(&TheFactory());
}

void RemovePopupButtons() {
  if (PopupButtonFactory() == &TheFactory()) SetPopupButtonFactory(nullptr);
}
