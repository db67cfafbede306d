// Fonts, pens, brushes, canvases and the graphic classes, with the BMP and ICO codecs.
#include "platform/gui/Graphics.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "base/RT_Numbers.h"
#include "base/RT_Text.h"
#include "platform/gui/GuiPrivate.h"

namespace gui {

using namespace detail;

// Drawing tools, canvases and images over GDI-style handles, with readers and writers for BMP and
// ICO data. Fonts, pens and brushes hold plain attributes and make their handle on demand; a
// change drops the handle and fires OnChange, which tells the owning canvas to select the tool
// again before it next draws. A bitmap lends its handle to the memory DC of its own canvas, so
// that DC must let go before the handle is replaced, deleted or handed out. Graphics pass changes
// up through OnChange, and a picture owns one graphic whose class it finds by extension or class
// name in process-wide lists.
COLORREF ColorToRGBValue(TColor color) { return ResolveColor(static_cast<COLORREF>(color)); }

void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);
}

// ---- TFont ----

TFont::TFont() : FPixelsPerInch(ScreenPixelsPerInch()) { FHeight = -MulDiv(8, FPixelsPerInch, 72); }
// The font owns its handle, so a handle obtained from Handle() is good only until the next change
// of the font or its end.
TFont::~TFont() {
  if (FHandle) DeleteObject(FHandle);
}
// Drops the cached handle so that Handle() builds a new one from the current attributes, then
// notifies. Setters whose attribute goes into LogFont end here; SetColor calls Changed alone.
void TFont::Modified() {
  if (FHandle) {
    DeleteObject(FHandle);
    FHandle = nullptr;
  }
  Changed();
}
// Copies the attributes but neither the handle nor the resolution: this font keeps its own
// FPixelsPerInch and rescales the height so that the point size stays the same. A height of -16 at
// 144 dots per inch becomes MulDiv(-16, 96, 144) = -11 at 96, which is 8 points in both.
void TFont::Assign(const TPersistent* source) {
  if (auto* f = dynamic_cast<const TFont*>(source)) {
    if (f == this) return;
    FName = f->FName;
    FHeight = f->FHeight;
    FStyle = f->FStyle;
    FColor = f->FColor;
    FCharset = f->FCharset;
    FPitch = f->FPitch;
    FOrientation = f->FOrientation;
    FQuality = f->FQuality;
    if (f->FPixelsPerInch != FPixelsPerInch) FHeight = MulDiv(f->FHeight, FPixelsPerInch, f->FPixelsPerInch);
    Modified();
    return;
  }
  TGraphicsObject::Assign(source);
}
// Describes the font for CreateFontIndirect. Weight has just two levels here, and escapement and
// orientation get the same angle, so the whole line of text turns together with its characters.
TLogFont TFont::LogFont() const {
  TLogFont lf;
  lf.lfHeight = FHeight;
  lf.lfEscapement = lf.lfOrientation = FOrientation;
  lf.lfWeight = (FStyle & fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (FStyle & fsItalic) ? 1 : 0;
  lf.lfUnderline = (FStyle & fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = (FStyle & fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = FCharset;
  lf.lfQuality = static_cast<BYTE>(FQuality == TFontQuality::fqNonAntialiased ? NONANTIALIASED_QUALITY
                                   : FQuality == TFontQuality::fqAntialiased  ? ANTIALIASED_QUALITY
                                   : FQuality == TFontQuality::fqClearType    ? CLEARTYPE_QUALITY
                                                                              : DEFAULT_QUALITY);
  lf.lfPitchAndFamily = FPitch == TFontPitch::fpFixed ? FIXED_PITCH : FPitch == TFontPitch::fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
  lf.lfFaceName = FName;
  return lf;
}
HFONT TFont::Handle() {
  if (!FHandle) FHandle = CreateFontIndirect(LogFont());
  return FHandle;
}
// Reads the description out of the given font and does not keep the handle itself, so the caller
// still owns it. Weights from FW_BOLD up become bold and lighter ones plain; pitch and quality
// keep their former values. If GetObject cannot describe the handle, nothing changes.
void TFont::SetHandle(HFONT font) {
  TLogFont lf;
  if (!GetObject(font, lf)) return;
  FName = lf.lfFaceName;
  FHeight = lf.lfHeight;
  FOrientation = lf.lfEscapement;
  FStyle = static_cast<TFontStyles>((lf.lfWeight >= FW_BOLD ? fsBold : 0) | (lf.lfItalic ? fsItalic : 0) |
                                    (lf.lfUnderline ? fsUnderline : 0) | (lf.lfStrikeOut ? fsStrikeOut : 0));
  FCharset = lf.lfCharSet;
  Modified();
}
void TFont::SetName(std::string_view name) {
  if (name.empty() || name == FName) return;
  FName = std::string(name);
  Modified();
}
// Points are derived from the pixel height with the sign turned round: at 96 dots per inch a
// height of -11 gives -MulDiv(-11, 72, 96) = 8. A positive height therefore reads as a negative
// size.
int TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }
// The inverse of Size: 8 points at 96 dots per inch become a height of -11. Several heights can
// share one point size, so setting the size just read may still change the height.
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, FPixelsPerInch, 72)); }
void TFont::SetHeight(int pixels) {
  if (pixels == FHeight) return;
  FHeight = pixels;
  Modified();
}
void TFont::SetStyle(TFontStyles style) {
  if (style == FStyle) return;
  FStyle = style;
  Modified();
}
void TFont::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Changed();  // the colour is not part of the handle
}
void TFont::SetCharset(BYTE charset) {
  if (charset == FCharset) return;
  FCharset = charset;
  Modified();
}
void TFont::SetPitch(TFontPitch pitch) {
  if (pitch == FPitch) return;
  FPitch = pitch;
  Modified();
}
void TFont::SetOrientation(int tenths) {
  if (tenths == FOrientation) return;
  FOrientation = tenths;
  Modified();
}
void TFont::SetQuality(TFontQuality q) {
  if (q == FQuality) return;
  FQuality = q;
  Modified();
}

// ---- TPen, TBrush ----

