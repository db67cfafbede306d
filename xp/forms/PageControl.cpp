// The page control's strip, layout, selection and drawing.
//
// Selection: SetCurrentTab clamps the index (below 0 gives -1, beyond the last the last); when it
// differs from the current one OnChanging is asked (not for the index Loaded applies), the index is
// set, SetActivePageIndex runs, the strip scrolls to show the current tab, Change runs (not from
// Loaded) and the strip is repainted. While the control loads, the first request is kept and
// Loaded applies it.
#include "xp/forms/PageControl.h"

#include <algorithm>

#include "platform/gui/Forms.h"
#include "xp/XPCaption.h"
#include "xp/XPControlManager.h"
#include "xp/XPGraphics.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPSmoothText.h"
#include "xp/XPUtils.h"
#include "xp/controls/XPUpDown.h"

using namespace gui;

namespace {

constexpr int kMinTabWidth = 42;
constexpr int kCaptionPadding = 12;
constexpr int kCurrentTabGrowth = 6;
constexpr int kPaneInset = 4;
constexpr int kTabStates = 5;

// The overlap of the strip onto the pane.
int TopOverlap(bool ownLook) { return ownLook ? 1 : 2; }
// Used with a strip at the bottom, where LayoutTabs moves the pane's lower edge this far below the
// strip's upper edge.
int BottomOverlap(bool ownLook) { return ownLook ? 3 : 2; }

// The state pictures are stacked vertically in equal rows. An image 65 high gives rows of 13, so
// state 2 covers 26 to 39; a remainder of the division is left out at the bottom.
TRect StateRow(const TAlphaImage& image, int state) {
  const int h = image.Height() / kTabStates;
  return Rect(0, state * h, image.Width(), (state + 1) * h);
}

}  // namespace

// ---- TThemePageControlData ----

namespace {
// Returning a reference to the pointer lets Instance fill it and FreeThemePageControlData clear
// it. After a release the next Instance call loads the pictures again, so references obtained
// before the release must not be kept.
TThemePageControlData*& ThemeData() {
  static TThemePageControlData* data = nullptr;
  return data;
}
}  // namespace

TThemePageControlData::TThemePageControlData() {
  CreateAndPrepareAlphaImage(FPaneImage, "TABPANEEDGE");
  CreateAndPrepareAlphaImage(FTabBothEdgeImage, "TABITEMTOPBOTH");
  CreateAndPrepareAlphaImage(FTabImage, "TABITEMTOP");
  CreateAndPrepareAlphaImage(FTabLeftEdgeImage, "TABITEMTOPLEFT");
  CreateAndPrepareAlphaImage(FTabRightEdgeImage, "TABITEMTOPRIGHT");
}

TThemePageControlData::~TThemePageControlData() {
  for (TAlphaImage* image : {FPaneImage, FTabBothEdgeImage, FTabImage, FTabLeftEdgeImage, FTabRightEdgeImage}) delete image;
}

TThemePageControlData& TThemePageControlData::Instance() {
  TThemePageControlData*& data = ThemeData();
  if (!data) data = new TThemePageControlData();
  return *data;
}

void FreeThemePageControlData() {
  delete ThemeData();
  ThemeData() = nullptr;
}

// ---- Captions lists ----

void TTabControlStrings::Changed() {
  TStringList::Changed();
  // Inside a BeginUpdate/EndUpdate batch the layout waits, so many added captions cost one
  // TabsChanged instead of one each.
  if (UpdateCount() == 0) FControl->TabsChanged();
}

