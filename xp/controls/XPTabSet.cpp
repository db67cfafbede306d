// Measuring: for each tab, ImageSize and RightImageSize come from the image-size events (0 x 0
// without a handler); the caption (a blank when empty) is measured in the control's font, bold and
// underlined for the selected tab with tsoEmphasizeActiveFont. The tab's height is the largest of
// text, image and right image heights plus 2 x VertText; its width is image width + 2 x HorzText +
// text width, plus right image width + HorzText with a right image, plus 2 with an image.
#include "xp/controls/XPTabSet.h"

#include <algorithm>
#include <vector>

#include "base/RT_Exceptions.h"
#include "platform/ZlibCodec.h"
#include "xp/XPAlphaImageStream.h"
#include "xp/XPCaption.h"
#include "xp/XPGraphics.h"
#include "xp/XPModuleImages.h"
#include "xp/XPUtils.h"

using namespace gui;

namespace xptabset {
namespace {

constexpr int kCell = 15;
TXPModuleImages<TBitmap> gPicture;

// Reads the whole resource, inflates it and parses the result as a bitmap file. A failure raises
// EInvalidGraphic instead of returning an empty picture, so TabPicture's callers need no null
// test.
std::unique_ptr<TBitmap> LoadTabPicture() {
  TResourceStream stream(ControlLibraryResourceModule(), "TXPNICETABSETTAB", RT_RCDATA);
  std::vector<uint8_t> packed(static_cast<std::size_t>(stream.GetSize()));
  stream.ReadBuffer(packed.data(), static_cast<int64_t>(packed.size()));
  std::vector<uint8_t> file;
  std::string error;
  if (!platform_zlib::Decompress(packed.data(), packed.size(), 0, file, error))
    throw EInvalidGraphic("The tab picture TXPNICETABSETTAB cannot be inflated: " + error);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetHandle(ReadBitmapFile(file.data(), file.size()));
  bitmap->AlphaFormat = TAlphaFormat::afPremultiplied;
  // DrawTabBackground cuts its cells at x = 0 and x = 15, so only a picture of exactly 30 x 15
  // fits.
  if (bitmap->Width() != 2 * kCell || bitmap->Height() != kCell)
    throw EInvalidGraphic("The tab picture TXPNICETABSETTAB is not two 15 x 15 cells");
  return bitmap;
}

}  // namespace

TBitmap* TabPicture() { return &gPicture.Get(LoadTabPicture); }

}  // namespace xptabset

void FreeTabSetResources() { xptabset::gPicture.Free(); }

namespace {

// Ends the tab-list lock also when a change raises.
struct TTabLockGuard {
  TXpNiceTabSet* TabSet;
  // The release step is a parameter because the users differ: a tab-list change ends with
  // UnlockTabs, which updates and repaints, while MeasureTabs only lowers the counter.
  void (*Unlock)(TXpNiceTabSet*);
  ~TTabLockGuard() { Unlock(TabSet); }
};

}  // namespace

// ---- TXPTabStrings ----

TXPTabStrings::~TXPTabStrings() {
  for (int i = 0; i < Count(); ++i) delete RawData(i);
}

// Asks the base class by name: the override of GetObject in this class returns the caller's
// StdObject, not the tab record that the list really stores.
TXPTabData* TXPTabStrings::RawData(int index) const { return static_cast<TXPTabData*>(TStringList::GetObject(index)); }

TXPTabData* TXPTabStrings::Data(int index) const {
  if (index < 0 || index >= Count()) throw EListError("Tab index out of bounds (" + std::to_string(index) + ")");
  return RawData(index);
}

// Runs a list change under the lock, measures the tabs again and leaves the update to the guard,
// so scroll buttons and painting follow once, after the outermost change. With reselect, SelectTab
// clamps the old index to the new count: if tab 2 of 3 was selected and one tab is deleted, the
// selection becomes 1 and the change events run; an index that is still valid returns early
// without them.
template <class F>
void TXPTabStrings::Change(F&& change, bool reselect) {
  FTabSet->LockTabs();
  TTabLockGuard guard{FTabSet, [](TXpNiceTabSet* t) { t->UnlockTabs(); }};
  change();
  FTabSet->MeasureTabs();
  if (reselect) FTabSet->SelectTab(FTabSet->FTabIndex, tcrCode);
}

