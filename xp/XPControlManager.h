// The registry of the control library's resource images whose grey tones follow the system
// colours. The glyph caches of the controls create their images through
// TXPControlManager::CreateAndPrepareAlphaImage: the image is loaded from the library's resources
// and its four key tones (white, silver, grey, black) are replaced by the button colours
// (clBtnHighlight, clBtnFace, clBtnShadow, clBtnText). A hidden message window listens for
// WM_SYSCOLORCHANGE; then the scheme colours are set again (InitColorScheme) and every registered
// image is prepared again from its resource, so the controls draw in the new colours.
//
// The list does not own the images: the glyph caches that create them keep them for the whole run
// and free them. An image registered here must therefore live until shut-down (or until
// FreeControlManager, which the program's shut-down and the tests call). Main thread.
#pragma once

#include <string_view>

#include "platform/gui/Messages.h"
#include "xp/XPAlphaImages.h"

class TXPControlManager {
 public:
  // Creates the list and the hidden window on first use; makes a new image, stores it in `image`,
  // prepares it from the resource (PrepareAlphaImage) and registers it unless it already is.
  // EResNotFound for a missing resource (the new image is then freed and `image` left as it was).
  static void CreateAndPrepareAlphaImage(TAlphaImage*& image, std::string_view resourceName);
  // Kept for callers that ask for substitute colours at start-up: does nothing.
  static void UseSubstColors();
  // The hidden window's message routine: WM_SYSCOLORCHANGE sets the scheme again and prepares
  // every registered image again, in registration order; other messages are not handled.
  static void ReloadManagedAlphaImages(gui::TMessage& message, bool& handled);
  // The images registered so far (for tests and diagnostics).
  static int ManagedImageCount();
  // The hidden window (nil before the first image was created).
  static gui::HWND WindowHandle();
};

// Forwards to TXPControlManager::CreateAndPrepareAlphaImage.
void CreateAndPrepareAlphaImage(TAlphaImage*& image, std::string_view resourceName);

// Loads the image from the library's resource of that name, then replaces $FFFFFF by
// clBtnHighlight, $C0C0C0 by clBtnFace, $808080 by clBtnShadow and $000000 by clBtnText, in this
// order.
void PrepareAlphaImage(TAlphaImage& image, std::string_view resourceName);

// Frees the hidden window and the list (not the images). Called at shut-down.
void FreeControlManager();
