/*
 * Loads images from resources, maps four of their colours to system button colours and repeats
 * this when the system colours change. The first request creates one shared state: a list of the
 * images handed out and a window object whose messages go to ReloadManagedAlphaImages. The list
 * does not own the images, and nothing takes a single one off it, so each must stay alive until
 * FreeControlManager drops the state.
 */
#include "xp/XPControlManager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/RT_ProcessSetup.h"
#include "platform/gui/Graphics.h"
#include "xp/XPLookAndFeel.h"

namespace {

struct TManagerState {
  std::vector<TAlphaImage*> Images;
  std::unique_ptr<TCustomWndProcObject> Window;
};

TManagerState*& State() {
  static TManagerState* state = nullptr;
  return state;
}

TManagerState& EnsureState() {
  TManagerState*& state = State();
  if (!state) {
    auto fresh = std::make_unique<TManagerState>();
    fresh->Window = std::make_unique<TCustomWndProcObject>();
    fresh->Window->SetOnMessage(&TXPControlManager::ReloadManagedAlphaImages);
    // The state is published only once it is complete, so an exception during the setup leaves
    // none behind.
    state = fresh.release();
  }
  return *state;
}

}  // namespace

void PrepareAlphaImage(TAlphaImage& image, std::string_view resourceName) {
  // Loading anew brings back the resource's own colours; after an earlier run the four colours
  // looked for below would already be replaced.
  image.LoadFromResource(resourceName);
  image.ReplaceColor(gui::clWhite, gui::clBtnHighlight);
  image.ReplaceColor(gui::clSilver, gui::clBtnFace);
  image.ReplaceColor(gui::clGray, gui::clBtnShadow);
  image.ReplaceColor(gui::clBlack, gui::clBtnText);
}

void TXPControlManager::CreateAndPrepareAlphaImage(TAlphaImage*& image, std::string_view resourceName) {
  TManagerState& state = EnsureState();
  auto fresh = std::make_unique<TAlphaImage>();
  PrepareAlphaImage(*fresh, resourceName);
  image = fresh.release();
  if (std::find(state.Images.begin(), state.Images.end(), image) == state.Images.end())
    state.Images.push_back(image);
}

void TXPControlManager::UseSubstColors() {}

void TXPControlManager::ReloadManagedAlphaImages(gui::TMessage& message, bool& handled) {
  if (message.Msg != gui::WM_SYSCOLORCHANGE) return;
  InitColorScheme();
  if (TManagerState* state = State())
    for (TAlphaImage* image : state->Images) {
      // The name is copied first because the call reloads the very image it comes from.
      const std::string name = image->ResourceName();
      PrepareAlphaImage(*image, name);
    }
  message.Result = 0;
  handled = true;
}

int TXPControlManager::ManagedImageCount() {
  const TManagerState* state = State();
  // Asking for the count does not create the state.
  return state ? static_cast<int>(state->Images.size()) : 0;
}

gui::HWND TXPControlManager::WindowHandle() {
  const TManagerState* state = State();
  return state ? state->Window->Handle() : nullptr;
}

void CreateAndPrepareAlphaImage(TAlphaImage*& image, std::string_view resourceName) {
  TXPControlManager::CreateAndPrepareAlphaImage(image, resourceName);
}

void FreeControlManager() {
  TManagerState*& state = State();
  delete state;
  state = nullptr;
}