int PenModeToRop2(TPenMode mode) {
  // Indexed by the numeric value of the pen mode, so the entries must stay in the order of the
  // TPenMode enumerators.
  static const int kRop[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,       R2_COPYPEN,  R2_NOTCOPYPEN,
                             R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
                             R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
  return kRop[static_cast<int>(mode)];
}
TPen::~TPen() {
  if (FHandle) DeleteObject(FHandle);
}
void TPen::Modified() {
  if (FHandle) {
    DeleteObject(FHandle);
    FHandle = nullptr;
  }
  Changed();
}
void TPen::Assign(const TPersistent* source) {
  if (auto* p = dynamic_cast<const TPen*>(source)) {
    FColor = p->FColor;
    FWidth = p->FWidth;
    FStyle = p->FStyle;
    FMode = p->FMode;
    Modified();
    return;
  }
  TGraphicsObject::Assign(source);
}
// The style is passed on as a number, so the TPenStyle values have to match the pen style codes of
// CreatePen. The colour is resolved at this point, and the handle keeps that result until the pen
// is next modified.
HPEN TPen::Handle() {
  if (!FHandle) FHandle = CreatePen(static_cast<int>(FStyle), FWidth, ColorToRGBValue(FColor));
  return FHandle;
}
void TPen::SetColor(TColor c) {
  if (c != FColor) { FColor = c; Modified(); }
}
// Negative widths are ignored and leave the pen as it was.
void TPen::SetWidth(int w) {
  if (w != FWidth && w >= 0) { FWidth = w; Modified(); }
}
void TPen::SetStyle(TPenStyle s) {
  if (s != FStyle) { FStyle = s; Modified(); }
}
// The mode is not part of the pen handle; the canvas applies it with SetROP2 in RequiredState.
// Notifying is therefore enough, and the handle stays.
void TPen::SetMode(TPenMode m) {
  if (m != FMode) { FMode = m; Changed(); }
}

TBrush::TBrush() = default;
TBrush::~TBrush() {
  if (FHandle) DeleteObject(FHandle);
}
void TBrush::Modified() {
  if (FHandle) {
    DeleteObject(FHandle);
    FHandle = nullptr;
  }
  Changed();
}
void TBrush::Assign(const TPersistent* source) {
  if (auto* b = dynamic_cast<const TBrush*>(source)) {
    FColor = b->FColor;
    FStyle = b->FStyle;
    SetBitmap(b->FBitmap.get());
    Modified();
    return;
  }
  TGraphicsObject::Assign(source);
}
// A non-empty pattern bitmap wins over style and colour. Otherwise solid and clear have their own
// calls, and the remaining styles become zero-based hatch codes by taking off 2, so style value 2
// gives hatch 0.
HBRUSH TBrush::Handle() {
  if (!FHandle) {
    if (FBitmap && !FBitmap->Empty()) FHandle = CreatePatternBrush(FBitmap->Handle());
    else if (FStyle == TBrushStyle::bsSolid) FHandle = CreateSolidBrush(ColorToRGBValue(FColor));
    else if (FStyle == TBrushStyle::bsClear) FHandle = CreateBrushIndirect(TLogBrush{BS_NULL, 0, 0});
    else FHandle = CreateHatchBrush(static_cast<int>(FStyle) - 2, ColorToRGBValue(FColor));
  }
  return FHandle;
}
// Giving a clear brush a new colour also makes it solid, since a clear brush would not show the
// colour. Setting the colour it already has returns first, so the brush then stays clear.
void TBrush::SetColor(TColor c) {
  if (c == FColor) return;
  FColor = c;
  if (FStyle == TBrushStyle::bsClear) FStyle = TBrushStyle::bsSolid;
  Modified();
}
void TBrush::SetStyle(TBrushStyle s) {
  if (s != FStyle) { FStyle = s; Modified(); }
}
// The brush keeps a copy of its own, so later changes to the caller's bitmap do not reach it. Nil
// goes back to style and colour.
void TBrush::SetBitmap(const TBitmap* bitmap) {
  if (bitmap) {
    FBitmap = std::make_unique<TBitmap>();
    FBitmap->Assign(bitmap);
  } else {
    FBitmap.reset();
  }
  Modified();
}

// ---- TCanvas ----

TCanvas::TCanvas() {
  // The three callbacks only mark a tool as stale; nothing is selected until Handle() is next
  // asked for. Replacing OnChange on a canvas's font, pen or brush would cut this link, and
  // drawing would go on with the old tool.
  FFont.OnChange = [this](::TObject*) { FFontValid = false; };
  FPen.OnChange = [this](::TObject*) { FPenValid = false; };
  FBrush.OnChange = [this](::TObject*) { FBrushValid = false; };
}
TCanvas::~TCanvas() { DeselectHandles(); }

// Puts back the objects the DC held before the canvas selected its own, so the tools' handles are
// no longer in use by it. The IsDCHandle test covers a DC that was deleted elsewhere. Clearing the
// flags makes the next Handle() select everything anew.
void TCanvas::DeselectHandles() {
  if (FHandle && IsDCHandle(FHandle)) {
    if (FOldFont) SelectObject(FHandle, FOldFont);
    if (FOldPen) SelectObject(FHandle, FOldPen);
    if (FOldBrush) SelectObject(FHandle, FOldBrush);
  }
  FOldFont = FOldPen = FOldBrush = nullptr;
  FFontValid = FPenValid = FBrushValid = false;
}
// Takes a memory DC apart in the order it needs: the tools go out first, then the bitmap is
// swapped for the one the DC came with, and only then is the DC deleted. The handle is held in a
// local because SetHandle(nullptr) clears FHandle, so the canvas never points at a deleted DC.
void TCanvas::FreeMemoryDC(HGDIOBJ& previousBitmap) {
  if (!FHandle) return;
  HDC dc = FHandle;
  DeselectHandles();
  if (previousBitmap) SelectObject(dc, previousBitmap);
  previousBitmap = nullptr;
  SetHandle(nullptr);
  DeleteDC(dc);
}
// The old DC gets its original objects back before the switch; it is not deleted, as that is up to
// whoever made it. The tools are selected into the new DC on its first use.
void TCanvas::SetHandle(HDC dc) {
  if (dc == FHandle) return;
  DeselectHandles();
  FHandle = dc;
}
// Brings the DC in line with the tools, touching only those marked stale. The font carries the
// text colour with it and the pen carries the raster mode.
void TCanvas::RequiredState() {
  if (!FHandle) return;
  if (!FFontValid) {
    HGDIOBJ old = SelectObject(FHandle, FFont.Handle());
    // Only the first object replaced is remembered, because that is the DC's own. After a second
    // font change the object coming out is an earlier font of this canvas, which must not be
    // restored later.
    if (!FOldFont) FOldFont = old;
    SetTextColor(FHandle, ColorToRGBValue(FFont.Color()));
    FFontValid = true;
  }
  if (!FPenValid) {
    HGDIOBJ old = SelectObject(FHandle, FPen.Handle());
    if (!FOldPen) FOldPen = old;
    SetROP2(FHandle, PenModeToRop2(FPen.Mode()));
    FPenValid = true;
  }
  if (!FBrushValid) {
    HGDIOBJ old = SelectObject(FHandle, FBrush.Handle());
    if (!FOldBrush) FOldBrush = old;
    const COLORREF c = ColorToRGBValue(FBrush.Color());
    // A solid brush also serves as the opaque background of text. With other styles the background
    // mode is transparent and the background colour is the inverse of the brush colour: 0x0000FF
    // gives 0xFFFF00, the mask keeping the unused top byte at zero.
    if (FBrush.Style() == TBrushStyle::bsSolid) {
      SetBkColor(FHandle, c);
      SetBkMode(FHandle, OPAQUE);
    } else {
      SetBkColor(FHandle, ~c & 0xFFFFFF);
      SetBkMode(FHandle, TRANSPARENT);
    }
    FBrushValid = true;
  }
}
// The way to the DC for the drawing methods: it creates one through the virtual CreateHandle when
// needed and brings the tools up to date. Code that takes the handle must not hold it across a
// change of tools, or the DC will still have the old ones selected.
HDC TCanvas::Handle() {
  if (!FHandle) CreateHandle();
  if (!FHandle) throw EInvalidOperation("Canvas does not allow drawing");
  RequiredState();
  return FHandle;
}
// Gives the DC its own objects back and marks all tools stale, which helps after outside code has
// selected things into the DC or changed its colours.
void TCanvas::Refresh() { DeselectHandles(); }
void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}
void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}
TPoint TCanvas::PenPos() {
  TPoint p;
  GetCurrentPositionEx(Handle(), p);
  return p;
}
// Moving the pen position draws nothing, so there is no Changing or Changed here, unlike in the
// drawing methods.
void TCanvas::SetPenPos(TPoint p) { MoveToEx(Handle(), p.X, p.Y, nullptr); }
void TCanvas::MoveTo(int x, int y) { MoveToEx(Handle(), x, y, nullptr); }
void TCanvas::LineTo(int x, int y) {
  Changing();
  // The gui:: prefix is required: without it the name would find this member function rather than
  // the free drawing function. The methods below that share a name with their drawing call do the
  // same.
  gui::LineTo(Handle(), x, y);
  Changed();
}
void TCanvas::Rectangle(int l, int t, int r, int b) {
  Changing();
  gui::Rectangle(Handle(), l, t, r, b);
  Changed();
}
void TCanvas::RoundRect(int l, int t, int r, int b, int w, int h) {
  Changing();
  gui::RoundRect(Handle(), l, t, r, b, w, h);
  Changed();
}
void TCanvas::Ellipse(int l, int t, int r, int b) {
  Changing();
  gui::Ellipse(Handle(), l, t, r, b);
  Changed();
}
void TCanvas::Polygon(const std::vector<TPoint>& points) {
  Changing();
  gui::Polygon(Handle(), points.data(), static_cast<int>(points.size()));
  Changed();
}
void TCanvas::Polyline(const std::vector<TPoint>& points) {
  Changing();
  gui::Polyline(Handle(), points.data(), static_cast<int>(points.size()));
  Changed();
}
void TCanvas::FillRect(const TRect& r) {
  Changing();
  gui::FillRect(Handle(), r, FBrush.Handle());
  Changed();
}
void TCanvas::FrameRect(const TRect& r) {
  Changing();
  gui::FrameRect(Handle(), r, FBrush.Handle());
  Changed();
}
void TCanvas::DrawFocusRect(const TRect& r) {
  Changing();
  gui::DrawFocusRect(Handle(), r);
  Changed();
}
TColor TCanvas::Pixel(int x, int y) { return static_cast<TColor>(GetPixel(Handle(), x, y)); }
void TCanvas::SetPixel(int x, int y, TColor c) {
  Changing();
  gui::SetPixel(Handle(), x, y, ColorToRGBValue(c));
  Changed();
}
void TCanvas::TextOut(int x, int y, std::string_view text) {
  Changing();
  gui::TextOut(Handle(), x, y, text);
  Changed();
}
// Text is clipped to the rectangle. The rectangle is also filled with the background colour unless
// the brush is clear, in which case what lies beneath stays visible.
void TCanvas::TextRect(const TRect& r, int x, int y, std::string_view text) {
  Changing();
  const UINT opts = ETO_CLIPPED | (FBrush.Style() == TBrushStyle::bsClear ? 0 : ETO_OPAQUE);
  ExtTextOut(Handle(), x, y, opts, &r, text);
  Changed();
}
TSize TCanvas::TextExtent(std::string_view text) {
  TSize s;
  GetTextExtentPoint32(Handle(), text, s);
  return s;
}
// Draws at the graphic's natural size. Nil and empty graphics are skipped before Changing, so they
// cause no change notice; StretchDraw skips nil only and leaves empty ones to the graphic's own
// Draw.
void TCanvas::Draw(int x, int y, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  Changing();
  graphic->Draw(*this, Bounds(x, y, graphic->Width(), graphic->Height()));
  Changed();
}
void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
  if (!graphic) return;
  Changing();
  graphic->Draw(*this, r);
  Changed();
}
// The source canvas's Handle() is used too, so its DC is created if needed. The raster operation
// is the CopyMode of this canvas, not that of the source.
void TCanvas::CopyRect(const TRect& dest, TCanvas& canvas, const TRect& source) {
  Changing();
  StretchBlt(Handle(), dest.Left, dest.Top, dest.Width(), dest.Height(), canvas.Handle(), source.Left, source.Top,
             source.Width(), source.Height(), CopyMode);
  Changed();
}
TRect TCanvas::ClipRect() {
  TRect r;
  GetClipBox(Handle(), r);
  return r;
}
void TCanvas::Lock() { FLock.lock(); }
void TCanvas::Unlock() { FLock.unlock(); }
bool TCanvas::TryLock() { return FLock.try_lock(); }