// This list stores no strings of its own: captions, objects and the count are read from the pages,
// so the two cannot drift apart.
std::string TPageControlStrings::Get(int index) const {
  CheckIndex(index);
  return FPageControl->Pages(index)->Caption();
}
int TPageControlStrings::GetCount() const { return FPageControl->PageCount(); }
::TObject* TPageControlStrings::GetObject(int index) const {
  CheckIndex(index);
  return FPageControl->Pages(index)->Data();
}
void TPageControlStrings::Put(int index, std::string_view s) {
  CheckIndex(index);
  // While the lock is held TabsChanged returns early; UnlockTabs then runs it once for the whole
  // edit. The other editing methods of this list bracket their work in the same way.
  FPageControl->LockTabs();
  FPageControl->Pages(index)->SetText(s);
  FPageControl->UnlockTabs();
}
void TPageControlStrings::PutObject(int index, ::TObject* object) {
  CheckIndex(index);
  FPageControl->Pages(index)->SetData(object);
}
void TPageControlStrings::InsertObject(int index, std::string_view s, ::TObject* object) {
  // An index equal to Count is valid here and appends, which is why CheckIndex is not used.
  if (index < 0 || index > Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  FPageControl->LockTabs();
  try {
    auto* sheet = new TWinXPTabSheet(FPageControl->Owner());
    sheet->SetText(s);
    sheet->SetData(object);
    FPageControl->InsertPageAt(sheet, index);
  } catch (...) {
    // The lock must be given back on failure as well, or the count would stay above zero and the
    // strip would no longer follow changes.
    FPageControl->UnlockTabs();
    throw;
  }
  FPageControl->UnlockTabs();
}
void TPageControlStrings::Delete(int index) {
  CheckIndex(index);
  FPageControl->LockTabs();
  delete FPageControl->Pages(index);
  FPageControl->UnlockTabs();
}
void TPageControlStrings::Clear() {
  // The loop relies on a page leaving the page list when it is destroyed. Going from the last page
  // down leaves the indexes of the remaining ones unchanged.
  FPageControl->LockTabs();
  while (FPageControl->PageCount() > 0) delete FPageControl->Pages(FPageControl->PageCount() - 1);
  FPageControl->UnlockTabs();
}
void TPageControlStrings::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  FPageControl->LockTabs();
  // Only the order changes; the current index stays as it was, and the TabsChanged run by
  // UnlockTabs applies it to the new order through UpdateActivePage.
  std::swap(FPageControl->FPages[static_cast<std::size_t>(index1)], FPageControl->FPages[static_cast<std::size_t>(index2)]);
  FPageControl->UnlockTabs();
}
void TPageControlStrings::Move(int curIndex, int newIndex) {
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  FPageControl->LockTabs();
  FPageControl->MovePage(FPageControl->Pages(curIndex), newIndex);
  FPageControl->UnlockTabs();
}

// ---- TWinXPCustomTabControl ----

TWinXPCustomTabControl::TWinXPCustomTabControl(TComponent* owner) : TXPCustomControl(owner) {
  TabStop = true;
  ControlStyle |= csAcceptsControls;
  FWidth = 289;
  FHeight = 193;
  FScrollBtns = new TXPUpDown(this);
  FScrollBtns->SetKind(udkHorizontal);
  FScrollBtns->SetVisible(false);
  FScrollBtns->SetParent(this);
  // The up half moves the strip one tab towards the first, the down half one tab towards the last.
  FScrollBtns->OnUpClick = [this](::TObject*) { ScrollTabs(-1); };
  FScrollBtns->OnDownClick = [this](::TObject*) { ScrollTabs(1); };
}

TWinXPCustomTabControl::~TWinXPCustomTabControl() = default;

// CreateTabs is virtual, and a call from the constructor would reach this class's version instead
// of a derived one. Creation is therefore put off to the first use, and methods that may run
// early, such as LayoutTabs and SetCurrentTab, call Init before they touch FTabs.
void TWinXPCustomTabControl::Init() {
  if (FInitialised) return;
  FInitialised = true;
  FTabs = CreateTabs();
}

std::unique_ptr<TStrings> TWinXPCustomTabControl::CreateTabs() { return std::make_unique<TTabControlStrings>(this); }

void TWinXPCustomTabControl::SetImages(TCustomImageList* images) {
  if (images == FImages) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = images;
  // The notification lets the list tell this control when it is destroyed; Notification then drops
  // the pointer and lays the strip out without image room.
  if (FImages) FImages->FreeNotification(this);
  TabsChanged();
}

