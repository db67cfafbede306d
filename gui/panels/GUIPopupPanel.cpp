// The popups' common part (bounds, focus, the picture for the slide) and the popup of one view.
#include "gui/panels/GUIPopupPanel.h"

#include <algorithm>

#include "gui/commands/GUIPanelHeaderImages.h"
#include "base/RT_Text.h"
#include "gui/GUIManager.h"
#include "gui/panels/GUIPanelSection.h"
#include "gui/panels/GUIPopupClass.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Winapi.h"
#include "xp/controls/XPButton.h"
#include "xp/edits/XPFormScaling.h"
#include "xp/forms/FormServices.h"

using namespace gui;

namespace {
// Places a popup against its strip, keeps one view in it under a header with buttons, and draws
// the picture that replaces the live controls during a slide. Setup fills the popup after the
// button has set Button and the layout; Show or ShowPanelWithAnimation then bring it out as often
// as needed. Size, the depth across the strip, ties the parts together: it comes from the layout
// or the frame's rectangle, PopupBounds applies it and Resize updates it. The view is only
// borrowed: it is handed back on destruction, and a view that goes first takes the popup with it.
constexpr int kHeaderHeight = 23;
constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 18;
}  // namespace

// ---- The common part ------------------------------------------------------------------------------

TBasePopupPanel::TBasePopupPanel(TComponent* owner) : TAbstractPanelFrame(owner) {}

TBasePopupPanel::~TBasePopupPanel() {
  *FAlive = false;
  // Button is null when the button itself deletes the popup; otherwise the button must forget the
  // pointer here.
  if (Button) Button->ClearPanel();
}

void TBasePopupPanel::Later(std::function<void()> call) {
  // The closure takes its own copy of FAlive, so the flag can still be read after the popup is
  // gone and the call is then dropped.
  PostCall([alive = FAlive, call = std::move(call)] {
    if (*alive) call();
  });
}

void TBasePopupPanel::DragLater() {
  Later([this] { Drag(); });
}

TRect TBasePopupPanel::PopupBounds() {
  if (!Button) return BoundsRect();
  TRect r = Button->GetPopupRect();
  // A Size of -1 means no depth is known yet, and the frame's rectangle is used whole. Otherwise
  // the edge at the strip stays and the opposite one moves: for a rectangle from x 0 to 300 and a
  // Size of 200, a left strip gives 0 to 200 and a right strip 100 to 300.
  if (Size == -1) return r;
  switch (Button->DockSite()) {
    case eDSLeft: r.Right = r.Left + Size; break;
    case eDSTop: r.Bottom = r.Top + Size; break;
    case eDSRight: r.Left = r.Right - Size; break;
    default: r.Top = r.Bottom - Size; break;
  }
  return r;
}

void TBasePopupPanel::SetPopupBounds() {
  if (!Button) return;
  const TRect r = PopupBounds();
  // The first placing fixes the depth, so later rectangles from the frame change only position and
  // length.
  if (Size == -1) Size = Button->IsVertical() ? r.Width() : r.Height();
  SetBoundsRect(r);
  // Out, the popup follows the document window along the strip.
  switch (Button->DockSite()) {
    // The edge away from the strip is never anchored, so a growing window lengthens the popup but
    // leaves its depth alone.
    case eDSLeft: Anchors = akLeft | akTop | akBottom; break;
    case eDSTop: Anchors = akLeft | akTop | akRight; break;
    case eDSRight: Anchors = akRight | akTop | akBottom; break;
    default: Anchors = akLeft | akBottom | akRight; break;
  }
}

void TBasePopupPanel::FollowStrip() {
  if (!Button) return;
  const TRect r = PopupBounds();
  if (r != BoundsRect()) SetBoundsRect(r);
}

// Keeps a popup that is not out from being stretched when its parent is resized.
void TBasePopupPanel::ClearAnchors() { Anchors = akLeft | akTop; }

