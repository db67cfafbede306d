// The label of the host's dialogs and panels: the framework label with a glyph beside its caption
// (and a grey glyph derived from it for the disabled label), hot tracking of font and cursor while
// the mouse is over it, link behaviour on a click, vertical and antialiased captions, and a hint
// window that reveals a caption the label is too narrow for.
//
// The label draws and measures its caption with DrawControlText and MeasureControlText
// (xp/XPCaption.h), so its automatic sizing, its painting and CalculateAutoSize agree. Property
// setters act only on a change. The link routines are process-wide and main-thread only: the
// program's start-up installs the navigation routine; a label whose routine is not installed does
// nothing on a click.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/StdCtrls.h"
#include "xp/XPCaption.h"
#include "xp/XPHotTrack.h"

class TLabelHintWindow;

enum TXPGlyphLayout { xglLeft, xglRight };
enum TXPLinkStyle { xlsCustom, xlsNavigate, xlsNavigateInNewWindow, xlsOpenExternally };
enum TXPTextOrientation { xtoDefault, xtoVertical, xtoVerticalClockwise };

// ---- Link routines ------------------------------------------------------------------------------

// Opens an address; answers whether it was handled (the label ignores the answer).
using TLabelLinkRoutine = std::function<bool(const std::string& address)>;
// The routine of xlsNavigate (an empty function: none, the default).
void SetLabelNavigateRoutine(TLabelLinkRoutine routine);
// The routine of xlsNavigateInNewWindow (an empty function: none, the default).
void SetLabelNavigateInNewWindowRoutine(TLabelLinkRoutine routine);
// The routine of xlsOpenExternally: the desktop's opener "xdg-open" started with the address as
// its one argument (never through a shell), not waited for. An address beginning with "-" is passed
// as "./" followed by it, so that it is never read as an option. Raises Exception for an empty
// address and EOSError naming the address when the opener cannot be started.
void OpenAddressExternally(const std::string& address);

// ---- Caption flags, placement and measuring -----------------------------------------------------

// The caption flags of a label: dcfSunkenDisabled when disabled with sunkenDisabled; dcfMultiline
// with wordWrap; dcfNoPrefix without the access-key switch; dcfSmoothText and dcfCustomUnderline
// when smooth and enabled (a disabled caption is always drawn by the system's text drawing);
// dcfVertical for xtoVertical, dcfVertical and dcfVertClockwise for xtoVerticalClockwise.
TXPDrawCaptionFlags LabelCaptionFlags(bool enabled, bool sunkenDisabled, bool showAccelChar,
                                      TXPTextOrientation orientation, bool smooth, bool wordWrap);

// A glyph's size as drawn: the picture's size scaled by scaleM / scaleD (MulDiv); (0, 0) for a
// missing or empty picture.
TSize ScaledGlyphSize(const gui::TPicture* glyph, int scaleM, int scaleD);

struct TLabelGlyphPlacement {
  TRect GlyphRect;
  TRect TextRect;
};

// Where a glyph of `glyphSize` and the caption go in `rect`: the glyph in the corner that
// glyphLayout and orientation name (left: top left, bottom left, top right for xtoDefault,
// xtoVertical, xtoVerticalClockwise; right: top right, top left, bottom right), the text rectangle
// shortened by the glyph's extent + 3 on that side along the text; then the glyph moved across the
// text by Layout: with a = the text rectangle's extent less the glyph's across the text, by a div 2
// (centre) or a (bottom), down for horizontal text, right for xtoVertical, left for
// xtoVerticalClockwise.
TLabelGlyphPlacement PlaceLabelGlyph(const TRect& rect, TSize glyphSize, TXPGlyphLayout glyphLayout,
                                     TXPTextOrientation orientation, gui::TTextLayout layout);

// The rectangle a label's caption and glyph take: `rect` keeps its top left and takes the caption's
// size (MeasureControlText with LabelCaptionFlags, the ellipsis and line spacing 100; an empty
// caption, or a lone "&" with the access-key switch on, measures as one space) with the scaled glyph
// added: horizontal text gets glyph width + 3 more width and at least the glyph's height; vertical
// text at least the glyph's width and glyph height + 3 more height.
TRect CalcLabelTextRect(gui::TCanvas& canvas, const TRect& rect, std::string_view caption, gui::TFont& font,
                        bool wordWrap, bool smoothDraw, gui::TEllipsisPosition ellipsis, TXPTextOrientation orientation,
                        bool showAccelChar, bool enabled, bool sunkenDisabled, const gui::TPicture* glyph, int scaleM,
                        int scaleD);

// ---- The label ----------------------------------------------------------------------------------

class TXPCustomLabel : public gui::TCustomLabel {
 public:
  explicit TXPCustomLabel(gui::TComponent* owner);
  ~TXPCustomLabel() override;
  std::string ClassName() const override { return "TXPCustomLabel"; }

