// Pixel conversions the engine does itself where the general scaler is too slow for live pictures.
#pragma once

#include <cstdint>

namespace vl {

// Packed B, G, R, X pixels (the fourth byte is ignored) to planar 4:2:0 Y, U, V in BT.601 limited range, as the
// general scaler writes it, each chroma sample the mean of its 2 x 2 pixels (an odd last row or column stands in
// for its missing neighbour).
void bgrxToYuv420p(const uint8_t *src, int srcStride, int width, int height, uint8_t *const dst[3],
                   const int dstStride[3]);
// The same for the chroma rows [chromaBegin, chromaEnd) only (the luma rows 2 * chromaBegin on), so that bands of
// one picture can be converted at once.
void bgrxToYuv420pRows(const uint8_t *src, int srcStride, int width, int height, int chromaBegin, int chromaEnd,
                       uint8_t *const dst[3], const int dstStride[3]);

} // namespace vl