int TBasePopupPanel::Depth() { return Button && Button->IsVertical() ? Width() : Height(); }

void TBasePopupPanel::CreateBitmapPanel() {
  // The picture panel starts hidden and needs Button, so the button has to be set before Setup
  // gets here.
  FBitmapPanel = new TPopupBitmapPanel(this, Button);
  FBitmapPanel->SetParent(this);
  FBitmapPanel->SetAlign(TAlign::alClient);
  FBitmapPanel->TControl::Hide();
}

void TBasePopupPanel::PaintBitmap() {
  if (!FBitmapPanel || !Button) return;
  const bool vertical = Button->IsVertical();
  // The resizer takes its strip of pixels from the depth only, so the length stays whole. The
  // floor of 1 avoids an empty bitmap when the popup is narrower than the resizer.
  const int width = std::max(1, Width() - (vertical ? kPopupResizerSize : 0));
  const int height = std::max(1, Height() - (vertical ? 0 : kPopupResizerSize));
  FBitmapPanel->Bitmap = std::make_unique<TBitmap>(width, height);
  // The resizer lies at the start of the popup for right and bottom strips: it is left out.
  TPoint offset;
  if (Button->DockSite() == eDSRight) offset.X = -kPopupResizerSize;
  if (Button->DockSite() == eDSBottom) offset.Y = -kPopupResizerSize;
  PaintContent(FBitmapPanel->Bitmap->Canvas().Handle(), offset);
}

bool TBasePopupPanel::HasFocus() {
  if (!HandleAllocated()) return false;
  const HWND focus = GetFocus();
  return focus && (focus == Handle() || IsChild(Handle(), focus));
}

void TBasePopupPanel::FocusPopup() {
  // Without a focus target the popup takes the focus itself. FOnFocus fires even when the focus
  // could not be moved, so the frame still learns of the request.
  TWinControl* target = FocusTarget();
  if (!target) target = this;
  if (target->IsShowing() && target->CanFocus()) target->SetFocus();
  if (FOnFocus) FOnFocus(this, this);
}

// The guards keep the changing bounds of a slide, and bounds set while hidden, out of Size;
// without them a half-open width would become the depth of the next showing.
void TBasePopupPanel::Resize() {
  TAbstractPanelFrame::Resize();
  // A size the user or the window gave the popup while it shows becomes its depth.
  if (Button && Visible() && !Button->InitAnimation() && !Button->AnimationRunning()) Size = Depth();
}

void TBasePopupPanel::WndProc(TMessage& msg) {
  TAbstractPanelFrame::WndProc(msg);
  // By default Windows offers WM_MOUSEACTIVATE to the parents of the clicked window as well, so a
  // click on a control inside the popup also gets here. The inherited handling runs first.
  if (msg.Msg == WM_MOUSEACTIVATE) FocusPopup();
}

void TBasePopupPanel::StartShowAnimation() {
  // The slide's timers belong to the button, so the popup only asks it to begin.
  if (Button) Button->BeginSlideOut();
}

void TBasePopupPanel::StartHideAnimation() {
  if (Button) Button->BeginSlideIn();
}

// ---- The popup of one view ------------------------------------------------------------------------

