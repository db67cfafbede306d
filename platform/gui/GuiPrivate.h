// Private to the windowing layer: what its class-library files and its back-end (qt/) share without
// naming the toolkit: the handle tables, bitmaps, pens, brushes and icons as pixels, and the calls
// of the queue, the loop and the screen that the class library makes on the back-end. Never
// included outside platform/gui/. The back-end's own insides are in qt/QtPrivate.h.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/Messages.h"
#include "platform/gui/Winapi.h"

namespace gui {
class TControl;
class TOpenDialog;
class TBrowseFolderDialog;
}  // namespace gui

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
  DWORD extStyle = 0;  // a geometric pen's end and join flags (ExtCreatePen)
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
GdiIcon* Icon(HICON h);
HBITMAP AddBitmap(std::unique_ptr<GdiBitmap> b);
HICON AddIcon(std::unique_ptr<GdiIcon> icon);
bool RemoveIcon(HICON h);
std::unique_ptr<GdiBitmap> CopyBitmap(const GdiBitmap& b);

// ---- Drawing contexts ---------------------------------------------------------------------------

// A DC handle that names a drawing context.
bool IsDCHandle(HDC h);
// A colour of the system colour table (or a palette index) as the RGB value it stands for.
COLORREF ResolveColor(COLORREF c);

// ---- The toolkit (qt/Application.cpp) ------------------------------------------------------------

// Makes the toolkit's application object unless there is one (on the offscreen platform when there
// is no display) and fills the system colour table from the desktop's colours. True when it chose the
// offscreen platform itself because there is no display.
bool StartToolkit();
// The font families the desktop offers (none before StartToolkit).
std::vector<std::string> FontFamilies();
// Whether the family offers outline fonts that scale freely (false for an unknown family).
bool IsScalableFontFamily(const std::string& family);

// ---- The system's file and folder dialogs (qt/FileDialogs.cpp) -----------------------------------

// Run the dialog modally over the owner (nullptr: the active form or the main form) and fill in
// what was chosen; false when it was cancelled.
bool RunFileDialog(TOpenDialog& dialog, HWND owner, bool save);
bool RunFolderDialog(TBrowseFolderDialog& dialog, HWND owner);

// ---- PNG images (qt/PngCodec.cpp) ----------------------------------------------------------------

// 32-bit pixels 0xAARRGGBB, top row first.
struct TDecodedImage {
  int width = 0, height = 0;
  bool hasAlpha = false;
  std::vector<uint32_t> pixels;
};
// The image of PNG bytes, its pixels premultiplied or not; false when the bytes are no PNG image.
bool DecodePng(const uint8_t* data, std::size_t size, bool premultiplied, TDecodedImage& out);
// PNG bytes of the pixels (not premultiplied; without alpha unless hasAlpha); false when they cannot be
// written.
bool EncodePng(const uint32_t* pixels, int width, int height, bool hasAlpha, std::vector<uint8_t>& out);

// ---- Windows ------------------------------------------------------------------------------------

std::vector<HWND> TopLevelWindowList();
// The parent of a child window; nullptr for a top-level window (whatever its owner) and a stale one.
HWND ParentOf(HWND hwnd);
// True while the window's native window is on the screen and exposed (a tracking grab waits for it).
bool IsNativeWindowExposed(HWND hwnd);

// ---- Queue and pump -----------------------------------------------------------------------------

void PostInput(const TMsg& msg);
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
// The control under the pointer (MouseTracking.cpp): mouse moves seen by a mouse hook send
// CM_MOUSELEAVE to the control the pointer left and CM_MOUSEENTER to the one it came over; a
// WM_MOUSELEAVE (the pointer left a native window; lParam: the pointer's screen position) leaves the
// control when the pointer is over none of the layer's windows. A freed control is forgotten.
void InstallMouseTracking();
void PointerLeftWindow(TPoint screenPos);
void ForgetMouseControl(TControl* control);
// Modal loops: the visible, enabled top-level windows other than `except` are disabled meanwhile,
// and enabled again afterwards (those still there).
std::vector<HWND> DisableTaskWindows(HWND except);
void EnableTaskWindows(const std::vector<HWND>& windows);
int ScreenPixelsPerInch();

// ---- The screen: its overlay of layered windows and the screen DC (qt/Layered.cpp) ------------

// The topmost of the layer's top-level windows under a screen point that takes input (windows
// transparent for input are passed over); nil when none.
HWND InputTopLevelAt(TPoint screenPoint);
// The virtual screen.
TRect VirtualScreenRect();
// The screen DCs share one view of the screen while any exists.
void AcquireScreenView();
GdiBitmap* ScreenViewTarget();
// The size of the view's bitmap (the virtual screen's, at least 1 by 1) without composing the
// view; false while no screen DC exists.
bool ScreenViewSize(int& width, int& height);
void FlushScreenView();
void ReleaseScreenView();

}  // namespace gui::detail