void TXPTabStrings::InsertItem(int index, std::string_view s, ::TObject* object) {
  Change(
      [&] {
        // The record stays with the unique_ptr until the insert has succeeded, so an exception
        // from the list frees it; after release the list's entry owns it.
        auto data = std::make_unique<TXPTabData>();
        data->StdObject = object;
        TStringList::InsertItem(index, s, data.get());
        data.release();
      },
      false);
}

::TObject* TXPTabStrings::GetObject(int index) const {
  const TXPTabData* data = Data(index);
  return data ? data->StdObject : nullptr;
}

void TXPTabStrings::PutObject(int index, ::TObject* object) {
  CheckIndex(index);
  // An item that has no record yet gets one first. Nothing is measured, because the attached
  // object has no part in the tab's size.
  if (!RawData(index)) TStringList::PutObject(index, new TXPTabData());
  RawData(index)->StdObject = object;
}

void TXPTabStrings::Put(int index, std::string_view s) {
  Change([&] { TStringList::Put(index, s); }, false);
}

void TXPTabStrings::Delete(int index) {
  Change(
      [&] {
        // Data checks the index before anything is removed. The record must outlive the list
        // entry, because its StdObject is read after the removal.
        std::unique_ptr<TXPTabData> data(Data(index));
        TStringList::Delete(index);
        // The attached object is deleted with its tab, so a caller must not use or free it
        // afterwards.
        delete data->StdObject;
      },
      true);
}

void TXPTabStrings::Clear() {
  Change(
      [&] {
        // The records are gathered first, because the list forgets its pointers in Clear; they are
        // freed when the vector goes out of scope.
        std::vector<std::unique_ptr<TXPTabData>> data;
        for (int i = 0; i < Count(); ++i) data.emplace_back(RawData(i));
        TStringList::Clear();
      },
      true);
}

void TXPTabStrings::Exchange(int index1, int index2) {
  Change([&] { TStringList::Exchange(index1, index2); }, false);
}

void TXPTabStrings::Move(int curIndex, int newIndex) {
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  if (curIndex == newIndex) return;
  // The item moves with its data: nothing is freed or made.
  Change(
      [&] {
        // The base methods are called by name: Delete of this class would free the record and its
        // InsertItem would make a new one. newIndex counts after the removal, so moving 0 to 2 in
        // A, B, C gives B, C, A.
        InUpdate([&] {
          const std::string s = Strings(curIndex);
          TXPTabData* data = RawData(curIndex);
          TStringList::Delete(curIndex);
          TStringList::InsertItem(newIndex, s, data);
        });
      },
      false);
}

void TXPTabStrings::Assign(const TPersistent* source) {
  Change([&] { TStringList::Assign(source); }, true);
}

// ---- TXPTabSetColors ----

void TXPTabSetColors::Set(TColor& field, TColor value) {
  if (field == value) return;
  field = value;
  FOwner->Invalidate();
}

// Also hands the colour to the control, so that the control's own Color and this one stay equal.
void TXPTabSetColors::SetColor(TColor c) {
  if (c == FColor) return;
  FColor = c;
  FOwner->SetColor(c);
  FOwner->Invalidate();
}

void TXPTabSetColors::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TXPTabSetColors*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Goes through the setters, so the control's colour and its painting follow the copied values.
  SetColor(other->FColor);
  SetInactiveColor(other->FInactiveColor);
  SetFrameColor(other->FFrameColor);
  SetTabColor(other->FTabColor);
  SetDelimiterColor(other->FDelimiterColor);
  SetBeginColor(other->FBeginColor);
  SetEndColor(other->FEndColor);
}

// ---- TXpNiceTabSet ----

TXpNiceTabSet::TXpNiceTabSet(TComponent* owner)
    : TXPCustomTransparentControl(owner),
      FTabs(std::make_unique<TXPTabStrings>(this)),
      FColors(std::make_unique<TXPTabSetColors>(this)),
      FScrollBtns(std::make_unique<TXPUpDown>(nullptr)) {
  FWidth = 185;
  FHeight = 21;
  TabStop = false;
  SetTransparent(false);
  SetParentColor(false);
  SetColor(FColors->Color());
  FScrollBtns->SetFlat(true);
  FScrollBtns->SetKind(udkHorizontal);
  FScrollBtns->SetVisible(false);
  // Up means left: this half moves towards the first tab and is enabled while FStartTab is above
  // 0.
  FScrollBtns->OnUpClick = [this](::TObject*) { ArrowClick(true); };
  FScrollBtns->OnDownClick = [this](::TObject*) { ArrowClick(false); };
  FScrollBtns->SetParent(this);
}

