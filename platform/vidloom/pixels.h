// Pixel conversions the engine does itself where the general scaler is too slow for live pictures.
#pragma once

#include <cstdint>

namespace vl {

// Packed B, G, R, X pixels (the fourth byte is ignored) to planar 4:2:0 Y, U, V in BT.601 limited range, each
// chroma sample the mean of its 2 x 2 pixels. Width and height must be even.
void bgrxToYuv420p(const uint8_t *src, int srcStride, int width, int height, uint8_t *const dst[3],
                   const int dstStride[3]);

} // namespace vl