void TWinXPCustomTabControl::Notification(TComponent* component, TOperation operation) {
  TXPCustomControl::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FImages) {
    FImages = nullptr;
    TabsChanged();
  }
}

void TWinXPCustomTabControl::SetTabPosition(TWinXPTabPosition position) {
  if (position == FTabPosition) return;
  FTabPosition = position;
  TabsChanged();
}

void TWinXPCustomTabControl::SetTabs(const TStrings& tabs) { FTabs->Assign(&tabs); }

bool TWinXPCustomTabControl::IsOwnLook() { return GetLookAndFeelMode() == TLookAndFeelMode::lmOwnLook; }

bool TWinXPCustomTabControl::CanShowTab(int) { return true; }
bool TWinXPCustomTabControl::IsTabVisible(int index) { return index >= 0 && index < FTabs->Count(); }
// True for each valid index, so TabWidth reserves no image room here. An override has to agree
// with TabImageIndex, otherwise a picture is drawn without room or room stays empty.
bool TWinXPCustomTabControl::TabHasNoImage(int index) { return index >= 0 && index < FTabs->Count(); }

int TWinXPCustomTabControl::CaptionWidth(int index) {
  const std::string caption = FTabs->Strings(index);
  Canvas().Font().Assign(&Font());
  return SmoothDraw() ? TSmoothTextRenderer::SmoothTextWidth(Canvas(), caption) : Canvas().TextWidth(caption);
}

int TWinXPCustomTabControl::TabImageIndex(int) { return -1; }

// A caption 20 wide gives 20 + 12 = 32 and is raised to the minimum of 42. A caption 50 wide with
// a 16 pixel image gives 62 + 18 = 80. A hidden tab takes no room.
int TWinXPCustomTabControl::TabWidth(int index) {
  if (!IsTabVisible(index)) return 0;
  int width = CaptionWidth(index) + kCaptionPadding;
  if (FImages && !TabHasNoImage(index)) width += FImages->Width() + 2;
  return std::max(width, kMinTabWidth);
}

int TWinXPCustomTabControl::TabHeight(int index) {
  if (!IsTabVisible(index)) return 0;
  Canvas().Font().Assign(&Font());
  // The sample has a tall letter and a descender, so the height does not depend on the caption.
  // With text 13 high a tab is 19, the current one 21.
  int height = Canvas().TextHeight("Wg");
  if (FImages) height = std::max(height, FImages->Height());
  return height + (index == FCurrentTabIndex ? 2 : 0) + 6;
}

int TWinXPCustomTabControl::FirstVisibleTab() {
  for (int i = 0; i < FTabs->Count(); ++i)
    if (IsTabVisible(i)) return i;
  return -1;
}
int TWinXPCustomTabControl::LastVisibleTab() {
  for (int i = FTabs->Count() - 1; i >= 0; --i)
    if (IsTabVisible(i)) return i;
  return -1;
}

void TWinXPCustomTabControl::LayoutTabs() {
  Init();
  const bool top = FTabPosition == TWinXPTabPosition::tpTop;
  const bool own = IsOwnLook();
  int strip = 0;
  for (int i = 0; i < FTabs->Count(); ++i) {
    if (!IsTabVisible(i)) continue;
    // Other tabs of a top strip start 2 lower, which evens out the current tab's extra 2: with
    // text 13 high both need 21. The pane then starts at 20 in the own look and at 19 otherwise,
    // so strip and pane overlap.
    const int offset = (i != FCurrentTabIndex && top) ? 2 : 0;
    strip = std::max(strip, offset + TabHeight(i));
  }
  if (FTabs->Count() == 0) strip = 2;
  FDisXPyRect = Rect(0, 0, FWidth, FHeight);
  if (top) {
    FTabArea = Rect(0, 0, FWidth, strip);
    FDisXPyRect.Top = FTabArea.Bottom - TopOverlap(own);
  } else {
    FTabArea = Rect(0, FHeight - strip - 1, FWidth, FHeight);
    FDisXPyRect.Bottom = FTabArea.Top + BottomOverlap(own);
  }
  UpdateScrollButtons();
}

