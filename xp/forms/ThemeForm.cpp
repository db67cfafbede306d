/*
 * Replaces a form's system frame with a drawn caption, borders and buttons by hooking its window
 * procedure. ApplyXPFormTheme attaches a TThemeForm, which handles the window messages and asks
 * the shared theme data for sizes, drawing and the window's outline. Hit testing, press tracking
 * and painting use the same rectangle methods, in screen coordinates, so a button reacts where it
 * is drawn. A press runs from WM_NCLBUTTONDOWN through mouse capture to WM_LBUTTONUP, which posts
 * the system command, and WM_CAPTURECHANGED ends it. FWidth and FHeight hold the last size seen
 * and decide when the outline must be rebuilt.
 */
#include "xp/forms/ThemeForm.h"

#include <algorithm>

#include "platform/gui/NonClientTracking.h"
#include "platform/gui/OwnFrame.h"
#include "xp/XPControlManager.h"
#include "xp/XPGraphics.h"
#include "xp/XPLookAndFeel.h"

using namespace gui;

void ApplyXPFormTheme(TCustomForm* form) {
  if (!form || GetLookAndFeelMode() != TLookAndFeelMode::lmOwnLook) return;
  // The form becomes the new component's owner, so the pointer is not kept here. Call this once
  // per form: another call would hook the window procedure again and enlarge the form again.
  new xpframe::TThemeForm(form, xpframe::TFormThemeData_WinXP::GetInstance());
}

namespace xpframe {

namespace {

// Answers a reference to the pointer, so GetInstance can fill it and FreeFormThemeData can clear
// it.
TFormThemeData_WinXP*& Instance() {
  static TFormThemeData_WinXP* instance = nullptr;
  return instance;
}

// One half (0 active, 1 inactive) of a two-half frame image.
TRect Half(const TAlphaImage& image, bool active) {
  // The active half lies on top. An odd height loses its last row: 59 gives rows 0 to 29 and 29 to
  // 58.
  const int h = image.Height() / 2;
  return active ? Rect(0, 0, image.Width(), h) : Rect(0, h, image.Width(), 2 * h);
}

// The frame of (active, state) of an eight-frame image.
TRect Frame(const TAlphaImage& image, bool active, TButtonState state) {
  const int side = image.Width();
  // Frames are squares stacked downwards, four active ones before four inactive ones, so the
  // values of TButtonState must follow the order in the image. With an image 21 wide, inactive and
  // state value 2 give index 6, rows 126 to 147.
  const int index = (active ? 0 : 4) + static_cast<int>(state);
  return Rect(0, index * side, side, (index + 1) * side);
}

TRect Offset(TRect r, int dx, int dy) {
  r.Offset(dx, dy);
  return r;
}

}  // namespace

// ---- TFormThemeData_WinXP ----

TFormThemeData_WinXP* TFormThemeData_WinXP::GetInstance() {
  TFormThemeData_WinXP*& instance = Instance();
  if (!instance) instance = new TFormThemeData_WinXP();
  return instance;
}

void FreeFormThemeData() {
  // Themed forms hold the pointer they got from GetInstance, so they must be gone before this
  // runs. Clearing the pointer lets a later GetInstance build a new object.
  delete Instance();
  Instance() = nullptr;
}

TFormThemeData_WinXP::TFormThemeData_WinXP() {
  FSystemDefaultCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
  FCaptionFont = std::make_unique<TFont>();
  FCaptionFont->SetName("Trebuchet MS");
  // A negative height asks for a character height of 13 pixels, without the internal leading.
  FCaptionFont->SetHeight(-13);
  FCaptionFont->SetStyle(fsBold);
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, FCaptionFont->Handle());
  TSize size{};
  GetTextExtentPoint32(screen, "Wg", size);
  // The font must be out of the screen's device context before that is released.
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  FCaptionFontHeight = size.cy;
  // The caption grows with the measured font: text 18 high and a border of 4 give 18 + 3 * 4 = 30.
  FCaptionHeight = FCaptionFontHeight + 3 * FBorderSize;
  CreateAndPrepareAlphaImage(FCaptionImage, "FRAMECAPTION");
  CreateAndPrepareAlphaImage(FLeftBorderImage, "FRAMELEFT");
  CreateAndPrepareAlphaImage(FRightBorderImage, "FRAMERIGHT");
  CreateAndPrepareAlphaImage(FBottomBorderImage, "FRAMEBOTTOM");
  CreateAndPrepareAlphaImage(FCaptionButtonImage, "CAPTIONBUTTON");
  CreateAndPrepareAlphaImage(FCloseButtonImage, "CLOSEBUTTON");
  CreateAndPrepareAlphaImage(FCloseButtonGlyph, "CLOSEBUTTONGLYPH");
  CreateAndPrepareAlphaImage(FHelpButtonGlyph, "HELPBUTTONGLYPH");
  CreateAndPrepareAlphaImage(FMaxButtonGlyph, "MAXBUTTONGLYPH");
  CreateAndPrepareAlphaImage(FMinButtonGlyph, "MINBUTTONGLYPH");
  CreateAndPrepareAlphaImage(FRestoreButtonGlyph, "RESTOREBUTTONGLYPH");
}

