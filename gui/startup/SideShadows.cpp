/*
 * Frames a form with four picture windows, one along each edge. ShowSideShadows closes the
 * previous set, loads the pictures, centres the form if asked, then places and shows the windows.
 * Each is placed with zero size and takes its real one in PaintContent, which blends the colours
 * over grey, while GetPixelAlpha supplies the opacity separately. The caller holds the four
 * pointers and ends their life through CloseSideShadows.
 */
#include "gui/startup/SideShadows.h"

#include "catalog/ProductInfo.h"
#include "common/Rt_Locations.h"
#include "common/rt_FileUtil.h"

using namespace gui;

TSideShadowForm::TSideShadowForm(TComponent* owner) : TTransparentWindow(owner) {}

void TSideShadowForm::LoadShadow(const std::string& path) {
  ShadowBitmapPath = path;
  // Emptied before the file check, so a missing file does not leave the previous picture in place.
  ShadowBitmap.SetSize(0, 0);
  if (!FileExists(path)) return;
  try {
    ShadowBitmap.LoadFromFile(path);
  } catch (const std::exception&) {
    ShadowBitmap.SetSize(0, 0);
  }
}

void TSideShadowForm::PaintContent() {
  const int w = ShadowBitmap.Width(), h = ShadowBitmap.Height();
  TBitmap& bitmap = Bitmap();
  bitmap.SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<uint32_t*>(bitmap.ScanLine(y));
    for (int x = 0; x < w; ++x) {
      const uint32_t p = ShadowBitmap.Pixel(x, y);
      const uint32_t a = p >> 24;
      // Adding 127 rounds the division to nearest: c = 255 with a = 128 gives 49023 / 255 = 192,
      // and a = 0 gives the plain grey 128.
      auto over = [a](uint32_t c) { return (c * a + 0x80 * (255 - a) + 127) / 255; };
      row[x] = 0xFF000000u | over((p >> 16) & 0xFF) << 16 | over((p >> 8) & 0xFF) << 8 | over(p & 0xFF);
    }
  }
  SetBounds(Left(), Top(), w, h);
}

int TSideShadowForm::GetPixelAlpha(int x, int y) {
  // Points past the right or bottom edge count as fully transparent, which also covers an empty
  // picture.
  if (x >= ShadowBitmap.Width() || y >= ShadowBitmap.Height()) return 0;
  return static_cast<int>(ShadowBitmap.Pixel(x, y) >> 24);
}

void TSideShadowForm::CreateParams(TCreateParams& params) {
  TTransparentWindow::CreateParams(params);
  params.ExStyle |= WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
}

void ShowSideShadows(TCustomForm& form, const std::string& pictureName, bool centre, TSideShadowForm*& left,
                     TSideShadowForm*& top, TSideShadowForm*& right, TSideShadowForm*& bottom) {
  // Must come before the pointers are overwritten below, or the old windows would leak.
  CloseSideShadows(left, top, right, bottom);
  TProductInfo* info = GetProductInfo();
  const std::string prefix = SpecialFolder_KorvanSystem() + (info ? info->GetValue("Splash", "SplashImagePrefix") : "") + pictureName;
  auto make = [&](const char* suffix) {
    // Without an owner, nothing but CloseSideShadows here frees the window.
    auto* shadow = new TSideShadowForm(nullptr);
    shadow->LoadShadow(prefix + suffix);
    return shadow;
  };
  left = make("_left.png");
  right = make("_right.png");
  top = make("_top.png");
  bottom = make("_bottom.png");
  // Measured on the pictures, because the windows have no size of their own yet.
  const int leftWidth = left->ShadowBitmap.Width(), rightWidth = right->ShadowBitmap.Width();
  const int topHeight = top->ShadowBitmap.Height(), bottomHeight = bottom->ShadowBitmap.Height();
  if (centre && Screen)
    if (TMonitor* monitor = Screen->MonitorFromRect(form.BoundsRect())) {
      const TRect area = monitor->WorkareaRect;
      const int w = form.Width() + leftWidth + rightWidth, h = form.Height() + topHeight + bottomHeight;
      // In a work area 1920 wide, a form of 600 with shadows of 20 each side makes w = 640, so its
      // Left is 640 + 20 = 660.
      form.SetBounds(area.Left + (area.Width() - w) / 2 + leftWidth, area.Top + (area.Height() - h) / 2 + topHeight, form.Width(),
                     form.Height());
    }
  // Read after the centring, so the shadows follow the form's final position.
  const TRect r = form.BoundsRect();
  left->SetBounds(r.Left - leftWidth, r.Top, 0, 0);
  right->SetBounds(r.Right, r.Top, 0, 0);
  top->SetBounds(r.Left - leftWidth, r.Top - topHeight, 0, 0);
  bottom->SetBounds(r.Left - leftWidth, r.Bottom, 0, 0);
  for (TSideShadowForm* shadow : {left, right, top, bottom}) {
    shadow->Setup();
    shadow->HandleNeeded();
    ShowWindow(shadow->Handle(), SW_SHOWNOACTIVATE);
  }
}

void CloseSideShadows(TSideShadowForm*& left, TSideShadowForm*& top, TSideShadowForm*& right, TSideShadowForm*& bottom) {
  for (TSideShadowForm** shadow : {&left, &top, &right, &bottom}) {
    if (!*shadow) continue;
    (*shadow)->Hide();
    delete *shadow;
    *shadow = nullptr;
  }
}