void TWinXPCustomTabControl::AdjustClientRect(TRect& rect) {
  // Alignment may ask for the client area before any layout was made. For a 289 by 193 control
  // with a 21 high top strip in the own look, the result is 4, 24, 285, 189.
  if (!FInitialised) LayoutTabs();
  rect = Rect(FDisXPyRect.Left + kPaneInset, FDisXPyRect.Top + kPaneInset, FDisXPyRect.Right - kPaneInset,
              FDisXPyRect.Bottom - kPaneInset);
}

// Measures a tab as if the strip began at start, which lets SetStartTab try out positions without
// changing FStartTab. With three tabs of 42 and the middle one current, they span 2 to 44, 42 to
// 90 and 86 to 128: the current tab overlaps both neighbours.
TRect TWinXPCustomTabControl::TabRectFrom(int index, int start) {
  if (index < start || !IsTabVisible(index)) return TRect{};
  int x = 0;
  for (int i = start; i < index; ++i) x += TabWidth(i);
  const bool current = index == FCurrentTabIndex;
  if (!current) x += 2;
  const bool top = FTabPosition == TWinXPTabPosition::tpTop;
  const int offset = (!current && top) ? 2 : 0;
  TRect r = Rect(x, FTabArea.Top + offset, x + TabWidth(index) + (current ? kCurrentTabGrowth : 0), FTabArea.Bottom);
  if (!current) {
    // A tab that is not current stops at the pane's edge, so the pane's border stays visible below
    // it; only the current tab runs on to the end of the strip.
    if (top) r.Bottom = FDisXPyRect.Top;
    else r = Rect(r.Left, FDisXPyRect.Bottom, r.Right, FTabArea.Bottom - 2);
  }
  return r;
}

TRect TWinXPCustomTabControl::TabRect(int index) { return TabRectFrom(index, FStartTab); }

int TWinXPCustomTabControl::IndexOfTabAt(int x, int y) {
  for (int i = 0; i < FTabs->Count(); ++i)
    if (TabRect(i).Contains(TPoint{x, y})) return i;
  return -1;
}

void TWinXPCustomTabControl::UpdateScrollButtons() {
  const int a = std::max(1, FTabArea.Height() - 4);
  FScrollBtns->SetBounds(FWidth - 2 * a, FTabArea.Top + 1, 2 * a, a);
  // During a batch the tab list is still changing, so the buttons are placed but their visibility
  // waits for the final TabsChanged.
  if (FLockTabsChangesCount > 0) return;
  int total = 0;
  for (int i = 0; i < FTabs->Count(); ++i) total += TabWidth(i);
  const bool show = FTabs->Count() > 0 && total > FWidth - 6;
  if (show == FScrollBtns->Visible()) return;
  FScrollBtns->SetVisible(show);
  // With the buttons gone there is nothing to scroll back with, so tabs left of the start would be
  // out of reach.
  if (!show && FStartTab != 0) {
    FStartTab = 0;
    InvalidateTabArea();
  }
}

// FShowActiveTab stays off here, so the user may scroll the current tab out of view.
void TWinXPCustomTabControl::ScrollTabs(int delta) { SetStartTab(FStartTab + delta); }

