// The side shadows of the start-up screen: four layered windows (TSideShadowForm) around a form,
// each showing a PNG picture whose alpha channel gives the per-pixel opacity, drawn over grey
// ($808080); they never take activation and let the mouse through. Main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/gui/Graphics.h"
#include "xp/controls/TransparentWindow.h"

class TSideShadowForm : public TTransparentWindow {
 public:
  explicit TSideShadowForm(gui::TComponent* owner);
  std::string ClassName() const override { return "TSideShadowForm"; }

  // Loads the picture; a missing or unreadable file leaves it empty (the window then shows
  // nothing and measures 0).
  void LoadShadow(const std::string& path);
  gui::TPngImage ShadowBitmap;
  std::string ShadowBitmapPath;

 protected:
  // The bitmap takes the picture's size, grey ($808080) under the picture.
  void PaintContent() override;
  // The picture's alpha.
  int GetPixelAlpha(int x, int y) override;
  // Never activated: a tool window that takes no activation.
  void CreateParams(gui::TCreateParams& params) override;
};

// The prefix is the System folder + the product's "Splash" / "SplashImagePrefix" + the picture
// name; four shadows load prefix + "_left.png", "_right.png", "_top.png" and "_bottom.png". With
// centring the form together with its shadows (left and right widths, top and bottom heights
// added) is centred in its monitor's work area, halves rounded toward zero. The shadows are
// placed at (left - left width, top), (right, top), (left - left width, top - top height) and
// (left - left width, bottom), set up and shown without activation. Shadows already there are
// closed first.
void ShowSideShadows(gui::TCustomForm& form, const std::string& pictureName, bool centre, TSideShadowForm*& left,
                     TSideShadowForm*& top, TSideShadowForm*& right, TSideShadowForm*& bottom);
// Closes and frees the four windows (nil ones skipped) and clears the references.
void CloseSideShadows(TSideShadowForm*& left, TSideShadowForm*& top, TSideShadowForm*& right, TSideShadowForm*& bottom);