TPopupPanel::TPopupPanel(TComponent* owner) : TBasePopupPanel(owner) {
  SetBounds(0, 0, 295, 505);
  MainPanel = new TXPExtPanel(this);
  MainPanel->SetParent(this);
  MainPanel->SetAlign(TAlign::alClient);
  MainPanel->SetKind(epkSimple);

  pnlHeader = new TXPExtPanel(this);
  pnlHeader->SetParent(MainPanel);
  pnlHeader->SetAlign(TAlign::alTop);
  pnlHeader->SetHeight(kHeaderHeight);
  pnlHeader->SetKind(epkGradient);
  pnlHeader->SetGradientStyle(gsTopToBottom);
  pnlHeader->SetBeginColor(static_cast<TColor>(0xE5D2B7));
  pnlHeader->SetEndColor(static_cast<TColor>(0xDAC5A5));
  pnlHeader->OnResize = [this](::TObject*) { ArrangeButtons(); };

  pnlCaption = new TXPPanel(this);
  pnlCaption->SetParent(pnlHeader);
  pnlCaption->SetBevelOuter(TPanelBevel::bvNone);
  pnlCaption->SetAlignment(TAlignment::taLeftJustify);
  pnlCaption->Font().SetName("Segoe UI");
  pnlCaption->Font().SetHeight(-12);
  pnlCaption->Font().SetStyle(fsBold);
  pnlCaption->SetTransparent(true);
  pnlCaption->SetShowTab(false);
  pnlCaption->SetDrawLines(false);
  pnlCaption->OnMouseDown = [this](::TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    pnlCaptionMouseDown(s, b, sh, x, y);
  };

  TCustomImageList* images = CreatePanelHeaderImageList();
  auto makeButton = [&](int normal, int down, int hot) {
    auto* button = new TXPButtonEx(this);
    button->SetParent(pnlHeader);
    // The left position of 0 is provisional; ArrangeButtons puts the buttons in their places.
    button->SetBounds(0, 2, kButtonWidth, kButtonHeight);
    button->SetTransparent(true);
    button->TabStop = false;
    button->SetFrameColor(clActiveCaption);
    button->SetHotFrameColor(clActiveCaption);
    button->SetImages(images);
    button->SetBitmapIndex(normal);
    button->SetDownBitmapIndex(down);
    button->SetHotBitmapIndex(hot);
    return button;
  };
  PaneListButton = makeButton(phiPaneList, -1, phiHotPaneList);
  PinButton = makeButton(phiPin, phiPinPressed, phiHotPin);
  CloseButton = makeButton(phiClose, -1, phiHotClose);
  PinButton->OnClick = [this](::TObject* s) { PinButtonClick(s); };
  CloseButton->OnClick = [this](::TObject* s) { CloseButtonClick(s); };
  PaneListButton->OnMouseDown = [this](::TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    PaneListButtonMouseDown(s, b, sh, x, y);
  };

  // A plain panel in spite of its name. It is the view's parent while the popup holds the view,
  // and the destructor checks for that.
  ScrollBox = new TXPExtPanel(this);
  ScrollBox->SetParent(MainPanel);
  ScrollBox->SetAlign(TAlign::alClient);
  ScrollBox->SetKind(epkSimple);
  ScrollBox->SetUseDefaultColor(false);
  ScrollBox->SetColor(static_cast<TColor>(0xDEEBEF));
  ScrollBox->SetBorderColor(clWindowFrame);
  ArrangeButtons();
}

TPopupPanel::~TPopupPanel() {
  if (View) {
    // Both registrations go first, so the view cannot call back into a popup that is being
    // destroyed.
    View->RemoveCaptionChangedHandler(this);
    View->RemoveFreeNotification(this);
    // The view stays with its section; only the popup goes.
    if (View->Parent() == ScrollBox) {
      View->TControl::Hide();
      View->SetParent(nullptr);
    }
    View = nullptr;
  }
}

void TPopupPanel::ArrangeButtons() {
  // From the header's right edge: close, pin, the panel list.
  int right = pnlHeader->Width();
  // In a header 295 wide the buttons land at 279, 263 and 247, and the caption gets 244 from x 3.
  // A hidden button takes no room: with close and pin hidden, the list moves to 279 and the
  // caption grows to 276.
  for (TXPButtonEx* button : {CloseButton, PinButton, PaneListButton}) {
    if (!button->Visible()) continue;
    right -= kButtonWidth;
    button->SetBounds(right, 2, kButtonWidth, kButtonHeight);
  }
  pnlCaption->SetBounds(3, 0, std::max(0, right - 3), pnlHeader->Height());
}

