// Colours, fonts, pens, brushes, the canvas and the graphic classes (bitmaps with their own BMP
// codec, icons, PNG images, pictures with their registries of file formats and class names).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/Classes.h"
#include "platform/gui/Winapi.h"

namespace gui {

// ---- Colours ------------------------------------------------------------------------------------

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clScrollBar = clSystemColor | COLOR_SCROLLBAR;
constexpr TColor clBackground = clSystemColor | COLOR_BACKGROUND;
constexpr TColor clActiveCaption = clSystemColor | COLOR_ACTIVECAPTION;
constexpr TColor clInactiveCaption = clSystemColor | COLOR_INACTIVECAPTION;
constexpr TColor clMenu = clSystemColor | COLOR_MENU;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;
constexpr TColor clWindowFrame = clSystemColor | COLOR_WINDOWFRAME;
constexpr TColor clMenuText = clSystemColor | COLOR_MENUTEXT;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clCaptionText = clSystemColor | COLOR_CAPTIONTEXT;
constexpr TColor clActiveBorder = clSystemColor | COLOR_ACTIVEBORDER;
constexpr TColor clInactiveBorder = clSystemColor | COLOR_INACTIVEBORDER;
constexpr TColor clAppWorkSpace = clSystemColor | COLOR_APPWORKSPACE;
constexpr TColor clHighlight = clSystemColor | COLOR_HIGHLIGHT;
constexpr TColor clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT;
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clBtnShadow = clSystemColor | COLOR_BTNSHADOW;
constexpr TColor clGrayText = clSystemColor | COLOR_GRAYTEXT;
constexpr TColor clBtnText = clSystemColor | COLOR_BTNTEXT;
constexpr TColor clInactiveCaptionText = clSystemColor | COLOR_INACTIVECAPTIONTEXT;
constexpr TColor clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT;
constexpr TColor cl3DDkShadow = clSystemColor | COLOR_3DDKSHADOW;
constexpr TColor cl3DLight = clSystemColor | COLOR_3DLIGHT;
constexpr TColor clInfoText = clSystemColor | COLOR_INFOTEXT;
constexpr TColor clInfoBk = clSystemColor | COLOR_INFOBK;
constexpr TColor clHotLight = clSystemColor | COLOR_HOTLIGHT;
constexpr TColor clMenuHighlight = clSystemColor | COLOR_MENUHILIGHT;
constexpr TColor clMenuBar = clSystemColor | COLOR_MENUBAR;

// The RGB value of a colour (system colours through the table the layer fills).
COLORREF ColorToRGBValue(TColor color);

class EInvalidGraphic : public ::Exception {
 public:
  using ::Exception::Exception;
};
class EInvalidGraphicOperation : public ::Exception {
 public:
  using ::Exception::Exception;
};
class EOutOfResources : public ::Exception {
 public:
  using ::Exception::Exception;
};

// ---- Fonts, pens, brushes -----------------------------------------------------------------------

using TFontStyles = uint8_t;
constexpr TFontStyles fsBold = 1;
constexpr TFontStyles fsItalic = 2;
constexpr TFontStyles fsUnderline = 4;
constexpr TFontStyles fsStrikeOut = 8;
enum class TFontPitch { fpDefault, fpVariable, fpFixed };
enum class TFontQuality { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType };

// How a caption too long for its rectangle is shortened: not at all, inside a path (the part from
// its last "\" on is kept), at its end, or at its end after a whole word.
enum class TEllipsisPosition { epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis };
// Where a button's glyph stands beside its caption.
enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TGraphicsObject : public TPersistent {
 public:
  TNotifyEvent OnChange;

 protected:
  void Changed();
};

class TFont : public TGraphicsObject {
 public:
  TFont();
  ~TFont() override;
  std::string ClassName() const override { return "TFont"; }
  void Assign(const TPersistent* source) override;