TFormThemeData_WinXP::~TFormThemeData_WinXP() {
  // These images are owned through raw pointers, so an image added to the constructor must be
  // added to this list as well.
  for (TAlphaImage* image : {FCaptionImage, FLeftBorderImage, FRightBorderImage, FBottomBorderImage, FCaptionButtonImage,
                             FCloseButtonImage, FCloseButtonGlyph, FHelpButtonGlyph, FMaxButtonGlyph, FMinButtonGlyph,
                             FRestoreButtonGlyph})
    delete image;
}

// Distances are in pixels. The caption heights were measured in the constructor, so they depend on
// the installed font; an index without a case answers 0.
int TFormThemeData_WinXP::GetMetrics(TFormMetricsIndex index) {
  switch (index) {
    case fmiBorderSize: return FBorderSize;
    case fmiCaptionHeight: return FCaptionHeight;
    case fmiCaptionFontHeight: return FCaptionFontHeight;
    case fmiCaptionButtonSpace: return 2;
    case fmiCaptionButtonRightDelta: return 6;
    case fmiCaptionButtonTopDelta: return 6;
    case fmiCaptionButtonBottomDelta: return 3;
    case fmiSystemMenuSize: return 16;
    case fmiNoSystemMenuTextDelta: return 8;
    case fmiSystemMenuTextDelta: return 4;
    case fmiSystemMenuBorderDelta: return 2;
  }
  return 0;
}

void TFormThemeData_WinXP::DrawCaption(const TRect& rect, HDC dc, bool active) {
  DrawNinePatchBitmap(rect, Rect(27, 9, 31, 13), Half(*FCaptionImage, active), false, FCaptionImage->Handle(), dc);
}
void TFormThemeData_WinXP::DrawLeftBorder(const TRect& rect, HDC dc, bool active) {
  DrawNinePatchBitmap(rect, Rect(1, 0, 4, 31), Half(*FLeftBorderImage, active), false, FLeftBorderImage->Handle(), dc);
}
void TFormThemeData_WinXP::DrawRightBorder(const TRect& rect, HDC dc, bool active) {
  DrawNinePatchBitmap(rect, Rect(1, 0, 4, 31), Half(*FRightBorderImage, active), false, FRightBorderImage->Handle(), dc);
}
void TFormThemeData_WinXP::DrawBottomBorder(const TRect& rect, HDC dc, bool active) {
  DrawNinePatchBitmap(rect, Rect(4, 1, 45, 4), Half(*FBottomBorderImage, active), false, FBottomBorderImage->Handle(), dc);
}