TXpNiceTabSet::~TXpNiceTabSet() {
  FScrollBtns.reset();
  FTabs.reset();
}

bool TXpNiceTabSet::Loading() const { return (ComponentState() & (csLoading | csReading)) != 0; }

void TXpNiceTabSet::SetOptions(TXPTabSetOptions value) {
  if (value == FOptions) return;
  FOptions = value;
  MeasureTabs();
  UpdateScrollButtonsVisibility();
  Invalidate();
}

void TXpNiceTabSet::SetScrollbuttonsPos(TXPTabSetScrollbuttonsPos value) {
  if (value == FScrollbuttonsPos) return;
  FScrollbuttonsPos = value;
  UpdateScrollButtonsVisibility();
  Invalidate();
}

// Tab widths depend on what the handler answers, so a new handler means new measuring and perhaps
// a change in whether scroll buttons are needed.
void TXpNiceTabSet::SetOnCalcImageSize(TCalcImageSizeEvent e) {
  FOnCalcImageSize = std::move(e);
  MeasureTabs();
  UpdateScrollButtonsVisibility();
}

void TXpNiceTabSet::SetOnCalcRightImageSize(TCalcImageSizeEvent e) {
  FOnCalcRightImageSize = std::move(e);
  MeasureTabs();
  UpdateScrollButtonsVisibility();
}

// Measuring and drawing use different fonts. Hot tracking and OnGetTabFont apply to drawing only,
// so a wider font set by the handler does not widen the tab. The handler runs last and can
// override the colours and styles chosen here.
void TXpNiceTabSet::TabFont(int index, TFont& font, bool forDrawing) {
  font.Assign(&Font());
  const bool active = IsActiveTab(index);
  TFontStyles style = font.Style();
  if ((FOptions & tsoEmphasizeActiveFont) && active) style |= forDrawing ? fsBold : (fsBold | fsUnderline);
  if (forDrawing) {
    font.SetColor(active ? FColors->ActiveTextColor() : FColors->InactiveTextColor());
    if ((FOptions & tsoHotTrack) && index == FHighlightedIndex) {
      font.SetColor(clHotLight);
      style |= fsUnderline;
    }
  }
  font.SetStyle(style);
  if (forDrawing && OnGetTabFont) OnGetTabFont(this, index, font);
}

void TXpNiceTabSet::MeasureTabs() {
  // Without a window nothing is measured and the old sizes stay; CreateHandle catches up.
  if (!HandleAllocated()) return;
  LockTabs();
  // Lowers the counter without UnlockTabs, which would update the scroll buttons and repaint;
  // callers do that themselves where they need it.
  TTabLockGuard guard{this, [](TXpNiceTabSet* t) { --t->FLockTabsChangesCount; }};
  HDC screen = GetDC(nullptr);
  TFont font;
  for (int i = 0; i < FTabs->Count(); ++i) {
    TXPTabData* data = FTabs->Data(i);
    // Reset before each event, so a handler that leaves the size alone yields 0 x 0 and not the
    // previous tab's size.
    FImageSize = TSize{0, 0};
    if (FOnCalcImageSize) FOnCalcImageSize(this, i, FImageSize);
    data->ImageSize = FImageSize;
    FImageSize = TSize{0, 0};
    if (FOnCalcRightImageSize) FOnCalcRightImageSize(this, i, FImageSize);
    data->RightImageSize = FImageSize;
    std::string caption = FTabs->Strings(i);
    // An empty string has no height; the blank gives the tab the height of a text line.
    if (caption.empty()) caption = " ";
    TabFont(i, font, false);
    HGDIOBJ old = SelectObject(screen, font.Handle());
    TSize text;
    GetTextExtentPoint32(screen, caption, text);
    // The old font goes back before the next round changes this one, since a font must not be
    // deleted while a device context has it selected.
    SelectObject(screen, old);
    const TSize& image = data->ImageSize;
    const TSize& right = data->RightImageSize;
    // With HorzText 6 and VertText 3, a 40 x 13 caption and a 16 x 16 image give a height of 16 +
    // 6 = 22 and a width of 16 + 12 + 40 + 2 = 70; a right image 10 wide adds 16.
    data->TabSize.cy = std::max({static_cast<int>(text.cy), static_cast<int>(image.cy), static_cast<int>(right.cy)}) +
                       2 * FMargins.VertText;
    data->TabSize.cx = image.cx + 2 * FMargins.HorzText + text.cx;
    if (right.cx > 0) data->TabSize.cx += right.cx + FMargins.HorzText;
    if (image.cx > 0) data->TabSize.cx += 2;
  }
  ReleaseDC(nullptr, screen);
}