// ---- TGraphic ----

void TGraphic::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  Changed();
}
// Sets Modified before calling out, so a handler already sees the graphic as modified.
void TGraphic::Changed() {
  Modified = true;
  if (OnChange) OnChange(this);
}
void TGraphic::LoadFromFile(const std::string& path) {
  TFileStream f(path, fmOpenRead);
  LoadFromStream(f);
}
void TGraphic::SaveToFile(const std::string& path) {
  TMemoryStream m;  // written whole, then it replaces the file
  SaveToStream(m);
  m.SaveToFile(path);
}
// The last argument says whether there is anything to store: an empty graphic writes no Data
// property.
void TGraphic::DefineProperties(TFiler& filer) {
  filer.DefineBinaryProperty("Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); }, !Empty());
}

// ---- BMP codec ----

namespace {

[[noreturn]] void BadBitmap() { throw EInvalidGraphic("Bitmap image is not valid"); }

// Little-endian reads over a byte range, each checked against its end; running over raises
// EInvalidGraphic. The top byte of U32 is widened before the shift, because a byte of 128 or more
// moved up by 24 would overflow a signed int.
struct ByteReader {
  const uint8_t* p;
  std::size_t n;
  uint32_t U32(std::size_t at) const {
    if (at + 4 > n) BadBitmap();
    return static_cast<uint32_t>(p[at] | p[at + 1] << 8 | p[at + 2] << 16) | static_cast<uint32_t>(p[at + 3]) << 24;
  }
  uint16_t U16(std::size_t at) const {
    if (at + 2 > n) BadBitmap();
    return static_cast<uint16_t>(p[at] | p[at + 1] << 8);
  }
};

// Position of the lowest set bit: 0x07E0 gives 5. The test for zero comes first, since an empty
// mask would otherwise loop for ever.
int MaskShift(uint32_t m) {
  int s = 0;
  while (m && !(m & 1)) { m >>= 1; ++s; }
  return s;
}
// Number of set bits in a row from the lowest one: 0x07E0 gives 6. Masks are taken to be one
// unbroken run; bits above a gap are not counted.
int MaskBits(uint32_t m) {
  m >>= MaskShift(m);
  int b = 0;
  while (m & 1) { m >>= 1; ++b; }
  return b;
}
// Scales one colour channel to 8 bits. Wide channels lose their low bits; narrow ones are repeated
// until at least 8 bits are filled, then cut to the top 8. With 5 bits, 31 becomes ten bits 0x3FF,
// shifted by 2 to 255, and 16 becomes 528, shifted to 132. Full intensity thus ends at 255 and
// zero at 0.
uint32_t Expand(uint32_t v, uint32_t mask) {
  if (!mask) return 0;
  const int bits = MaskBits(mask);
  v = (v & mask) >> MaskShift(mask);
  if (bits >= 8) return v >> (bits - 8);
  uint32_t out = 0;
  for (int got = 0; got < 8; got += bits) out = (out << bits) | v;
  return (out >> (((8 + bits - 1) / bits) * bits - 8)) & 0xFF;
}

void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutLE16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

HBITMAP ReadDibAt(const uint8_t* data, std::size_t size, bool iconImage, HBITMAP* maskOut, std::size_t pixelOffset);

// With offset 0 the pixels are taken to follow straight after the header, masks and palette, as
// they do in icon images.
HBITMAP ReadDib(const uint8_t* data, std::size_t size, bool iconImage, HBITMAP* maskOut) {
  return ReadDibAt(data, size, iconImage, maskOut, 0);
}

// Decodes a bitmap that starts at its info header; pixelOffset counts from that header. For icon
// images it can also hand out the 1-bit mask stored behind the colours. The caller owns the
// bitmaps it gets.
HBITMAP ReadDibAt(const uint8_t* data, std::size_t size, bool iconImage, HBITMAP* maskOut, std::size_t pixelOffset) {
  const ByteReader r{data, size};
  const uint32_t hs = r.U32(0);
  // The first field is the header's own size and tells the variants apart. The 12-byte one has
  // 16-bit dimensions, no compression field and 3-byte palette entries; the others share the first
  // 40 bytes.
  if (hs != 12 && hs != 40 && hs != 52 && hs != 56 && hs != 108 && hs != 124) BadBitmap();
  if (hs > size) BadBitmap();
  int64_t w, h;
  int bpp;
  uint32_t compression = BI_RGB, clrUsed = 0;
  const bool core = hs == 12;
  if (core) {
    w = r.U16(4);
    h = r.U16(6);
    if (r.U16(8) != 1) BadBitmap();
    bpp = r.U16(10);
  } else {
    w = static_cast<int32_t>(r.U32(4));
    h = static_cast<int32_t>(r.U32(8));
    if (r.U16(12) != 1) BadBitmap();
    bpp = r.U16(14);
    compression = r.U32(16);
    clrUsed = r.U32(32);
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) BadBitmap();
  if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))
    throw EInvalidGraphic("Bitmap compression is not supported");
  // A positive height means the bottom row is stored first. The sign has to be read before it is
  // dropped below; the 64-bit type lets even the most negative 32-bit height be negated.
  const bool bottomUp = h > 0;
  int64_t rows = h < 0 ? -h : h;
  // An icon image gives the height of colours and mask together: a 32 x 32 icon states 64, so 32
  // rows are colour.
  if (iconImage) rows /= 2;
  // These limits come before any size is computed from the dimensions: each side up to 32768 and
  // at most 2^28 pixels. Later products therefore stay well inside 64 bits and the narrowing to
  // int loses nothing.
  if (w <= 0 || rows <= 0 || w > 32768 || rows > 32768 || w * rows > (int64_t{1} << 28)) BadBitmap();
  std::size_t pos = hs;
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bpp == 32) { masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF; }
  if (compression == BI_BITFIELDS) {
    // Headers of 52 bytes and more contain the channel masks at offset 40. With shorter ones the
    // masks follow the header, and the palette or pixels start 12 bytes later.
    const std::size_t at = hs >= 52 ? 40 : hs;
    masks[0] = r.U32(at);
    masks[1] = r.U32(at + 4);
    masks[2] = r.U32(at + 8);
    if (hs < 52) pos += 12;
  }
  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    const uint32_t max = 1u << bpp;
    if (clrUsed > max) BadBitmap();
    // A count of 0 means the full table: 256 entries at 8 bits per pixel. A shorter table is
    // padded with black below, so each index the pixels can hold has an entry.
    const uint32_t n = clrUsed ? clrUsed : max;
    const std::size_t entry = core ? 3 : 4;
    if (pos + n * entry > size) BadBitmap();
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* e = data + pos + i * entry;
      palette.push_back(static_cast<uint32_t>(e[2]) << 16 | e[1] << 8 | e[0]);
    }
    pos += n * entry;
    while (palette.size() < max) palette.push_back(0);
  }
  // A stated offset may leave a gap after the header data, but it may not point back into it.
  if (pixelOffset) {
    if (pixelOffset < pos || pixelOffset > size) BadBitmap();
    pos = pixelOffset;
  }
  // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, so 16 bytes.
  const int64_t stride = ((w * bpp + 31) / 32) * 4;
  if (static_cast<int64_t>(pos) + stride * rows > static_cast<int64_t>(size)) BadBitmap();
  const int W = static_cast<int>(w), H = static_cast<int>(rows);
  // Layouts GdiBitmap can hold as they are get their rows copied and keep depth and row order.
  // Other channel masks, 5-6-5 for instance, are converted pixel by pixel to 32 bits.
  const bool standard = compression == BI_RGB || (bpp == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF) ||
                        (bpp == 16 && masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x1F);
  std::unique_ptr<GdiBitmap> b;
  if (standard) {
    b = std::make_unique<GdiBitmap>(W, H, bpp, bottomUp);
    if (bpp <= 8) b->palette = palette;
    uint8_t* dst = b->NativeBits(true);
    const std::size_t ds = bpp == 32 ? static_cast<std::size_t>(W) * 4 : static_cast<std::size_t>(b->NativeStride());
    for (int y = 0; y < H; ++y) std::memcpy(dst + y * ds, data + pos + y * stride, ds);
  } else {
    b = std::make_unique<GdiBitmap>(W, H, 32, false);
    TSurface s = b->Surface();
    for (int y = 0; y < H; ++y) {
      // The converted bitmap is stored top row first, so rows of a bottom-up source are fetched
      // from the far end: with 10 rows, row 0 comes from stored row 9.
      const uint8_t* src = data + pos + static_cast<std::size_t>(bottomUp ? H - 1 - y : y) * stride;
      for (int x = 0; x < W; ++x) {
        const uint32_t v = bpp == 16 ? static_cast<uint32_t>(src[2 * x] | src[2 * x + 1] << 8)
                                     : static_cast<uint32_t>(src[4 * x] | src[4 * x + 1] << 8 | src[4 * x + 2] << 16) |
                                           static_cast<uint32_t>(src[4 * x + 3]) << 24;
        s.Row(y)[x] = 0xFF000000u | Expand(v, masks[0]) << 16 | Expand(v, masks[1]) << 8 | Expand(v, masks[2]);
      }
    }
  }
  if (iconImage && maskOut) {
    // The mask follows the colour rows directly, at 1 bit per pixel with its own 4-byte padding.
    // If the data ends too early the mask is still handed out, without rows copied into it.
    const std::size_t mpos = pos + static_cast<std::size_t>(stride * rows);
    const int64_t ms = ((w + 31) / 32) * 4;
    auto m = std::make_unique<GdiBitmap>(W, H, 1, bottomUp);
    if (static_cast<int64_t>(mpos) + ms * rows <= static_cast<int64_t>(size)) {
      uint8_t* dst = m->NativeBits(true);
      for (int y = 0; y < H; ++y) std::memcpy(dst + y * m->NativeStride(), data + mpos + y * ms, static_cast<std::size_t>(ms));
    }
    *maskOut = AddBitmap(std::move(m));
  }
  return AddBitmap(std::move(b));
}