void TFormThemeData_WinXP::DrawButton(const TRect& rect, HDC dc, bool active, TButtonState state, TAlphaImage* frame,
                                      TAlphaImage* glyph) {
  DrawNinePatchBitmap(rect, Rect(4, 4, 17, 17), Frame(*frame, active, state), true, frame->Handle(), dc);
  const TRect source = Frame(*glyph, active, state);
  // The glyph is inset by 4 pixels on each side and scaled to fit: a button of 21 gets a glyph of
  // 13 by 13. A button of 8 or less shows its frame only.
  const TRect inner = Rect(rect.Left + 4, rect.Top + 4, rect.Right - 4, rect.Bottom - 4);
  if (inner.Width() <= 0 || inner.Height() <= 0) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, glyph->Handle());
  TBlendFunction blend;
  // Uses the alpha of the glyph's own pixels, which AlphaBlend expects to be premultiplied into
  // the colours.
  blend.AlphaFormat = AC_SRC_ALPHA;
  AlphaBlend(dc, inner.Left, inner.Top, inner.Width(), inner.Height(), memory, source.Left, source.Top, source.Width(),
             source.Height(), blend);
  // The glyph bitmap is shared between forms and can be selected into only one device context at a
  // time, so it must be released here.
  SelectObject(memory, old);
  DeleteDC(memory);
}

void TFormThemeData_WinXP::DrawCloseButton(const TRect& rect, HDC dc, bool active, TButtonState state) {
  DrawButton(rect, dc, active, state, FCloseButtonImage, FCloseButtonGlyph);
}
void TFormThemeData_WinXP::DrawHelpButton(const TRect& rect, HDC dc, bool active, TButtonState state) {
  DrawButton(rect, dc, active, state, FCaptionButtonImage, FHelpButtonGlyph);
}
void TFormThemeData_WinXP::DrawMaxButton(const TRect& rect, HDC dc, bool active, TButtonState state) {
  DrawButton(rect, dc, active, state, FCaptionButtonImage, FMaxButtonGlyph);
}
void TFormThemeData_WinXP::DrawMinButton(const TRect& rect, HDC dc, bool active, TButtonState state) {
  DrawButton(rect, dc, active, state, FCaptionButtonImage, FMinButtonGlyph);
}
void TFormThemeData_WinXP::DrawRestoreButton(const TRect& rect, HDC dc, bool active, TButtonState state) {
  DrawButton(rect, dc, active, state, FCaptionButtonImage, FRestoreButtonGlyph);
}

void TFormThemeData_WinXP::DrawCaptionText(const TRect& rect, HDC dc, bool, const std::string& text) {
  // Saving the state lets one RestoreDC undo the font, background mode and text colour together.
  const int saved = SaveDC(dc);
  SelectObject(dc, FCaptionFont->Handle());
  SetBkMode(dc, TRANSPARENT);
  const UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_VCENTER | DT_LEFT;
  // The dark copy lies one pixel to the right and below and is drawn first, so the white text
  // covers it where they overlap.
  TRect shadow = Offset(rect, 1, 1);
  SetTextColor(dc, RGB(10, 24, 131));
  DrawText(dc, text, shadow, format);
  TRect place = rect;
  SetTextColor(dc, RGB(255, 255, 255));
  DrawText(dc, text, place, format);
  RestoreDC(dc, saved);
}

void TFormThemeData_WinXP::DrawSystemMenu(const TRect& rect, HDC dc, HICON icon, bool) {
  if (icon) DrawIconEx(dc, rect.Left, rect.Top, icon, rect.Width(), rect.Height(), 0, nullptr, DI_NORMAL);
}

HRGN TFormThemeData_WinXP::GetWindowRgn(int width, int height) {
  // The caller gets ownership of this region.
  HRGN region = CreateRectRgn(0, 0, width, height);
  // Pixels cut from both ends of the top five rows to round the upper corners; the lower ones stay
  // square. At width 200, row 0 keeps 5 to 195 and row 4 keeps 1 to 199.
  static constexpr int kNotch[5] = {5, 3, 2, 1, 1};
  for (int row = 0; row < 5; ++row) {
    HRGN left = CreateRectRgn(0, row, kNotch[row], row + 1);
    HRGN right = CreateRectRgn(width - kNotch[row], row, width, row + 1);
    CombineRgn(region, region, left, RGN_DIFF);
    CombineRgn(region, region, right, RGN_DIFF);
    // CombineRgn copies what it needs, so the pieces can be deleted at once.
    DeleteObject(left);
    DeleteObject(right);
  }
  return region;
}