void TWinXPCustomTabControl::SetStartTab(int value) {
  if (!HandleAllocated()) return;
  const int limit = FScrollBtns->Visible() ? FScrollBtns->Left() : FWidth;
  const int last = FTabs->Count() - 1;
  value = std::clamp(value, 0, std::max(0, last));
  int start = value;
  if (FShowActiveTab && FCurrentTabIndex >= 0 && FCurrentTabIndex < value) {
    start = FCurrentTabIndex;
  } else if (value == 0) {
    start = 0;
  } else {
    const int lastVisible = LastVisibleTab();
    // Walks back from the wanted start while the last visible tab still fits, so no empty room is
    // left at the end. With ten tabs of 42, none of them current, and a limit of 200, a request
    // for 8 ends at 6: from 6 the last tab ends at 170, from 5 at 212.
    for (int s = value; s >= 1; --s) {
      if (lastVisible >= 0 && TabRectFrom(lastVisible, s).Right > limit) break;
      start = s;
    }
  }
  // Moves the start forward until the current tab fits entirely. A tab at least as wide as the
  // room could never fit, so it does not move the strip.
  if (FShowActiveTab && FCurrentTabIndex >= 0)
    while (start < FCurrentTabIndex && TabRectFrom(FCurrentTabIndex, start).Right > limit && TabWidth(FCurrentTabIndex) < limit)
      ++start;
  if (start == FStartTab) return;
  FStartTab = start;
  InvalidateTabArea();
}

void TWinXPCustomTabControl::InvalidateTabArea() {
  if (HandleAllocated()) InvalidateRect(Handle(), &FTabArea, 0);
}

// The public index counts visible tabs only, while FCurrentTabIndex counts all. With tab 1 hidden,
// current tab 3 is reported as 2, and SetTabIndex(2) leads back to 3.
int TWinXPCustomTabControl::GetTabIndex() {
  if (FCurrentTabIndex < 0 || !IsTabVisible(FCurrentTabIndex)) return -1;
  int visible = 0;
  for (int i = 0; i < FCurrentTabIndex; ++i)
    if (IsTabVisible(i)) ++visible;
  return visible;
}

void TWinXPCustomTabControl::SetTabIndex(int visibleIndex) {
  Init();
  // Starting from Count makes a visible index that is too large end up, after the clamp in
  // SetCurrentTab, on the last tab.
  int absolute = visibleIndex < 0 ? -1 : FTabs->Count();
  for (int i = 0, seen = 0; visibleIndex >= 0 && i < FTabs->Count(); ++i) {
    if (!IsTabVisible(i)) continue;
    if (seen++ == visibleIndex) {
      absolute = i;
      break;
    }
  }
  SetCurrentTab(absolute);
}

bool TWinXPCustomTabControl::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TWinXPCustomTabControl::Change() {
  if (OnChange) OnChange(this);
}

void TWinXPCustomTabControl::SetActivePageIndex(int) {}
void TWinXPCustomTabControl::UpdateActivePage() { SetActivePageIndex(FCurrentTabIndex); }
void TWinXPCustomTabControl::FocusAfterClick() {
  if (CanFocus()) SetFocus();
}

void TWinXPCustomTabControl::SetCurrentTab(int index, bool fromLoaded) {
  Init();
  if (FComponentState & csLoading) {
    // The value -2 stands for no request, because -1 is a valid one meaning no tab.
    if (FSavedTabIndex == -2) FSavedTabIndex = index;
    return;
  }
  // A handler that sets the tab again while a change is running is ignored, which prevents
  // recursion through OnChanging, SetActivePageIndex or OnChange.
  if (FUpdatingTabIndex) return;
  FUpdatingTabIndex = true;
  try {
    // With no tabs the upper bound is itself -1, so any index becomes no selection.
    index = index < 0 ? -1 : std::min(index, FTabs->Count() - 1);
    if (index != FCurrentTabIndex && (fromLoaded || CanChange())) {
      FCurrentTabIndex = index;
      SetActivePageIndex(index);
      // The order matters: heights and widths depend on the current index, and SetStartTab needs
      // the fresh rectangles and the scroll buttons' visibility.
      LayoutTabs();
      FShowActiveTab = true;
      SetStartTab(FStartTab);
      FShowActiveTab = false;
      if (!fromLoaded) Change();
      InvalidateTabArea();
    }
  } catch (...) {
    FUpdatingTabIndex = false;
    FShowActiveTab = false;
    throw;
  }
  FUpdatingTabIndex = false;
}