void TPopupPanel::Setup(TViewComponent* view) {
  View = view;
  if (view) {
    SetCaption(view->Text());
    pnlCaption->SetCaption(view->Text());
    HoldView();
    // Registered under this, the key by which the destructor removes the handler again.
    view->AddCaptionChangedHandler(this, [this](::TObject*) { ViewCaptionChanged(); });
    // The popup goes with its view.
    view->FreeNotification(this);
  }
  Resizer = new TPopupPanelResizer(this, Button, this);
  // As a child of MainPanel the resizer disappears with it while the picture is shown.
  Resizer->SetParent(MainPanel);
  Resizer->Place();
  CreateBitmapPanel();
  UpdateLook();
  // Only the measure across the strip is taken: the floating width for left and right strips, the
  // floating height for top and bottom.
  if (PanelLayout && Button) Size = Button->IsVertical() ? PanelLayout->FloatingWidth : PanelLayout->FloatingHeight;
  TCustomForm* form = GetParentForm(this);
  TControl* const controls[] = {pnlHeader, pnlCaption, PaneListButton, PinButton, CloseButton};
  ScaleControlsToFormFont(form, controls);
}

void TPopupPanel::HoldView() {
  if (!View) return;
  // Repeated before each showing, because the view may have been hidden by HideViews or given
  // another parent since.
  View->SetAlign(TAlign::alClient);
  if (View->Parent() != ScrollBox) View->SetParent(ScrollBox);
  View->SetVisible(true);
}

void TPopupPanel::ViewCaptionChanged() {
  if (!View) return;
  SetCaption(View->Text());
  pnlCaption->SetCaption(View->Text());
  if (Button) Button->UpdateCaption();
}

void TPopupPanel::UpdateLook() {
  // With the form inactive the whole update is skipped, so a changed lock shows up only at a later
  // call.
  if (!Button || !Button->FormIsActive()) return;
  if (IsDocumentationMode()) {
    pnlHeader->SetBeginColor(clBlack);
    pnlHeader->SetEndColor(clBlack);
    pnlCaption->SetColor(clBlack);
    pnlCaption->Font().SetColor(clWhite);
  }
  const bool locked = PanelLayoutLocked();
  CloseButton->SetVisible(!locked);
  PinButton->SetVisible(!locked);
  // Has to follow the visibility changes, since hidden buttons give their room to the caption.
  ArrangeButtons();
  pnlHeader->Invalidate();
}

void TPopupPanel::GetAllViews(std::vector<TViewComponent*>& list) {
  if (View) list.push_back(View);
}

bool TPopupPanel::ContainsView(const std::string& viewName) { return View && SameText(View->ViewName(), viewName); }

void TPopupPanel::ShowBitmapPanel() {
  // Setup must have created FBitmapPanel before either of the two swaps is used.
  MainPanel->TControl::Hide();
  FBitmapPanel->SetVisible(true);
  FBitmapPanel->Invalidate();
}

void TPopupPanel::ShowMainPanel() {
  FBitmapPanel->TControl::Hide();
  MainPanel->SetVisible(true);
}

void TPopupPanel::Show() {
  // The popup is placed and filled while still hidden and becomes visible last, so it appears
  // complete and Resize does not take the placing for a user's change.
  SetPopupBounds();
  BringToFront();
  UpdateLook();
  HoldView();
  ShowMainPanel();
  SetVisible(true);
}

void TPopupPanel::ShowPanelWithAnimation() {
  // No bounds are set here; placing the popup is left to the slide that the button begins.
  UpdateLook();
  HoldView();
  StartShowAnimation();
}

void TPopupPanel::Hide() {
  ClearAnchors();
  TControl::Hide();
}

void TPopupPanel::HideViews() {
  if (View) View->TControl::Hide();
}

void TPopupPanel::Drag() {
  if (FOnDrag) FOnDrag(this, this);
}

