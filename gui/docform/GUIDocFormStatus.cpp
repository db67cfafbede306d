// The document window's two status bars: the panels and their texts, the saved-state stack,
// progress and long operations with the taskbar mirror, visibility and the bottom edge, the
// collapse button, the indicator row and the portal-busy spinner.
#include <algorithm>

#include "common/RT_Win7TaskbarAPI.h"
#include "gui/ClientGUIManager.h"
#include "gui/docform/GUIDocForm.h"
#include "bars/manager/XPBarManager.h"
#include "bars/manager/XPBars.h"
#include "bars/manager/XPDockControls.h"
#include "catalog/ProductInfo.h"
#include "preferences/SystemPreferences.h"
#include "xp/XPExtPanels.h"
#include "xp/XPLabels.h"
#include "xp/controls/XPButton.h"
#include "xp/controls/XPSplitter.h"

using namespace gui;

namespace {

// SetStatusBarToDefault writes this to panel 4, the only panel of the second bar, while panels 1
// to 3 are emptied.
constexpr char kIdleText[] = "Idle state - ready for command";

// The owner frees the panel and the parent shows it. A width of 0 is passed where alignment
// stretches the panel or the caller sets its bounds later.
TXPExtPanel* NewStatusPanel(TComponent* owner, TWinControl* parent, TAlign align, int width) {
  auto* panel = new TXPExtPanel(owner);
  panel->SetParent(parent);
  panel->SetAlign(align);
  panel->SetWidth(width);
  panel->DoubleBuffered = true;
  panel->SetColor(clBtnFace);
  return panel;
}

// Automatic sizing is off, so a label keeps the width it gets from SetUpStatusBars, a splitter or
// alignment, however long its text is.
TXPLabel* NewStatusLabel(TComponent* owner, TWinControl* parent, TAlign align) {
  auto* label = new TXPLabel(owner);
  label->SetParent(parent);
  label->SetAutoSize(false);
  label->SetAlign(align);
  label->SetLayout(TTextLayout::tlCenter);
  label->ShowHint = true;
  return label;
}

}  // namespace