// The 14-byte file header is cut off and the pixel offset in it reduced by as much. An offset
// below 26 would lie inside the smallest header, so it is refused; what remains is at least 12 and
// is never mistaken for the 0 that means no offset.
HBITMAP ReadBitmapFile(const uint8_t* data, std::size_t size) {
  if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') BadBitmap();
  const ByteReader r{data, size};
  const uint32_t off = r.U32(10);
  if (off < 14 + 12 || off > size) BadBitmap();
  return ReadDibAt(data + 14, size - 14, false, nullptr, off - 14);
}

// Writes a 40-byte info header, a full palette for 8 bits and less, and uncompressed rows from the
// bottom up. A 10 x 10 bitmap at 8 bits has a stride of 12, a palette of 1024 and 120 pixel bytes:
// 1198 in all, with the pixels at 1078.
std::vector<uint8_t> WriteBitmapFile(HBITMAP bitmap) {
  GdiBitmap* b = Bitmap(bitmap);
  if (!b) throw EInvalidGraphic("Bitmap image is not valid");
  const int bpp = b->bpp;
  const std::size_t stride = static_cast<std::size_t>(((b->width * bpp + 31) / 32) * 4);
  const std::size_t pal = bpp <= 8 ? (std::size_t{1} << bpp) * 4 : 0;
  const std::size_t image = stride * static_cast<std::size_t>(b->height);
  std::vector<uint8_t> out;
  out.reserve(14 + 40 + pal + image);
  out.push_back('B');
  out.push_back('M');
  PutLE32(out, static_cast<uint32_t>(14 + 40 + pal + image));
  PutLE32(out, 0);
  PutLE32(out, static_cast<uint32_t>(14 + 40 + pal));
  PutLE32(out, 40);
  PutLE32(out, static_cast<uint32_t>(b->width));
  PutLE32(out, static_cast<uint32_t>(b->height));
  PutLE16(out, 1);
  PutLE16(out, static_cast<uint16_t>(bpp));
  PutLE32(out, BI_RGB);
  PutLE32(out, static_cast<uint32_t>(image));
  // Horizontal and vertical resolution in pixels per metre, about 96 per inch.
  PutLE32(out, 3780);
  PutLE32(out, 3780);
  PutLE32(out, bpp <= 8 ? (1u << bpp) : 0);
  PutLE32(out, 0);
  if (bpp <= 8)
    for (std::size_t i = 0; i < (std::size_t{1} << bpp); ++i) {
      // Palette slots the bitmap does not define are written as black, because the header
      // announces the full table.
      const uint32_t c = i < b->palette.size() ? b->palette[i] : 0;
      out.push_back(static_cast<uint8_t>(c));
      out.push_back(static_cast<uint8_t>(c >> 8));
      out.push_back(static_cast<uint8_t>(c >> 16));
      out.push_back(0);
    }
  if (bpp == 32) {
    const TSurface s = b->ReadSurface();
    for (int y = b->height - 1; y >= 0; --y) {
      const auto* row = reinterpret_cast<const uint8_t*>(s.Row(y));
      out.insert(out.end(), row, row + stride);
    }
  } else {
    const uint8_t* native = b->NativeBits(false);
    for (int y = b->height - 1; y >= 0; --y) {
      // The file wants the bottom row first, so a bitmap already stored that way is read from its
      // start and one stored top-down from its end.
      const int memRow = b->bottomUp ? b->height - 1 - y : y;
      out.insert(out.end(), native + static_cast<std::size_t>(memRow) * stride, native + static_cast<std::size_t>(memRow + 1) * stride);
    }
  }
  return out;
}

TPixels32 ReadPixels(HBITMAP bitmap) {
  TPixels32 p;
  GetBitmapBits32(bitmap, p.Pixels, p.Width, p.Height);
  return p;
}

// ---- TBitmap ----

class TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap* owner) : FOwner(owner) {}
  // The context is freed here and not left to ~TCanvas, which knows nothing of the bitmap that has
  // to be swapped out before the DC is deleted.
  ~TBitmapCanvas() override { FreeContext(); }
  void FreeContext() { FreeMemoryDC(FOldBitmap); }

 protected:
  // Selects the owner's bitmap into a new memory DC, so drawing goes straight into its pixels. The
  // bitmap that comes out is kept for FreeContext to put back.
  void CreateHandle() override {
    HDC dc = CreateCompatibleDC(nullptr);
    FOldBitmap = SelectObject(dc, FOwner->Handle());
    FHandle = dc;
  }

 private:
  TBitmap* FOwner;
  HGDIOBJ FOldBitmap = nullptr;
};

// The device format is stored at 32 bits, like pf32bit; the difference is that TBitmap::Handle
// fills it with opaque black.
static int BitsOf(TPixelFormat f) {
  switch (f) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf4bit: return 4;
    case TPixelFormat::pf8bit: return 8;
    case TPixelFormat::pf15bit: case TPixelFormat::pf16bit: return 16;
    case TPixelFormat::pf24bit: return 24;
    default: return 32;
  }
}
// Not a full inverse of BitsOf: 16 bits come back as pf15bit and 32 as pf32bit, so a bitmap taken
// over by handle never reports pf16bit or pfDevice.
static TPixelFormat FormatOf(int bpp) {
  switch (bpp) {
    case 1: return TPixelFormat::pf1bit;
    case 4: return TPixelFormat::pf4bit;
    case 8: return TPixelFormat::pf8bit;
    case 16: return TPixelFormat::pf15bit;
    case 24: return TPixelFormat::pf24bit;
    default: return TPixelFormat::pf32bit;
  }
}

TBitmap::TBitmap() = default;
TBitmap::TBitmap(int width, int height, TPixelFormat format) {
  FPixelFormat = format;
  SetSize(width, height);
}
TBitmap::~TBitmap() {
  // The canvas goes first, since its DC still has the bitmap selected.
  FCanvas.reset();
  if (FHandle) DeleteObject(FHandle);
}
void TBitmap::FreeCanvasHandle() {
  if (FCanvas) FCanvas->FreeContext();
}
bool TBitmap::Empty() const { return FWidth == 0 || FHeight == 0; }
TCanvas& TBitmap::Canvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TBitmapCanvas>(this);
    // Drawing on the canvas counts as a change of the bitmap, so the bitmap's OnChange fires after
    // each drawing call.
    FCanvas->OnChange = [this](::TObject*) { Changed(); };
  }
  return *FCanvas;
}
void TBitmap::Changed() { TGraphic::Changed(); }