  // A font handle made from the properties (kept until they change; the font owns it).
  HFONT Handle();
  // Takes the properties of a font handle (the handle stays the caller's).
  void SetHandle(HFONT font);
  const std::string& Name() const { return FName; }
  void SetName(std::string_view name);
  // Points: -MulDiv(Height, 72, PixelsPerInch) when the height is negative.
  int Size() const;
  void SetSize(int points);
  // Pixels: negative for the character height; SetSize sets -MulDiv(Size, PixelsPerInch, 72).
  int Height() const { return FHeight; }
  void SetHeight(int pixels);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles style);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  BYTE Charset() const { return FCharset; }
  void SetCharset(BYTE charset);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch pitch);
  // Escapement in tenths of a degree.
  int Orientation() const { return FOrientation; }
  void SetOrientation(int tenths);
  TFontQuality Quality() const { return FQuality; }
  void SetQuality(TFontQuality q);
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int ppi) { FPixelsPerInch = ppi; }
  TLogFont LogFont() const;

 private:
  void Modified();
  std::string FName = "Tahoma";
  int FHeight;
  TFontStyles FStyle = 0;
  TColor FColor = clWindowText;
  BYTE FCharset = DEFAULT_CHARSET;
  TFontPitch FPitch = TFontPitch::fpDefault;
  int FOrientation = 0;
  TFontQuality FQuality = TFontQuality::fqDefault;
  int FPixelsPerInch;
  HFONT FHandle = nullptr;
};

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TPenMode { pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
                      pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor };
int PenModeToRop2(TPenMode mode);

class TPen : public TGraphicsObject {
 public:
  ~TPen() override;
  std::string ClassName() const override { return "TPen"; }
  void Assign(const TPersistent* source) override;
  HPEN Handle();
  TColor Color() const { return FColor; }
  void SetColor(TColor c);
  int Width() const { return FWidth; }
  void SetWidth(int w);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle s);
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode m);

 private:
  void Modified();
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = TPenStyle::psSolid;
  TPenMode FMode = TPenMode::pmCopy;
  HPEN FHandle = nullptr;
};

enum class TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBitmap;

class TBrush : public TGraphicsObject {
 public:
  TBrush();
  ~TBrush() override;
  std::string ClassName() const override { return "TBrush"; }
  void Assign(const TPersistent* source) override;
  HBRUSH Handle();
  TColor Color() const { return FColor; }
  void SetColor(TColor c);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle s);
  // A pattern bitmap (the brush keeps a copy of its pixels); nil for none.
  TBitmap* Bitmap() const { return FBitmap.get(); }
  void SetBitmap(const TBitmap* bitmap);

 private:
  void Modified();
  TColor FColor = clWhite;
  TBrushStyle FStyle = TBrushStyle::bsSolid;
  std::unique_ptr<TBitmap> FBitmap;
  HBRUSH FHandle = nullptr;
};

// ---- Canvas -------------------------------------------------------------------------------------

class TGraphic;

class TCanvas : public TPersistent {
 public:
  TCanvas();
  ~TCanvas() override;
  std::string ClassName() const override { return "TCanvas"; }

  // The DC, created on demand by the kind of canvas; its pen, brush and font follow the
  // properties.
  HDC Handle();
  void SetHandle(HDC dc);
  bool HandleAllocated() const { return FHandle != nullptr; }
  TFont& Font() { return FFont; }
  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }
  void SetFont(const TFont& font) { FFont.Assign(&font); }
  DWORD CopyMode = SRCCOPY;
  TPoint PenPos();
  void SetPenPos(TPoint p);

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int l, int t, int r, int b);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void RoundRect(int l, int t, int r, int b, int w, int h);
  void Ellipse(int l, int t, int r, int b);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  void Polygon(const std::vector<TPoint>& points);
  void Polyline(const std::vector<TPoint>& points);
  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);
  void DrawFocusRect(const TRect& r);
  TColor Pixel(int x, int y);
  void SetPixel(int x, int y, TColor c);
  void TextOut(int x, int y, std::string_view text);
  void TextRect(const TRect& r, int x, int y, std::string_view text);
  TSize TextExtent(std::string_view text);
  int TextWidth(std::string_view text) { return TextExtent(text).cx; }
  int TextHeight(std::string_view text) { return TextExtent(text).cy; }
  void Draw(int x, int y, TGraphic* graphic);
  void StretchDraw(const TRect& r, TGraphic* graphic);
  void CopyRect(const TRect& dest, TCanvas& canvas, const TRect& source);
  // The clip box in logical coordinates.
  TRect ClipRect();
  // Canvas lock (used while other threads or nested painting share the DC).
  void Lock();
  void Unlock();
  bool TryLock();
  // Deselects the objects (they are selected again on the next drawing).
  void Refresh();
  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  virtual void CreateHandle() {}
  void Changing();
  void Changed();
  // Selects font, pen and brush into the DC when they changed.
  void RequiredState();
  void DeselectHandles();
  // For canvases over a memory DC of their own: selects `previousBitmap` back (when set, then
  // cleared), clears the handle and deletes the DC; nothing without a handle.
  void FreeMemoryDC(HGDIOBJ& previousBitmap);
  HDC FHandle = nullptr;

 private:
  TFont FFont;
  TPen FPen;
  TBrush FBrush;
  HGDIOBJ FOldFont = nullptr, FOldPen = nullptr, FOldBrush = nullptr;
  bool FFontValid = false, FPenValid = false, FBrushValid = false;
  std::recursive_mutex FLock;
};

