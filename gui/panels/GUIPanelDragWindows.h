// The feedback windows of a panel drag (GUIPanelDragger.h): the four arrows a section or a window
// centre offers, the translucent preview of a docked landing place, the small triangle that marks
// where tabs are inserted, and the floating outline with the picture of the dragged panels and its
// four border windows. All but the border windows are layered windows drawn from a 32-bit picture;
// they are popups owned by the application window and show without being activated. Main thread.
#pragma once

#include <array>
#include <memory>

#include "gui/panels/GUIPanelSection.h"
#include "platform/gui/Forms.h"
#include "xp/controls/TransparentWindow.h"

enum TTriangleDirection { eApexLeft, eApexRight, eApexUp, eApexDown };

// A layered window that shows and hides its window directly (without activation and without the
// form's activation logic) when its visibility changes.
class TIndependentTransWindow : public TTransparentWindow {
 public:
  using TTransparentWindow::TTransparentWindow;
  std::string ClassName() const override { return "TIndependentTransWindow"; }
  void SetVisible(bool value) override;
  // Shown topmost without activation, at its place.
  void ShowTopmost();

 protected:
  void CreateParams(gui::TCreateParams& params) override;
};

// One arrow of the four: 32 x 32, the picture named for its drop type in the system button folder,
// alpha 200 everywhere, no key colour, topmost, taking the mouse.
class TDropZoneWindow : public TIndependentTransWindow {
 public:
  TDropZoneWindow(gui::TComponent* owner, TDropType dropType);
  std::string ClassName() const override { return "TDropZoneWindow"; }
  TDropType DropType() const { return FDropType; }
  // The picture's file name for a drop type ("PanelDragArrow_Left.Bmp" ...).
  static const char* PictureName(TDropType dropType);

 protected:
  void PaintContent() override;
  int GetPixelAlpha(int x, int y) override;
  bool UsesTransparentColor() override { return false; }
  bool TakesMouse() override { return true; }

 private:
  TDropType FDropType;
};

// The preview of a docked landing place: filled with $C58E74 at alpha 150, no key colour, topmost.
class TDockZoneWindow : public TIndependentTransWindow {
 public:
  using TIndependentTransWindow::TIndependentTransWindow;
  std::string ClassName() const override { return "TDockZoneWindow"; }

 protected:
  void PaintContent() override;
  int GetPixelAlpha(int x, int y) override;
  bool UsesTransparentColor() override { return false; }
};

// The tab insertion mark: a 10 x 10 triangle whose 2-pixel tip lies on the apex point.
class TTabInsertionWindow : public TIndependentTransWindow {
 public:
  explicit TTabInsertionWindow(gui::TComponent* owner);
  std::string ClassName() const override { return "TTabInsertionWindow"; }
  TTriangleDirection Direction = eApexUp;
  // Places the tip on the point; a new direction hides the window, redraws it and shows it again,
  // the same direction only moves it (and shows it when hidden).
  void ShowAt(gui::TPoint apex, TTriangleDirection direction);
  // The top-left corner that puts the tip of a triangle of that direction on the apex.
  static gui::TPoint PlaceFor(gui::TPoint apex, TTriangleDirection direction);
  // The fill: the active caption's colour with each channel inverted.
  static TColor ArrowColor();

 protected:
  void PaintContent() override;
  TColor GetTransparentColor() override;
};

// One side of the outline beyond the picture: a plain borderless topmost form of colour $DFD5CC.
class TDragBorderWindow : public gui::TCustomForm {
 public:
  explicit TDragBorderWindow(gui::TComponent* owner);
  std::string ClassName() const override { return "TDragBorderWindow"; }

 protected:
  void CreateParams(gui::TCreateParams& params) override;
};

// The outline of a floating landing place: the picture of the dragged panels fading out to the
// right and the bottom, completed by four border windows to the whole rectangle; for a docked
// landing place a dock zone window instead.
class TPanelDragCursor : public TIndependentTransWindow {
 public:
  // The outline of `width` x `height` (the real size), with four hidden border windows and a
  // dock zone window.
  TPanelDragCursor(gui::TComponent* owner, int width, int height);
  ~TPanelDragCursor() override;
  std::string ClassName() const override { return "TPanelDragCursor"; }

  // The picture of the dragged node: its sections paint themselves into a bitmap of the node's
  // size, limited to 300 x 400.
  void CaptureDragImage();
  // Floating: the picture at the rectangle's top-left and the borders completing the rectangle,
  // moved in one batch.
  void PlaceFloating(const gui::TRect& rect);
  // Docked: a dock zone window at the rectangle, made anew only when the rectangle changes.
  void PlaceDocked(const gui::TRect& rect);
  // Hides the picture, its borders and the dock zone window.
  void HideAll();

  TSectionNode* Source = nullptr;
  bool ActiveOnly = false;
  bool IsFloating() const { return FFloating; }
  int RealWidth() const { return FRealWidth; }
  int RealHeight() const { return FRealHeight; }
  gui::TBitmap* ImageBitmap() const { return FImageBitmap.get(); }
  TDockZoneWindow* DockZoneWindow() const { return FDockZoneWindow.get(); }
  TDragBorderWindow* Border(int index) const { return FBorders[static_cast<size_t>(index)]; }
  // The opacity of a pixel of the outline picture.
  int GetPixelAlpha(int x, int y) override;

  static constexpr int kMaxImageWidth = 300;
  static constexpr int kMaxImageHeight = 400;
  static constexpr int kBorder = 4;

 protected:
  void PaintContent() override;
  bool UsesTransparentColor() override { return false; }
  bool TakesMouse() override { return true; }

 private:
  std::unique_ptr<gui::TBitmap> FImageBitmap;
  bool FIsTransparent = true;
  int FRealWidth;
  int FRealHeight;
  // Left, top, right, bottom; owned by the outline's owner, freed with the outline.
  std::array<TDragBorderWindow*, 4> FBorders{};
  std::unique_ptr<TDockZoneWindow> FDockZoneWindow;
  bool FFloating = false;
  bool FDocked = false;
  gui::TSize FShownImageSize{-1, -1};
};

// The colours of the outline.
constexpr TColor kPanelDragOutlineColor = static_cast<TColor>(0xDFD5CC);
constexpr TColor kPanelDockZoneColor = static_cast<TColor>(0xC58E74);