// Creates the pixel storage on first use from size and format. The negative height asks for the
// top row first in memory.
HBITMAP TBitmap::Handle() {
  if (!FHandle) {
    TBitmapInfoHeader h;
    h.biWidth = FWidth;
    h.biHeight = -FHeight;
    h.biBitCount = static_cast<WORD>(BitsOf(FPixelFormat));
    FHandle = CreateDIBSection(nullptr, h, nullptr, nullptr);
    if (!FHandle) throw EOutOfResources("Out of system resources");
    if (FPixelFormat == TPixelFormat::pfDevice) {
      // A compatible bitmap: opaque black.
      TSurface s = Bitmap(FHandle)->Surface();
      for (int y = 0; y < s.height; ++y) std::fill_n(s.Row(y), s.width, 0xFF000000u);
    }
  }
  return FHandle;
}
// Takes the bitmap over: it is deleted when replaced or when this object ends. Size and format
// follow from it, and a handle that names no bitmap gives size 0 x 0. Passing the handle already
// held does not delete it.
void TBitmap::SetHandle(HBITMAP bitmap) {
  FreeCanvasHandle();
  if (FHandle && FHandle != bitmap) DeleteObject(FHandle);
  FHandle = bitmap;
  GdiBitmap* b = Bitmap(bitmap);
  FWidth = b ? b->width : 0;
  FHeight = b ? b->height : 0;
  if (b) FPixelFormat = FormatOf(b->bpp);
  Changed();
}
// The caller becomes the owner and this bitmap is left empty. Because it goes through Handle(), a
// bitmap whose storage was not yet made gets it now. No change notice is sent.
HBITMAP TBitmap::ReleaseHandle() {
  FreeCanvasHandle();
  HBITMAP h = Handle();
  FHandle = nullptr;
  FWidth = FHeight = 0;
  return h;
}
// Keeps the overlapping top left part of the picture. The test for FHandle in the early return
// means that storage is created even when the size already matches.
void TBitmap::SetSize(int w, int h) {
  if (w < 0 || h < 0 || int64_t{w} * h > (int64_t{1} << 28)) throw EInvalidGraphic("Invalid bitmap size " + std::to_string(w) + " x " + std::to_string(h));
  if (w == FWidth && h == FHeight && FHandle) return;
  FreeCanvasHandle();
  HBITMAP old = FHandle;
  const int oldW = FWidth, oldH = FHeight;
  FHandle = nullptr;
  FWidth = w;
  FHeight = h;
  // Called for its effect: with FHandle cleared and the new size set, it allocates the new storage
  // into FHandle. It must come before the copy below, which writes there.
  Handle();
  if (old) {
    GdiBitmap* src = Bitmap(old);
    GdiBitmap* dst = Bitmap(FHandle);
    TSurface s = src->ReadSurface(), d = dst->Surface();
    // Both surfaces are addressed as 32-bit pixels whatever the stored depth, hence the factor 4.
    // Going from 100 x 50 to 60 x 80 copies 50 rows of 240 bytes.
    for (int y = 0; y < std::min(oldH, h); ++y) std::memcpy(d.Row(y), s.Row(y), static_cast<std::size_t>(std::min(oldW, w)) * 4);
    DeleteObject(old);
  }
  Changed();
}
void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == FPixelFormat) return;
  // Without pixels there is nothing to convert: the format is noted and the next Handle() creates
  // storage in it.
  if (!FHandle || Empty()) {
    FPixelFormat = format;
    if (FHandle) { FreeCanvasHandle(); DeleteObject(FHandle); FHandle = nullptr; }
    Changed();
    return;
  }
  FreeCanvasHandle();
  HBITMAP old = FHandle;
  FHandle = nullptr;
  const bool wasAlpha = FPixelFormat == TPixelFormat::pf32bit;
  FPixelFormat = format;
  Handle();
  TSurface s = Bitmap(old)->ReadSurface(), d = Bitmap(FHandle)->Surface();
  for (int y = 0; y < FHeight; ++y) {
    for (int x = 0; x < FWidth; ++x) {
      const uint32_t v = s.Row(y)[x];
      d.Row(y)[x] = (wasAlpha && format == TPixelFormat::pf32bit) ? v : (0xFF000000u | (v & 0xFFFFFF));
    }
  }
  DeleteObject(old);
  Changed();
}
void TBitmap::SetMonochrome(bool value) {
  if (value) SetPixelFormat(TPixelFormat::pf1bit);
  else if (Monochrome()) SetPixelFormat(TPixelFormat::pfDevice);
}
// Row 0 is the top row in either storage order: in a bottom-up bitmap of 10 rows it lies at memory
// row 9. The pointer goes stale as soon as the handle is replaced, by SetSize, SetPixelFormat or
// Assign for example, and writing through it sends no change notice.
void* TBitmap::ScanLine(int row) {
  if (row < 0 || row >= FHeight) throw EInvalidGraphicOperation("Scan line index out of range");
  GdiBitmap* b = Bitmap(Handle());
  const std::size_t stride = b->bpp == 32 ? static_cast<std::size_t>(b->width) * 4 : static_cast<std::size_t>(b->NativeStride());
  uint8_t* bits = b->NativeBits(true);
  const int memRow = b->bottomUp ? b->height - 1 - row : row;
  return bits + static_cast<std::size_t>(memRow) * stride;
}
void TBitmap::SetTransparentMode(TTransparentMode mode) {
  if (mode == FTransparentMode) return;
  FTransparentMode = mode;
  if (mode == TTransparentMode::tmAuto) FTransparentColor = clDefault;
  Changed();
}
// Without a fixed colour the bottom left pixel decides. Its red and blue change places on the way
// from the surface's order to TColor: 0xFF112233 becomes 0x332211. An empty bitmap has no such
// pixel and answers clDefault.
TColor TBitmap::TransparentColor() {
  if (FTransparentMode == TTransparentMode::tmFixed && FTransparentColor != clDefault) return FTransparentColor;
  if (Empty()) return clDefault;
  const TSurface s = Bitmap(Handle())->ReadSurface();
  const uint32_t p = s.Row(FHeight - 1)[0];
  return static_cast<TColor>(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16));
}
// Colour and mode are set together, clDefault meaning automatic, so TransparentColor never meets a
// fixed mode without a colour after this call.
void TBitmap::SetTransparentColor(TColor color) {
  FTransparentColor = color;
  FTransparentMode = color == clDefault ? TTransparentMode::tmAuto : TTransparentMode::tmFixed;
  Changed();
}

// From another bitmap this is a full copy with depth and transparency settings; the two share no
// handle afterwards. Any other graphic is painted onto a white 32-bit bitmap of its size. Nil
// empties the bitmap.
void TBitmap::Assign(const TPersistent* source) {
  if (source == this) return;
  if (!source) {
    SetSize(0, 0);
    return;
  }
  if (auto* b = dynamic_cast<const TBitmap*>(source)) {
    // The source is const to the caller, but its storage may have to be created and its canvas
    // context freed before the copy. Its picture stays the same.
    auto* src = const_cast<TBitmap*>(b);
    FreeCanvasHandle();
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
    FPixelFormat = src->FPixelFormat;
    FWidth = src->FWidth;
    FHeight = src->FHeight;
    if (src->FHandle || !src->Empty()) {
      src->FreeCanvasHandle();
      FHandle = AddBitmap(CopyBitmap(*Bitmap(src->Handle())));
    }
    FTransparent = src->FTransparent;
    FTransparentMode = src->FTransparentMode;
    FTransparentColor = src->FTransparentColor;
    AlphaFormat = src->AlphaFormat;
    Changed();
    return;
  }
  if (auto* g = dynamic_cast<const TGraphic*>(source)) {
    auto* src = const_cast<TGraphic*>(g);
    FPixelFormat = TPixelFormat::pf32bit;
    SetSize(src->Width(), src->Height());
    Canvas().Brush().SetColor(clWhite);
    Canvas().FillRect(Rect(0, 0, FWidth, FHeight));
    Canvas().Draw(0, 0, src);
    // No Changed() is needed here: FillRect on the canvas has already reported through its
    // OnChange.
    return;
  }
  TGraphic::Assign(source);
}

