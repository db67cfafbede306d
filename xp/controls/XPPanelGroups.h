// Collapsible header panels: TXPHeaderPanel is an extended panel (xp/XPExtPanels.h) with a header
// strip drawn in its non-client area (gradient or striped background, glyph, caption, underline and
// a collapse button). The button, or a double click on the header when allowed, collapses the panel
// to its header and expands it again, optionally animated. The header lies along the top edge, or
// along the left edge in the horizontal layout, where collapsing reduces the client width instead of
// the height. The panel's body keeps all features of the extended panel; its gradient and bitmap are
// set through GradientOptions and BitmapOptions, beside Border, Header and Animation.
//
// Setters act only on a change. Main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "xp/XPExtPanels.h"

class TXPCustomHeaderPanel;

namespace xppanels {

enum TXPBorderShape { bshRectangle, bshRoundRect, bshWinXP };
enum TXPBorderStyle { xbsNone, xbsNormal, xbsFull };
enum TXPHeaderButtonStyle { hbsArrow, hbsChevron, hbsPlus };
enum TXPHeaderGradientStyle { hgsNone, hgsLeftToRight, hgsTopToBottom, hgsStriped };
enum TXPAnimationKind { xakNone, xakFocusRects, xakFading, xakSliding };
enum TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };
// The sides the collapse button and the glyph can take.
enum TLeftRight { taLeftJustify, taRightJustify };

// Header options (bits of a 16-bit set).
using TXPHeaderOptions = uint16_t;
constexpr TXPHeaderOptions xhoAutoCaptionColor = 1 << 0, xhoAutoCaptionFont = 1 << 1, xhoAutoSize = 1 << 2,
                           xhoDrawCaption = 1 << 3, xhoDrawGlyph = 1 << 4, xhoDrawUnderline = 1 << 5,
                           xhoGlyphTransparent = 1 << 6, xhoMultilineCaption = 1 << 7, xhoVisibleExpanded = 1 << 8;
constexpr TXPHeaderOptions kDefaultHeaderOptions = xhoAutoCaptionColor | xhoAutoCaptionFont | xhoAutoSize |
                                                   xhoDrawCaption | xhoDrawGlyph | xhoGlyphTransparent |
                                                   xhoVisibleExpanded;

// Panel options.
using TXPHeaderPanelOptions = uint8_t;
constexpr TXPHeaderPanelOptions hpoCanCollapse = 1, hpoDblClickCollapsing = 2, hpoHorizontalLayout = 4;

// The base of the option groups: the header panel that made it.
class TPanelOptionsGroup : public gui::TPersistent {
 public:
  explicit TPanelOptionsGroup(TXPCustomHeaderPanel* owner) : FOwner(owner) {}
  std::string ClassName() const override { return "TPanelOptionsGroup"; }
  TXPCustomHeaderPanel* Owner() const { return FOwner; }

 protected:
  TXPCustomHeaderPanel* FOwner;
};

// The owner's extended-panel gradient.
class TXPGradientOptions : public TPanelOptionsGroup {
 public:
  using TPanelOptionsGroup::TPanelOptionsGroup;
  std::string ClassName() const override { return "TXPGradientOptions"; }
  void Assign(const gui::TPersistent* source) override;
  TColor BeginColor() const;
  void SetBeginColor(TColor value);
  TColor EndColor() const;
  void SetEndColor(TColor value);
  TGradientPanelStyle Style() const;
  void SetStyle(TGradientPanelStyle value);
};

// The owner's extended-panel bitmap; VerticalAlignment is kept in the panel's text layout.
class TXPBitmapOptions : public TPanelOptionsGroup {
 public:
  using TPanelOptionsGroup::TPanelOptionsGroup;
  std::string ClassName() const override { return "TXPBitmapOptions"; }
  void Assign(const gui::TPersistent* source) override;
  gui::TAlignment Alignment() const;
  void SetAlignment(gui::TAlignment value);
  gui::TBitmap& Bitmap();
  void SetBitmap(const gui::TBitmap* value);
  TXPGraphicStretching Stretching() const;
  void SetStretching(TXPGraphicStretching value);
  bool Transparent() const;
  void SetTransparent(bool value);
  TVerticalAlignment VerticalAlignment() const;
  void SetVerticalAlignment(TVerticalAlignment value);
};

// The panel's border (apart from the extended panel's own one). Valid when its style is not
// xbsNone and its width not 0; full when xbsFull, or xbsNormal while the header is not shown.
class TXPBorder : public TPanelOptionsGroup {
 public:
  using TPanelOptionsGroup::TPanelOptionsGroup;
  std::string ClassName() const override { return "TXPBorder"; }
  void Assign(const gui::TPersistent* source) override;
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  unsigned Roundness() const { return FRoundness; }
  void SetRoundness(unsigned value);
  TXPBorderShape Shape() const { return FShape; }
  void SetShape(TXPBorderShape value);
  TXPBorderStyle Style() const { return FStyle; }
  void SetStyle(TXPBorderStyle value);
  unsigned Width() const { return FWidth; }
  void SetWidth(unsigned value);
  bool IsValid() const { return FStyle != xbsNone && FWidth != 0; }
  bool IsFull() const;