// ---- TThemeForm ----

TThemeForm::TThemeForm(TCustomForm* form, TFormThemeData* themeData)
    : TComponent(form), FForm(form), FFormThemeData(themeData) {
  // The old procedure is kept for the destructor to put back; the new one captures this object and
  // must not outlive it.
  FFormWndProc = form->WindowProc;
  form->WindowProc = [this](TMessage& msg) { WndProc(msg); };
  // An existing window is made anew so that its WM_CREATE passes through the hook, which sets the
  // own frame and the outline.
  if (form->HandleAllocated()) form->RecreateWnd();
  // The system caption lies outside the layer's windows: the own caption and borders are added
  // around the client area the form had.
  const int border = Metric(fmiBorderSize);
  // With a border of 4 and a caption of 30, a form of 300 by 200 becomes 308 by 234.
  form->SetBounds(form->Left(), form->Top(), form->Width() + 2 * border, form->Height() + Metric(fmiCaptionHeight) + border);
  form->SetColor(static_cast<TColor>(themeData->FormColor()));
  FWidth = form->Width();
  FHeight = form->Height();
}

// FForm must still be alive here.
TThemeForm::~TThemeForm() { FForm->WindowProc = FFormWndProc; }

bool TThemeForm::Maximized() { return FForm->HandleAllocated() && IsZoomed(FForm->Handle()); }
bool TThemeForm::FormActive() { return FForm->HandleAllocated() && GetActiveWindow() == FForm->Handle(); }

HICON TThemeForm::FormIcon() {
  // One stock icon, made at the first call, serves every themed form; the form's own icon is not
  // consulted.
  static HICON icon = CreateStockIcon(TStockIcon::Application, 16);
  return icon;
}

TRect TThemeForm::CaptionRect() {
  TRect w;
  // The window rectangle is in screen coordinates, and so are the rectangles derived from this
  // one. Before the window exists, the form's bounds stand in.
  if (FForm->HandleAllocated()) GetWindowRect(FForm->Handle(), w);
  else w = FForm->BoundsRect();
  return Rect(w.Left, w.Top, w.Right, w.Top + Metric(fmiCaptionHeight));
}

TRect TThemeForm::ButtonRect(int position) {
  const TRect band = CaptionRect();
  const int s = Metric(fmiCaptionHeight) - Metric(fmiCaptionButtonTopDelta) - Metric(fmiCaptionButtonBottomDelta);
  const int space = Metric(fmiCaptionButtonSpace);
  // Positions count from the right edge, starting at 0. With a caption of 30 the side is 30 - 6 -
  // 3 = 21, so for a right edge at 500 position 0 starts at 473 and position 1 at 450.
  const int left = band.Right - Metric(fmiCaptionButtonRightDelta) - (position + 1) * s - position * space;
  return Bounds(left, band.Top + Metric(fmiCaptionButtonTopDelta), s, s);
}

bool TThemeForm::ShowsIcon() {
  return (FForm->BorderIcons() & biSystemMenu) && FForm->BorderStyle() != TFormBorderStyle::bsDialog;
}
bool TThemeForm::ShowsClose() { return (FForm->BorderIcons() & biSystemMenu) != 0; }
// Either of the two icons brings up both buttons; StateOf then shows the one that is missing from
// the border icons as disabled.
bool TThemeForm::ShowsMin() {
  const TFormBorderStyle style = FForm->BorderStyle();
  const TBorderIcons icons = FForm->BorderIcons();
  return (style == TFormBorderStyle::bsSingle || style == TFormBorderStyle::bsSizeable) && (icons & biSystemMenu) &&
         (icons & (biMinimize | biMaximize));
}
// Maximise and restore exclude each other, so they can share one place and the kind bkMax.
bool TThemeForm::ShowsMax() { return ShowsMin() && !Maximized(); }
bool TThemeForm::ShowsRestore() { return ShowsMin() && Maximized(); }
// A bsDialog form may have help whatever its other icons, because ShowsMin refuses that style.
bool TThemeForm::ShowsHelp() {
  const TBorderIcons icons = FForm->BorderIcons();
  return (icons & biSystemMenu) && (icons & biHelp) &&
         (!(icons & (biMinimize | biMaximize)) || FForm->BorderStyle() == TFormBorderStyle::bsDialog);
}

