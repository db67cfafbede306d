/*
 * Draws a captioned frame around child controls and builds radio groups on top of it. In a radio
 * group the string list leads: a change runs through ItemsChange to UpdateGroupButtons, which
 * makes or deletes buttons, sets their captions, checks the current one and has
 * ArrangeGroupButtons place them. A click travels the other way, from the button's OnClick to
 * GroupButtonClick, which stores the index and raises the group's own click. Buttons enter and
 * leave FButtons in their constructor and destructor, so a position in that vector is also the
 * item index.
 */
#include "xp/controls/XPGroupBoxes.h"

#include <algorithm>

#include "base/RT_Exceptions.h"
#include "xp/XPCaption.h"
#include "xp/XPLookAndFeel.h"
#include "xp/XPUtils.h"

using namespace gui;

namespace {

constexpr WORD kButtonClicked = 0;        // BN_CLICKED
constexpr WORD kButtonDoubleClicked = 5;  // BN_DOUBLECLICKED
constexpr LRESULT kValidRects = 0x0400;   // WVR_VALIDRECTS
constexpr TColor kOwnLookCaptionColor = 0xD54600;  // RGB 0, 70, 213

// Moves the edge of the valid rectangle 5 pixels away from the client's edge, so that the strip
// along it (where the frame lies) is painted again after a resize.
int PullInValidEdge(int edge, int clientEdge) {
  // With the client's edge at 200, an edge at 180 gives 175, one at 220 gives 195, and one at 200
  // stays, since nothing moved.
  if (edge < clientEdge) return edge - 5;
  if (edge > clientEdge) return clientEdge - 5;
  return edge;
}

}  // namespace

// ---- TXPCustomGroupBox ----

TXPCustomGroupBox::TXPCustomGroupBox(TComponent* owner) : TXPCustomControl(owner) {
  ControlStyle = (ControlStyle | csAcceptsControls | csDisplayDragImage) & ~csParentBackground;
  SetParentColor(true);
  FWidth = 185;
  FHeight = 105;
}

void TXPCustomGroupBox::SetOptions(TXPGroupBoxOptions value) {
  if (value == FOptions) return;
  FOptions = value;
  if (GetLookAndFeelMode() == TLookAndFeelMode::lmStyle) Invalidate();
}

void TXPCustomGroupBox::CreateParams(TCreateParams& params) {
  TXPCustomControl::CreateParams(params);
  // Keeps the group's own painting from drawing over its child windows.
  params.Style |= WS_CLIPCHILDREN;
}

int TXPCustomGroupBox::FontTextHeight(std::string_view text) {
  // Measures on a screen context, so it works before the control has a window. The old font goes
  // back in before the context is released, because a font still selected there could not be
  // deleted.
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, Font().Handle());
  TSize size;
  GetTextExtentPoint32(screen, text, size);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return size.cy;
}

void TXPCustomGroupBox::AdjustClientRect(TRect& rect) {
  TXPCustomControl::AdjustClientRect(rect);
  // With a text height of 13 and Ctl3D, a rectangle (0, 0, 185, 105) becomes (2, 15, 183, 103),
  // which keeps aligned children clear of the frame and caption.
  rect.Top += FontTextHeight("0");
  const int inset = Ctl3D() ? 2 : 1;
  rect = Rect(rect.Left + inset, rect.Top + inset, rect.Right - inset, rect.Bottom - inset);
}

TRect TXPCustomGroupBox::CaptionRect() {
  // Measured without the accelerator marks, which take no width on screen; DrawCaption still gets
  // the full caption so that it can underline the letter.
  const std::string c = StripAmpersands(Caption());
  if (c.empty()) return TRect{};
  Canvas().SetFont(Font());
  const TSize size = Canvas().TextExtent(c);
  return Rect(8, 0, 8 + size.cx, size.cy);
}

