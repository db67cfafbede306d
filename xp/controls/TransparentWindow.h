// TTransparentWindow: a borderless pop-up whose whole appearance is a 32-bit picture with per-pixel
// alpha, shown as a layered window and transparent to the mouse unless a descendant takes it. Descendants paint the picture
// (PaintContent) and may choose a key colour that becomes fully transparent and a per-pixel
// opacity. The panel-drag feedback and the start-up screen's side shadows build on it.
// MakeLayeredSnapshot freezes any window into a layered copy of what the screen shows under it.
//
// The layered update is looked up through GetSystemProcAddress ("user32.dll",
// "UpdateLayeredWindow") at the first use or by BindLayeredWindowFunctions; when the layer lacks
// it, a routine that does nothing and answers success stands in, so that the windows show nothing
// rather than fail. Main thread.
#pragma once

#include <memory>

#include "platform/gui/Forms.h"

class TTransparentWindow : public gui::TCustomForm {
 public:
  // Not set up; the picture is a 32-bit bitmap of 100 x 100 until PaintContent sizes it.
  explicit TTransparentWindow(gui::TComponent* owner);
  ~TTransparentWindow() override;
  std::string ClassName() const override { return "TTransparentWindow"; }

  // PaintContent; then, when ProcessesPixels, every pixel becomes 0 (fully transparent) when
  // UsesTransparentColor and its red, green and blue equal the key colour's, else its channels are
  // multiplied by GetPixelAlpha / 255 (rounded, halves up) and its alpha byte becomes that
  // opacity; InitBlend; then the window, when it exists, shows the picture.
  void Setup();
  // Moves the layered window to the screen point, its picture and size as they are (only the
  // position is kept before the window exists).
  void MoveTo(int x, int y);

  bool IsSetup = false;
  gui::TBitmap& Bitmap() { return *FBitmap; }
  gui::TBlendFunction Blend;

 protected:
  // Draws the picture into Bitmap (and sizes it).
  virtual void PaintContent() = 0;
  // The opacity (0 to 255) of a pixel; 255 here.
  virtual int GetPixelAlpha(int x, int y);
  // The key colour; white here.
  virtual TColor GetTransparentColor();
  // Whether the picture is converted after painting; true here.
  virtual bool ProcessesPixels();
  // Source-over, no flags, constant alpha 255, per-pixel alpha.
  virtual void InitBlend();
  // Whether key-coloured pixels become fully transparent; true here.
  virtual bool UsesTransparentColor();
  // Whether the window takes mouse input (is seen under the pointer); false here: the mouse goes
  // through it.
  virtual bool TakesMouse();

  // A pop-up and nothing else.
  void CreateParams(gui::TCreateParams& params) override;
  // After the layer's: once set up, the window becomes layered (transparent for input unless it
  // takes the mouse) and shows the picture.
  void CreateWnd() override;
  // The layered update with the window's place, the bitmap's size, the bitmap from (0, 0), no key
  // colour, Blend and per-pixel alpha.
  void ShowPicture();
  // The window paints nothing of its own: what it shows is the picture.
  void Paint() override {}
  void Dispatch(gui::TMessage& msg) override;

 private:
  std::unique_ptr<gui::TBitmap> FBitmap;
};

// Looks the layered-window functions up again (start-up; tests that make them absent).
void BindLayeredWindowFunctions();

// Copies the window's screen rectangle from the screen, makes the window layered (its extended
// style keeping its lower 16 bits), sets the blend to constant alpha 255 without per-pixel alpha
// and shows the copy at the window's place.
void MakeLayeredSnapshot(gui::HWND hwnd, gui::TBlendFunction& blend);
