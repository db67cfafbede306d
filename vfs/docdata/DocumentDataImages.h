// The icon and thumbnail companions of favourites and snippets, made from a document view and
// saved as Windows bitmap files beside the link.
//
// Thumbnail: the view's window client area (w × h) is painted into an off-screen bitmap of that
// size, first through the view's IViewPaintTo; when the view lacks it or answers that it did not
// paint, the window and then each visible child window (parents before children, lower windows
// before the ones above them) is painted at its own position and clipped to its own rectangle, by
// WM_PRINT (non-client, client, background) and, when that answers 0, by WM_ERASEBKGND and
// WM_PAINT with the context. The thumbnail (the system preference FavoritesThumbnailSize) is filled
// with red 3, green 2, blue 1 and the picture stretched into it with half-tone stretching at the
// scale min((width - 6) / w, (height - 6) / h), the scaled size rounded half to even, centred with
// offsets rounded toward zero.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Geometry.h"
#include "platform/Handles.h"

struct IServerDocumentView;
namespace gui {
class TBitmap;
}

// The colour a thumbnail is filled with before the view's picture goes in.
inline constexpr uint32_t kThumbnailBackground = 0x010203;  // red 3, green 2, blue 1

// The image of the view's document (its file name and kind) in the bitmap; false when the view has
// no document or the document has no image.
bool MakeViewIcon(IServerDocumentView* view, gui::TBitmap& bitmap);
// The thumbnail of the view in the bitmap (FavoritesThumbnailSize); false when the view has no
// window or its client area is empty.
bool MakeViewThumbnail(IServerDocumentView* view, gui::TBitmap& bitmap);
// The same for a window and an optional painting interface, at a given thumbnail size.
bool MakeWindowThumbnail(HWND window, IServerDocumentView* view, TSize size, gui::TBitmap& bitmap);
// Writes the bitmap as a Windows bitmap file through the atomic replace, its folder made first.
// Raises EDocumentDataError when that fails.
void SaveCompanionBitmap(gui::TBitmap& bitmap, const std::string& path);
