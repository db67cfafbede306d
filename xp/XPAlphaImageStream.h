// The alpha image stream: the compressed file format of the library's 32-bit images with an alpha
// channel (the ".img" files and the image resources of the controls).
//
// A zlib stream (deflate at level 9: it begins with the bytes 78 DA) whose content is, little-endian:
// a signed 32-bit count of the bytes that follow (40 + width * 4 * height); a 40-byte bitmap info
// header (biSize 40, width, positive height, planes 1, 32 bits, no compression, image size
// width * 4 * height, the rest 0); then the rows bottom-up without padding, each pixel the bytes blue,
// green, red, alpha with straight (not premultiplied) colour. A reader also takes a longer header
// (the pixels begin biSize bytes after its start) and a count that covers more bytes than the pixels.
//
// In memory the images are 32-bit DIB sections, bottom-up, with premultiplied pixels (each colour
// byte alpha * colour / 255, truncated), ready for per-pixel alpha blending.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gui/Classes.h"

// Largest side and pixel count a stream may declare (256 MB of pixels).
inline constexpr int kMaxAlphaImageSide = 32768;
inline constexpr int64_t kMaxAlphaImagePixels = int64_t{1} << 26;

// Reads one image from the inflated content, positioned at the byte count. The header is checked
// before anything else is read or allocated: biSize at least 40, planes 1, 32 bits, compression 0,
// width and height not negative and within the bounds above, and a count of at least biSize +
// width * 4 * height; otherwise, and when the content ends before the count is read, EReadError
// names what is wrong. A width or height of 0 gives no handle (an empty image) with those sizes.
// EOutOfResources "Out of system resources" when the DIB section cannot be made. On success the
// handle (the caller owns it), the sizes and the premultiplied bottom-up pixels are set; on failure
// nothing is allocated.
void ReadAlphaImageData(gui::TStream& inflated, gui::HBITMAP& handle, int& width, int& height, uint32_t*& pixels);

// Writes the alpha image stream of `width` x `height` premultiplied pixels (bottom-up rows, as in
// memory) through a zlib compressor at level 9. Colour goes back to straight colour by rounding
// (colour * 255 / alpha, at most 255); a pixel of alpha 0 is written as 0, 0, 0, 0.
void WriteAlphaImageStream(gui::TStream& stream, int width, int height, const uint32_t* premultipliedPixels);

// The module whose resources the alpha images and bitmaps of the control library are loaded from:
// the runtime module that holds the control library (libzebrt), into which the build embeds them.
gui::HINSTANCE ControlLibraryResourceModule();