void TXPCustomGroupBox::DrawCaption(const TRect& rect, TColor color) {
  if (rect.IsEmpty()) return;
  TXPDrawCaptionFlags flags;
  if (SmoothDraw()) flags.Include(dcfSmoothText);
  DrawControlText(Canvas(), rect, Caption(), Font(), color, TAlignment::taLeftJustify, TTextLayout::tlCenter, flags,
                  TEllipsisPosition::epNone, 100);
}

void TXPCustomGroupBox::PaintClassic() {
  TCanvas& canvas = Canvas();
  HDC dc = canvas.Handle();
  PaintParentBackground(this, dc);
  const TRect caption = CaptionRect();
  // The frame's top line runs through the middle of the caption. Without a caption the rectangle
  // is empty, h is 0 and the frame starts at the top edge.
  const int h = caption.Height() / 2;
  HRGN saved = nullptr;
  // Takes the caption and 4 pixels on either side out of the clip region, which leaves the gap in
  // the top line. EndClipRect has to come before DrawCaption, or the caption itself would be
  // clipped away.
  if (!caption.IsEmpty()) BeginClipRect(dc, Rect(caption.Left - 4, caption.Top, caption.Right + 4, caption.Bottom), saved, true);
  const TRect r = ClientRect();
  canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  canvas.Brush().SetColor(clBtnHighlight);
  // Two frames one pixel apart give the etched look. The shadow frame is drawn second, so it wins
  // where the two cross.
  canvas.FrameRect(Rect(r.Left + 1, r.Top + h + 1, r.Right, r.Bottom));
  canvas.Brush().SetColor(clBtnShadow);
  canvas.FrameRect(Rect(r.Left, r.Top + h, r.Right - 1, r.Bottom - 1));
  if (!caption.IsEmpty()) EndClipRect(dc, saved);
  DrawCaption(caption, Font().Color());
}

void TXPCustomGroupBox::PaintOwnLook() {
  TCanvas& canvas = Canvas();
  HDC dc = canvas.Handle();
  PaintParentBackground(this, dc);
  const TRect caption = CaptionRect();
  HRGN saved = nullptr;
  if (!caption.IsEmpty()) BeginClipRect(dc, Rect(caption.Left - 4, caption.Top, caption.Right + 4, caption.Bottom), saved, true);
  // The frame from (0, half the height of "0") to (Width, Height), each corner cut by two pixels.
  const int l = 0, t = FontTextHeight("0") / 2, r = Width() - 1, b = Height() - 1;
  canvas.Pen().SetStyle(TPenStyle::psSolid);
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetColor(XPShadowColor);
  // The first point is repeated at the end because Polyline does not close a figure by itself.
  canvas.Polyline({{l + 2, t}, {r - 2, t}, {r, t + 2}, {r, b - 2}, {r - 2, b}, {l + 2, b}, {l, b - 2}, {l, t + 2},
                   {l + 2, t}});
  if (!caption.IsEmpty()) EndClipRect(dc, saved);
  // This look ignores the font's own colour, unlike the classic drawing.
  DrawCaption(caption, Enabled() ? kOwnLookCaptionColor : XPShadowColor);
}

void TXPCustomGroupBox::StyleDrawGroupBox() {
  // The layer's styles have no group-box element: the classic drawing stands in.
  PaintClassic();
}

void TXPCustomGroupBox::Paint() {
  switch (GetLookAndFeelMode()) {
    case TLookAndFeelMode::lmOwnLook: PaintOwnLook(); break;
    case TLookAndFeelMode::lmStyle: StyleDrawGroupBox(); break;
    default: PaintClassic(); break;
  }
}