void TPopupPanel::UpdateLayoutSize() {
  if (!PanelLayout || !Button) return;
  // Stores the depth where Setup reads it back; the other measure of the layout stays as it was.
  if (Button->IsVertical()) PanelLayout->FloatingWidth = Width();
  else PanelLayout->FloatingHeight = Height();
}

void TPopupPanel::Notification(TComponent* component, TOperation operation) {
  TBasePopupPanel::Notification(component, operation);
  if (operation != TOperation::opRemove || component != View) return;
  // The view went: the button forgets the popup, which frees itself once this call has returned.
  View = nullptr;
  if (Button) {
    // ClearPanel runs now and Button becomes null, so the destructor does not call it a second
    // time. Resizer and picture panel keep their own Button pointers, which have to be cleared
    // too.
    Button->ClearPanel();
    Button = nullptr;
  }
  if (Resizer) Resizer->Button = nullptr;
  if (FBitmapPanel) FBitmapPanel->Button = nullptr;
  TControl::Hide();
  // The flag lets just one release message be posted.
  if (!FReleasing) {
    FReleasing = true;
    PostMessage(Handle(), CM_RELEASE, 0, 0);
  }
}

void TPopupPanel::WndProc(TMessage& msg) {
  // The object is gone after the delete, so the method must return without touching a member.
  // Without FReleasing, the message takes the inherited path.
  if (msg.Msg == CM_RELEASE && FReleasing) {
    delete this;
    return;
  }
  TBasePopupPanel::WndProc(msg);
}

void TPopupPanel::pnlCaptionMouseDown(::TObject*, TMouseButton button, TShiftState, int x, int y) {
  // A locked layout blocks both dragging and the menu.
  if (PanelLayoutLocked()) return;
  if (button == TMouseButton::mbLeft) {
    DragLater();
  } else if (button == TMouseButton::mbRight) {
    // The position arrives relative to the caption and is turned into screen coordinates for the
    // menu.
    if (FOnCloseMenu) FOnCloseMenu(this, this, pnlCaption->ClientToScreen({x, y}));
  }
}

void TPopupPanel::PinButtonClick(::TObject*) {
  // Pinning frees the popup with the button that was clicked.
  Later([this] {
    if (FOnPin) FOnPin(this, this);
  });
}

void TPopupPanel::CloseButtonClick(::TObject*) {
  if (FOnClose) FOnClose(this, this);
}

void TPopupPanel::PaneListButtonMouseDown(::TObject*, TMouseButton button, TShiftState, int, int) {
  if (button != TMouseButton::mbLeft) return;
  // Passes the pressed button as sender, which the popup button hands on to the frame as a
  // control.
  if (FOnPanelMenu) FOnPanelMenu(PaneListButton, this);
}

// Null once the view has gone; FocusPopup then falls back to the popup.
TWinControl* TPopupPanel::FocusTarget() { return View; }

void TPopupPanel::PaintContent(HDC dc, TPoint offset) {
  TColor first = clBtnFace, second = clBtnFace;
  GetPanelGradientColors(first, second);
  HBRUSH brush = CreateSolidBrush(ColorToRGBValue(first));
  // The background covers the whole popup before the origin moves, so places the panel leaves
  // unpainted still have a colour.
  TRect all = Rect(0, 0, Width(), Height());
  FillRect(dc, all, brush);
  DeleteObject(brush);
  const int saved = SaveDC(dc);
  // The origin is the negated offset: with offset.X at -5 it becomes 5, so column 5 of the panel
  // lands in column 0 of the picture and the first five are cut off.
  SetWindowOrgEx(dc, -offset.X, -offset.Y, nullptr);
  SendMessage(MainPanel->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
  RestoreDC(dc, saved);
}

void TPopupPanel::Paint() {
  TColor first = clBtnFace, second = clBtnFace;
  GetPanelGradientColors(first, second);
  // The same colour as the background in PaintContent, so the popup and its picture match where no
  // control covers them.
  Canvas().Brush().SetColor(first);
  Canvas().FillRect(Rect(0, 0, Width(), Height()));
}