 private:
  TColor FColor = gui::cl3DDkShadow;
  unsigned FRoundness = 5;
  TXPBorderShape FShape = bshRectangle;
  TXPBorderStyle FStyle = xbsNone;
  unsigned FWidth = 1;
};

// The header strip. Caption is the panel's own text.
class TXPHeader : public TPanelOptionsGroup {
 public:
  explicit TXPHeader(TXPCustomHeaderPanel* owner);
  ~TXPHeader() override;
  std::string ClassName() const override { return "TXPHeader"; }
  void Assign(const gui::TPersistent* source) override;

  gui::TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(gui::TAlignment value);
  TColor BeginColor() const { return FBeginColor; }
  void SetBeginColor(TColor value);
  TLeftRight ButtonAlignment() const { return FButtonAlignment; }
  void SetButtonAlignment(TLeftRight value);
  TXPHeaderButtonStyle ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TXPHeaderButtonStyle value);
  TColor EndColor() const { return FEndColor; }
  void SetEndColor(TColor value);
  // A change of the font rebuilds the button images and re-measures or redraws the header.
  gui::TFont& Font() { return *FFont; }
  // Whether the font would be stored: it differs from the panel's in charset, colour, height,
  // name, orientation, pitch, size or style.
  bool IsFontStored();
  gui::TPicture& Glyph() { return *FGlyph; }
  void SetGlyph(const gui::TPicture* value);
  TLeftRight GlyphAlignment() const { return FGlyphAlignment; }
  void SetGlyphAlignment(TLeftRight value);
  TVerticalAlignment GlyphVerticalAlignment() const { return FGlyphVerticalAlignment; }
  void SetGlyphVerticalAlignment(TVerticalAlignment value);
  TXPHeaderOptions Options() const { return FOptions; }
  void SetOptions(TXPHeaderOptions value);
  unsigned Size() const { return FSize; }
  void SetSize(unsigned value);
  TXPHeaderGradientStyle Style() const { return FStyle; }
  void SetStyle(TXPHeaderGradientStyle value);
  TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
  void SetVerticalAlignment(TVerticalAlignment value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);

  // Visible, and the panel collapsed or xhoVisibleExpanded set.
  bool IsShown() const;
  // xhoDrawGlyph and a non-empty graphic of positive size.
  bool IsGlyphValid() const;
  // xhoDrawCaption and a non-empty text.
  bool IsCaptionValid() const;

 private:
  friend class ::TXPCustomHeaderPanel;
  void GlyphChanged();

  gui::TAlignment FAlignment = gui::TAlignment::taLeftJustify;
  TColor FBeginColor = gui::clWindow;
  TLeftRight FButtonAlignment = taRightJustify;
  TXPHeaderButtonStyle FButtonStyle = hbsArrow;
  TColor FEndColor = gui::clBtnFace;
  std::unique_ptr<gui::TFont> FFont;
  std::unique_ptr<gui::TPicture> FGlyph;
  TLeftRight FGlyphAlignment = taLeftJustify;
  TVerticalAlignment FGlyphVerticalAlignment = taVerticalCenter;
  TXPHeaderOptions FOptions = kDefaultHeaderOptions;
  unsigned FSize = 18;
  TXPHeaderGradientStyle FStyle = hgsLeftToRight;
  TVerticalAlignment FVerticalAlignment = taVerticalCenter;
  bool FVisible = true;
};

// How user toggles are animated.
class TXPCollapseAnimation : public TPanelOptionsGroup {
 public:
  using TPanelOptionsGroup::TPanelOptionsGroup;
  std::string ClassName() const override { return "TXPCollapseAnimation"; }
  void Assign(const gui::TPersistent* source) override;
  TXPAnimationKind Kind() const { return FKind; }
  void SetKind(TXPAnimationKind value) { FKind = value; }
  unsigned Steps() const { return FSteps; }
  void SetSteps(unsigned value) { FSteps = value; }
  unsigned Time() const { return FTime; }
  void SetTime(unsigned value) { FTime = value; }
  // Time / Steps rounded to the nearest integer, halves to even (0 without steps).
  int Interval() const;

 private:
  TXPAnimationKind FKind = xakNone;
  unsigned FSteps = 20;
  unsigned FTime = 200;
};

}  // namespace xppanels

class TXPCustomHeaderPanel : public TXPCustomExtPanel {
 public:
  explicit TXPCustomHeaderPanel(gui::TComponent* owner);
  ~TXPCustomHeaderPanel() override;
  std::string ClassName() const override { return "TXPCustomHeaderPanel"; }

