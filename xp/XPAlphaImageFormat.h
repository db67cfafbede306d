// Packing of the alpha image stream (see xp/XPAlphaImageStream.h for the format) from straight
// 32-bit pixels, without the windowing layer: the build's image generator uses it as well as the
// stream writer of the alpha image classes.
#pragma once

#include <cstdint>
#include <vector>

// The alpha image stream (zlib at level 9 over the byte count, the 40-byte header and the rows) of
// `width` x `height` pixels given bottom-up, each 0xAARRGGBB with straight colour (the bytes blue,
// green, red, alpha in memory). Raises std::runtime_error naming the failure when the sizes are
// negative or too large, or the compressor fails.
std::vector<uint8_t> PackAlphaImageStream(int width, int height, const uint32_t* straightPixels);