// ---- Graphics -----------------------------------------------------------------------------------

class TGraphic;
// A graphic class: its name (for stored pictures) and how to make one.
struct TGraphicClass {
  std::string Name;
  std::function<std::unique_ptr<TGraphic>()> Create;
};

class TGraphic : public TPersistent {
 public:
  std::string ClassName() const override { return "TGraphic"; }
  virtual bool Empty() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int w) = 0;
  virtual void SetHeight(int h) = 0;
  virtual void SetSize(int w, int h) {
    SetWidth(w);
    SetHeight(h);
  }
  virtual bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool value);
  virtual void Draw(TCanvas& canvas, const TRect& rect) = 0;
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) = 0;
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path);
  // The stored form behind the class name in a picture (default: the file form).
  virtual void ReadData(TStream& stream) { LoadFromStream(stream); }
  virtual void WriteData(TStream& stream) { SaveToStream(stream); }
  void DefineProperties(TFiler& filer) override;
  bool Modified = false;
  TNotifyEvent OnChange;
  virtual void Changed();

 protected:
  bool FTransparent = false;
};

enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum class TTransparentMode { tmAuto, tmFixed };
enum class TAlphaFormat { afIgnored, afDefined, afPremultiplied };

class TBitmapCanvas;

// A device-independent bitmap of 1 to 32 bits per pixel with its canvas. The stored form (ReadData,
// WriteData) is a 32-bit little-endian byte count followed by a BMP file.
class TBitmap : public TGraphic {
 public:
  TBitmap();
  TBitmap(int width, int height, TPixelFormat format = TPixelFormat::pf32bit);
  ~TBitmap() override;
  std::string ClassName() const override { return "TBitmap"; }
  void Assign(const TPersistent* source) override;

  bool Empty() const override;
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  void SetWidth(int w) override { SetSize(w, FHeight); }
  void SetHeight(int h) override { SetSize(FWidth, h); }
  void SetSize(int w, int h) override;
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat format);
  // The bitmap handle (created when needed; the bitmap keeps owning it).
  HBITMAP Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  // Takes ownership of a bitmap handle.
  void SetHandle(HBITMAP bitmap);
  // Gives up ownership of the handle and empties the bitmap.
  HBITMAP ReleaseHandle();
  TCanvas& Canvas();
  // Row `row` (0 = top) in the pixel format's layout; raises EInvalidGraphicOperation out of range.
  void* ScanLine(int row);
  bool Monochrome() const { return FPixelFormat == TPixelFormat::pf1bit; }
  void SetMonochrome(bool value);
  TAlphaFormat AlphaFormat = TAlphaFormat::afIgnored;
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode mode);
  // tmAuto: the bottom-left pixel's colour; tmFixed: the colour set.
  TColor TransparentColor();
  void SetTransparentColor(TColor color);

  void Draw(TCanvas& canvas, const TRect& rect) override;
  void LoadFromStream(TStream& stream) override;  // a BMP file
  void SaveToStream(TStream& stream) override;
  void ReadData(TStream& stream) override;
  void WriteData(TStream& stream) override;
  void LoadFromResourceName(HINSTANCE instance, std::string_view name);
  void Changed() override;

 protected:
  void FreeCanvasHandle();
  friend class TBitmapCanvas;
  HBITMAP FHandle = nullptr;
  int FWidth = 0, FHeight = 0;
  TPixelFormat FPixelFormat = TPixelFormat::pfDevice;
  TTransparentMode FTransparentMode = TTransparentMode::tmAuto;
  TColor FTransparentColor = clDefault;
  std::unique_ptr<TBitmapCanvas> FCanvas;
};

// Reads a BMP file (BITMAPFILEHEADER + info header + palette + rows) into a new bitmap handle;
// sizes, bit counts and byte counts are checked before anything is read or allocated, and bad data
// raises EInvalidGraphic "Bitmap image is not valid".
HBITMAP ReadBitmapFile(const uint8_t* data, std::size_t size);
// The BMP file of a bitmap handle in its own bit count (32-bit rows keep their fourth byte).
std::vector<uint8_t> WriteBitmapFile(HBITMAP bitmap);
// A DIB (info header + palette + rows, no file header) as in icon files; `maskRows` reads the AND
// mask that follows the colour rows of an icon image.
HBITMAP ReadDib(const uint8_t* data, std::size_t size, bool iconImage, HBITMAP* mask);