// A hidden button answers an empty rectangle, which is how the hit tests pass over it.
TRect TThemeForm::CloseButtonRect() { return ShowsClose() ? ButtonRect(0) : TRect{}; }
TRect TThemeForm::MaxButtonRect() { return ShowsMax() || ShowsRestore() ? ButtonRect(1) : TRect{}; }
TRect TThemeForm::MinButtonRect() { return ShowsMin() ? ButtonRect(2) : TRect{}; }
TRect TThemeForm::HelpButtonRect() {
  if (!ShowsHelp()) return TRect{};
  int position = 1;
  if (ShowsMax() || ShowsRestore()) ++position;
  if (ShowsMin()) ++position;
  return ButtonRect(position);
}

TRect TThemeForm::IconRect() {
  if (!ShowsIcon()) return TRect{};
  const TRect band = CaptionRect();
  const int size = Metric(fmiSystemMenuSize);
  // Half the border is added to the centring, which moves the icon down: caption 30, border 4 and
  // size 16 give an offset of 9.
  return Bounds(band.Left + Metric(fmiBorderSize) + Metric(fmiSystemMenuBorderDelta),
                band.Top + (Metric(fmiCaptionHeight) + Metric(fmiBorderSize) - size) / 2, size, size);
}

TRect TThemeForm::TitleRect() {
  const TRect band = CaptionRect();
  // With caption 30, border 4 and text 18 high, the text starts at 4 + (30 - 18 - 4) / 2 = 8, so
  // its middle lies level with the icon's.
  const int top = band.Top + Metric(fmiBorderSize) +
                  (Metric(fmiCaptionHeight) - Metric(fmiCaptionFontHeight) - Metric(fmiBorderSize)) / 2;
  int left, right;
  if (ShowsIcon()) {
    left = IconRect().Right + Metric(fmiSystemMenuTextDelta);
    // Picks the leftmost visible button, where the title has to end.
    const TRect next = ShowsHelp() ? HelpButtonRect() : ShowsMin() ? MinButtonRect() : CloseButtonRect();
    right = (next.Width() > 0 ? next.Left : band.Right) - Metric(fmiSystemMenuTextDelta);
  } else {
    left = band.Left + Metric(fmiNoSystemMenuTextDelta);
    right = band.Right - Metric(fmiNoSystemMenuTextDelta);
  }
  // On a very narrow window right can fall below left; the title then gets zero width instead of a
  // negative one.
  return Rect(left, top, std::max(left, right), top + Metric(fmiCaptionFontHeight));
}

TButtonState TThemeForm::StateOf(TButtonKind kind) {
  // The order decides: disabled wins over pressed, and pressed over hot, so a disabled button does
  // not change its look under the mouse.
  if (kind == bkMax && !(FForm->BorderIcons() & biMaximize)) return bsDisabled;
  if (kind == bkMin && !(FForm->BorderIcons() & biMinimize)) return bsDisabled;
  if (kind == FPressedButton) return bsPressed;
  if (kind == FHoverButton) return bsHot;
  return bsNormal;
}

// Expects a point in screen coordinates; callers holding client coordinates must convert first.
TButtonKind TThemeForm::ButtonAt(TPoint p) {
  if (HelpButtonRect().Contains(p)) return bkHelp;
  if (MaxButtonRect().Contains(p)) return bkMax;
  if (MinButtonRect().Contains(p)) return bkMin;
  if (CloseButtonRect().Contains(p)) return bkClose;
  return bkNone;
}