void TWinXPCustomTabControl::Loaded() {
  TXPCustomControl::Loaded();
  Init();
  if (FSavedTabIndex != -2) {
    const int saved = FSavedTabIndex;
    // Cleared before it is applied, so the request is used once.
    FSavedTabIndex = -2;
    SetCurrentTab(saved, true);
  }
  LayoutTabs();
}

void TWinXPCustomTabControl::UnlockTabs() {
  if (--FLockTabsChangesCount == 0) TabsChanged();
}

void TWinXPCustomTabControl::TabsChanged() {
  Init();
  if (FLockTabsChangesCount > 0) return;
  // When the current tab was hidden or removed, the first visible one is selected. This goes
  // through SetCurrentTab, so OnChanging may refuse it and OnChange may run.
  if (HandleAllocated() && GetTabIndex() < 0) SetTabIndex(0);
  LayoutTabs();
  UpdateScrollButtons();
  UpdateActivePage();
  // The strip may have changed height, which moves the client area the child controls are aligned
  // in.
  Realign();
  InvalidateTabArea();
  Invalidate();
}

void TWinXPCustomTabControl::Resize() {
  LayoutTabs();
  FShowActiveTab = true;
  SetStartTab(FStartTab);
  FShowActiveTab = false;
  Realign();
  TXPCustomControl::Resize();
}

void TWinXPCustomTabControl::SmoothDrawChanged() {
  // Smooth text is measured by another renderer, so tab widths, the need for scroll buttons and
  // the start tab are worked out again.
  LayoutTabs();
  FShowActiveTab = true;
  SetStartTab(FStartTab);
  FShowActiveTab = false;
  TXPCustomControl::SmoothDrawChanged();
}

// ---- Drawing ----

void TWinXPCustomTabControl::DrawPane(HDC dc) {
  TRect pane = FDisXPyRect;
  if (IsOwnLook()) {
    TAlphaImage* image = TThemePageControlData::Instance().FPaneImage;
    DrawNinePatchBitmap(pane, Rect(2, 2, 43, 43), Rect(0, 0, image->Width(), image->Height()), false, image->Handle(), dc);
  } else {
    FillRect(dc, pane, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, pane, EDGE_RAISED, BF_RECT | BF_SOFT);
  }
}