void TXpNiceTabSet::UnlockTabs() {
  if (FLockTabsChangesCount > 0) --FLockTabsChangesCount;
  // With nested locks only the last release updates and repaints.
  if (FLockTabsChangesCount == 0) {
    UpdateScrollButtonsVisibility();
    Invalidate();
  }
}

int TXpNiceTabSet::ScrollButtonsWidth() { return FScrollBtns->Visible() ? FScrollBtns->Width() : 0; }

// Places a tab as if the row began at start. The row begins at -1 and neighbours share one pixel
// column: widths 50, 60 and 70 from start 0 give -1 to 49, 48 to 108 and 107 to 177. Scroll
// buttons on the left shift the row by their width plus 3. A tab before start, or an invalid
// index, gets an empty rectangle, which the drawing methods skip.
TRect TXpNiceTabSet::TabRectFrom(int start, int index) {
  if (index < start || index < 0 || index >= FTabs->Count()) return TRect{};
  int x = FScrollBtns->Visible() && FScrollbuttonsPos == sbpLeft ? ScrollButtonsWidth() + 3 : 0;
  int height = 0;
  for (int i = start; i <= index; ++i) {
    const TSize size = FTabs->Data(i)->TabSize;
    height = std::max(height, static_cast<int>(size.cy));
    if (i < index) x += size.cx - 1;
  }
  return Bounds(x - 1, 0, FTabs->Data(index)->TabSize.cx, height);
}

TRect TXpNiceTabSet::TabRect(int index) { return TabRectFrom(FStartTab, index); }

// Uses the same steps as TabRectFrom without the shift for buttons on the left: widths 50, 60 and
// 70 give 49 + 59 - 1 + 70 = 177 from start 0 and 128 from start 1.
int TXpNiceTabSet::LastTabRight(int start) {
  const int last = FTabs->Count() - 1;
  if (last < 0) return 0;
  int x = 0;
  for (int i = start; i < last; ++i) x += FTabs->Data(i)->TabSize.cx - 1;
  return x - 1 + FTabs->Data(last)->TabSize.cx;
}

bool TXpNiceTabSet::IsTabCut(int index) {
  if (FOptions & tsoDrawPartlyTabs) return false;
  // The first shown tab does not count as cut even when it is wider than the control, so one tab
  // stays visible and clickable.
  return index != FStartTab && TabRect(index).Right > Width();
}

int TXpNiceTabSet::IndexOfTabAt(int x, int y) {
  for (int i = FStartTab; i < FTabs->Count(); ++i) {
    if (IsTabCut(i)) continue;
    // On the pixel column shared by two tabs the lower index wins, because the search runs from
    // the left.
    if (TabRect(i).Contains({x, y})) return i;
  }
  return -1;
}

TRect TXpNiceTabSet::GetImageRectFromTabRect(const TRect& tab, int index) {
  const TSize size = FTabs->Data(index)->ImageSize;
  if (size.cx <= 0) return TRect{};
  return Bounds(tab.Left + FMargins.HorzText, tab.Top + (tab.Height() - size.cy) / 2, size.cx, size.cy);
}

TRect TXpNiceTabSet::GetRightImageRectFromTabRect(const TRect& tab, int index) {
  const TSize size = FTabs->Data(index)->RightImageSize;
  if (size.cx <= 0) return TRect{};
  return Bounds(tab.Right - FMargins.HorzText - size.cx, tab.Top + (tab.Height() - size.cy) / 2, size.cx, size.cy);
}

TRect TXpNiceTabSet::GetTextRectFromTabRect(const TRect& tab, int index) {
  TRect r = tab;
  const TXPTabData* data = FTabs->Data(index);
  // The extra 2 matches the 2 that measuring adds for an image. In a tab 70 wide with HorzText 6
  // and an image 16 wide, the text area starts at 24 and is 46 wide.
  if (data->ImageSize.cx > 0) r.Left += data->ImageSize.cx + FMargins.HorzText + 2;
  if (data->RightImageSize.cx > 0) r.Right -= data->RightImageSize.cx + FMargins.HorzText + 2;
  return r;
}