void TXPCustomGroupBox::WMNCCalcSize(TMessage& m) {
  // The base class goes first, so that rgrc[0] already holds the new client rectangle when it is
  // read below.
  TXPCustomControl::Dispatch(m);
  // With WParam 0 the message carries a single rectangle, so there are no further entries to read
  // or write.
  if (m.WParam == 0 || m.LParam == 0) return;
  auto* p = reinterpret_cast<TNCCalcSizeParams*>(m.LParam);
  const TRect& client = p->rgrc[0];
  TRect valid = p->rgrc[1];
  valid.Offset(p->rgrc[1].Left - client.Left, p->rgrc[1].Top - client.Top);
  valid.Right = PullInValidEdge(valid.Right, client.Right);
  valid.Bottom = PullInValidEdge(valid.Bottom, client.Bottom);
  p->rgrc[2] = valid;
  // Tells the system that rgrc[1] and rgrc[2] describe the pixels to keep after the move; whatever
  // lies outside them is painted again.
  m.Result = kValidRects;
}

void TXPCustomGroupBox::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_ENABLEDCHANGED:
      TXPCustomControl::Dispatch(m);
      Invalidate();
      // Runs over a copy of the child list, so a handler that adds or removes children does not
      // upset the iteration.
      for (TControl* c : std::vector<TControl*>(FControls)) c->Perform(CM_ENABLEDCHANGED, 0, 0);
      return;
    case CM_TEXTCHANGED:
    case CM_CTL3DCHANGED:
      TXPCustomControl::Dispatch(m);
      Invalidate();
      // Ctl3D changes the inset that AdjustClientRect takes, so aligned children have to be placed
      // again.
      Realign();
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<WORD>(m.WParam), Caption()) && CanFocus()) {
        // The group hands its accelerator on to the first child that can take the focus. The
        // result 1 ends the search for a match even when no such child is found.
        if (TWinControl* first = FindNextControl(nullptr, true, true, false)) first->SetFocus();
        m.Result = 1;
        return;
      }
      break;
    case WM_ERASEBKGND:
      // A double-buffered group skips this step because its Paint draws the parent's background
      // itself. The result 1 keeps the system from filling the area in either case.
      if (!DoubleBuffered || IsDesigning()) {
        const HDC dc = reinterpret_cast<HDC>(m.WParam);
        // The framework's styles have no group-box background: the parent's shows in every mode.
        PaintParentBackground(this, dc);
      }
      m.Result = 1;
      return;
    case WM_NCCALCSIZE:
      WMNCCalcSize(m);
      return;
    default: break;
  }
  TXPCustomControl::Dispatch(m);
}

// ---- TXPGroupButton ----

TXPGroupButton::TXPGroupButton(TXPCustomRadioGroup* group) : TXPRadioButton(group), FGroup(group) {
  // SetGroupButtonCount counts on this: its loop ends because construction lengthens the list.
  group->FButtons.push_back(this);
  // Stays hidden until ArrangeGroupButtons has given the button its place, so it never shows at a
  // provisional position.
  SetVisible(false);
  SetEnabled(group->Enabled());
  // This handler is the button's one link back to the group; replacing it would leave ItemIndex
  // behind the checked button.
  OnClick = [this](::TObject*) { FGroup->GroupButtonClick(this); };
  SetParent(group);
  SetColor(group->Color());
  SetSmoothDraw(group->SmoothDraw());
  SetBounds(8, Top(), group->Width() - 16, Height());
}