void TWinXPCustomTabControl::DrawTab(int index, const TRect& tabRect, bool current) {
  if (!IsTabVisible(index) || index < FStartTab) return;
  TCanvas& canvas = Canvas();
  HDC dc = canvas.Handle();
  const bool top = FTabPosition == TWinXPTabPosition::tpTop;
  const bool first = index == FirstVisibleTab(), last = index == LastVisibleTab();
  TRect r = tabRect;
  TRect clip = r;
  TRect focus = r;
  if (current && last && !first) {
    focus.Right -= 2;
    if (r.Right < FWidth - 2) clip.Right -= 2;
  }
  // The current tab reaches one pixel into the pane.
  if (current) {
    if (top) r.Bottom += 1;
    else r.Top -= 1;
  }
  // Being current wins over being under the mouse.
  const int state = current ? xtsSelected : (index == FHighlightedIndex ? xtsHot : xtsNormal);
  HRGN saved = nullptr;
  BeginClipRect(dc, clip, saved, false);
  if (IsOwnLook()) {
    TThemePageControlData& data = TThemePageControlData::Instance();
    TAlphaImage* image = first && last ? data.FTabBothEdgeImage : first ? data.FTabLeftEdgeImage : last ? data.FTabRightEdgeImage
                                                                                                          : data.FTabImage;
    const TRect source = StateRow(*image, state);
    if (top) {
      DrawNinePatchBitmap(r, Rect(5, 5, 12, 12), source, false, image->Handle(), dc);
    } else {
      // The top-tab picture drawn off screen and copied upside down.
      TBitmap picture;
      picture.SetPixelFormat(TPixelFormat::pf32bit);
      picture.SetSize(r.Width(), r.Height());
      // The background is copied and flipped before the tab is drawn on it. The last copy flips
      // everything once more, so the background comes out upright behind see-through parts and
      // only the tab picture is upside down.
      BitBlt(picture.Canvas().Handle(), 0, 0, r.Width(), r.Height(), dc, r.Left, r.Top, SRCCOPY);
      StretchBlt(picture.Canvas().Handle(), 0, r.Height() - 1, r.Width(), -r.Height(), picture.Canvas().Handle(), 0, 0,
                 r.Width(), r.Height(), SRCCOPY);
      DrawNinePatchBitmap(Rect(0, 0, r.Width(), r.Height()), Rect(5, 5, 12, 12), source, false, image->Handle(),
                          picture.Canvas().Handle());
      StretchBlt(dc, r.Left, r.Bottom - 1, r.Width(), -r.Height(), picture.Canvas().Handle(), 0, 0, r.Width(), r.Height(),
                 SRCCOPY);
    }
  } else {
    FillRect(dc, r, GetSysColorBrush(COLOR_BTNFACE));
    TRect edge = r;
    DrawEdge(dc, edge, EDGE_RAISED, BF_SOFT | (top ? BF_LEFT | BF_TOP | BF_RIGHT : BF_LEFT | BF_BOTTOM | BF_RIGHT));
    const int cy = top ? r.Top : r.Bottom - 1;
    const int inward = top ? 1 : -1;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Three pixels at each outer corner take the face colour to round it off. For a top tab with
    // its left edge at 10 and top at 0 these are (10,0), (11,0) and (10,1); the edge colour then
    // continues at (11,1).
    for (const int x : {r.Left, r.Right - 1}) {
      SetPixel(dc, x, cy, face);
      SetPixel(dc, x + (x == r.Left ? 1 : -1), cy, face);
      SetPixel(dc, x, cy + inward, face);
    }
    SetPixel(dc, r.Left + 1, cy + inward, GetSysColor(COLOR_BTNHIGHLIGHT));
    SetPixel(dc, r.Right - 2, cy + inward, GetSysColor(COLOR_3DDKSHADOW));
  }
  TRect caption = Rect(tabRect.Left + (current ? 8 : 6), tabRect.Top, tabRect.Right, tabRect.Bottom - (current ? 2 : 0));
  TXPDrawCaptionFlags flags;
  if (SmoothDraw()) flags.Include(dcfSmoothText);
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  DrawControlText(canvas, caption, FTabs->Strings(index), Font(), clBtnText, TAlignment::taLeftJustify,
                  TTextLayout::tlCenter, flags, TEllipsisPosition::epNone, 100);
  if (current && Focused()) {
    TRect f = Rect(focus.Left + 3, focus.Top + 2 + (top ? 0 : 1), focus.Right - 3, focus.Bottom - 2 - (top ? 1 : 0));
    DrawFocusRect(dc, f);
  }
  const int image = TabImageIndex(index);
  if (FImages && image >= 0 && image < FImages->Count()) {
    // The image follows the caption, so the text is measured with the renderer that drew it.
    const int textWidth = SmoothDraw() ? TSmoothTextRenderer::SmoothTextWidth(canvas, FTabs->Strings(index))
                                       : canvas.TextWidth(FTabs->Strings(index));
    FImages->DrawToDC(dc, caption.Left + textWidth + 2, caption.Top + 2 + (current ? 2 : 0), image, Enabled());
  }
  EndClipRect(dc, saved);
}

void TWinXPCustomTabControl::Paint() {
  Init();
  TCanvas& canvas = Canvas();
  HDC dc = canvas.Handle();
  // The pane's part inside the strip band, the parent's background over the rest of the band.
  HRGN saved = nullptr;
  BeginClipRect(dc, FTabArea, saved, false);
  PaintParentBackground(this, dc, &FTabArea);
  DrawPane(dc);
  // The scroll buttons' area is cut out so that tabs running under them do not paint over them.
  if (FScrollBtns->Visible()) ExcludeClipRect(dc, FScrollBtns->Left(), FScrollBtns->Top(), FScrollBtns->Left() + FScrollBtns->Width(),
                                              FScrollBtns->Top() + FScrollBtns->Height());
  for (int i = 0; i < FTabs->Count(); ++i)
    if (i != FCurrentTabIndex) DrawTab(i, TabRect(i), false);
  // Drawn last because it overlaps its neighbours on both sides.
  if (FCurrentTabIndex >= 0) DrawTab(FCurrentTabIndex, TabRect(FCurrentTabIndex), true);
  EndClipRect(dc, saved);
}