// Picks the first shown tab in two modes. Plain scrolling clamps the wish and avoids empty space
// after the last tab; while SelectTab has FShowActiveTab set, the selected tab must also come into
// view. A selection left of the current start simply becomes the start.
void TXpNiceTabSet::SetStartTab(int value) {
  const int count = FTabs->Count();
  const int old = FStartTab;
  if (count == 0) {
    FStartTab = 0;
  } else {
    value = std::clamp(value, 0, count - 1);
    const bool show = FShowActiveTab && FTabIndex >= 0;
    int start;
    if (show && FTabIndex < FStartTab) {
      start = FTabIndex;
    } else {
      if (value == 0) {
        start = 0;
      } else {
        // Not scrolled further than needed: the smallest start from which the last tab still ends
        // within the width.
        start = value;
        // With widths 50, 60 and 70 in a control 130 wide, a wish of 2 becomes 1, because the last
        // tab then ends at 128. The loop stops at 1; when all tabs fit,
        // UpdateScrollButtonsVisibility goes back to 0.
        if (LastTabRight(value) <= Width())
          while (start > 1 && LastTabRight(start - 1) <= Width()) --start;
      }
      // Moves the start right until the selected tab ends within the width, but not past that tab,
      // so one wider than the control is shown from its left edge.
      if (show)
        while (TabRectFrom(start, FTabIndex).Right > Width() && start < count && start < FTabIndex) ++start;
      if (show && FTabIndex < start) start = FTabIndex;
    }
    FStartTab = start;
  }
  if (FStartTab != old) Invalidate();
}

void TXpNiceTabSet::ScrollTabs(int delta) {
  SetStartTab(FStartTab + delta);
  UpdateScrollButtonsState();
}

// Values below 0 mean no selection, values past the end mean the last tab, and an empty list gives
// -1. Without a real change no event runs. The events come after the new index and scroll position
// are in place, so handlers see the final state.
void TXpNiceTabSet::SelectTab(int value, TXpTabChangeReason reason) {
  const int count = FTabs->Count();
  if (value < 0) value = -1;
  else if (value > count - 1) value = count - 1;
  if (value == FTabIndex) return;
  FTabIndex = value;
  // With tsoEmphasizeActiveFont the selected tab is measured in another font, so both the old and
  // the new tab may change width.
  MeasureTabs();
  // Raised only for this call, so later scrolling may move the selected tab out of view.
  FShowActiveTab = true;
  SetStartTab(FStartTab);
  FShowActiveTab = false;
  UpdateScrollButtonsState();
  if (OnChange) OnChange(this);
  if (OnChanged) OnChanged(this, FTabIndex, reason);
  Invalidate();
}

void TXpNiceTabSet::PlaceScrollButtons() {
  // Each half is square: a tab height of 22 gives h = 21 and w = 42, one pixel below the top where
  // the base line runs. A tab not measured yet would give -1, hence the max with 0.
  const int h = FTabs->Count() > 0 ? FTabs->Data(0)->TabSize.cy - 1 : Height();
  const int w = 2 * std::max(0, h);
  FScrollBtns->SetBounds(FScrollbuttonsPos == sbpLeft ? 0 : Width() - w, 1, w, std::max(0, h));
}

void TXpNiceTabSet::UpdateScrollButtonsVisibility() {
  // While locked nothing is decided; UnlockTabs repeats the call when the last lock ends.
  if (FLockTabsChangesCount > 0) return;
  // Judged from tab 0, not from the current start, so scrolling cannot make the buttons disappear.
  const bool show = FTabs->Count() > 0 && LastTabRight(0) > Width();
  if (show != FScrollBtns->Visible()) {
    FScrollBtns->SetVisible(show);
    Invalidate();
  }
  if (!show) SetStartTab(0);
  UpdateScrollButtonsState();
}

void TXpNiceTabSet::UpdateScrollButtonsState() {
  if (!HandleAllocated()) return;
  const int last = FTabs->Count() - 1;
  FScrollBtns->SetUpEnabled(FStartTab > 0);
  FScrollBtns->SetDownEnabled(FStartTab < last && last >= 0 && TabRect(last).Right > ClientWidth());
}