void TThemeForm::SetWindowRegion(int width, int height, bool redraw) {
  if (!FForm->HandleAllocated()) return;
  // The system owns the region once it is set, so it must not be used or deleted afterwards.
  SetWindowRgn(FForm->Handle(), FFormThemeData->GetWindowRgn(width, height), redraw ? 1 : 0);
}

void TThemeForm::PaintCaption(HDC dc, bool active) {
  const TRect band = CaptionRect();
  // Moves the screen rectangles to the bitmap's origin: with the band at 100, an icon at 106 is
  // drawn at 6.
  const int dx = -band.Left, dy = -band.Top;
  FFormThemeData->DrawCaption(Rect(0, 0, band.Width(), band.Height()), dc, active);
  if (ShowsIcon()) FFormThemeData->DrawSystemMenu(Offset(IconRect(), dx, dy), dc, FormIcon(), active);
  if (ShowsClose()) FFormThemeData->DrawCloseButton(Offset(CloseButtonRect(), dx, dy), dc, active, StateOf(bkClose));
  if (ShowsMax()) FFormThemeData->DrawMaxButton(Offset(MaxButtonRect(), dx, dy), dc, active, StateOf(bkMax));
  if (ShowsRestore()) FFormThemeData->DrawRestoreButton(Offset(MaxButtonRect(), dx, dy), dc, active, StateOf(bkMax));
  if (ShowsMin()) FFormThemeData->DrawMinButton(Offset(MinButtonRect(), dx, dy), dc, active, StateOf(bkMin));
  if (ShowsHelp()) FFormThemeData->DrawHelpButton(Offset(HelpButtonRect(), dx, dy), dc, active, StateOf(bkHelp));
  FFormThemeData->DrawCaptionText(Offset(TitleRect(), dx, dy), dc, active, FForm->Caption());
}

void TThemeForm::PaintFrame(bool active) {
  if (!FForm->HandleAllocated()) return;
  HWND hwnd = FForm->Handle();
  TRect window;
  GetWindowRect(hwnd, window);
  const int w = window.Width(), h = window.Height();
  const int caption = Metric(fmiCaptionHeight), border = Metric(fmiBorderSize);
  // This device context covers the whole window, frame included, with its origin at the window's
  // top left corner.
  HDC dc = GetWindowDC(hwnd);
  {
    // The caption is composed in memory and copied in one go, so its overlapping layers do not
    // flicker on the screen.
    TBitmap band;
    band.SetPixelFormat(TPixelFormat::pf32bit);
    band.SetSize(w, caption);
    PaintCaption(band.Canvas().Handle(), active);
    BitBlt(dc, 0, 0, w, caption, band.Canvas().Handle(), 0, 0, SRCCOPY);
  }
  // The side borders fill the space between caption and bottom border: a height of 200 leaves 200
  // - 30 - 4 = 166.
  FFormThemeData->DrawLeftBorder(Bounds(0, caption, border, h - caption - border), dc, active);
  FFormThemeData->DrawBottomBorder(Bounds(0, h - border, w, border), dc, active);
  FFormThemeData->DrawRightBorder(Bounds(w - border, caption, border, h - caption - border), dc, active);
  // WM_NCCALCSIZE takes the border width out of the client area, so this ring must be filled here,
  // as four strips in the form's colour.
  if (const int bw = FForm->BorderWidth(); bw > 0) {
    HBRUSH brush = CreateSolidBrush(ColorToRGBValue(FForm->Color()));
    const TRect outer = Rect(border, caption, w - border, h - border);
    const TRect inner = Rect(outer.Left + bw, outer.Top + bw, outer.Right - bw, outer.Bottom - bw);
    FillRect(dc, Rect(outer.Left, outer.Top, outer.Right, inner.Top), brush);
    FillRect(dc, Rect(outer.Left, inner.Bottom, outer.Right, outer.Bottom), brush);
    FillRect(dc, Rect(outer.Left, inner.Top, inner.Left, inner.Bottom), brush);
    FillRect(dc, Rect(inner.Right, inner.Top, outer.Right, inner.Bottom), brush);
    DeleteObject(brush);
  }
  ReleaseDC(hwnd, dc);
}