// Three ways to draw, in this order: a transparent colour is left out, 32-bit pixels whose alpha
// is not ignored are blended, and everything else is a plain stretch with the target's CopyMode.
// Transparent thus takes precedence over alpha.
void TBitmap::Draw(TCanvas& canvas, const TRect& r) {
  if (Empty()) return;
  HDC src = Canvas().Handle();
  HDC dst = canvas.Handle();
  if (FTransparent) {
    TransparentBlt(dst, r.Left, r.Top, r.Width(), r.Height(), src, 0, 0, FWidth, FHeight, ColorToRGBValue(TransparentColor()));
  } else if (FPixelFormat == TPixelFormat::pf32bit && AlphaFormat != TAlphaFormat::afIgnored) {
    if (AlphaFormat == TAlphaFormat::afPremultiplied) {
      AlphaBlend(dst, r.Left, r.Top, r.Width(), r.Height(), src, 0, 0, FWidth, FHeight, TBlendFunction{0, 0, 255, AC_SRC_ALPHA});
    } else {
      TBitmap pre(FWidth, FHeight, TPixelFormat::pf32bit);
      TSurface s = Bitmap(Handle())->ReadSurface(), d = Bitmap(pre.Handle())->Surface();
      for (int y = 0; y < FHeight; ++y)
        for (int x = 0; x < FWidth; ++x) {
          const uint32_t v = s.Row(y)[x], a = v >> 24;
          uint32_t o = a << 24;
          // AlphaBlend expects colours already multiplied by alpha, so a temporary copy gets them:
          // a channel of 200 at alpha 128 becomes (200 * 128 + 127) / 255 = 100.
          for (int c = 0; c < 24; c += 8) o |= (((v >> c) & 0xFF) * a + 127) / 255 << c;
          d.Row(y)[x] = o;
        }
      AlphaBlend(dst, r.Left, r.Top, r.Width(), r.Height(), pre.Canvas().Handle(), 0, 0, FWidth, FHeight,
                 TBlendFunction{0, 0, 255, AC_SRC_ALPHA});
    }
  } else {
    StretchBlt(dst, r.Left, r.Top, r.Width(), r.Height(), src, 0, 0, FWidth, FHeight, canvas.CopyMode);
  }
}

// Reads from the current position to the end. A position beyond the end counts as nothing left.
static std::vector<uint8_t> ReadRest(TStream& stream) {
  const int64_t left = stream.GetSize() - stream.Position();
  std::vector<uint8_t> bytes(static_cast<std::size_t>(std::max<int64_t>(left, 0)));
  stream.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

void TBitmap::LoadFromStream(TStream& stream) {
  const int64_t left = stream.GetSize() - stream.Position();
  if (left < 14) BadBitmap();
  uint8_t header[14];
  stream.ReadBuffer(header, 14);
  if (header[0] != 'B' || header[1] != 'M') BadBitmap();
  const uint32_t fileSize = static_cast<uint32_t>(header[2] | header[3] << 8 | header[4] << 16) | static_cast<uint32_t>(header[5]) << 24;
  std::size_t total = static_cast<std::size_t>(left);
  // The file size in the header limits the read, so data behind the bitmap stays in the stream. A
  // stated size that is too small, or larger than what is left, is ignored and the whole rest is
  // read.
  if (fileSize >= 14 + 12 && fileSize <= static_cast<uint64_t>(left)) total = fileSize;
  std::vector<uint8_t> bytes(total);
  std::memcpy(bytes.data(), header, 14);
  stream.ReadBuffer(bytes.data() + 14, total - 14);
  HBITMAP h = ReadBitmapFile(bytes.data(), bytes.size());
  // Reached only once decoding has succeeded; bad data raises before this and the old picture
  // stays.
  SetHandle(h);
}
void TBitmap::SaveToStream(TStream& stream) {
  const std::vector<uint8_t> bytes = WriteBitmapFile(Handle());
  stream.WriteBuffer(bytes.data(), bytes.size());
}
// Counterpart of WriteData: a 32-bit length, then a complete BMP file. The length is compared with
// what is left before memory is reserved for it. Length 0 stands for an empty bitmap.
void TBitmap::ReadData(TStream& stream) {
  const uint32_t size = ReadUInt32(stream);
  if (size > stream.GetSize() - stream.Position()) BadBitmap();
  std::vector<uint8_t> bytes(size);
  stream.ReadBuffer(bytes.data(), size);
  if (size == 0) {
    SetSize(0, 0);
    return;
  }
  TMemoryStream m;
  m.SetBytes(std::move(bytes));
  LoadFromStream(m);
}
void TBitmap::WriteData(TStream& stream) {
  const std::vector<uint8_t> bytes = Empty() ? std::vector<uint8_t>{} : WriteBitmapFile(Handle());
  WriteUInt32(stream, static_cast<uint32_t>(bytes.size()));
  stream.WriteBuffer(bytes.data(), bytes.size());
}
void TBitmap::LoadFromResourceName(HINSTANCE instance, std::string_view name) {
  TResourceStream s(instance, name, RT_RCDATA);
  LoadFromStream(s);
}

// ---- TIcon ----

TIcon::~TIcon() {
  if (FHandle) DestroyIcon(FHandle);
}
// The icon is copied, so each object owns and destroys its own.
void TIcon::Assign(const TPersistent* source) {
  if (auto* i = dynamic_cast<const TIcon*>(source)) {
    if (i == this) return;
    SetHandle(i->FHandle ? CopyIcon(i->FHandle) : nullptr);
    return;
  }
  TGraphic::Assign(source);
}
// Without an icon the requested size is reported, the same one by which LoadFromStream chooses
// among the images of a file.
int TIcon::Width() const { return FHandle ? GetIconSize(FHandle).cx : FRequested.cx; }
int TIcon::Height() const { return FHandle ? GetIconSize(FHandle).cy : FRequested.cy; }
void TIcon::SetHandle(HICON icon) {
  if (FHandle && FHandle != icon) DestroyIcon(FHandle);
  FHandle = icon;
  Changed();
}
HICON TIcon::ReleaseHandle() {
  HICON h = FHandle;
  FHandle = nullptr;
  return h;
}
void TIcon::Draw(TCanvas& canvas, const TRect& r) {
  if (FHandle) DrawIconEx(canvas.Handle(), r.Left, r.Top, FHandle, r.Width(), r.Height(), 0, nullptr, DI_NORMAL);
}

// Expects pixels already multiplied by alpha, the form in which icons are held here. The mask is
// derived from the alpha: fully transparent pixels are set, all others clear.
static HICON IconFromImage(const TDecodedImage& img) {
  auto icon = std::make_unique<GdiIcon>();
  icon->color = std::make_unique<GdiBitmap>(img.width, img.height, 32, false);
  icon->mask = std::make_unique<GdiBitmap>(img.width, img.height, 1, false);
  TSurface c = icon->color->Surface(), m = icon->mask->Surface();
  for (int y = 0; y < img.height; ++y) {
    std::memcpy(c.Row(y), &img.pixels[static_cast<std::size_t>(y) * img.width], static_cast<std::size_t>(img.width) * 4);
    for (int x = 0; x < img.width; ++x) m.Row(y)[x] = (c.Row(y)[x] >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
  }
  icon->hasAlpha = true;
  return AddIcon(std::move(icon));
}

// Picks one image from an icon or cursor file, by width first and depth second, then decodes it as
// PNG or as a DIB with a mask. SetHandle comes last, so a failed load keeps the old icon.
void TIcon::LoadFromStream(TStream& stream) {
  const std::vector<uint8_t> d = ReadRest(stream);
  auto bad = [] { throw EInvalidGraphic("Icon image is not valid"); };
  if (d.size() < 6) bad();
  const ByteReader r{d.data(), d.size()};
  if (r.U16(0) != 0 || (r.U16(2) != 1 && r.U16(2) != 2)) bad();
  const int count = r.U16(4);
  if (count == 0 || 6 + std::size_t{16} * count > d.size()) bad();
  const int want = FRequested.cx > 0 ? FRequested.cx : GetSystemMetrics(SM_CXICON);
  int best = -1, bestScore = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = d.data() + 6 + 16 * i;
    // The width is a single byte in which 0 stands for 256.
    const int w = e[0] ? e[0] : 256;
    const int bpp = r.U16(2) == 2 ? 0 : (e[6] | e[7] << 8);  // a cursor file keeps its hot spot there
    // One pixel of difference in width weighs more than any depth up to 32. Wanting 32, a 32-pixel
    // image at 32 bits scores 32, the same at 8 bits scores 8, and a 48-pixel one at 32 bits
    // scores -1024 + 32 = -992. Equal scores go to the earlier entry.
    const int score = -std::abs(w - want) * 64 + bpp;
    if (best < 0 || score > bestScore) {
      best = i;
      bestScore = score;
    }
  }
  const uint8_t* e = d.data() + 6 + 16 * best;
  const uint32_t size = r.U32(6 + 16 * static_cast<std::size_t>(best) + 8), off = r.U32(6 + 16 * static_cast<std::size_t>(best) + 12);
  (void)e;
  // Written as a subtraction after the first test so that offset plus size cannot wrap round. The
  // minimum of 8 lets the PNG signature be compared without reading past the data.
  if (off > d.size() || size > d.size() - off || size < 8) bad();
  const uint8_t* img = d.data() + off;
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (std::memcmp(img, kPng, 8) == 0) {
    TDecodedImage q;
    if (!DecodePng(img, size, true, q)) bad();
    SetHandle(IconFromImage(q));
    return;
  }
  HBITMAP mask = nullptr;
  HBITMAP color = ReadDib(img, size, true, &mask);
  GdiBitmap* cb = Bitmap(color);
  // A 32-bit image counts as having alpha once a single pixel has a non-zero top byte. If all are
  // zero the channel was not filled in, and taking it at its word would make the icon invisible.
  bool alpha = false;
  if (cb->bpp == 32) {
    TSurface s = cb->ReadSurface();
    for (int y = 0; y < s.height && !alpha; ++y)
      for (int x = 0; x < s.width; ++x)
        if (s.Row(y)[x] >> 24) { alpha = true; break; }
  }
  if (alpha) {
    // Straight alpha in the file: premultiply.
    TSurface s = cb->Surface();
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        const uint32_t v = s.Row(y)[x], a = v >> 24;
        uint32_t o = a << 24;
        for (int c = 0; c < 24; c += 8) o |= (((v >> c) & 0xFF) * a + 127) / 255 << c;
        s.Row(y)[x] = o;
      }
    DeleteObject(mask);
    mask = nullptr;
  } else if (cb->bpp == 32) {
    TSurface s = cb->Surface();
    // No alpha in the image: the colours are made opaque, and the stored mask alone decides what
    // shows.
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) s.Row(y)[x] |= 0xFF000000u;
  }
  TIconInfo info;
  info.hbmColor = color;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(info);
  DeleteObject(color);
  if (mask) DeleteObject(mask);
  SetHandle(icon);
}

