/*
 * Draws and places the windows that give feedback during a panel drag. Each layered window
 * supplies its picture in PaintContent and its opacity in GetPixelAlpha, and Setup has to run
 * before the window is shown. The outline switches between two states kept in FFloating and
 * FDocked: PlaceFloating moves the picture and its borders together, PlaceDocked shows a dock zone
 * window instead, and each hides what the other showed. Visibility goes through FVisible and
 * direct window calls, so that showing a window takes no focus from the one in use.
 */
#include "gui/panels/GUIPanelDragWindows.h"

#include <algorithm>
#include <cmath>

#include "vfs/VFSClientFiles.h"
#include "xp/XPExtPanels.h"

using namespace gui;

namespace {

HWND ApplicationWindow() { return Application ? Application->Handle() : nullptr; }

// Visible without activation and on top of the other windows.
void ShowWindowTopmost(HWND hwnd) {
  // The zeros for position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; the window
  // appears where it already is.
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

}  // namespace

// ---- TIndependentTransWindow ----------------------------------------------------------------------

void TIndependentTransWindow::CreateParams(TCreateParams& params) {
  TTransparentWindow::CreateParams(params);
  // WS_EX_TOOLWINDOW keeps the window out of the taskbar and the Alt+Tab list; WS_EX_NOACTIVATE
  // keeps a click on it from making it the foreground window.
  params.ExStyle |= WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
  params.WndParent = ApplicationWindow();
}

void TIndependentTransWindow::ShowTopmost() {
  // The handle has to exist before SetWindowPos can show it. FVisible is written directly, so the
  // form's own showing logic does not run.
  HandleNeeded();
  FVisible = true;
  ShowWindowTopmost(Handle());
}

void TIndependentTransWindow::SetVisible(bool value) {
  if (value) {
    ShowTopmost();
    return;
  }
  FVisible = false;
  // A window that was never created needs no hiding, and asking for its handle here could create
  // it for nothing.
  if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

// ---- TDropZoneWindow --------------------------------------------------------------------------------

TDropZoneWindow::TDropZoneWindow(TComponent* owner, TDropType dropType)
    : TIndependentTransWindow(owner), FDropType(dropType) {
  FVisible = false;
  SetBounds(0, 0, 32, 32);
}

const char* TDropZoneWindow::PictureName(TDropType dropType) {
  switch (dropType) {
    case eDTLeft: return "PanelDragArrow_Left.Bmp";
    case eDTRight: return "PanelDragArrow_Right.Bmp";
    case eDTTop: return "PanelDragArrow_Top.Bmp";
    case eDTBottom: return "PanelDragArrow_Bottom.Bmp";
    case eDTAddTabs: break;
  }
  return "";
}

void TDropZoneWindow::PaintContent() {
  TBitmap& bitmap = Bitmap();
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  bitmap.SetSize(32, 32);
  // The square is filled before the picture is loaded, so a failed load still leaves something to
  // see.
  bitmap.Canvas().Brush().SetColor(kPanelDockZoneColor);
  bitmap.Canvas().FillRect(Rect(0, 0, 32, 32));
  // The picture is looked up under exactly its name; without it the arrow is a plain square.
  const std::string path = GetSystemButtonsFolder() + PictureName(FDropType);
  try {
    TBitmap picture;
    picture.LoadFromFile(path);
    bitmap.Canvas().Draw(0, 0, &picture);
  } catch (const std::exception&) {
    // A missing or unreadable picture leaves the plain square.
  }
}

int TDropZoneWindow::GetPixelAlpha(int, int) { return 200; }

// ---- TDockZoneWindow --------------------------------------------------------------------------------

void TDockZoneWindow::PaintContent() {
  TBitmap& bitmap = Bitmap();
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  // At least one pixel each way, so that a landing place without width or height still gives a
  // usable bitmap.
  bitmap.SetSize(std::max(1, Width()), std::max(1, Height()));
  bitmap.Canvas().Brush().SetColor(kPanelDockZoneColor);
  bitmap.Canvas().FillRect(Rect(0, 0, bitmap.Width(), bitmap.Height()));
}

int TDockZoneWindow::GetPixelAlpha(int, int) { return 150; }

// ---- TTabInsertionWindow ------------------------------------------------------------------------------

TTabInsertionWindow::TTabInsertionWindow(TComponent* owner) : TIndependentTransWindow(owner) {
  FVisible = false;
  SetBounds(0, 0, 10, 10);
}

// A caption of RGB(0, 120, 215), for example, gives a fill of RGB(255, 135, 40).
TColor TTabInsertionWindow::ArrowColor() {
  const COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
  return static_cast<TColor>(RGB(255 - GetRValue(caption), 255 - GetGValue(caption), 255 - GetBValue(caption)));
}

// The key colour must differ from the fill, or the triangle would vanish with its background. A
// black caption inverts to white, and then green is the key; the black edge matches neither.
TColor TTabInsertionWindow::GetTransparentColor() {
  return ArrowColor() == clWhite ? static_cast<TColor>(0x008000) : clWhite;
}

// For an apex at (100, 50), eApexUp gives (95, 50), so the tip covers columns 99 and 100 of row
// 50. eApexDown gives (95, 40), which puts the tip in row 49, just above the apex.
TPoint TTabInsertionWindow::PlaceFor(TPoint apex, TTriangleDirection direction) {
  switch (direction) {
    case eApexLeft: return {apex.X, apex.Y - 5};
    case eApexRight: return {apex.X - 10, apex.Y - 5};
    case eApexUp: return {apex.X - 5, apex.Y};
    case eApexDown: return {apex.X - 5, apex.Y - 10};
  }
  return apex;
}

void TTabInsertionWindow::PaintContent() {
  TBitmap& bitmap = Bitmap();
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  bitmap.SetSize(10, 10);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().SetColor(GetTransparentColor());
  canvas.FillRect(Rect(0, 0, 10, 10));
  const TColor fill = ArrowColor();
  // Drawn for a tip at the top (pixels 4 and 5 of row 0, the base along row 9), then turned: along
  // the triangle's axis `a` runs from the tip to the base, across it `c`.
  for (int a = 0; a < 10; ++a) {
    // Integer division widens the triangle in steps: row 5 gives 24 / 9 = 2, so the pixels run
    // from 2 to 7.
    const int half = (a * 4 + 4) / 9;  // 0 at the tip, 4 at the base
    const int from = 4 - half, to = 5 + half;
    for (int c = from; c <= to; ++c) {
      // The base row and the outermost pixel on either side are black; the two tip pixels are
      // therefore both edge.
      const bool edge = a == 9 || c == from || c == to;
      int x = c, y = a;
      switch (Direction) {
        case eApexUp: break;
        case eApexDown: y = 9 - a; break;
        case eApexLeft: x = a, y = c; break;
        case eApexRight: x = 9 - a, y = c; break;
      }
      canvas.SetPixel(x, y, edge ? clBlack : fill);
    }
  }
}

void TTabInsertionWindow::ShowAt(TPoint apex, TTriangleDirection direction) {
  const TPoint place = PlaceFor(apex, direction);
  // The picture depends on the direction, so a change needs a new Setup. The window is hidden
  // first, so the old triangle is not seen at the new place.
  if (direction != Direction || !IsSetup) {
    SetVisible(false);
    Direction = direction;
    SetBounds(place.X, place.Y, 10, 10);
    Setup();
  } else {
    SetBounds(place.X, place.Y, 10, 10);
    MoveTo(place.X, place.Y);
  }
  ShowTopmost();
}

// ---- TDragBorderWindow --------------------------------------------------------------------------------

TDragBorderWindow::TDragBorderWindow(TComponent* owner) : TCustomForm(owner) {
  FVisible = false;
  FBorderStyle = TFormBorderStyle::bsNone;
  FBorderIcons = 0;
  FFormStyle = TFormStyle::fsStayOnTop;
  SetColor(kPanelDragOutlineColor);
}

void TDragBorderWindow::CreateParams(TCreateParams& params) {
  TCustomForm::CreateParams(params);
  // The style is replaced, not extended, which drops any caption or frame bits the base class
  // chose.
  params.Style = WS_POPUP;
  params.ExStyle |= WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
  params.WndParent = ApplicationWindow();
}

// ---- TPanelDragCursor -----------------------------------------------------------------------------------

TPanelDragCursor::TPanelDragCursor(TComponent* owner, int width, int height)
    : TIndependentTransWindow(owner), FRealWidth(width), FRealHeight(height) {
  FVisible = false;
  // The borders get this window as their owner. The dock zone window has none and belongs to the
  // unique_ptr alone, which lets PlaceDocked replace it.
  for (TDragBorderWindow*& border : FBorders) border = new TDragBorderWindow(this);
  FDockZoneWindow = std::make_unique<TDockZoneWindow>(nullptr);
  FDockZoneWindow->SetVisible(false);
}

TPanelDragCursor::~TPanelDragCursor() = default;

void TPanelDragCursor::CaptureDragImage() {
  // Without a source the size is 1 x 1; a node of 420 x 250 gives a bitmap of 300 x 250.
  const int width = std::clamp(Source ? Source->TotalWidth() : 0, 1, kMaxImageWidth);
  const int height = std::clamp(Source ? Source->TotalHeight() : 0, 1, kMaxImageHeight);
  FImageBitmap = std::make_unique<TBitmap>(width, height, TPixelFormat::pf32bit);
  FImageBitmap->Canvas().Brush().SetColor(kPanelDragOutlineColor);
  FImageBitmap->Canvas().FillRect(Rect(0, 0, width, height));
  // Without a parent panel there is nothing to paint from, and the picture stays a plain area in
  // the outline colour.
  if (!Source || !Source->ParentPanel()) return;
  Source->CreateHandles();
  Source->PaintToDC(FImageBitmap->Canvas().Handle(), Source->ParentPanel());
}

void TPanelDragCursor::PaintContent() {
  const int width = std::max(1, std::min(FRealWidth, kMaxImageWidth));
  const int height = std::max(1, std::min(FRealHeight, kMaxImageHeight));
  TBitmap& bitmap = Bitmap();
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  bitmap.SetSize(width, height);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().SetColor(kPanelDragOutlineColor);
  canvas.FillRect(Rect(0, 0, width, height));
  // Drawn inside the left and top strips, which keep the fill. The picture may reach over the
  // right and bottom strips, so those are filled again afterwards.
  if (FImageBitmap) canvas.Draw(kBorder, kBorder, FImageBitmap.get());
  canvas.FillRect(Rect(width - kBorder, kBorder, width, height));
  canvas.FillRect(Rect(0, height - kBorder, width, height));
  FShownImageSize = {width, height};
}

int TPanelDragCursor::GetPixelAlpha(int x, int y) {
  // The strips are measured on the real size. In an outline 500 wide the right strip starts at
  // 496, beyond the 300-pixel picture, and a border window draws that edge instead.
  if (x < kBorder || y < kBorder || x >= FRealWidth - kBorder || y >= FRealHeight - kBorder) return 255;
  const double imageWidth = FImageBitmap ? std::min(FImageBitmap->Width(), kMaxImageWidth) : kMaxImageWidth;
  const double imageHeight = FImageBitmap ? std::min(FImageBitmap->Height(), kMaxImageHeight) : kMaxImageHeight;
  // With a 300 x 400 picture, pixel (150, 100) gets 0.5 * 0.75 * 255 = 95.6, rounded to 96.
  const double alpha = (1 - std::min(x / imageWidth, 1.0)) * (1 - std::min(y / imageHeight, 1.0)) * 255;
  return std::max(0, static_cast<int>(std::nearbyint(alpha)));
}

void TPanelDragCursor::PlaceFloating(const TRect& rect) {
  // The real size has to be set before Setup, because PaintContent and GetPixelAlpha work from it.
  FRealWidth = rect.Width();
  FRealHeight = rect.Height();
  const int width = std::max(1, std::min(FRealWidth, kMaxImageWidth));
  const int height = std::max(1, std::min(FRealHeight, kMaxImageHeight));
  if (FDockZoneWindow) FDockZoneWindow->SetVisible(false);
  FDocked = false;
  const bool sizeChanged = FShownImageSize.cx != width || FShownImageSize.cy != height;
  FLeft = rect.Left;
  FTop = rect.Top;
  // The picture and its opacities are worked out again only for a new size.
  if (sizeChanged || !IsSetup) Setup();
  HandleNeeded();
  for (TDragBorderWindow* border : FBorders) border->HandleNeeded();
  // The borders are needed only where the rectangle is larger than the picture: 280 x 390 is
  // covered by the picture alone, 500 x 300 is not.
  const bool borders = rect.Width() > width || rect.Height() > height;
  const UINT show = SWP_NOACTIVATE | (borders ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
  // For a 500 x 600 rectangle at (100, 100) the picture ends at (400, 500), so the left part runs
  // from y 500 to 700 and the top part from x 400 to 600.
  const TRect parts[4] = {
      Rect(rect.Left, rect.Top + height, rect.Left + kBorder, rect.Bottom),   // left, below the picture
      Rect(rect.Left + width, rect.Top, rect.Right, rect.Top + kBorder),      // top, right of the picture
      Rect(rect.Right - kBorder, rect.Top, rect.Right, rect.Bottom),          // the whole right edge
      Rect(rect.Left, rect.Bottom - kBorder, rect.Right, rect.Bottom)};       // the whole bottom edge
  // Five windows: the picture and four borders. Each DeferWindowPos may return a different handle,
  // so the result must be carried into the next call.
  HDWP batch = BeginDeferWindowPos(5);
  batch = DeferWindowPos(batch, Handle(), HWND_TOPMOST, rect.Left, rect.Top, width, height,
                         SWP_NOACTIVATE | SWP_SHOWWINDOW);
  for (int i = 0; i < 4; ++i)
    batch = DeferWindowPos(batch, FBorders[static_cast<size_t>(i)]->Handle(), HWND_TOPMOST, parts[i].Left,
                           parts[i].Top, std::max(0, parts[i].Width()), std::max(0, parts[i].Height()), show);
  EndDeferWindowPos(batch);
  FVisible = true;
  FFloating = true;
}

void TPanelDragCursor::PlaceDocked(const TRect& rect) {
  // An unchanged rectangle keeps its window, so pointer moves within one landing place cause no
  // redraw.
  if (!FDockZoneWindow || FDockZoneWindow->BoundsRect() != rect || !FDockZoneWindow->IsSetup) {
    auto zone = std::make_unique<TDockZoneWindow>(nullptr);
    zone->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
    zone->Setup();
    // The old preview hides first: a window system without a compositor blends the new one over
    // what shows under it, which must not be the old one.
    if (FDockZoneWindow) FDockZoneWindow->SetVisible(false);
    zone->ShowTopmost();
    // The old window is destroyed here, after its successor is already on the screen.
    FDockZoneWindow = std::move(zone);
  } else if (!FDocked) {
    // Same rectangle, but hidden in the meantime by PlaceFloating or HideAll.
    FDockZoneWindow->ShowTopmost();
  }
  // The picture and borders are on the screen only after PlaceFloating, so there is otherwise
  // nothing to hide.
  if (FFloating) {
    HDWP batch = BeginDeferWindowPos(5);
    if (HandleAllocated()) batch = DeferWindowPos(batch, Handle(), nullptr, 0, 0, 0, 0,
                                                  SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    for (TDragBorderWindow* border : FBorders)
      if (border->HandleAllocated())
        batch = DeferWindowPos(batch, border->Handle(), nullptr, 0, 0, 0, 0,
                               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    EndDeferWindowPos(batch);
    FVisible = false;
  }
  FFloating = false;
  FDocked = true;
}

void TPanelDragCursor::HideAll() {
  // Both state flags are cleared below, so the next Place call shows its windows again even for an
  // unchanged rectangle.
  SetVisible(false);
  for (TDragBorderWindow* border : FBorders)
    if (border->HandleAllocated()) ShowWindow(border->Handle(), SW_HIDE);
  if (FDockZoneWindow) FDockZoneWindow->SetVisible(false);
  FFloating = false;
  FDocked = false;
}