void TThemeForm::SetHoverButton(TButtonKind kind) {
  // Mouse moves arrive often; the frame is repainted only when the button under the mouse changes.
  if (kind == FHoverButton) return;
  FHoverButton = kind;
  PaintFrame(FormActive());
}

void TThemeForm::SetPressedButton(TButtonKind kind) {
  if (kind == FPressedButton) return;
  FPressedButton = kind;
  PaintFrame(FormActive());
}

void TThemeForm::WndProc(TMessage& msg) {
  switch (msg.Msg) {
    case WM_CREATE:
      // The inherited handling comes first, before the new window gets its frame style and
      // outline.
      Default(msg);
      SetWindowOwnFrame(FForm->Handle(), true);
      FWidth = FForm->Width();
      FHeight = FForm->Height();
      SetWindowRegion(FWidth, FHeight, false);
      return;
    case WM_NCCALCSIZE: {
      auto* params = reinterpret_cast<TNCCalcSizeParams*>(msg.LParam);
      if (!params) return;
      // Comes in as the window's rectangle and must go out as the client area. The inherited
      // handling is not called, so no room is set aside for a system frame.
      TRect& r = params->rgrc[0];
      // WM_WINDOWPOSCHANGING has already recorded this size and set the outline, so one comparison
      // is skipped.
      if (FSuppressWMNCCalcSize) {
        FSuppressWMNCCalcSize = false;
      } else {
        if (r.Width() != FWidth || r.Height() != FHeight) FUpdateRgn = true;
        FWidth = r.Width();
        FHeight = r.Height();
      }
      const int border = Metric(fmiBorderSize), bw = FForm->BorderWidth();
      // A window of 300 by 200 at the origin, with border 4, caption 30 and no border width, gets
      // the client area 4, 30 to 296, 196.
      r = Rect(r.Left + border + bw, r.Top + Metric(fmiCaptionHeight) + bw, r.Right - border - bw, r.Bottom - border - bw);
      // A window smaller than its frame gets an empty client area, not an inverted one.
      if (r.Right < r.Left) r.Right = r.Left;
      if (r.Bottom < r.Top) r.Bottom = r.Top;
      msg.Result = 0;
      return;
    }
    case WM_NCPAINT:
      if (FUpdateRgn) {
        // Cleared before the region is set, because setting it with redraw leads to another
        // WM_NCPAINT, and that one paints the frame.
        FUpdateRgn = false;
        SetWindowRegion(FWidth, FHeight, true);
      } else {
        PaintFrame(FormActive());
      }
      msg.Result = 0;
      return;
    case WM_NCACTIVATE:
      // WParam carries the new state. Passing the message on would let the system draw its own
      // caption; the result 1 lets the activation change go ahead.
      PaintFrame(msg.WParam != 0);
      msg.Result = 1;
      return;
    case WM_NCHITTEST: {
      const TPoint p{GET_X_LPARAM(msg.LParam), GET_Y_LPARAM(msg.LParam)};
      if (IconRect().Contains(p)) msg.Result = HTSYSMENU;
      else if (HelpButtonRect().Contains(p)) msg.Result = HTHELP;
      else if (MaxButtonRect().Contains(p)) msg.Result = HTMAXBUTTON;
      else if (MinButtonRect().Contains(p)) msg.Result = HTMINBUTTON;
      else if (CloseButtonRect().Contains(p)) msg.Result = HTCLOSE;
      else {
        Default(msg);
        const LRESULT hit = msg.Result;
        // Sizing hits beside or above the caption are kept, otherwise the window could not be
        // resized there; other points in the band drag the window.
        const bool sizingTop = hit == HTLEFT || hit == HTRIGHT || hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
        if (!sizingTop && CaptionRect().Contains(p)) msg.Result = HTCAPTION;
      }
      return;
    }
    case WM_NCLBUTTONDOWN: {
      const TButtonKind kind = ButtonAt(TPoint{GET_X_LPARAM(msg.LParam), GET_Y_LPARAM(msg.LParam)});
      SetPressedButton(kind);
      if (kind != bkNone) {
        // With the capture, moves and the release arrive as client messages even outside the
        // window. Returning without Default keeps the system from tracking the button itself.
        SetCapture(FForm->Handle());
        FDownButton = kind;
        return;
      }
      Default(msg);
      return;
    }
    case WM_MOUSEMOVE:
      if (FDownButton != bkNone) {
        // The message has client coordinates, while ButtonAt needs screen ones.
        const TPoint p = FForm->ClientToScreen(TPoint{GET_X_LPARAM(msg.LParam), GET_Y_LPARAM(msg.LParam)});
        const TButtonKind kind = ButtonAt(p);
        if (kind == FDownButton || kind == bkNone) SetPressedButton(kind);
        return;
      }
      Default(msg);
      return;
    case WM_LBUTTONUP:
      if (FDownButton != bkNone) {
        // Sliding off to an empty spot before letting go clears the pressed button, so nothing is
        // posted.
        if (FDownButton == FPressedButton) {
          HWND hwnd = FForm->Handle();
          switch (FDownButton) {
            case bkHelp: PostMessage(hwnd, WM_SYSCOMMAND, SC_CONTEXTHELP, 0); break;
            case bkMin:
              if (StateOf(bkMin) != bsDisabled) PostMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
              break;
            case bkMax:
              if (!(FForm->BorderIcons() & biMaximize)) break;
              // Posted, not sent, so the command runs after the capture has been released.
              PostMessage(hwnd, WM_SYSCOMMAND, ShowsRestore() ? SC_RESTORE : SC_MAXIMIZE, 0);
              break;
            case bkClose: PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); break;
            default: break;
          }
        }
        // This brings WM_CAPTURECHANGED, where FDownButton and the pressed look are reset.
        ReleaseCapture();
        return;
      }
      Default(msg);
      return;
    case WM_CAPTURECHANGED:
      // Also reached when another window takes the capture during a press, so no button stays
      // down.
      FDownButton = bkNone;
      SetPressedButton(bkNone);
      Default(msg);
      return;
    case WM_NCMOUSEMOVE: {
      SetHoverButton(ButtonAt(TPoint{GET_X_LPARAM(msg.LParam), GET_Y_LPARAM(msg.LParam)}));
      // Leave tracking ends once it has fired, so it is requested again on each move; without it
      // the hot look would remain after the mouse has gone.
      TTrackMouseEvent track;
      track.dwFlags = TME_LEAVE | TME_NONCLIENT;
      track.hwndTrack = FForm->Handle();
      TrackMouseEvent(track);
      Default(msg);
      return;
    }
    case WM_NCMOUSELEAVE:
      SetHoverButton(bkNone);
      return;
    case WM_GETMINMAXINFO:
      Default(msg);
      if (auto* info = reinterpret_cast<TMinMaxInfo*>(msg.LParam))
        info->ptMinTrackSize.Y = Metric(fmiCaptionHeight) + Metric(fmiBorderSize);
      return;
    case WM_WINDOWPOSCHANGING: {
      Default(msg);
      const auto* pos = reinterpret_cast<const TWindowPos*>(msg.LParam);
      // Handles growth only: 300 by 200 to 400 by 200 counts, while 400 by 150 is left to
      // WM_NCCALCSIZE and WM_NCPAINT. The outline is widened before the window grows, since the
      // old region would clip the new part.
      if (pos && !(pos->flags & SWP_NOSIZE) && pos->cx >= FWidth && pos->cy >= FHeight &&
          (pos->cx > FWidth || pos->cy > FHeight)) {
        FSuppressWMNCCalcSize = true;
        FUpdateRgn = false;
        FWidth = pos->cx;
        FHeight = pos->cy;
        SetWindowRegion(FWidth, FHeight, false);
      }
      return;
    }
    case WM_SETTEXT:
      Default(msg);
      PaintFrame(FormActive());  // the title shows the new caption
      return;
    default:
      Default(msg);
      return;
  }
}

}  // namespace xpframe
