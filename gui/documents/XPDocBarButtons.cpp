// The document bar's items, colours and buttons: captions from the items, painting with the fades.
#include <algorithm>
#include <cmath>

#include "base/RT_ScopedCounter.h"
#include "gui/documents/XPDocBar.h"
#include "platform/gui/ImgList.h"

using namespace gui;

namespace {

// Keeps a button's caption, hint and image in step with the items it holds, and paints them in the
// bar's colours. An item setter that gets a new value reaches the button through FButton; the
// button rebuilds its texts in UpdateCaption and has the bar rearrange when the caption differs.
// AddItem and RemoveItem keep that back pointer, the item list and FCurIndex in agreement. Clicks
// pass to the bar through DoClick.
constexpr TColor kPressedFrameColor = 0xDEDEDE;

std::string Counted(int count, const std::string& text) { return "(" + std::to_string(count) + ") " + text; }

}  // namespace

// ---- Items and colours ---------------------------------------------------------------------------------

void TXPDocBarItem::Changed() {
  if (FButton) FButton->UpdateCaption();
}

void TXPDocBarItem::SetCaption(const std::string& value) {
  if (value == FCaption) return;
  FCaption = value;
  Changed();
}

void TXPDocBarItem::SetFullName(const std::string& value) {
  if (value == FFullName) return;
  FFullName = value;
  Changed();
}

void TXPDocBarItem::SetGlyphIndex(int value) {
  if (value == FGlyphIndex) return;
  FGlyphIndex = value;
  Changed();
}

void TXPDocBarItem::SetCategoryGlyphIndex(int value) {
  if (value == FCategoryGlyphIndex) return;
  FCategoryGlyphIndex = value;
  Changed();
}

TXPDocBarColors::TXPDocBarColors()
    : FActiveColor(clBtnShadow),
      FActiveTextColor(clBtnHighlight),
      FActiveHotColor(clBtnText),
      FActiveHotTextColor(clBtnHighlight),
      FInactiveColor(clBtnFace),
      FInactiveTextColor(clGrayText),
      FInactiveHotColor(clBtnHighlight),
      FInactiveHotTextColor(clWindowText) {}

// Blends each 8-bit channel on its own, step eighths of the way. From 200 to 100, step 2 gives 200
// - 25 = 175; fading out swaps the ends, so the same step gives 125.
TColor DocBarFadeColor(TColor normal, TColor hot, int step, bool fadingIn) {
  const TColor from = fadingIn ? normal : hot;
  const TColor to = fadingIn ? hot : normal;
  TColor result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = static_cast<int>((from >> shift) & 0xFF);
    const int b = static_cast<int>((to >> shift) & 0xFF);
    const int channel = static_cast<int>(std::lround(a + (b - a) * step / 8.0));
    // A step outside 0 to 8 can overshoot, and unclamped the excess would spill into the other
    // channels.
    result |= static_cast<TColor>(std::clamp(channel, 0, 255)) << shift;
  }
  return result;
}

// ---- Buttons ---------------------------------------------------------------------------------------------

TXPCustomDocBarButton::TXPCustomDocBarButton(TComponent* owner) : TXPSpeedButton(owner) {
  // Without this style a quick second press counts as another click, not as a double click.
  ControlStyle &= ~csDoubleClicks;
}

TXPDocBarButton::TXPDocBarButton(TComponent* owner, TXPDocBarControl* bar) : TXPCustomDocBarButton(owner), FBar(bar) {
  SetKind(xskFading);
  // A shared non-zero group that may not be all up works like radio buttons: pressing one releases
  // the others.
  SetGroupIndex(1);
  SetAllowAllUp(false);
  SetMargin(4);
  SetSpacing(4);
}

// An item already held is not added twice, it just becomes the current one. A new item overwrites
// the category texts, so a group shows those of the item added last.
int TXPDocBarButton::AddItem(TXPDocBarItem* item) {
  auto at = std::find(FItems.begin(), FItems.end(), item);
  if (at == FItems.end()) {
    FItems.push_back(item);
    at = FItems.end() - 1;
    item->FButton = this;
    FCategoryKey = item->FCategoryKey;
    FCategoryCaption = item->FCategoryCaption;
    FCategoryFullName = item->FCategoryFullName;
  }
  FCurIndex = static_cast<int>(at - FItems.begin());
  UpdateCaption();
  return FCurIndex;
}

int TXPDocBarButton::RemoveItem(int index) {
  if (index < 0 || index >= GetItemCount()) return -1;
  // Another button's AddItem may have taken the item over already; its back pointer must then
  // stay.
  if (FItems[static_cast<size_t>(index)]->FButton == this) FItems[static_cast<size_t>(index)]->FButton = nullptr;
  FItems.erase(FItems.begin() + index);
  // Removing the last of three items while it is current moves the index from 2 to 1; removing the
  // sole item leaves -1.
  if (FCurIndex >= GetItemCount()) FCurIndex = GetItemCount() - 1;
  UpdateCaption();
  return index;
}

int TXPDocBarButton::RemoveItem(TXPDocBarItem* item) {
  const auto at = std::find(FItems.begin(), FItems.end(), item);
  return at == FItems.end() ? -1 : RemoveItem(static_cast<int>(at - FItems.begin()));
}

TXPDocBarItem* TXPDocBarButton::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? FItems[static_cast<size_t>(index)] : nullptr;
}