void TDocumentForm::CreateStatusBars() {
  // Created bottom-most first: the status bars stand below the bottom dock site.
  StatusBar2 = NewStatusPanel(this, this, TAlign::alBottom, 0);
  StatusBar2->SetHeight(20);
  StatusBar2->SetKind(epkGradient);
  StatusBar1 = NewStatusPanel(this, this, TAlign::alBottom, 0);
  StatusBar1->SetHeight(24);
  StatusBar1->SetKind(epkGradient);
  // Bar 1 goes back first and bar 2 after it, so bar 2 ends up rearmost.
  StatusBar1->SendToBack();
  StatusBar2->SendToBack();

  // Left to right: spacer, (the progress panel in panel 1's place while it shows), panel 1,
  // splitter 1, panel 2, splitter 2, panel 3; aligned children line up in this order.
  StatusPanel_LeftSpacer1 = NewStatusPanel(this, StatusBar1, TAlign::alLeft, 5);
  // Starts hidden, since panel 1 stands in this place. The width of 300 lasts until
  // ShowProgressPanel first copies panel 1's width.
  ProgressPanel = NewStatusPanel(this, StatusBar1, TAlign::alLeft, 300);
  ProgressPanel->SetBorderWidth(5);
  ProgressPanel->SetVisible(false);
  ProgressBar = new TProgressBar(this);
  ProgressBar->SetParent(ProgressPanel);
  ProgressBar->SetAlign(TAlign::alClient);
  ProgressBar->SetMin(0);
  ProgressBar->SetMax(100);
  ProgressBar->SetStep(1);
  ProgressBar->SetTop(4);
  BottomStatusPanel1 = NewStatusLabel(this, StatusBar1, TAlign::alLeft);
  StatusSplitter1 = new TXPSplitter(this);
  StatusSplitter1->SetParent(StatusBar1);
  BottomStatusPanel2 = NewStatusLabel(this, StatusBar1, TAlign::alLeft);
  StatusSplitter2 = new TXPSplitter(this);
  StatusSplitter2->SetParent(StatusBar1);
  BottomStatusPanel3 = NewStatusLabel(this, StatusBar1, TAlign::alClient);
  for (TXPSplitter* splitter : {StatusSplitter1, StatusSplitter2}) {
    splitter->SetWidth(6);
    splitter->SetAlign(TAlign::alLeft);
    splitter->ResizeStyle = TResizeStyle::rsUpdate;
    splitter->OnPaint = [this](::TObject* sender) { StatusSplitterPaint(sender); };
  }
  // Splitters line up with the control before them when their left is past it.
  int x = 0;
  // Each left is the sum of the widths before it: the spacer at 0, panel 1 at 5, splitter 1 at 5
  // plus panel 1's width. The hidden progress panel is left out, because ShowProgressPanel gives
  // it panel 1's left.
  for (TControl* c : std::initializer_list<TControl*>{StatusPanel_LeftSpacer1, BottomStatusPanel1, StatusSplitter1,
                                                      BottomStatusPanel2, StatusSplitter2, BottomStatusPanel3}) {
    c->SetLeft(x);
    x += c->Width();
  }

  // The left of 0 here and on the next three indicators is provisional, as ArrangeIndicators works
  // out the real ones. The right anchor then keeps their distance from the edge when the bar is
  // resized.
  Panel_Buttons = NewStatusPanel(this, StatusBar1, TAlign::alNone, 0);
  Panel_Buttons->SetBounds(0, 4, 0, 18);
  Panel_Buttons->Anchors = akTop | akRight;
  Button_Collapse = new TXPButton(this);
  Button_Collapse->SetParent(StatusBar1);
  Button_Collapse->SetBounds(0, 4, 18, 18);
  Button_Collapse->Anchors = akTop | akRight;
  Button_Collapse->TabStop = false;
  Button_Collapse->OnClick = [this](::TObject* sender) { Button_CollapseClick(sender); };
  Image_PortalBusy = new TImage(this);
  Image_PortalBusy->SetParent(StatusBar1);
  Image_PortalBusy->SetBounds(0, 4, 17, 17);
  Image_PortalBusy->Transparent = true;
  Image_PortalBusy->Anchors = akTop | akRight;
  // PortalBusyTick shows it once the portal reports that it is busy.
  Image_PortalBusy->SetVisible(false);
  Panel_Memory = NewStatusPanel(this, StatusBar1, TAlign::alNone, 18);
  Panel_Memory->SetBounds(0, 4, 18, 18);
  Panel_Memory->SetShowBorder(true);
  Panel_Memory->ShowHint = true;
  Panel_Memory->Anchors = akTop | akRight;
  // The resource indicator stays hidden until the resource monitor exists.
  Panel_Memory->SetVisible(false);

  StatusPanel_LeftSpacer2 = NewStatusPanel(this, StatusBar2, TAlign::alLeft, 5);
  StatusPanel_LeftSpacer2->SetKind(epkGradient);
  BottomStatusPanel4 = NewStatusLabel(this, StatusBar2, TAlign::alClient);
}

// Needs the controls of CreateStatusBars. Panels 1 and 2 get a quarter of the screen width each,
// rounded to the nearest pixel: 1366 gives 1368 / 4 = 342. Panel 3 fills what is left of the bar.
void TDocumentForm::SetUpStatusBars() {
  const int quarter = (Screen->Width() + 2) / 4;
  StatusBar1->DisableAlign();
  BottomStatusPanel1->SetWidth(quarter);
  BottomStatusPanel2->SetWidth(quarter);
  StatusBar1->EnableAlign();
  StatusBar1->SetVisible(true);
  StatusBar2->SetVisible(false);
  SetCollapsed(false);
}

// Indexes count from 1. Null means that there is no such panel, which lets the text methods go on
// to test for -2, the window's own caption.
TXPLabel* TDocumentForm::StatusPanel(int32_t index) {
  switch (index) {
    case 1: return BottomStatusPanel1;
    case 2: return BottomStatusPanel2;
    case 3: return BottomStatusPanel3;
    case 4: return BottomStatusPanel4;
    default: return nullptr;
  }
}

// While the progress panel shows, panel 1 is hidden, so its text goes to panel 3, and an empty
// text for panel 2 brings back the text of the long operation. With "Loading" stored, index 2 and
// "" show "Loading". Index -2 sets the window caption, and other unknown indexes are ignored.
void TDocumentForm::SetStatusBarTextCore(int32_t index, const std::string& text) {
  std::string shown = text;
  if (ProgressPanel->Visible()) {
    if (index == 1) index = 3;
    else if (index == 2 && text.empty()) shown = FLongOperationText_Panel2;
  }
  if (TXPLabel* panel = StatusPanel(index)) {
    panel->SetCaption(shown);
    // Paints at once, so the text appears even if the caller stays busy and handles no messages.
    panel->Repaint();
  } else if (index == -2) {
    SetCaption(shown);
  }
}