// ---- Input ----

void TWinXPCustomTabControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TXPCustomControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft || !FTabArea.Contains(TPoint{x, y})) return;
  int index = IndexOfTabAt(x, y);
  // A click on the leftmost pixel column of a scrolled strip picks the hidden tab just before the
  // start. With a start of 3, tab 2 becomes current and SetStartTab scrolls back to it.
  if (x == 0 && FStartTab > 0) index = FStartTab - 1;
  if (index >= 0) SetCurrentTab(index);
  if (!IsDesigning() && TabStop) FocusAfterClick();
}

void TWinXPCustomTabControl::MouseMove(TShiftState shift, int x, int y) {
  TXPCustomControl::MouseMove(shift, x, y);
  if (IsDesigning()) return;
  const int index = IndexOfTabAt(x, y);
  // Repaints only when the mouse enters another tab or leaves the tabs, not on every move.
  if (index == FHighlightedIndex) return;
  FHighlightedIndex = index;
  InvalidateTabArea();
}

void TWinXPCustomTabControl::MouseLeave(TMessage& msg) {
  TXPCustomControl::MouseLeave(msg);
  if (FHighlightedIndex < 0) return;
  FHighlightedIndex = -1;
  InvalidateTabArea();
}

void TWinXPCustomTabControl::KeyDown(WORD& key, TShiftState shift) {
  TXPCustomControl::KeyDown(key, shift);
  if (key != VK_LEFT && key != VK_RIGHT) return;
  const int step = key == VK_RIGHT ? 1 : -1;
  // Hidden tabs are stepped over and there is no wrap-around. At either end nothing changes, yet
  // the key still counts as used.
  for (int i = FCurrentTabIndex + step; i >= 0 && i < FTabs->Count(); i += step)
    if (IsTabVisible(i)) {
      SetCurrentTab(i);
      break;
    }
  key = 0;
}

void TWinXPCustomTabControl::Dispatch(TMessage& msg) {
  switch (msg.Msg) {
    case WM_ERASEBKGND: {
      Init();
      HRGN saved = nullptr;
      // The pane without the strip band, which Paint draws.
      BeginClipRect(msg.DC(), FTabArea, saved, true);
      DrawPane(msg.DC());
      EndClipRect(msg.DC(), saved);
      msg.Result = 1;
      return;
    }
    case WM_GETDLGCODE:
      // Without this answer a dialog would use the arrow keys to move the focus and KeyDown would
      // not see them.
      msg.Result = DLGC_WANTARROWS;
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TXPCustomControl::Dispatch(msg);
      // The focus rectangle is part of the current tab, so gaining or losing the focus needs a
      // repaint of the strip.
      InvalidateTabArea();
      return;
    case CM_ENABLEDCHANGED:
      TXPCustomControl::Dispatch(msg);
      for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(CM_ENABLEDCHANGED, 0, 0);
      return;
    case CM_DIALOGCHAR:
      // The first visible tab whose caption has the typed accelerator wins; with no match the
      // character goes on to the inherited handling.
      for (int i = 0; i < FTabs->Count(); ++i)
        if (IsTabVisible(i) && IsAccel(static_cast<WORD>(msg.WParam), FTabs->Strings(i)) && CanShowTab(i) && CanFocus()) {
          SetCurrentTab(i);
          msg.Result = 1;
          return;
        }
      break;
    default:
      break;
  }
  TXPCustomControl::Dispatch(msg);
}