class TIcon : public TGraphic {
 public:
  TIcon() = default;
  ~TIcon() override;
  std::string ClassName() const override { return "TIcon"; }
  void Assign(const TPersistent* source) override;
  bool Empty() const override { return FHandle == nullptr; }
  int Width() const override;
  int Height() const override;
  void SetWidth(int w) override { FRequested.cx = w; }
  void SetHeight(int h) override { FRequested.cy = h; }
  // The size an icon file is read at (the closest image of the file).
  void SetSize(int w, int h) override { FRequested = {w, h}; }
  HICON Handle() const { return FHandle; }
  // Takes ownership of an icon handle.
  void SetHandle(HICON icon);
  HICON ReleaseHandle();
  void Draw(TCanvas& canvas, const TRect& rect) override;
  void LoadFromStream(TStream& stream) override;  // an ICO file
  void SaveToStream(TStream& stream) override;

 private:
  HICON FHandle = nullptr;
  TSize FRequested;
};

// A cursor from the bytes of a cursor file (the icon file layout, type 2, each entry holding its
// image's hot spot): the image closest to the system cursor size with its hot spot; raises
// EInvalidGraphic for data that is no cursor file. The caller destroys the cursor.
HCURSOR CreateCursorFromFile(const uint8_t* data, std::size_t size);
// The cursor file embedded under the name in the module, or with a nil instance in the first of
// the resource modules (program first) that holds it; raises EResNotFound when none does.
HCURSOR LoadCursorResource(HINSTANCE instance, std::string_view name);

// A PNG image decoded into straight (not premultiplied) 32-bit pixels.
class TPngImage : public TGraphic {
 public:
  std::string ClassName() const override { return "TPngImage"; }
  void Assign(const TPersistent* source) override;
  bool Empty() const override { return FWidth == 0 || FHeight == 0; }
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  void SetWidth(int w) override { SetSize(w, FHeight); }
  void SetHeight(int h) override { SetSize(FWidth, h); }
  void SetSize(int w, int h) override;
  bool HasAlpha() const { return FHasAlpha; }
  // 0xAARRGGBB, straight alpha.
  uint32_t Pixel(int x, int y) const;
  void SetPixel(int x, int y, uint32_t argb);
  void Draw(TCanvas& canvas, const TRect& rect) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

 private:
  int FWidth = 0, FHeight = 0;
  bool FHasAlpha = false;
  std::vector<uint32_t> FPixels;
};

// A holder of any graphic, with the registries: file formats by extension (LoadFromFile) and
// graphic classes by name (the stored form names its graphic's class).
class TPicture : public TPersistent {
 public:
  TPicture();
  ~TPicture() override;
  std::string ClassName() const override { return "TPicture"; }
  void Assign(const TPersistent* source) override;
  TGraphic* Graphic() const { return FGraphic.get(); }
  void SetGraphic(const TGraphic* graphic);   // a copy
  void SetGraphic(std::unique_ptr<TGraphic> graphic);
  // The graphic as a bitmap (replacing another kind by an empty bitmap), or as an icon.
  TBitmap& Bitmap();
  TIcon& Icon();
  int Width() const { return FGraphic ? FGraphic->Width() : 0; }
  int Height() const { return FGraphic ? FGraphic->Height() : 0; }
  // By the file's extension; raises EInvalidGraphic "Unknown picture file extension (.ext)".
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path);
  void DefineProperties(TFiler& filer) override;
  // Stored form: the class name (a byte count and the name) and the graphic's data.
  void ReadData(TStream& stream);
  void WriteData(TStream& stream);
  TNotifyEvent OnChange;

  static void RegisterFileFormat(std::string_view extension, std::string_view description, TGraphicClass cls);
  static void UnregisterGraphicClass(std::string_view className);
  static const TGraphicClass* FindGraphicClassForExtension(std::string_view extension);
  static std::string DescriptionForExtension(std::string_view extension);
  static void RegisterClass(TGraphicClass cls);
  static const TGraphicClass* FindGraphicClass(std::string_view name);

 private:
  void Changed();
  std::unique_ptr<TGraphic> FGraphic;
};

template <class T>
TGraphicClass GraphicClassOf(std::string name) {
  return TGraphicClass{std::move(name), [] { return std::unique_ptr<TGraphic>(new T()); }};
}

// Copies the 32-bit pixels (blue, green, red, fourth byte) of a bitmap handle.
struct TPixels32 {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;  // top-down
};
TPixels32 ReadPixels(HBITMAP bitmap);

}  // namespace gui
