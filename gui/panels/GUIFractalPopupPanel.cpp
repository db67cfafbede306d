// The popup that shows an unpinned frame's whole section tree.
#include "gui/panels/GUIFractalPopupPanel.h"

#include "base/RT_Text.h"
#include "gui/panels/GUIPanel.h"
#include "gui/panels/GUIPanelSection.h"
#include "gui/panels/GUIPopupClass.h"
#include "gui/panels/GUIViewComponent.h"
#include "platform/gui/Winapi.h"

using namespace gui;

TFractalPopupPanel::TFractalPopupPanel(TComponent* owner) : TBasePopupPanel(owner) {
  SetBounds(0, 0, 295, 505);
  MainPanel = new TXPExtPanel(this);
  MainPanel->SetParent(this);
  MainPanel->SetAlign(TAlign::alClient);
  MainPanel->SetKind(epkSimple);
  MainPanel->SetUseDefaultColor(false);
  MainPanel->SetColor(static_cast<TColor>(0xDEEBEF));
  MainPanel->OnResize = [this](::TObject* sender) { MainPanelResize(sender); };
}

TFractalPopupPanel::~TFractalPopupPanel() {
  // The handler captures this popup, so it is cleared before the tree moves out and the panel
  // goes.
  MainPanel->OnResize = nullptr;
  if (FSectionNode) {
    // The tree outlives the popup (the frame may have taken it back already): its caption changes
    // must not reach the popup any more.
    FSectionNode->OnCaptionChanged = nullptr;
    // The tree belongs to the frame: it goes back to the frame's panel before MainPanel goes.
    if (FSectionNode->ParentPanel() == MainPanel)
      if (auto* frame = dynamic_cast<TPanelFrame*>(FSectionNode->GetParentFrame()))
        FSectionNode->SetParentPanel(frame->ExplorerFramePanel);
  }
  FSectionNode = nullptr;
}

// Without a node the popup still gets its resizer and picture panel but stays empty. The tree is
// only borrowed: it moves onto MainPanel here and the destructor gives it back to the frame.
void TFractalPopupPanel::Setup(TSectionNode* node) {
  FSectionNode = node;
  if (node) {
    node->SetParentPanel(MainPanel);
    // Button is read when the caption changes, not now, so a missing button does no harm.
    node->OnCaptionChanged = [this](::TObject*) {
      if (Button) Button->UpdateCaption();
    };
  }
  Resizer = new TPopupPanelResizer(this, Button, this);
  Resizer->SetParent(this);
  Resizer->Place();
  CreateBitmapPanel();
  UpdateLook();
}

void TFractalPopupPanel::MainPanelResize(::TObject*) {
  // While the picture slides, the sections wait for the content to show again.
  if (Button && Button->AnimationRunning()) return;
  SizeTree();
}

// The frame may have taken the tree back already; its sections then fit another panel and must not
// be sized from here.
void TFractalPopupPanel::SizeTree() {
  if (FSectionNode && FSectionNode->ParentPanel() == MainPanel) FSectionNode->SizeSections();
}

void TFractalPopupPanel::UpdateLook() {
  if (FSectionNode) FSectionNode->UpdateLook();
}

// When the tree names no current view, the view of its first section stands in, which may be nil
// as well.
TViewComponent* TFractalPopupPanel::CurrentView() {
  if (!FSectionNode) return nullptr;
  if (TViewComponent* view = FSectionNode->CurrentView()) return view;
  TPanelFrameSection* first = FSectionNode->GetFirstSection();
  return first ? first->CurrentView() : nullptr;
}

void TFractalPopupPanel::GetAllViews(std::vector<TViewComponent*>& list) {
  if (FSectionNode) FSectionNode->GetAllCurrentViews(list);
}

int TFractalPopupPanel::GetViewCount() {
  std::vector<TViewComponent*> views;
  GetAllViews(views);
  return static_cast<int>(views.size());
}

// SameText compares without regard to letter case, and empty entries in the list are skipped.
bool TFractalPopupPanel::ContainsView(const std::string& viewName) {
  std::vector<TViewComponent*> views;
  GetAllViews(views);
  for (TViewComponent* view : views)
    if (view && SameText(view->ViewName(), viewName)) return true;
  return false;
}

// FBitmapPanel is used unchecked, so Setup, which calls CreateBitmapPanel, has to run first.
void TFractalPopupPanel::ShowBitmapPanel() {
  MainPanel->TControl::Hide();
  FBitmapPanel->SetVisible(true);
  FBitmapPanel->Invalidate();
}

void TFractalPopupPanel::ShowMainPanel() {
  FBitmapPanel->TControl::Hide();
  MainPanel->SetVisible(true);
  // Resizes that came while the animation ran were ignored by MainPanelResize, so the sections are
  // brought to the current size here.
  SizeTree();
}

// Bounds, look and content are settled before the popup becomes visible, so it does not appear in
// an old state.
void TFractalPopupPanel::Show() {
  SetPopupBounds();
  BringToFront();
  UpdateLook();
  ShowMainPanel();
  SetVisible(true);
}

void TFractalPopupPanel::ShowPanelWithAnimation() {
  UpdateLook();
  StartShowAnimation();
}

void TFractalPopupPanel::Hide() {
  ClearAnchors();
  TControl::Hide();
}

void TFractalPopupPanel::Drag() {
  // PanelDragStarter returns a callable that may be unset, so it is tested before the call below.
  if (!FSectionNode || PanelLayoutLocked() || !PanelLayoutChangeAllowed() || !PanelDragStarter()) return;
  PanelDragStarter()(FSectionNode, false, FSectionNode->GetParentFrame());
}

void TFractalPopupPanel::PaintContent(HDC dc, TPoint offset) {
  // The popup's background, then the tree paints itself.
  HBRUSH brush = CreateSolidBrush(ColorToRGBValue(MainPanel->Color()));
  const TRect all = Rect(0, 0, Width(), Height());
  FillRect(dc, all, brush);
  DeleteObject(brush);
  if (!FSectionNode) return;
  const int saved = SaveDC(dc);
  // Shifts the tree's drawing by the offset: for (10, 20) the window origin becomes (-10, -20), so
  // logical (0, 0) falls on (10, 20) with an unshifted viewport. RestoreDC undoes this for the
  // caller.
  SetWindowOrgEx(dc, -offset.X, -offset.Y, nullptr);
  FSectionNode->PaintToDC(dc, this);
  RestoreDC(dc, saved);
}