TXPGroupButton::~TXPGroupButton() {
  auto& list = FGroup->FButtons;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TXPGroupButton::Dispatch(TMessage& m) {
  if (m.Msg == CN_COMMAND) {
    const WORD code = HIWORD(m.WParam);
    // A command that arrives while another is being handled is dropped, so a click handler cannot
    // start a second click on the same button. Other notification codes do not reach the radio
    // button either.
    if (FInClick || (code != kButtonClicked && code != kButtonDoubleClicked)) return;
    FInClick = true;
    try {
      TXPRadioButton::Dispatch(m);
    } catch (...) {
      // Without this reset, one throwing click handler would leave the button deaf to later
      // clicks.
      FInClick = false;
      throw;
    }
    FInClick = false;
    return;
  }
  TXPRadioButton::Dispatch(m);
}

void TXPGroupButton::KeyDown(WORD& key, TShiftState shift) {
  TXPRadioButton::KeyDown(key, shift);
  FGroup->KeyDown(key, shift);
}

void TXPGroupButton::KeyPress(char16_t& key) {
  TXPRadioButton::KeyPress(key);
  FGroup->KeyPress(key);
}

// ---- TXPCustomRadioGroup ----

TXPCustomRadioGroup::TXPCustomRadioGroup(TComponent* owner)
    : TXPCustomGroupBox(owner), FItems(std::make_unique<gui::TStringList>()) {
  // The group makes its own buttons, so it does not take other controls as a container would.
  ControlStyle &= ~csAcceptsControls;
  FItems->OnChange = [this](::TObject*) { ItemsChange(); };
}

TXPCustomRadioGroup::~TXPCustomRadioGroup() {
  // The buttons go while FButtons still exists, because their destructors erase themselves from
  // it; left to the base class, they would touch a destroyed vector.
  SetGroupButtonCount(0);
  FItems->OnChange = nullptr;
}

bool TXPCustomRadioGroup::Reading() const { return (ComponentState() & (csLoading | csReading)) != 0; }

void TXPCustomRadioGroup::SetItems(const TStrings* items) {
  FItems->Assign(items);
  // Called directly as well because ItemsChange returns early while the group is loading.
  UpdateGroupButtons();
}

TXPGroupButton* TXPCustomRadioGroup::GetButtons(int index) const {
  if (index < 0 || index >= ButtonCount())
    throw EListError("Radio group button index out of bounds (" + std::to_string(index) + ")");
  return FButtons[static_cast<std::size_t>(index)];
}

void TXPCustomRadioGroup::SetItemIndex(int value) {
  if (Reading()) {
    // Kept unchecked, as the buttons may not exist yet; UpdateGroupButtons cuts it to the real
    // count later.
    FItemIndex = value;
    return;
  }
  // With three buttons, 7 becomes 2 and -5 becomes -1. Without buttons the upper bound is -1 too,
  // so nothing can be current.
  value = std::clamp(value, -1, ButtonCount() - 1);
  if (value == FItemIndex) return;
  if (FItemIndex >= 0 && FItemIndex < ButtonCount()) FButtons[static_cast<std::size_t>(FItemIndex)]->SetChecked(false);
  FItemIndex = value;
  if (FItemIndex >= 0) FButtons[static_cast<std::size_t>(FItemIndex)]->SetChecked(true);
}

void TXPCustomRadioGroup::SetColumns(int value) {
  value = std::clamp(value, 1, 16);
  if (value == FColumns) return;
  FColumns = value;
  ArrangeGroupButtons();
  Invalidate();
}

void TXPCustomRadioGroup::ItemsChange() {
  if (Reading()) return;
  // When five items shrink to three, index 4 becomes 2; an emptied list gives -1.
  if (FItemIndex >= FItems->Count()) FItemIndex = FItems->Count() - 1;
  UpdateGroupButtons();
}

// Both loops advance through FButtons, which the button's constructor and destructor change.
// Surplus buttons leave from the back, so the remaining ones keep their item index.
void TXPCustomRadioGroup::SetGroupButtonCount(int count) {
  while (ButtonCount() < count) new TXPGroupButton(this);
  while (ButtonCount() > count) delete FButtons.back();
}

void TXPCustomRadioGroup::UpdateGroupButtons() {
  SetGroupButtonCount(FItems->Count());
  for (int i = 0; i < ButtonCount(); ++i) FButtons[static_cast<std::size_t>(i)]->SetCaption(FItems->Strings(i));
  // An index kept while loading may lie past the items that were read.
  if (FItemIndex >= ButtonCount()) FItemIndex = ButtonCount() - 1;
  if (FItemIndex >= 0) {
    // Makes GroupButtonClick return at once, so a rebuild is not reported as the user's choice.
    FUpdating = true;
    try {
      FButtons[static_cast<std::size_t>(FItemIndex)]->SetChecked(true);
    } catch (...) {
      FUpdating = false;
      throw;
    }
    FUpdating = false;
  }
  ArrangeGroupButtons();
  Invalidate();
}

void TXPCustomRadioGroup::ArrangeGroupButtons() {
  // Without a window there is nothing to place yet, and CreateHandle calls again later. The empty
  // check also keeps rows, a divisor below, from being 0.
  if (!HandleAllocated() || FButtons.empty() || Reading()) return;
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, Font().Handle());
  TTextMetric metrics{};
  GetTextMetrics(screen, metrics);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  const int n = ButtonCount();
  // Rounded up: seven buttons in three columns need three rows. Columns fill downwards, so they
  // hold 0 to 2, 3 to 5 and 6.
  const int rows = (n + FColumns - 1) / FColumns;
  // A group too small for its buttons gives them no size rather than a negative one.
  const int w = std::max(0, (Width() - 10) / FColumns);
  // At height 105, text height 13 and four rows, space is 87, h is 21 and 3 pixels remain. Half of
  // that goes into the margin, 1 + 13 + 1 = 15, so the rows start at 15, 36, 57 and 78.
  const int space = Height() - metrics.tmHeight - 5;
  const int h = std::max(0, space / rows);
  const int margin = (space % rows) / 2 + metrics.tmHeight + 1;
  HDWP batch = BeginDeferWindowPos(n);
  for (int i = 0; i < n; ++i) {
    TXPGroupButton* button = FButtons[static_cast<std::size_t>(i)];
    button->SetBiDiMode(BiDiMode());
    int left = (i / rows) * w + 8;
    // Mirrors the column: in a client 185 wide with w at 58, left 8 becomes 119.
    if (UseRightToLeftAlignment()) left = ClientWidth() - left - w;
    const int top = (i % rows) * h + margin;
    // The returned handle replaces the old one because the system may move the batch to a new
    // structure.
    batch = DeferWindowPos(batch, button->Handle(), nullptr, left, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    button->SetVisible(true);
  }
  EndDeferWindowPos(batch);
}

void TXPCustomRadioGroup::Loaded() {
  TXPCustomGroupBox::Loaded();
  UpdateGroupButtons();
}

void TXPCustomRadioGroup::CreateHandle() {
  TXPCustomGroupBox::CreateHandle();
  ArrangeGroupButtons();
}

void TXPCustomRadioGroup::Resize() {
  TXPCustomGroupBox::Resize();
  ArrangeGroupButtons();
}

void TXPCustomRadioGroup::SmoothDrawChanged() {
  // The buttons hold their own SmoothDraw, so the group's new value is passed on to them.
  for (TXPGroupButton* button : FButtons) button->SetSmoothDraw(SmoothDraw());
  TXPCustomGroupBox::SmoothDrawChanged();
}

void TXPCustomRadioGroup::GroupButtonClick(TXPGroupButton* button) {
  if (FUpdating) return;
  const auto it = std::find(FButtons.begin(), FButtons.end(), button);
  if (it == FButtons.end()) return;
  // Stored before the notifications, so that their handlers already read the new ItemIndex.
  FItemIndex = static_cast<int>(it - FButtons.begin());
  Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this));
  Click();
}

void TXPCustomRadioGroup::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_ENABLEDCHANGED:
      TXPCustomGroupBox::Dispatch(m);
      // The base class only sends the message to the children; the buttons' own Enabled is brought
      // into line here.
      for (TXPGroupButton* button : FButtons) button->SetEnabled(Enabled());
      return;
    case CM_FONTCHANGED:
      TXPCustomGroupBox::Dispatch(m);
      if (!(ComponentState() & csUpdating)) ArrangeGroupButtons();
      return;
    default: break;
  }
  TXPCustomGroupBox::Dispatch(m);
}
