// The product's start-up picture over a form: a picture whose left half is see-through and whose
// right half is blue, faded in fully at the bottom-left of the work area. It prints the colours of
// fixed points of the screen as the layer composed them ("check <name> <x> <y> <RRGGBB>"), then
// "ready", and runs until it is ended. With --once it exits after the checks.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "api/ProductSplash.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Graphics.h"
#include "tests/xp/demo/DemoSupport.h"

using namespace gui;

int main(int argc, char** argv) {
  const TDemoOptions options = StartDemo(argc, argv);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zeb-splash-demo-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "splash.png").string();
  TPngImage png;
  png.SetSize(240, 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 240; ++x) png.SetPixel(x, y, x < 120 ? 0x00FFFFFFu : 0xFF2040C0u);
  png.SaveToFile(file);

  auto* form = new TForm(nullptr);
  form->SetBorderStyle(TFormBorderStyle::bsNone);
  form->SetColor(clWhite);
  const TRect work = Screen->WorkAreaRect();
  form->SetBounds(work.Left, work.Top, work.Width(), work.Height());
  Application->CreateForm(form);
  form->Show();
  // Without a compositor the picture is blended over the screen as it is when the picture shows:
  // the form must be on the screen by then (on a loaded machine the first pass is not enough).
  for (int i = 0; i < 100; ++i) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  client_api::ShowProductStartupForm(file);
  // The fade runs on the layer's timers: about a second.
  for (int i = 0; i < 400 && client_api::ProductStartupAlpha() < 250; ++i) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  HDC screen = GetDC(nullptr);
  PrintCheck(screen, "see-through-half", {work.Left + 60, work.Bottom - 60});
  PrintCheck(screen, "picture-half", {work.Left + 180, work.Bottom - 60});
  PrintCheck(screen, "beside-the-picture", {work.Left + 300, work.Bottom - 60});
  ReleaseDC(nullptr, screen);
  const int result = FinishDemo(options);
  std::filesystem::remove_all(folder);
  return result;
}
