// Private to the windowing layer: the handle tables, window records, native windows, drawing
// contexts and GDI objects, and the Qt types they are built on. Never included outside
// platform/gui/.
#pragma once

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QBackingStore>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <QtGui/QScreen>
#include <QtGui/QTransform>
#include <QtGui/QWindow>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gui/Messages.h"
#include "platform/gui/Winapi.h"

namespace gui::detail {

// ---- Handles ------------------------------------------------------------------------------------
// A handle's value: generation in the upper 32 bits, kind in bits 24-31, slot index + 1 below.
enum class THandleKind : uint32_t { Window = 1, DC, Pen, Brush, Font, Bitmap, Region, Icon, Hook, Monitor, DeferPos };

inline uintptr_t EncodeHandle(THandleKind kind, uint32_t index, uint32_t generation) {
  return (static_cast<uintptr_t>(generation) << 32) | (static_cast<uintptr_t>(kind) << 24) | (index + 1);
}
inline bool DecodeHandle(const void* h, THandleKind kind, uint32_t& index, uint32_t& generation) {
  const auto v = reinterpret_cast<uintptr_t>(h);
  if (((v >> 24) & 0xFF) != static_cast<uintptr_t>(kind) || (v & 0xFFFFFF) == 0) return false;
  index = static_cast<uint32_t>(v & 0xFFFFFF) - 1;
  generation = static_cast<uint32_t>(v >> 32);
  return true;
}
inline THandleKind KindOfHandle(const void* h) {
  return static_cast<THandleKind>((reinterpret_cast<uintptr_t>(h) >> 24) & 0xFF);
}

template <class T>
class THandleTable {
 public:
  explicit THandleTable(THandleKind kind) : FKind(kind) {}
  uintptr_t Add(std::unique_ptr<T> item) {
    uint32_t index;
    if (!FFree.empty()) {
      index = FFree.back();
      FFree.pop_back();
    } else {
      index = static_cast<uint32_t>(FSlots.size());
      FSlots.push_back({});
    }
    Slot& s = FSlots[index];
    s.item = std::move(item);
    ++s.generation;
    ++FLive;
    return EncodeHandle(FKind, index, s.generation);
  }
  T* Get(const void* h) const {
    uint32_t index, gen;
    if (!DecodeHandle(h, FKind, index, gen) || index >= FSlots.size()) return nullptr;
    const Slot& s = FSlots[index];
    return (s.generation == gen) ? s.item.get() : nullptr;
  }
  std::unique_ptr<T> Remove(const void* h) {
    uint32_t index, gen;
    if (!DecodeHandle(h, FKind, index, gen) || index >= FSlots.size()) return nullptr;
    Slot& s = FSlots[index];
    if (s.generation != gen || !s.item) return nullptr;
    ++s.generation;  // the old handle turns stale at once
    FFree.push_back(index);
    --FLive;
    return std::move(s.item);
  }
  int Live() const { return FLive; }

 private:
  struct Slot {
    std::unique_ptr<T> item;
    uint32_t generation = 0;
  };
  THandleKind FKind;
  std::vector<Slot> FSlots;
  std::vector<uint32_t> FFree;
  int FLive = 0;
};

// ---- Pixels -------------------------------------------------------------------------------------

// 32-bit pixels (blue, green, red, alpha in memory), premultiplied; GDI-style drawing writes
// opaque pixels.
struct TSurface {
  uint8_t* bits = nullptr;  // first byte of row 0 (the top row)
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;  // negative for bottom-up memory
  bool mono = false;          // a 1-bit bitmap: writes snap to black or white
  uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(bits + y * stride); }
};

struct GdiBitmap {
  int width = 0, height = 0, bpp = 32;
  bool bottomUp = false;          // memory order of `native` (and of `pixels` for 32 bits)
  bool dibSection = false;        // the caller holds a pointer to the memory
  std::vector<uint8_t> native;    // rows in DIB layout, 4-byte aligned (bpp != 32)
  std::vector<uint8_t> pixels;    // 32-bit pixels
  std::vector<uint32_t> palette;  // 0x00RRGGBB entries for 1, 4 and 8 bits
  bool nativeCurrent = true;
  bool pixelsCurrent = true;
  int selectCount = 0;

  GdiBitmap(int w, int h, int bitCount, bool bottomUpRows);
  int NativeStride() const { return ((width * bpp + 31) / 32) * 4; }
  // The 32-bit pixels for drawing (marks the native rows stale) or for reading.
  TSurface Surface();
  TSurface ReadSurface();
  // The native rows (32 bits: the pixels themselves), current; writable marks the pixels stale.
  uint8_t* NativeBits(bool writable);
  void SyncPixels();
  void SyncNative();
};