  xppanels::TXPGradientOptions& GradientOptions() { return *FGradientOptions; }
  xppanels::TXPBitmapOptions& BitmapOptions() { return *FBitmapOptions; }
  xppanels::TXPBorder& Border() { return *FBorder; }
  xppanels::TXPHeader& Header() { return *FHeader; }
  xppanels::TXPCollapseAnimation& Animation() { return *FAnimation; }
  xppanels::TXPHeaderPanelOptions Options() const { return FOptions; }
  void SetOptions(xppanels::TXPHeaderPanelOptions value);
  bool Collapsed() const { return FCollapsed; }
  // Starts the switch unless one is running; collapsing also needs CanCollapse.
  void SetCollapsed(bool value);
  bool HorizontalLayout() const { return (FOptions & xppanels::hpoHorizontalLayout) != 0; }
  // The header thickness while shown, else 0.
  int HeaderThickness() const;
  // The collapse button's rectangle in window coordinates (empty without CanCollapse).
  TRect ButtonRect();
  // The image index of the button: 1 when hot, plus 2 when expanded.
  int ButtonImageIndex() const { return (FNonClientButtonHot ? 1 : 0) + (FCollapsed ? 0 : 2); }
  bool ButtonHot() const { return FNonClientButtonHot; }
  // The button's four images side by side.
  gui::TBitmap& ButtonGlyph() { return *FNCBtnGlyph; }
  // The automatic caption colour: the end colour's hue, saturation 123 (0 when disabled), lightness 106.
  TColor AutoCaptionColor();
  // The size the panel keeps for its expanded state.
  int SavedWidth() const { return FSavedWidth; }
  int SavedHeight() const { return FSavedHeight; }

  gui::TNotifyEvent OnCollapsing;
  gui::TNotifyEvent OnCollapsed;
  gui::TNotifyEvent OnExpanding;
  gui::TNotifyEvent OnExpanded;

  // The virtuals added, in slot order.
  virtual bool CanCollapse();
  virtual void DoBeforeSwitch();
  virtual void DoAfterSwitch();
  virtual bool GetSmoothDraw();

  // Internal notifications from the option groups.
  void GeometryChanged();  // recompute the non-client area
  void ShapeChanged();     // rebuild the region and repaint
  void HeaderChanged();    // redraw the header
  void ButtonChanged();    // rebuild the button images and redraw the header
  void HeaderMeasure();    // header auto size, else redraw
  void HeaderRecreate();   // recreate the window

  bool UsesPanelRegion() override;
  gui::HRGN CreatePanelRegion() override;
  void SmoothDrawChanged() override;
  void SetBounds(int left, int top, int width, int height) override;
  TRect ClientRect() override;
  void SetText(std::string_view text) override;
  void ChangeScale(int M, int D) override;
  void Loaded() override;
  void Dispatch(gui::TMessage& msg) override;
  // A collapsed panel offers no children to the tab order.
  void GetTabOrderList(std::vector<gui::TWinControl*>& list) override;

 protected:
  void CreateParams(gui::TCreateParams& params) override;

 private:
  void Switch(bool collapse);
  void AnimateBefore(bool collapse, const TRect& rect, std::unique_ptr<gui::TBitmap>& capture);
  void AnimateAfter(bool collapse, const TRect& rect, std::unique_ptr<gui::TBitmap>& capture);
  TRect AnimationRect();
  void AutoSizeHeader();
  void BuildButtonGlyph();
  void DrawArrowGlyph(gui::TFont& font);
  gui::TFont& CaptionFont();
  TRect NonClientClient(const TRect& windowRect);
  void PaintNonClient();
  void DrawHeader(gui::TCanvas& canvas);
  void DrawBorder(gui::TCanvas& canvas);
  void SetButtonHot(bool hot);
  void RedrawFrame();
  void UpdateFrame();
  bool PointOnButton(TPoint screenPoint);
  bool PointOnHeader(TPoint screenPoint);

  std::unique_ptr<xppanels::TXPGradientOptions> FGradientOptions;
  std::unique_ptr<xppanels::TXPBitmapOptions> FBitmapOptions;
  std::unique_ptr<xppanels::TXPBorder> FBorder;
  std::unique_ptr<xppanels::TXPHeader> FHeader;
  std::unique_ptr<xppanels::TXPCollapseAnimation> FAnimation;
  xppanels::TXPHeaderPanelOptions FOptions = xppanels::hpoCanCollapse;
  bool FCollapsed = false;
  std::unique_ptr<gui::TBitmap> FNCBtnGlyph;
  int FSavedWidth = 0, FSavedHeight = 0;
  bool FSwitchingHeight = false;
  bool FNonClientButtonHot = false;
  bool FUserCollapsing = false;
};

class TXPHeaderPanel : public TXPCustomHeaderPanel {
 public:
  explicit TXPHeaderPanel(gui::TComponent* owner) : TXPCustomHeaderPanel(owner) {}
  std::string ClassName() const override { return "TXPHeaderPanel"; }
};