// Reads without the redirection of SetStatusBarTextCore: index 1 gives panel 1's own caption even
// while the progress hides it. An unknown index gives an empty string.
std::string TDocumentForm::GetStatusBarTextCore(int32_t index) {
  if (TXPLabel* panel = StatusPanel(index)) return panel->Caption();
  if (index == -2) return Caption();
  return {};
}

void TDocumentForm::SetStatusBarToDefault() {
  for (int32_t i = 1; i <= 3; ++i) SetStatusBarTextCore(i, "");
  SetStatusBarTextCore(4, kIdleText);
}

// Captions are read straight from the labels, so a hidden panel 1 is saved as itself. Records form
// a stack: each PopStatusBar takes back the latest one.
void TDocumentForm::PushStatusBar() {
  auto record = std::make_unique<TStatusBarRecord>();
  record->BoxString1 = BottomStatusPanel1->Caption();
  record->BoxString2 = BottomStatusPanel2->Caption();
  record->BoxString3 = BottomStatusPanel3->Caption();
  record->BoxString4 = BottomStatusPanel4->Caption();
  record->ProgressVisible = ProgressPanel->Visible();
  record->ProgressPosition = ProgressBar->Position();
  record->ProgressStyle = ProgressBar->Style();
  StatusBarStack.push_back(std::move(record));
}

// Does nothing on an empty stack, so a surplus call leaves the bars as they are.
void TDocumentForm::PopStatusBar() {
  if (StatusBarStack.empty()) return;
  std::unique_ptr<TStatusBarRecord> record = std::move(StatusBarStack.back());
  StatusBarStack.pop_back();
  // The saved texts go back into their own panels: written through the redirection while a
  // progress still shows, panel 1's text would land in panel 3 and the progress would hide an
  // empty panel 1.
  const std::string* texts[] = {&record->BoxString1, &record->BoxString2, &record->BoxString3, &record->BoxString4};
  for (int32_t i = 1; i <= 4; ++i) {
    StatusPanel(i)->SetCaption(*texts[i - 1]);
    StatusPanel(i)->Repaint();
  }
  // Alignment waits until both panels are switched. They share one place, so exactly one of them
  // may be visible.
  StatusBar1->DisableAlign();
  ProgressPanel->SetVisible(record->ProgressVisible);
  BottomStatusPanel1->SetVisible(!record->ProgressVisible);
  StatusBar1->EnableAlign();
  ProgressBar->SetStyle(record->ProgressStyle);
  ProgressBar->SetPosition(record->ProgressPosition);
  StatusBar1->Repaint();
  if (record->ProgressVisible) {
    MirrorProgressState(tbpfNormal);
    MirrorProgressValue();
  } else {
    MirrorProgressState(tbpfNoProgress);
  }
}

// Swaps panel 1 and the progress panel in the same place. Hiding hands the width back, so a width
// changed in the meantime is kept. Call it with false only after a call with true, because panel 1
// takes over whatever width the progress panel has.
void TDocumentForm::ShowProgressPanel(bool show) {
  StatusBar1->DisableAlign();
  if (show) {
    ProgressPanel->SetWidth(BottomStatusPanel1->Width());
    // The left must be panel 1's, since left-aligned controls line up by it; otherwise the
    // progress could land beyond a splitter.
    ProgressPanel->SetLeft(BottomStatusPanel1->Left());
    ProgressPanel->SetVisible(true);
    BottomStatusPanel1->SetVisible(false);
  } else {
    BottomStatusPanel1->SetWidth(ProgressPanel->Width());
    ProgressPanel->SetVisible(false);
    // Alignment is still off, so the hidden progress panel has kept the left that panel 1 needs.
    BottomStatusPanel1->SetLeft(ProgressPanel->Left());
    BottomStatusPanel1->SetVisible(true);
  }
  StatusBar1->EnableAlign();
  StatusBar1->Repaint();
}

// The texts are written before the panel shows. Afterwards the redirection would send the first
// one to panel 3 and leave the old text in panel 1.
void TDocumentForm::ProgressBarStart(const std::string& text) {
  SetStatusBarTextCore(1, "");
  SetStatusBarTextCore(2, text);
  ShowProgressPanel(true);
  ProgressBar->SetStyle(TProgressBarStyle::pbstNormal);
  ProgressBar->SetPosition(0);
  MirrorProgressState(tbpfNormal);
  MirrorProgressValue();
}

// With the range 0 to 100 and the step 1 set in CreateStatusBars, 25 calls after ProgressBarStart
// show a quarter, and the taskbar gets 25 of 100.
void TDocumentForm::ProgressBarStep() {
  ProgressBar->StepIt();
  ProgressBar->Repaint();
  MirrorProgressValue();
}