struct GdiPen {
  TLogPen log;
  int selectCount = 0;
  bool stock = false;
};
struct GdiBrush {
  TLogBrush log;
  std::vector<uint32_t> pattern;  // pattern brushes: pixels 0x00RRGGBB, top-down
  int patternWidth = 0, patternHeight = 0;
  bool patternMono = false;
  int selectCount = 0;
  bool stock = false;
};
struct GdiFont {
  TLogFont log;
  QFont qfont;
  bool made = false;  // qfont is made from log (needs the application)
  int selectCount = 0;
  bool stock = false;
};
struct GdiRegion {
  QRegion region;
};
struct GdiIcon {
  std::unique_ptr<GdiBitmap> color;  // 32 bits
  std::unique_ptr<GdiBitmap> mask;   // 1 bit, white = transparent
  bool hasAlpha = false;
  TPoint hotspot;
  bool stock = false;
};

GdiBitmap* Bitmap(HGDIOBJ h);
GdiPen* Pen(HGDIOBJ h);
GdiBrush* Brush(HGDIOBJ h);
GdiFont* Font(HGDIOBJ h);
GdiRegion* Region(HGDIOBJ h);
GdiIcon* Icon(HICON h);
HBITMAP AddBitmap(std::unique_ptr<GdiBitmap> b);
HICON AddIcon(std::unique_ptr<GdiIcon> icon);
bool RemoveIcon(HICON h);
uintptr_t AddFontRecord(std::unique_ptr<GdiFont> f);
std::unique_ptr<GdiBitmap> CopyBitmap(const GdiBitmap& b);

// ---- Drawing contexts ---------------------------------------------------------------------------

struct DCState {
  HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr, bitmap = nullptr;
  COLORREF textColor = 0, bkColor = 0xFFFFFF, dcBrushColor = 0xFFFFFF, dcPenColor = 0;
  int bkMode = OPAQUE, rop2 = R2_COPYPEN, stretchMode = BLACKONWHITE, graphicsMode = GM_COMPATIBLE;
  UINT textAlign = 0;
  TPoint windowOrg, viewportOrg, brushOrg, pos;
  QTransform world;
  std::optional<QRegion> clip;  // the application's clip region, device coordinates
  bool antialias = false;
};

enum class DCKind { Memory, Window, Screen };

struct DC {
  DCKind kind = DCKind::Memory;
  DCState st;
  std::vector<DCState> saved;
  HWND hwnd = nullptr;
  bool wholeWindow = false;
  TPoint origin;        // device (0, 0) on the surface
  QRegion visible;      // the system's visible region, surface coordinates
  bool visibleAll = false;  // memory and screen DCs: the whole bitmap

  GdiBitmap* Target() const;
  // The clip in surface coordinates (visible region ∩ application clip).
  QRegion EffectiveClip() const;
  // Logical to device (surface) coordinates.
  QTransform DeviceTransform() const;
  bool IsSimpleTransform() const;  // translation only
  QPoint ToSurface(int x, int y) const;
};

DC* GetDCRecord(HDC h);
HDC NewWindowDC(HWND hwnd, bool wholeWindow, const QRegion& visible, const TPoint& origin);

// Fills the region (surface coordinates, already clipped) with the DC's brush or a given one,
// using a raster operation on pattern and destination (R2_ codes).
void FillRegionWithBrush(DC& dc, const QRegion& area, GdiBrush* brush, int rop2);
// Writes a coverage mask (surface coordinates, alpha 8) in a colour through the clip and ROP2.
void BlendCoverage(DC& dc, const QImage& coverage, QPoint topLeft, COLORREF color, int rop2, bool aliased);
COLORREF ResolveColor(COLORREF c);
QFont MakeQFont(const TLogFont& lf);
std::string MapFontFamily(std::string_view name);

// ---- Windows ------------------------------------------------------------------------------------

class TLayerWindow;

struct NativeWindow {
  std::unique_ptr<TLayerWindow> window;
  std::unique_ptr<QBackingStore> store;
  std::unique_ptr<GdiBitmap> surface;  // the window rectangle, logical pixels
  QRegion dirty;                       // surface coordinates
  bool shownNatively = false;
  bool exposeAwaited = false;  // the first update after showing has waited for the window system
};

struct Window {
  HWND self = nullptr;
  std::string className, text;
  DWORD style = 0, exStyle = 0;
  TWindowProc proc;
  HWND parent = nullptr;  // children only
  HWND owner = nullptr;   // top-level windows only
  std::vector<HWND> children;  // bottom to top
  TRect rect;    // children: parent client coordinates; top-level: screen coordinates
  TRect client;  // client rectangle in window coordinates
  LONG id = 0;
  intptr_t userData = 0;
  HBRUSH classBrush = nullptr;
  std::optional<QRegion> windowRgn;  // window coordinates
  std::unique_ptr<NativeWindow> native;
  bool messageOnly = false;
  bool destroying = false;
  bool created = false;
  std::shared_ptr<struct LayeredState> layered;  // layered top-level windows (Layered.cpp)
};