// Writes one 32-bit image as a DIB with its mask. A 32 x 32 icon takes 40 + 4096 + 128 = 4264
// bytes, placed at offset 22 behind the 6-byte header and the single 16-byte entry.
void TIcon::SaveToStream(TStream& stream) {
  if (!FHandle) throw EInvalidGraphicOperation("Cannot save an empty icon");
  GdiIcon* icon = Icon(FHandle);
  const int w = icon->color->width, h = icon->color->height;
  const std::size_t maskStride = static_cast<std::size_t>(((w + 31) / 32) * 4);
  const std::size_t bytes = 40 + static_cast<std::size_t>(w) * h * 4 + maskStride * h;
  std::vector<uint8_t> out;
  PutLE16(out, 0);
  PutLE16(out, 1);
  PutLE16(out, 1);
  // The directory has one byte for each side, so 256 is written as 0, the way LoadFromStream reads
  // it.
  out.push_back(static_cast<uint8_t>(w >= 256 ? 0 : w));
  out.push_back(static_cast<uint8_t>(h >= 256 ? 0 : h));
  out.push_back(0);
  out.push_back(0);
  PutLE16(out, 1);
  PutLE16(out, 32);
  PutLE32(out, static_cast<uint32_t>(bytes));
  PutLE32(out, 22);
  PutLE32(out, 40);
  PutLE32(out, static_cast<uint32_t>(w));
  // Colours and mask are counted together in the height, which ReadDibAt halves again.
  PutLE32(out, static_cast<uint32_t>(h * 2));
  PutLE16(out, 1);
  PutLE16(out, 32);
  for (int i = 0; i < 6; ++i) PutLE32(out, 0);
  const TSurface s = icon->color->ReadSurface(), m = icon->mask->ReadSurface();
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) {
      const uint32_t v = s.Row(y)[x], a = v >> 24;
      // Undoes the multiplication by alpha, as files hold straight colours: 100 at alpha 128 gives
      // (100 * 255 + 64) / 128 = 199. The limit of 255 catches channels larger than their alpha,
      // and alpha 0 writes black instead of dividing by zero.
      for (int c = 0; c < 24; c += 8) out.push_back(static_cast<uint8_t>(a ? std::min<uint32_t>(255, (((v >> c) & 0xFF) * 255 + a / 2) / a) : 0));
      out.push_back(static_cast<uint8_t>(a));
    }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(maskStride, 0);
    for (int x = 0; x < w; ++x)
      if (m.Row(y)[x] & 0xFFFFFF) row[static_cast<std::size_t>(x) >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    out.insert(out.end(), row.begin(), row.end());
  }
  stream.WriteBuffer(out.data(), out.size());
}

// Loads the picture through TIcon, then builds the cursor from its bitmaps with the hot spot
// added, because TIcon does not keep one. The file must be of type 2 and have at least one entry.
HCURSOR CreateCursorFromFile(const uint8_t* data, std::size_t size) {
  if (!data || size < 22 || data[0] || data[1] || data[2] != 2 || data[3] || (data[4] == 0 && data[5] == 0))
    throw EInvalidGraphic("Cursor image is not valid");
  TReadOnlyMemoryStream stream(data, size);
  TIcon image;
  // Has to come before loading: the requested width decides which image is taken.
  image.SetSize(GetSystemMetrics(SM_CXCURSOR), GetSystemMetrics(SM_CYCURSOR));
  image.LoadFromStream(stream);
  // The hot spot of the entry the image came from (the first of its width).
  const ByteReader r{data, size};
  TIconInfo info;
  if (!GetIconInfo(image.Handle(), info)) throw EInvalidGraphic("Cursor image is not valid");
  info.fIcon = 0;
  for (int i = 0, count = r.U16(4); i < count; ++i) {
    const std::size_t e = 6 + std::size_t{16} * static_cast<std::size_t>(i);
    if (e + 16 > size) break;
    // For cursor files LoadFromStream scores by width alone and keeps the first of equals, so the
    // first entry of the same width is the one it chose. If no entry matches, the hot spot from
    // GetIconInfo remains.
    if ((data[e] ? data[e] : 256) != image.Width()) continue;
    info.xHotspot = r.U16(e + 4);
    info.yHotspot = r.U16(e + 6);
    break;
  }
  HCURSOR cursor = CreateIconIndirect(info);
  // The bitmaps from GetIconInfo belong to the caller, so they are deleted once the cursor has
  // been built.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return cursor;
}

// Without a module all resource modules are searched in turn and the first one with the name wins.
// The caller owns the cursor; a missing name raises EResNotFound.
HCURSOR LoadCursorResource(HINSTANCE instance, std::string_view name) {
  const std::vector<HINSTANCE> modules = instance ? std::vector<HINSTANCE>{instance} : GetResourceModules();
  for (HINSTANCE module : modules) {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    if (FindModuleResource(module, name, RT_RCDATA, data, size)) return CreateCursorFromFile(data, size);
  }
  throw EResNotFound("Resource " + std::string(name) + " not found");
}

// ---- TPngImage ----

void TPngImage::Assign(const TPersistent* source) {
  if (auto* p = dynamic_cast<const TPngImage*>(source)) {
    FWidth = p->FWidth;
    FHeight = p->FHeight;
    FHasAlpha = p->FHasAlpha;
    FPixels = p->FPixels;
    Changed();
    return;
  }
  TGraphic::Assign(source);
}
// Keeps the overlapping top left part; new area starts as 0, transparent black. The limit is
// checked in 64 bits before anything is allocated.
void TPngImage::SetSize(int w, int h) {
  if (w < 0 || h < 0 || int64_t{w} * h > (int64_t{1} << 28)) throw EInvalidGraphic("Invalid image size");
  std::vector<uint32_t> p(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < std::min(h, FHeight); ++y)
    for (int x = 0; x < std::min(w, FWidth); ++x) p[static_cast<std::size_t>(y) * w + x] = FPixels[static_cast<std::size_t>(y) * FWidth + x];
  FPixels = std::move(p);
  FWidth = w;
  FHeight = h;
  Changed();
}
// Outside the image this answers 0, and SetPixel ignores such positions, so callers may run over
// the edges.
uint32_t TPngImage::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return 0;
  return FPixels[static_cast<std::size_t>(y) * FWidth + x];
}
void TPngImage::SetPixel(int x, int y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
  FPixels[static_cast<std::size_t>(y) * FWidth + x] = argb;
  // The flag only ever goes on here: making a pixel opaque again does not clear it, as others may
  // still be translucent. SaveToStream passes it to the encoder.
  if ((argb >> 24) != 255) FHasAlpha = true;
}
// FPixels holds straight alpha, so each drawing builds a temporary bitmap with multiplied colours
// for AlphaBlend. The stored pixels are left unchanged.
void TPngImage::Draw(TCanvas& canvas, const TRect& r) {
  if (Empty()) return;
  TBitmap pre(FWidth, FHeight, TPixelFormat::pf32bit);
  TSurface d = Bitmap(pre.Handle())->Surface();
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x) {
      const uint32_t v = FPixels[static_cast<std::size_t>(y) * FWidth + x], a = v >> 24;
      uint32_t o = a << 24;
      for (int c = 0; c < 24; c += 8) o |= (((v >> c) & 0xFF) * a + 127) / 255 << c;
      d.Row(y)[x] = o;
    }
  AlphaBlend(canvas.Handle(), r.Left, r.Top, r.Width(), r.Height(), pre.Canvas().Handle(), 0, 0, FWidth, FHeight,
             TBlendFunction{0, 0, 255, AC_SRC_ALPHA});
}
void TPngImage::LoadFromStream(TStream& stream) {
  const std::vector<uint8_t> d = ReadRest(stream);
  TDecodedImage q;
  if (!DecodePng(d.data(), d.size(), false, q)) throw EInvalidGraphic("PNG image is not valid");
  // The same limit as in SetSize, tested before any field is touched, so a refused image leaves
  // the old one in place.
  if (int64_t{q.width} * q.height > (int64_t{1} << 28)) throw EInvalidGraphic("PNG image is too large");
  FHasAlpha = q.hasAlpha;
  FWidth = q.width;
  FHeight = q.height;
  FPixels = std::move(q.pixels);
  Changed();
}
void TPngImage::SaveToStream(TStream& stream) {
  std::vector<uint8_t> bytes;
  if (!EncodePng(FPixels.data(), FWidth, FHeight, FHasAlpha, bytes)) throw EInvalidGraphicOperation("Cannot write the PNG image");
  stream.WriteBuffer(bytes.data(), bytes.size());
}