void TXPDocBarButton::SetCurIndex(int index) {
  if (index < 0 || index >= GetItemCount() || index == FCurIndex) return;
  FCurIndex = index;
  UpdateCaption();
}

// Three items in a category captioned Reports read "(3) Reports" while the button is up, and "(3)
// " with the current item's caption while it is down. With no items the texts are empty and the
// image is -1.
void TXPDocBarButton::UpdateCaption() {
  std::string caption, hint;
  int image = -1;
  const int count = GetItemCount();
  TXPDocBarItem* current = CurrentItem();
  if (count == 1 && current) {
    caption = current->Caption();
    hint = current->FullName();
    image = current->GlyphIndex();
  } else if (count > 1 && current) {
    if (Down()) {
      caption = Counted(count, current->Caption());
      hint = Counted(count, current->FullName());
      image = current->GlyphIndex();
    } else {
      caption = Counted(count, FCategoryCaption);
      hint = Counted(count, FCategoryFullName);
      image = current->CategoryGlyphIndex();
    }
  }
  // Compared before SetCaption replaces the text. Rearrange comes last so that the layout runs
  // with the new caption in place; a new hint or image alone just repaints.
  const bool changed = caption != Text();
  FImageIndex = image;
  Hint = hint;
  SetCaption(caption);
  Invalidate();
  if (changed && FBar) FBar->Rearrange();
}

void TXPDocBarButton::DoClick() {
  if (FIgnoreNextClick) {
    FIgnoreNextClick = false;
    return;
  }
  // Drops a click that arrives while ButtonClicked is still running. The flag is cleared on an
  // exception too, or the button would ignore its later clicks.
  if (FInBarItemClick) return;
  FInBarItemClick = true;
  try {
    if (FBar) RunWithCounterRaised(FSuppressRelease, [&] { FBar->ButtonClicked(this); });
  } catch (...) {
    FInBarItemClick = false;
    throw;
  }
  FInBarItemClick = false;
}

void TXPDocBarButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TXPCustomDocBarButton::MouseUp(button, shift, x, y);
  const bool inside = x >= 0 && x < Width() && y >= 0 && y < Height();
  if (button == TMouseButton::mbMiddle && inside && FBar && FBar->OnButtonMiddleClick) FBar->OnButtonMiddleClick(FBar, this);
  if (button == TMouseButton::mbRight && inside && FBar) FBar->ContextPopup(this, ClientToScreen(TPoint{x, y}));
}

void TXPDocBarButton::Paint() {
  TCanvas& canvas = Canvas();
  const bool pressed = Down();
  const TXPDocBarColors& colors = FBar ? FBar->BtnColors() : TXPDocBarColors();
  TColor face = pressed ? colors.FActiveColor : colors.FInactiveColor;
  TColor text = pressed ? colors.FActiveTextColor : colors.FInactiveTextColor;
  const TColor hotFace = pressed ? colors.FActiveHotColor : colors.FInactiveHotColor;
  const TColor hotText = pressed ? colors.FActiveHotTextColor : colors.FInactiveHotTextColor;
  const xpfade::TXPFadeMode mode = FadeMode();
  if (FadeRunning() && mode != xpfade::TXPFadeMode::xfmNone) {
    const bool fadingIn = mode == xpfade::TXPFadeMode::xfmFadeIn;
    // System colours are indices, not channel values, so they are resolved to RGB before blending.
    face = DocBarFadeColor(ColorToRGBValue(face), ColorToRGBValue(hotFace), FadeStep(), fadingIn);
    text = DocBarFadeColor(ColorToRGBValue(text), ColorToRGBValue(hotText), FadeStep(), fadingIn);
  } else if (Hot()) {
    face = hotFace;
    text = hotText;
  }
  TRect r = ClientRect();
  canvas.Brush().SetColor(face);
  canvas.Pen().SetColor(pressed ? kPressedFrameColor : (FBar ? FBar->Color() : face));
  // The extra pixel puts the pressed frame's bottom edge outside the client area, leaving that
  // side open.
  canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom + (pressed ? 1 : 0));
  int x = r.Left + 4;
  TCustomImageList* images = FBar ? FBar->ImageList() : nullptr;
  if (images) {
    if (FImageIndex >= 0) images->Draw(canvas, x, (r.Height() - images->Height()) / 2, FImageIndex);
    // The image's room is kept even when the index is -1, so captions start at the same place on
    // all buttons.
    x += images->Width() + 4;
  }
  canvas.SetFont(Font());
  canvas.Font().SetColor(text);
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  // In a button 100 wide the text ends at 96, or at 83 for a group, whose arrow starts at 89.
  const int textRight = r.Right - 4 - (GetItemCount() > 1 ? 13 : 0);
  TRect textRect{x, r.Top, std::max(x, textRight), r.Bottom};
  DrawText(canvas.Handle(), Text(), textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (GetItemCount() > 1) {
    // The grouped button's drop-down arrow.
    const int ax = r.Right - 11, ay = r.Top + r.Height() / 2 - 1;
    canvas.Pen().SetColor(text);
    for (int i = 0; i < 3; ++i) {
      canvas.MoveTo(ax + i, ay + i);
      // LineTo leaves out its end point, so the rows are 5, 3 and 1 pixels wide.
      canvas.LineTo(ax + 5 - i, ay + i);
    }
  }
}