Window* Win(HWND h);
bool IsTopLevel(const Window& w);
Window* TopLevelOf(Window* w);
// Rectangles in the coordinates of the top-level window's surface.
TRect WindowRectInSurface(const Window& w);
TRect ClientRectInSurface(const Window& w);
// The region a DC of the window may touch (surface coordinates).
QRegion VisibleRegion(const Window& w, bool clientOnly);
void InvalidateSurfaceRegion(Window* top, const QRegion& region);
void FlushNative(Window& top, const QRegion& region);
// The native window of a top-level window (nil before it was first shown).
QWindow* NativeWindowOf(const Window& top);
// The window whose print into a DC is under way (GetWindowDC answers the print DC).
struct PrintContext {
  HWND hwnd;
  HDC dc;
};
extern std::vector<PrintContext> gPrinting;
// The DCs of the paint phase under way (BeginPaint answers them).
extern std::vector<PrintContext> gPaintDC;
// Every visible top-level window's surface composed at its place (virtual-screen coordinates less
// the virtual screen's origin); the screen DC and the tests read it.
std::unique_ptr<GdiBitmap> ComposeScreenBitmap(TRect& virtualScreen);
std::vector<HWND> TopLevelWindowList();

// ---- Queue and pump -----------------------------------------------------------------------------

void PostInput(const TMsg& msg);
// The one table between Qt's keys and the virtual key codes (letters, digits and function keys by
// their ranges); 0 when a key has no code.
int VirtualKeyFromQt(int qtKey, bool keypad);
int QtKeyFromVirtualKey(int vk);
// The layer's private message for native activation changes (wParam 1: the window became Qt's
// focus window, 0: it lost it).
constexpr UINT LM_NATIVEACTIVATE = 0x7F01;
void WakePump();
// Marks a Qt loop of its own (QtWidgets dialogs) as running: the layer's queue is then dispatched
// from Qt's loop through posted events.
class TForeignLoopScope {
 public:
  TForeignLoopScope();
  ~TForeignLoopScope();
  TForeignLoopScope(const TForeignLoopScope&) = delete;
  TForeignLoopScope& operator=(const TForeignLoopScope&) = delete;
};
// Called by native window events: the layer's private message numbers.
constexpr UINT LM_NATIVEGEOMETRY = 0x7F00;  // wParam: x | y << 16 (unused), lParam: w | h << 16
void RunPaintPhase(HWND top);
bool AnyPendingPaint();
uint64_t NowMs();
std::optional<uint64_t> NextTimerDue();
// Dispatches everything pending without waiting (the fake clock's Advance), each message through
// the preprocessor first (the application's OnMessage and key path; true: handled).
void DrainQueue();
using TMessagePreprocessor = std::function<bool(TMsg&)>;
void SetMessagePreprocessor(TMessagePreprocessor preprocessor);
void EnsureApplication();
// Serves platform/'s message-only windows (platform/MessageWindows.h) with the layer's.
void InstallMessageWindows();
// A left press on a control whose DragMode is dmAutomatic starts its drag (installed at start).
void InstallAutomaticDrag();
// Modal loops: the visible, enabled top-level windows other than `except` are disabled meanwhile,
// and enabled again afterwards (those still there).
std::vector<HWND> DisableTaskWindows(HWND except);
void EnableTaskWindows(const std::vector<HWND>& windows);
int ScreenPixelsPerInch();

// ---- Layered windows, the screen overlay and the screen DC (Layered.cpp) -----------------------

// What the native window of a layered top-level window shows for its surface image: the key and
// constant alpha applied, blended over the screen taken under it when nothing composites.
QImage LayeredDisplayImage(Window& top, const QImage& surface);
// Before a top-level window's native window is created, shown or moved.
void PrepareLayeredNative(Window& top, QWindow& native);
void BeforeNativePlacement(Window& top, bool placing);
// True for a layered window that shows the picture of UpdateLayeredWindow (it gets no WM_PAINT).
bool ShowsLayeredPicture(const Window& top);
// The topmost of the layer's top-level windows under a screen point that takes input (windows
// transparent for input are passed over); nil when none.
HWND InputTopLevelAt(TPoint screenPoint);
bool IsTransparentForInput(const Window& top);
// The virtual screen.
TRect VirtualScreenRect();
// The screen DCs share one view of the screen while any exists.
void AcquireScreenView();
GdiBitmap* ScreenViewTarget();
void FlushScreenView();
void ReleaseScreenView();
// Writes the text with its terminator into at most `size` bytes of a caller's buffer, never
// splitting a UTF-8 character; answers the bytes written without the terminator.
std::size_t CopyTextToBuffer(std::string_view text, char* buffer, std::size_t size);

}  // namespace gui::detail