// ---- TPicture ----

namespace {
struct FileFormat {
  std::string ext;
  std::string description;
  TGraphicClass cls;
};
// The list is created on first call, so registrations from other static initialisers find it ready
// whatever their order. The three built-in formats are there from the start.
std::vector<FileFormat>& FileFormats() {
  static std::vector<FileFormat> list = [] {
    std::vector<FileFormat> l;
    l.push_back({"bmp", "Bitmaps", GraphicClassOf<TBitmap>("TBitmap")});
    l.push_back({"ico", "Icons", GraphicClassOf<TIcon>("TIcon")});
    l.push_back({"png", "Portable Network Graphics", GraphicClassOf<TPngImage>("TPngImage")});
    return l;
  }();
  return list;
}
std::vector<TGraphicClass>& GraphicClasses() {
  static std::vector<TGraphicClass> list;
  return list;
}
// Extensions are compared without the leading dot and in lower case: ".PNG" and "png" are the
// same.
std::string NormalExt(std::string_view ext) {
  if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  return LowerCase(ext);
}
}  // namespace

// Replaces an earlier entry for the extension, so each has one class at most. The new entry goes
// to the front, where lookups by class name meet it first.
void TPicture::RegisterFileFormat(std::string_view extension, std::string_view description, TGraphicClass cls) {
  const std::string e = NormalExt(extension);
  std::erase_if(FileFormats(), [&](const FileFormat& f) { return f.ext == e; });
  FileFormats().insert(FileFormats().begin(), {e, std::string(description), std::move(cls)});
}
void TPicture::UnregisterGraphicClass(std::string_view className) {
  std::erase_if(FileFormats(), [&](const FileFormat& f) { return f.cls.Name == className; });
  std::erase_if(GraphicClasses(), [&](const TGraphicClass& c) { return c.Name == className; });
}
// The pointer leads into the list itself; registering or unregistering a class can make it
// invalid, so use it at once.
const TGraphicClass* TPicture::FindGraphicClassForExtension(std::string_view extension) {
  const std::string e = NormalExt(extension);
  for (const FileFormat& f : FileFormats())
    if (f.ext == e) return &f.cls;
  return nullptr;
}
std::string TPicture::DescriptionForExtension(std::string_view extension) {
  const std::string e = NormalExt(extension);
  for (const FileFormat& f : FileFormats())
    if (f.ext == e) return f.description;
  return {};
}
void TPicture::RegisterClass(TGraphicClass cls) {
  std::erase_if(GraphicClasses(), [&](const TGraphicClass& c) { return c.Name == cls.Name; });
  GraphicClasses().push_back(std::move(cls));
}
// Classes registered by RegisterClass are searched before those known through a file format.
const TGraphicClass* TPicture::FindGraphicClass(std::string_view name) {
  for (const TGraphicClass& c : GraphicClasses())
    if (c.Name == name) return &c;
  for (const FileFormat& f : FileFormats())
    if (f.cls.Name == name) return &f.cls;
  return nullptr;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;
void TPicture::Changed() {
  if (OnChange) OnChange(this);
}
// Takes ownership and hooks the graphic's OnChange, overwriting any handler it had, so that its
// changes arrive as changes of the picture.
void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
  FGraphic = std::move(graphic);
  if (FGraphic) FGraphic->OnChange = [this](::TObject*) { Changed(); };
  Changed();
}
// Copies through the registered class, so the class name the graphic reports must be known here;
// otherwise this raises. The copy is finished before the old graphic is released, so assigning a
// picture to itself works.
void TPicture::SetGraphic(const TGraphic* graphic) {
  if (!graphic) {
    SetGraphic(std::unique_ptr<TGraphic>());
    return;
  }
  const TGraphicClass* cls = FindGraphicClass(graphic->ClassName());
  std::unique_ptr<TGraphic> copy = cls ? cls->Create() : nullptr;
  if (!copy) throw EInvalidGraphic("Cannot copy a graphic of the unregistered class " + graphic->ClassName());
  copy->Assign(graphic);
  SetGraphic(std::move(copy));
}
void TPicture::Assign(const TPersistent* source) {
  if (auto* p = dynamic_cast<const TPicture*>(source)) {
    SetGraphic(p->FGraphic.get());
    return;
  }
  if (auto* g = dynamic_cast<const TGraphic*>(source)) {
    SetGraphic(g);
    return;
  }
  if (!source) {
    SetGraphic(std::unique_ptr<TGraphic>());
    return;
  }
  TPersistent::Assign(source);
}
// Always gives a bitmap: if the picture holds nothing or another kind of graphic, that is dropped,
// not converted, and an empty bitmap takes its place. Icon() does the same for icons.
TBitmap& TPicture::Bitmap() {
  auto* b = dynamic_cast<TBitmap*>(FGraphic.get());
  if (!b) {
    SetGraphic(std::unique_ptr<TGraphic>(new TBitmap()));
    b = static_cast<TBitmap*>(FGraphic.get());
  }
  return *b;
}
TIcon& TPicture::Icon() {
  auto* i = dynamic_cast<TIcon*>(FGraphic.get());
  if (!i) {
    SetGraphic(std::unique_ptr<TGraphic>(new TIcon()));
    i = static_cast<TIcon*>(FGraphic.get());
  }
  return *i;
}
void TPicture::LoadFromFile(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of("/\\");
  // A dot before the last slash belongs to a directory: "a.b/c" has no extension.
  const std::string ext = (dot == std::string::npos || (slash != std::string::npos && dot < slash)) ? "" : path.substr(dot + 1);
  const TGraphicClass* cls = FindGraphicClassForExtension(ext);
  if (!cls) throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
  std::unique_ptr<TGraphic> g = cls->Create();
  g->LoadFromFile(path);
  // The new graphic takes over only after it has loaded, so a failed load leaves the current
  // picture.
  SetGraphic(std::move(g));
}
void TPicture::SaveToFile(const std::string& path) {
  if (FGraphic) FGraphic->SaveToFile(path);
}
void TPicture::DefineProperties(TFiler& filer) {
  filer.DefineBinaryProperty("Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); },
                             FGraphic != nullptr && !FGraphic->Empty());
}
// Counterpart of WriteData: a length byte, the class name, then the graphic's own data. An empty
// name means no graphic. The class must be registered, because its name is all there is to create
// it from.
void TPicture::ReadData(TStream& stream) {
  uint8_t len = 0;
  stream.ReadBuffer(&len, 1);
  std::string name(len, '\0');
  stream.ReadBuffer(name.data(), len);
  if (name.empty()) {
    SetGraphic(std::unique_ptr<TGraphic>());
    return;
  }
  const TGraphicClass* cls = FindGraphicClass(name);
  if (!cls) throw EReadError("Class " + name + " not found");
  std::unique_ptr<TGraphic> g = cls->Create();
  g->ReadData(stream);
  SetGraphic(std::move(g));
}
void TPicture::WriteData(TStream& stream) {
  const std::string name = FGraphic ? FGraphic->ClassName() : std::string();
  // The length has to fit one byte, so a longer class name is cut at 255 characters.
  const uint8_t len = static_cast<uint8_t>(std::min<std::size_t>(name.size(), 255));
  stream.WriteBuffer(&len, 1);
  stream.WriteBuffer(name.data(), len);
  if (FGraphic) FGraphic->WriteData(stream);
}

}  // namespace gui