void TXpNiceTabSet::ArrowClick(bool left) {
  if (FOptions & tsoSwitchTabsByArrows) {
    if (left) {
      // The test keeps the left arrow from going from tab 0 to -1, which would clear the
      // selection.
      if (FTabIndex > 0) SetTabIndex(FTabIndex - 1);
    } else {
      SetTabIndex(FTabIndex + 1);
    }
    return;
  }
  ScrollTabs(left ? -1 : 1);
}

void TXpNiceTabSet::ApplyTabHeight() {
  if (Loading() || FTabs->Count() == 0) return;
  const int h = FTabs->Data(0)->TabSize.cy + 1;
  // An unmeasured tab gives h = 1 and is ignored. The comparison with the current height also ends
  // the round when setting the height leads back into Resize.
  if (h > 1 && h != Height()) SetHeight(h);
}

void TXpNiceTabSet::CreateHandle() {
  TXPCustomTransparentControl::CreateHandle();
  // The order matters: the tabs can be measured only now that the window exists, and the buttons
  // take their size from the first tab.
  MeasureTabs();
  PlaceScrollButtons();
  UpdateScrollButtonsVisibility();
}

void TXpNiceTabSet::SetBounds(int left, int top, int width, int height) {
  TXPCustomTransparentControl::SetBounds(left, top, width, height);
  PlaceScrollButtons();
}

void TXpNiceTabSet::Resize() {
  MeasureTabs();
  ApplyTabHeight();
  UpdateScrollButtonsVisibility();
  TXPCustomTransparentControl::Resize();
}

void TXpNiceTabSet::Loaded() {
  TXPCustomTransparentControl::Loaded();
  MeasureTabs();
  // ApplyTabHeight refuses to work during loading, so the height is applied here, after the base
  // has finished loading.
  ApplyTabHeight();
  PlaceScrollButtons();
  UpdateScrollButtonsVisibility();
}

// ---- Painting ----

void TXpNiceTabSet::DrawTabBackground(int index, TXPTabData* data, bool isActive, const TRect& rect) {
  if (rect.IsEmpty() || IsTabCut(index)) return;
  // The handler replaces the background only; images and caption are still drawn by DrawTab.
  if (OnCustomDrawTab) {
    OnCustomDrawTab(this, index, data, rect, isActive);
    return;
  }
  const int x = isActive ? 0 : 15;
  // The active tab uses the left cell, the others the right one. The inner square from 5 to 10 is
  // the stretchable middle, so the 5-pixel corners keep their size.
  DrawNinePatchBitmap(rect, Rect(5, 5, 10, 10), Bounds(x, 0, 15, 15), true, xptabset::TabPicture(), Canvas().Handle());
}

void TXpNiceTabSet::DrawTab(int index, TXPTabData* data, bool isActive, const TRect& rect) {
  if (rect.IsEmpty() || IsTabCut(index)) return;
  const TRect image = GetImageRectFromTabRect(rect, index);
  // The rectangle is empty unless the image-size event gave a width, so a drawing handler alone is
  // not called.
  if (OnDrawImage && !image.IsEmpty()) OnDrawImage(this, index, data, image, isActive);
  const TRect right = GetRightImageRectFromTabRect(rect, index);
  if (OnDrawRightImage && !right.IsEmpty()) OnDrawRightImage(this, index, data, right, isActive);
  TFont font;
  TabFont(index, font, true);
  TXPDrawCaptionFlags flags;
  if (SmoothDraw()) flags.Include(dcfSmoothText);
  DrawControlText(Canvas(), GetTextRectFromTabRect(rect, index), FTabs->Strings(index), font, font.Color(),
                  TAlignment::taCenter, TTextLayout::tlCenter, flags, TEllipsisPosition::epNone, 100);
}

TRect TXpNiceTabSet::TabDrawingArea() {
  TRect area = ClientRect();
  if (FScrollBtns->Visible()) {
    if (FScrollbuttonsPos == sbpLeft) area.Left = FScrollBtns->Left() + FScrollBtns->Width() + 1;
    else area.Right = FScrollBtns->Left() - 1;
  }
  return area;
}