// Panel 2 is cleared while the progress still shows, so that a progress run inside a complex
// operation puts that operation's text back. After ComplexOpBegin with "Compiling", panel 2 reads
// "Compiling" again; with no stored text it becomes empty.
void TDocumentForm::ProgressBarStop() {
  SetStatusBarTextCore(2, "");
  ShowProgressPanel(false);
  ProgressBar->SetPosition(0);
  MirrorProgressState(tbpfNoProgress);
}

// The text is stored as well as shown, so that clearing panel 2 during the operation brings it
// back.
void TDocumentForm::UndeterminedOpBegin(const std::string& text) {
  FLongOperationText_Panel2 = text;
  SetStatusBarTextCore(1, "");
  SetStatusBarTextCore(2, text);
  ShowProgressPanel(true);
  ProgressBar->SetStyle(TProgressBarStyle::pbstMarquee);
  MirrorProgressState(tbpfIndeterminate);
}

// The stored text goes first and the panel is hidden before panel 2 is cleared; in this order the
// empty text really empties it.
void TDocumentForm::UndeterminedOpEnd() {
  FLongOperationText_Panel2.clear();
  ShowProgressPanel(false);
  ProgressBar->SetStyle(TProgressBarStyle::pbstNormal);
  ProgressBar->SetPosition(0);
  SetStatusBarTextCore(2, "");
  MirrorProgressState(tbpfNoProgress);
}

// Shows no progress panel, only the text and an indeterminate taskbar button, which leaves the
// panel free for a ProgressBarStart within the operation.
void TDocumentForm::ComplexOpBegin(const std::string& text) {
  FLongOperationText_Panel2 = text;
  SetStatusBarTextCore(1, "");
  SetStatusBarTextCore(2, text);
  StatusBar1->Repaint();
  // Forced, because the manager may already report the complex operation as running, and the state
  // would then be dropped.
  MirrorProgressState(tbpfIndeterminate, true);
}

void TDocumentForm::ComplexOpEnd() {
  FLongOperationText_Panel2.clear();
  MirrorProgressState(tbpfNoProgress, true);
}

// Without a GUI manager the answer is false.
bool TDocumentForm::ComplexOperationRunning() {
  int32_t running = 0;
  if (ComPtr<IClientGUIManager> manager = GetGUIManager()) manager->IsComplexOperationRunning(running);
  return running != 0;
}

// A running complex operation owns the taskbar button, so other progress leaves it alone unless
// "always" is set. The handle is tested first because asking for Handle() would create the window.
void TDocumentForm::MirrorProgressState(int state, bool always) {
  if (!GetSystemPreferences().Win7TaskbarProgress || !HandleAllocated()) return;
  if (!always && ComplexOperationRunning()) return;
  TWin7Taskbar::SetProgressState(Handle(), static_cast<TtbpFlag>(state));
}

void TDocumentForm::MirrorProgressValue() {
  if (!GetSystemPreferences().Win7TaskbarProgress || !HandleAllocated() || ComplexOperationRunning()) return;
  TWin7Taskbar::SetProgressValue(Handle(), static_cast<uint64_t>(ProgressBar->Position()),
                                 static_cast<uint64_t>(ProgressBar->Max()));
}

// True stands for StatusBar1, false for StatusBar2.
bool TDocumentForm::IsStatusBarVisible(bool clientStatusBar) {
  return (clientStatusBar ? StatusBar1 : StatusBar2)->Visible();
}

// Stacks the bottom dock site, bar 1 and bar 2 upwards from the lower edge. With a client height
// of 600, both bars visible and a dock site 30 high, the tops are 525, 555 and 579. Alignment is
// held back meanwhile, since the tops decide the order in which the controls are then aligned.
void TDocumentForm::SetStatusBarVisibleCore(bool clientStatusBar, bool visible) {
  (clientStatusBar ? StatusBar1 : StatusBar2)->SetVisible(visible);
  DisableAlign();
  // A hidden bar counts as 0, so whatever stands above it moves down.
  const int h1 = StatusBar1->Visible() ? StatusBar1->Height() : 0;
  const int h2 = StatusBar2->Visible() ? StatusBar2->Height() : 0;
  const int clientHeight = ClientHeight();
  if (FxpBarManager && FxpBarManager->Bars())
    if (xpbars::TdxDockControl* bottom = FxpBarManager->Bars()->GetDockControl(dsBottom))
      bottom->SetTop(clientHeight - bottom->Height() - h1 - h2 - 1);
  if (StatusBar1->Visible()) StatusBar1->SetTop(clientHeight - StatusBar1->Height() - h2 - 1);
  if (StatusBar2->Visible()) StatusBar2->SetTop(clientHeight - StatusBar2->Height() - 1);
  // The spacer gets the same start colour as bar 2, so that the gradient shows no seam at the
  // left.
  const TColor start = StatusBar1->Visible() ? clBtnFace : cl3DDkShadow;
  StatusBar2->SetBeginColor(start);
  StatusPanel_LeftSpacer2->SetBeginColor(start);
  EnableAlign();
  ArrangeDocumentArea();
}

