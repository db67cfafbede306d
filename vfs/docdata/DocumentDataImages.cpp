/*
 * Turns a document view into two small bitmaps, its document's image and a scaled picture of its
 * window, and writes such bitmaps to disk. The thumbnail path goes from the view to its window,
 * paints the client area off screen through the view's own painter or else window by window, and
 * shrinks the result into the caller's bitmap. The makers answer false when there is nothing to
 * draw; saving is a separate call.
 */
#include "vfs/docdata/DocumentDataImages.h"

#include <algorithm>
#include <vector>

#include "base/RT_Numbers.h"
#include "common/RT_ClientServerInterface.h"
#include "common/RT_DocumentImages.h"
#include "common/rt_FileUtil.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Messages.h"
#include "preferences/SystemPreferences.h"
#include "vfs/docdata/DocumentDataDisk.h"
#include "vfs/docdata/DocumentDataItems.h"

using namespace gui;

namespace {

// The visible children of a window, the lowest in z-order first.
std::vector<HWND> ChildrenBottomUp(HWND window) {
  std::vector<HWND> children;
  // GW_CHILD starts at the topmost child and GW_HWNDNEXT goes down, so the list is reversed
  // afterwards to let higher siblings paint over lower ones.
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (IsWindowVisible(child)) children.push_back(child);
  std::reverse(children.begin(), children.end());
  return children;
}

// Paints one window into the context at its place relative to the root's client area.
void PrintWindowAt(HWND root, HWND window, HDC dc) {
  TRect bounds;
  GetWindowRect(window, bounds);
  TPoint origin = bounds.TopLeft();
  // For the root itself the result is negative when it has a border: a border of 2 gives (-2, -2),
  // so the frame falls outside the picture.
  ScreenToClient(root, origin);
  const int saved = SaveDC(dc);
  SetViewportOrgEx(dc, origin.X, origin.Y, nullptr);
  // The clip is given relative to the origin just set, so the order of these two calls matters.
  IntersectClipRect(dc, 0, 0, bounds.Width(), bounds.Height());
  const WPARAM target = reinterpret_cast<WPARAM>(dc);
  // PRF_CHILDREN is left out because PrintWindowTree paints the children itself.
  if (SendMessage(window, WM_PRINT, target, PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND) == 0) {
    // The window's own client area starts behind its border.
    TRect client;
    GetClientRect(window, client);
    TPoint clientOrigin{0, 0};
    ClientToScreen(window, clientOrigin);
    ScreenToClient(root, clientOrigin);
    SetViewportOrgEx(dc, clientOrigin.X, clientOrigin.Y, nullptr);
    SendMessage(window, WM_ERASEBKGND, target, 0);
    SendMessage(window, WM_PAINT, target, 0);
  }
  RestoreDC(dc, saved);
}

// The window and all its visible descendants, parents first.
void PrintWindowTree(HWND root, HWND window, HDC dc) {
  PrintWindowAt(root, window, dc);
  for (HWND child : ChildrenBottomUp(window)) PrintWindowTree(root, child, dc);
}

}  // namespace

bool MakeViewIcon(IServerDocumentView* view, gui::TBitmap& bitmap) {
  if (!view) return false;
  ComPtr<IServerDocument> document;
  if (Failed(view->GetOwnerDocument(document.Put())) || !document) return false;
  std::string fileName, kind;
  OleCheck(document->GetFileName(fileName));
  OleCheck(document->GetKind(kind));
  GetDocumentImageBitmap(fileName, kind, bitmap);
  return !bitmap.Empty();
}

bool MakeViewThumbnail(IServerDocumentView* view, gui::TBitmap& bitmap) {
  if (!view) return false;
  HWND window = nullptr;
  if (Failed(view->GetHandle(window)) || !window || !IsWindow(window)) return false;
  return MakeWindowThumbnail(window, view, GetSystemPreferences().FavoritesThumbnailSize, bitmap);
}

bool MakeWindowThumbnail(HWND window, IServerDocumentView* view, TSize size, gui::TBitmap& bitmap) {
  TRect client;
  if (!window || !GetClientRect(window, client)) return false;
  const int w = client.Width(), h = client.Height();
  if (w <= 0 || h <= 0 || size.cx <= 0 || size.cy <= 0) return false;

  gui::TBitmap picture(w, h, gui::TPixelFormat::pf24bit);
  HDC pictureDC = picture.Canvas().Handle();
  bool painted = false;
  ComPtr<IViewPaintTo> painter;
  // A painter that fails after setting the flag still counts as not having painted.
  if (view && Supports(view, painter) && Failed(painter->PaintTo(pictureDC, painted))) painted = false;
  if (!painted) PrintWindowTree(window, window, pictureDC);

  // A client area of 800 x 600 in a 106 x 86 thumbnail gives min(100/800, 80/600) = 0.125, so 100
  // x 75 pixels at offset (3, 5). A thumbnail side below 6 makes the scale negative, which the max
  // below turns into size 0.
  const double scale = std::min(static_cast<double>(size.cx - 6) / w, static_cast<double>(size.cy - 6) / h);
  const int scaledW = static_cast<int>(RoundHalfEven(std::max(0.0, w * scale)));
  const int scaledH = static_cast<int>(RoundHalfEven(std::max(0.0, h * scale)));
  bitmap.SetPixelFormat(gui::TPixelFormat::pf24bit);
  bitmap.SetSize(size.cx, size.cy);
  gui::TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().SetColor(static_cast<gui::TColor>(kThumbnailBackground));
  canvas.FillRect(TRect{0, 0, size.cx, size.cy});
  HDC thumbDC = canvas.Handle();
  const int oldMode = SetStretchBltMode(thumbDC, HALFTONE);
  StretchBlt(thumbDC, (size.cx - scaledW) / 2, (size.cy - scaledH) / 2, scaledW, scaledH, pictureDC, 0, 0, w, h, SRCCOPY);
  SetStretchBltMode(thumbDC, oldMode);
  return true;
}

void SaveCompanionBitmap(gui::TBitmap& bitmap, const std::string& path) {
  // The folder must exist first, because ReplaceFile puts its temporary file beside the target.
  docdata::ForceFolder(ExtractFilePath(path));
  const std::vector<uint8_t> bytes = gui::WriteBitmapFile(bitmap.Handle());
  docdata::ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