void TXpNiceTabSet::Paint() {
  TCanvas& canvas = Canvas();
  HDC dc = canvas.Handle();
  const TRect client = ClientRect();
  if (Transparent()) {
    PaintParentBackground(this, dc);
  } else {
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    canvas.Brush().SetColor(FColors->Color());
    canvas.FillRect(client);
  }
  const TRect area = TabDrawingArea();
  const bool arrows = FScrollBtns->Visible();
  if (FOptions & tsoDrawBaseLine) {
    canvas.Pen().SetStyle(TPenStyle::psSolid);
    canvas.Pen().SetColor(FColors->FrameColor());
    canvas.MoveTo(client.Left, 0);
    canvas.LineTo(client.Right, 0);
    if (arrows) {
      // The delimiter stands in the one-pixel gap that TabDrawingArea leaves: buttons 42 wide on
      // the left put the area at 43 and the line at 42.
      const int x = FScrollbuttonsPos == sbpLeft ? area.Left - 1 : area.Right;
      canvas.Pen().SetColor(FColors->DelimiterColor());
      canvas.MoveTo(x, 0);
      canvas.LineTo(x, client.Bottom);
    }
  }
  HRGN saved = nullptr;
  // Keeps a partly visible tab from painting over the scroll buttons.
  BeginClipRect(dc, area, saved, false);
  auto draw = [&](int i) {
    TXPTabData* data = FTabs->Data(i);
    const bool active = IsActiveTab(i);
    const TRect r = TabRect(i);
    DrawTabBackground(i, data, active, r);
    DrawTab(i, data, active, r);
  };
  const int count = FTabs->Count();
  const int selected = FTabIndex >= 0 && FTabIndex < count ? FTabIndex : -1;
  // Both sides are drawn first and the selected tab last, so that it covers the columns it shares
  // with its neighbours: with five tabs and tab 2 selected the order is 4, 3, 1, 0, 2. Without a
  // selection the first loop draws them all.
  for (int i = count - 1; i > selected && i >= FStartTab; --i) draw(i);
  for (int i = (selected < 0 ? -1 : selected - 1); i >= FStartTab; --i) draw(i);
  if (selected >= FStartTab) draw(selected);
  EndClipRect(dc, saved);
}

// Draws one tab straight onto the canvas instead of invalidating the control. An index of -1 does
// nothing, so MouseMove can pass the old and the new index without testing them.
void TXpNiceTabSet::PaintHotTab(int index) {
  if (index < 0 || index >= FTabs->Count() || !HandleAllocated()) return;
  const TRect r = TabRect(index);
  if (r.IsEmpty() || IsTabCut(index)) return;
  TCanvas& canvas = Canvas();
  HRGN saved = nullptr;
  BeginClipRect(canvas.Handle(), TabDrawingArea(), saved, false);
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(IsActiveTab(index) ? FColors->TabColor() : FColors->InactiveColor());
  canvas.FillRect(r);
  DrawTab(index, FTabs->Data(index), IsActiveTab(index), r);
  EndClipRect(canvas.Handle(), saved);
}

// ---- Mouse ----

void TXpNiceTabSet::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TXPCustomTransparentControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  const int index = IndexOfTabAt(x, y);
  if (index >= 0) SelectTab(index, tcrUser);
  // Focus is taken only with TabStop, which the constructor turns off.
  if (TabStop && CanFocus()) SetFocus();
}

void TXpNiceTabSet::MouseMove(TShiftState shift, int x, int y) {
  TXPCustomTransparentControl::MouseMove(shift, x, y);
  if (!(FOptions & tsoHotTrack) || IsDesigning()) return;
  const int index = IndexOfTabAt(x, y);
  if (index == FHighlightedIndex) return;
  const int old = FHighlightedIndex;
  // Stored before both repaints, because TabFont compares with it: the old tab then loses its
  // highlight and the new one gains it.
  FHighlightedIndex = index;
  PaintHotTab(old);
  PaintHotTab(index);
}

void TXpNiceTabSet::MouseLeave(TMessage& msg) {
  TXPCustomTransparentControl::MouseLeave(msg);
  if (FHighlightedIndex < 0) return;
  FHighlightedIndex = -1;
  Invalidate();
}

void TXpNiceTabSet::Dispatch(TMessage& m) {
  if (m.Msg == CM_FONTCHANGED) {
    // The base handles the change first; the widths are then measured again, because they depend
    // on the control's font.
    TXPCustomTransparentControl::Dispatch(m);
    MeasureTabs();
    UpdateScrollButtonsVisibility();
    Invalidate();
    return;
  }
  TXPCustomTransparentControl::Dispatch(m);
}