// The button's Tag holds the state, 1 for collapsed, and the click handler reads it back. Without
// the product feature both the strip and the button are hidden, whatever the state.
void TDocumentForm::SetCollapsed(bool collapsed) {
  Button_Collapse->Tag = collapsed ? 1 : 0;
  Button_Collapse->SetCaption(collapsed ? "<<" : ">>");
  const bool feature = ProductSupportsUIFeature("StatusBarPanels", false);
  Panel_Buttons->SetVisible(feature && !collapsed);
  Button_Collapse->SetVisible(feature);
  // Comes after the visibility changes, because the places depend on whether the strip shows.
  ArrangeIndicators();
}

void TDocumentForm::Button_CollapseClick(::TObject*) { SetCollapsed(Button_Collapse->Tag == 0); }

// Works from right to left. In a bar 1000 wide with the strip hidden, the button stands at 978,
// the spinner at 957 and the memory panel at 935, or at 957 while the spinner is hidden. Call it
// again whenever the strip or the spinner appears or goes.
void TDocumentForm::ArrangeIndicators() {
  // The collapse button stands 4 pixels from the right edge, the buttons strip 4 pixels left of it.
  Button_Collapse->SetLeft(StatusBar1->ClientWidth() - Button_Collapse->Width() - 4);
  Panel_Buttons->SetLeft(Button_Collapse->Left() - 4 - Panel_Buttons->Width());
  const int x = Panel_Buttons->Visible() ? Panel_Buttons->Left() : Button_Collapse->Left();
  Image_PortalBusy->SetLeft(x - Image_PortalBusy->Width() - 4);
  Panel_Memory->SetLeft(Image_PortalBusy->Visible() ? Image_PortalBusy->Left() - Panel_Memory->Width() - 4
                                                    : Image_PortalBusy->Left());
}

void TDocumentForm::PortalBusyTick() {
  ComPtr<IClient> client = GetClient();
  bool quitting = false;
  // The comma runs the query first and then tests what it wrote. On this way out the timer stays
  // enabled.
  if (!client || (client->IsQuitting(quitting), quitting)) return;
  // Off during the query, so that no further tick comes in before this one is finished.
  FPortalBusyTimer->SetEnabled(false);
  // The spinner shows only a picture that was loaded ("Spinner.gif" of the System folder).
  if (Image_PortalBusy->Picture().Graphic()) {
    // Stays false without the connection setting or a portal session, which hides a spinner still
    // showing.
    bool busy = false;
    if (FConnectWithKorvan) {
      ComPtr<IZebKorvanPortal> portal;
      if (Succeeded(client->GetPortalSession(portal.Put())) && portal) portal->IsBusy(busy);
    }
    if (Image_PortalBusy->Visible() != busy) {
      Image_PortalBusy->SetVisible(busy);
      ArrangeIndicators();
    }
  }
  FPortalBusyTimer->SetEnabled(true);
}

// Draws a groove two pixels wide, a shadow column beside a highlight column. LineTo leaves out its
// end point, so the short sideways strokes paint the last pixel of each column: at height 24 the
// shadow covers rows 5 to 21 and the highlight rows 4 to 20.
void TDocumentForm::StatusSplitterPaint(::TObject* sender) {
  auto* splitter = static_cast<TXPSplitter*>(sender);
  TCanvas& canvas = splitter->Canvas();
  const int h = splitter->Height();
  canvas.Pen().SetStyle(TPenStyle::psSolid);
  canvas.Pen().SetColor(clBtnShadow);
  canvas.MoveTo(0, h - 3);
  canvas.LineTo(0, 5);
  canvas.LineTo(1, 5);
  canvas.Pen().SetColor(clBtnHighlight);
  canvas.MoveTo(1, 4);
  canvas.LineTo(1, h - 4);
  canvas.LineTo(0, h - 4);
}