  // The glyph beside the caption. SetGlyph copies the picture, derives the disabled glyph, re-runs
  // the automatic sizing and repaints.
  gui::TPicture& Glyph() { return *FGlyph; }
  void SetGlyph(const gui::TPicture* value);
  // The glyph shown while the label is disabled (derived by UpdateDisabledGlyph).
  gui::TPicture& GlyphDisabled() { return *FGlyphDisabled; }
  TXPGlyphLayout GlyphLayout() const { return FGlyphLayout; }
  void SetGlyphLayout(TXPGlyphLayout value);
  TXPHotTrack& HotTrack() { return *FHotTrack; }
  // Copies the hot-tracking settings and repaints.
  void SetHotTrack(const TXPHotTrack* value);
  const std::string& LinkAddress() const { return FLinkAddress; }
  void SetLinkAddress(std::string_view value) { FLinkAddress = std::string(value); }
  TXPLinkStyle LinkStyle() const { return FLinkStyle; }
  void SetLinkStyle(TXPLinkStyle value) { FLinkStyle = value; }
  TXPTextOrientation Orientation() const { return FOrientation; }
  // A change between horizontal and vertical outside loading exchanges width and height; then the
  // automatic sizing runs and the label repaints.
  void SetOrientation(TXPTextOrientation value);
  bool SmoothDraw() const { return FSmoothDraw; }
  void SetSmoothDraw(bool value);
  bool SunkenDisabled() const { return FSunkenDisabled; }
  // Also derives the disabled glyph again, whose look depends on it.
  void SetSunkenDisabled(bool value);
  bool RevealCaptionInHint() const { return FRevealCaptionInHint; }
  void SetRevealCaptionInHint(bool value) { FRevealCaptionInHint = value; }
  // The caption (never stored on its own).
  const std::string& UnicodeText() const { return Caption(); }
  void SetUnicodeText(std::string_view value) { SetCaption(value); }

  // The scale factors the glyph is drawn at (both 1 after construction; ChangeScale multiplies
  // them, kept in lowest terms).
  int ScaleMultiplier() const { return FScaleM; }
  int ScaleDivisor() const { return FScaleD; }
  // The hint window revealing the caption; nil while none shows.
  TLabelHintWindow* RevealHintWindow() const { return FHintWindow.get(); }

  // The framework's click, then NavigateLink unless LinkStyle is xlsCustom.
  void Click() override;
  // Nothing for an empty LinkAddress. xlsCustom: OnClick when assigned; xlsNavigate and
  // xlsNavigateInNewWindow: the installed routine with the address (nothing when none is
  // installed); xlsOpenExternally: OpenAddressExternally.
  virtual void NavigateLink();
  // Measures the caption (client rectangle, dcfMultiline with WordWrap, line spacing 100); when the
  // label is narrower than the caption, shows a TLabelHintWindow (border width 2) with the caption
  // over the label: the measured rectangle grown by 2 on every side, its top left one pixel above
  // and left of the label's screen position.
  void ShowRevealHint();
  // The disabled glyph from the glyph: a bitmap glyph becomes 32 bits per pixel and transparent;
  // GlyphDisabled takes a copy, a bitmap copy becomes 32 bits per pixel and grey (MakeBitmapGrayscale
  // with SunkenDisabled, else MakeBitmapDisabled), an alpha bitmap copy monochrome.
  void UpdateDisabledGlyph();
  // The glyph becomes the list's image: the list's size filled with clFuchsia and the image drawn at
  // (0, 0); then UpdateDisabledGlyph. Nothing for a nil list or an index outside it.
  void LoadGlyphFromImageList(gui::TCustomImageList* images, int index);

  // The size a label of these properties takes when it sizes itself: CalcLabelTextRect for an
  // enabled label in a rectangle of width aWidth and height 0 on the screen's DC.
  static TSize CalculateAutoSize(std::string_view caption, int width, gui::TFont& font, bool wordWrap, bool smoothDraw,
                                 gui::TEllipsisPosition ellipsis, TXPTextOrientation orientation, bool showAccelChar,
                                 bool sunkenDisabled, const gui::TPicture* glyph, int scaleM, int scaleD);

  // The framework's sizing rule; a resize it causes does not start it again.
  void AdjustBounds() override;
  void Loaded() override;
  // The framework's scaling; the glyph's scale factors are multiplied by M and D first.
  void ChangeScale(int M, int D) override;
  void Dispatch(gui::TMessage& msg) override;

 protected:
  // Draws (glyph and caption) or, with DT_CALCRECT, measures (CalcLabelTextRect with the label's
  // properties); the flags of the framework label are not used otherwise.
  void DoDrawText(TRect& rect, gui::UINT flags) override;
  void Resize() override;
  void ParentFontChanged() override;
  void CursorChanged() override;
  void MouseEnter(gui::TMessage& msg) override;
  void MouseLeave(gui::TMessage& msg) override;
  void ActionChange(::TObject* sender, bool checkDefaults) override;

 private:
  // Runs `change` with the internal-change flag set: font and cursor changes it makes are not
  // remembered as the label's own.
  void InternalChange(const std::function<void()>& change);
  void SizeAndRepaint();

  std::unique_ptr<gui::TPicture> FGlyph;
  std::unique_ptr<gui::TPicture> FGlyphDisabled;
  std::unique_ptr<TXPHotTrack> FHotTrack;
  std::unique_ptr<TLabelHintWindow> FHintWindow;
  TXPGlyphLayout FGlyphLayout = xglLeft;
  std::string FLinkAddress;
  TXPLinkStyle FLinkStyle = xlsCustom;
  TXPTextOrientation FOrientation = xtoDefault;
  bool FSmoothDraw = false;
  bool FSunkenDisabled = true;
  bool FRevealCaptionInHint = false;
  TColor FSavedFontColor;
  gui::TFontStyles FSavedFontStyle;
  bool FSavedParentFont;
  gui::TCursor FSavedCursor;
  bool FInternalChange = false;
  bool FAdjusting = false;
  int FScaleM = 1;
  int FScaleD = 1;
};

// The published label.
class TXPLabel : public TXPCustomLabel {
 public:
  explicit TXPLabel(gui::TComponent* owner) : TXPCustomLabel(owner) {}
  std::string ClassName() const override { return "TXPLabel"; }
};
