/*
 * Shows a picture in a layered window and fades it by changing one constant alpha over the whole
 * of it. A single static state holds the window, the timer and the steps left. Showing or hiding
 * starts a timer whose ticks run FadeStep; it redraws, and at the last step stops the timer and,
 * when fading out, deletes the window. The timer belongs to no window, so a fade advances while
 * the thread dispatches messages.
 */
#include "api/ProductSplash.h"

#include <algorithm>
#include <memory>

#include "base/RT_Exceptions.h"
#include "platform/NativeFiles.h"
#include "platform/gui/Graphics.h"

namespace client_api {

namespace {

constexpr gui::UINT kStepMs = 20;
constexpr int kSteps = 50;
constexpr int kAlphaStep = 5;

// The borderless window holding the picture; it draws through UpdateLayeredWindow only.
class TProductStartupForm : public gui::TForm {
 public:
  TProductStartupForm() : gui::TForm(nullptr) { SetBorderStyle(gui::TFormBorderStyle::bsNone); }
  std::string ClassName() const override { return "TProductStartupForm"; }
  gui::TBitmap Picture{0, 0, gui::TPixelFormat::pf32bit};
  gui::TBlendFunction Blend{gui::AC_SRC_OVER, 0, 0, gui::AC_SRC_ALPHA};
  // Hands the picture with the present blend to the window.
  void Redraw() {
    if (!HandleAllocated()) return;
    const gui::TSize size{Picture.Width(), Picture.Height()};
    const gui::TPoint origin{0, 0};
    const gui::TPoint at{Left(), Top()};
    gui::UpdateLayeredWindow(Handle(), nullptr, &at, &size, Picture.Canvas().Handle(), &origin, 0, &Blend,
                             gui::ULW_ALPHA);
  }

 protected:
  void CreateParams(gui::TCreateParams& params) override {
    gui::TForm::CreateParams(params);
    params.Style = gui::WS_POPUP;
    params.ExStyle |= gui::WS_EX_LAYERED | gui::WS_EX_NOACTIVATE | gui::WS_EX_TOOLWINDOW | gui::WS_EX_TOPMOST;
  }
};

// Owns the window through a plain pointer, which FreeForm deletes. FadeTimer is 0 when no fade
// runs.
struct TSplashState {
  TProductStartupForm* Form = nullptr;
  gui::UINT_PTR FadeTimer = 0;
  bool FadingOut = false;
  int StepsLeft = 0;
};
TSplashState& State() {
  static TSplashState state;
  return state;
}

void StopFade() {
  TSplashState& s = State();
  if (s.FadeTimer) gui::KillTimer(nullptr, s.FadeTimer);
  s.FadeTimer = 0;
  s.StepsLeft = 0;
}

void FreeForm() {
  TSplashState& s = State();
  delete s.Form;
  s.Form = nullptr;
  s.FadingOut = false;
}

void FadeStep() {
  TSplashState& s = State();
  if (!s.Form) return StopFade();
  int alpha = s.Form->Blend.SourceConstantAlpha;
  if (s.FadingOut) {
    // From 250, 50 steps of 5 end at 0. A fade-out that begins at 100 reaches 0 after 20 steps,
    // and the other 30 redraw it at 0 before the window is freed.
    if (alpha > 4) alpha -= kAlphaStep;
  } else {
    alpha = std::min(alpha + kAlphaStep, 250);
  }
  s.Form->Blend.SourceConstantAlpha = static_cast<gui::BYTE>(alpha);
  s.Form->Redraw();
  if (--s.StepsLeft > 0) return;
  const bool out = s.FadingOut;
  StopFade();
  if (out) FreeForm();
}

void StartFade(bool out) {
  TSplashState& s = State();
  StopFade();
  s.FadingOut = out;
  s.StepsLeft = kSteps;
  // With a null window the system picks the timer's id, so the returned value must be kept for
  // KillTimer.
  s.FadeTimer = gui::SetTimer(nullptr, 0, kStepMs, [](gui::HWND, gui::UINT, gui::UINT_PTR, gui::DWORD) { FadeStep(); });
}

// The picture as premultiplied 32-bit pixels: a picture with an alpha channel keeps it, any other
// is opaque.
void LoadPicture(gui::TBitmap& target, const std::string& file) {
  gui::TPicture picture;
  picture.LoadFromFile(file);
  const int w = picture.Width(), h = picture.Height();
  target.SetSize(w, h);
  target.AlphaFormat = gui::TAlphaFormat::afPremultiplied;
  auto* png = dynamic_cast<gui::TPngImage*>(picture.Graphic());
  gui::TBitmap opaque(w, h, gui::TPixelFormat::pf32bit);
  if (!png) opaque.Canvas().Draw(0, 0, picture.Graphic());
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<uint32_t*>(target.ScanLine(y));
    const auto* plain = png ? nullptr : static_cast<const uint32_t*>(opaque.ScanLine(y));
    for (int x = 0; x < w; ++x) {
      const uint32_t v = png ? png->Pixel(x, y) : (plain[x] | 0xFF000000u);
      const uint32_t a = v >> 24;
      uint32_t out = a << 24;
      // Scales each colour byte by alpha, where the 127 rounds to nearest: 200 at alpha 128 gives
      // (25600 + 127) / 255 = 100. UpdateLayeredWindow needs colours multiplied this way with
      // AC_SRC_ALPHA.
      for (int shift = 0; shift < 24; shift += 8) out |= (((v >> shift) & 0xFF) * a + 127) / 255 << shift;
      row[x] = out;
    }
  }
}

}  // namespace

void ShowProductStartupForm(const std::string& pictureFile) {
  if (!platform_files::Exists(pictureFile)) return;
  auto form = std::make_unique<TProductStartupForm>();
  try {
    LoadPicture(form->Picture, pictureFile);  // an unreadable file leaves the present one alone
  } catch (const std::exception& e) {
    throw ::Exception("The start-up picture \"" + pictureFile + "\" cannot be shown: " + e.what());
  }
  StopFade();
  FreeForm();
  // Its bottom-left corner on the work area's.
  const gui::TRect work = gui::Screen ? gui::Screen->WorkAreaRect() : gui::TRect{};
  form->SetBounds(work.Left, work.Bottom - form->Picture.Height(), form->Picture.Width(), form->Picture.Height());
  form->HandleNeeded();
  form->Redraw();  // present, not yet visible
  gui::ShowWindow(form->Handle(), gui::SW_SHOWNOACTIVATE);
  // Ownership passes to the state last, so an exception in the steps above still frees the new
  // window.
  State().Form = form.release();
  StartFade(false);
}

void HideProductStartupForm() {
  // The blend is not reset, so hiding during a fade-in goes down from the alpha reached so far.
  StopFade();
  if (State().Form) StartFade(true);
}

gui::TCustomForm* ProductStartupForm() { return State().Form; }
int ProductStartupAlpha() { return State().Form ? State().Form->Blend.SourceConstantAlpha : 0; }

}  // namespace client_api
