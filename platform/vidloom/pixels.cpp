/*
 * Converts packed B, G, R, X pictures to planar Y, U, V in integer fixed point, two luma rows and
 * one chroma row at a time. bgrxToYuv420p passes the whole picture to bgrxToYuv420pRows, which
 * takes each row pair through up to three loops: sixteen pixels at a time with AVX2, eight with
 * SSE2, then two in plain C++. The loops share one running column, so each starts where the one
 * before stopped. They use the same coefficients, biases and shifts, so the choice of loop does
 * not show in the output.
 */
#include "platform/vidloom/pixels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VL_PIXELS_AVX2 1
#endif

namespace vl {

namespace {

// Fixed point with 15 fractional bits: 0.299, 0.587, 0.114 and the colour differences, scaled to 219 and 224
// levels of 255. The chroma rows sum to zero, so greys stay grey; black and white land on 16 and 235.
constexpr int kShift = 15;
// The row sums to 28141, so white gives 255 * 28141 + kLumaBias = 7716627, which is 235 after the
// shift. Each coefficient must fit a signed 16-bit lane, because the vector loops multiply with
// madd.
constexpr int kRY = 8414, kGY = 16519, kBY = 3208;
constexpr int kRU = -4857, kGU = -9535, kBU = 14392;
constexpr int kRV = 14392, kGV = -12051, kBV = -2341;
// The offset 16 plus one half, so that the right shift rounds to nearest instead of down.
constexpr int kLumaBias = (16 << kShift) + (1 << (kShift - 1));
// The shift is two bits longer here because it also divides the sum of four pixels by four; the
// rounding half grows with it.
constexpr int kChromaBias = (128 << (kShift + 2)) + (1 << (kShift + 1)); // over a sum of four pixels

// Pure red, bytes 0, 0, 255, gives 255 * 8414 + 540672 = 2686242, which is 81 after the shift.
inline uint8_t lumaOf(const uint8_t *p)
{
    return uint8_t((p[2] * kRY + p[1] * kGY + p[0] * kBY + kLumaBias) >> kShift);
}

// One chroma sample from the 2 x 2 pixels at p and q (the row below); right is the offset of the pixel beside.
void chromaOf(const uint8_t *p, const uint8_t *q, int right, uint8_t *u, uint8_t *v)
{
    // With right == 0 the left pixel is counted twice, so there are still four terms and the shift
    // by kShift + 2 stays a true mean. A sum is at most 1020, and kChromaBias is larger than the
    // most negative product sum, so the shifted value is never negative.
    const int bs = p[0] + p[right] + q[0] + q[right];
    const int gs = p[1] + p[right + 1] + q[1] + q[right + 1];
    const int rs = p[2] + p[right + 2] + q[2] + q[right + 2];
    *u = uint8_t((rs * kRU + gs * kGU + bs * kBU + kChromaBias) >> (kShift + 2));
    *v = uint8_t((rs * kRV + gs * kGV + bs * kBV + kChromaBias) >> (kShift + 2));
}

#if defined(__SSE2__)
// Sums of madd pairs: lanes (0+1, 2+3) of a and of b, as four 32-bit values.
inline __m128i pairSums(__m128i a, __m128i b)
{
    // The casts only relabel the bits. They are needed because the shuffle that picks 32-bit lanes
    // from two registers exists for floats in SSE2; the result is a0+a1, a2+a3, b0+b1, b2+b3.
    const __m128 fa = _mm_castsi128_ps(a), fb = _mm_castsi128_ps(b);
    return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0))),
                         _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1))));
}

// Four pixels' luma (32-bit lanes).
inline __m128i luma4(__m128i pixels, __m128i coefficients, __m128i bias)
{
    const __m128i zero = _mm_setzero_si128();
    // Widened to 16 bits, a pixel is B, G, R, X. madd then leaves B and G in one 32-bit lane and R
    // and X in the next, and pairSums joins the two; the zero coefficient removes X.
    const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(pixels, zero), coefficients);
    const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(pixels, zero), coefficients);
    return _mm_srai_epi32(_mm_add_epi32(pairSums(lo, hi), bias), kShift);
}
#endif

#if defined(VL_PIXELS_AVX2)
// The loop below on two blocks of eight pixels at once, one in each 128-bit half: the same sums in the same
// order, so the same bytes as the narrower loop.
#define VL_AVX2 __attribute__((target("avx2")))

// Works inside each 128-bit half, so the low half holds the sums of the low halves of a and b, and
// the high half those of the high halves. Callers arrange their pixels to suit this.
VL_AVX2 inline __m256i pairSums8(__m256i a, __m256i b)
{
    const __m256 fa = _mm256_castsi256_ps(a), fb = _mm256_castsi256_ps(b);
    return _mm256_add_epi32(_mm256_castps_si256(_mm256_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0))),
                            _mm256_castps_si256(_mm256_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1))));
}

// Unpacking and pair sums both stay within a half, so the eight results come out in the order of
// the eight input pixels.
VL_AVX2 inline __m256i luma8(__m256i pixels, __m256i coefficients, __m256i bias)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi8(pixels, zero), coefficients);
    const __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi8(pixels, zero), coefficients);
    return _mm256_srai_epi32(_mm256_add_epi32(pairSums8(lo, hi), bias), kShift);
}

// An unaligned load, since neither the source pointer nor its stride has to be a multiple of 32.
VL_AVX2 inline __m256i load32(const uint8_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// Converts the first whole sixteens of pixels of a row pair; returns how many pixels it did.
VL_AVX2 int rowPairAvx2(const uint8_t *a, const uint8_t *b, int width, uint8_t *ya, uint8_t *yb, uint8_t *u,
                        uint8_t *v)
{
    // The order follows the bytes in memory, B first, and has to match the channel order after
    // widening.
    const __m256i yCoef = _mm256_setr_epi16(kBY, kGY, kRY, 0, kBY, kGY, kRY, 0, kBY, kGY, kRY, 0, kBY, kGY, kRY, 0);
    const __m256i uCoef = _mm256_setr_epi16(kBU, kGU, kRU, 0, kBU, kGU, kRU, 0, kBU, kGU, kRU, 0, kBU, kGU, kRU, 0);
    const __m256i vCoef = _mm256_setr_epi16(kBV, kGV, kRV, 0, kBV, kGV, kRV, 0, kBV, kGV, kRV, 0, kBV, kGV, kRV, 0);
    const __m256i yBias = _mm256_set1_epi32(kLumaBias);
    const __m256i cBias = _mm256_set1_epi32(kChromaBias);
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    // Each round reads 64 bytes from both rows, so it runs only while sixteen whole pixels remain.
    // A width of 37 stops at x = 32 and leaves five pixels to the caller's loops.
    for (; x + 16 <= width; x += 16) {
        // Halves: pixels x..x+3 and x+8..x+11 (first), x+4..x+7 and x+12..x+15 (second).
        const __m256i al = load32(a + 4 * x), ah = load32(a + 4 * x + 32);
        const __m256i bl = load32(b + 4 * x), bh = load32(b + 4 * x + 32);
        // The later packs join registers half by half. Regrouping the pixels first makes each half
        // come out as eight neighbours, x..x+7 and x+8..x+15, so no reordering is needed before
        // the stores.
        const __m256i a0 = _mm256_permute2x128_si256(al, ah, 0x20), a1 = _mm256_permute2x128_si256(al, ah, 0x31);
        const __m256i b0 = _mm256_permute2x128_si256(bl, bh, 0x20), b1 = _mm256_permute2x128_si256(bl, bh, 0x31);
        const __m256i lumaA = _mm256_packs_epi32(luma8(a0, yCoef, yBias), luma8(a1, yCoef, yBias));
        const __m256i lumaB = _mm256_packs_epi32(luma8(b0, yCoef, yBias), luma8(b1, yCoef, yBias));
        // Packing a register with itself puts the eight wanted bytes at the bottom of each half,
        // where the 8-byte stores take them.
        const __m256i bytesA = _mm256_packus_epi16(lumaA, lumaA), bytesB = _mm256_packus_epi16(lumaB, lumaB);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(ya + x), _mm256_castsi256_si128(bytesA));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(ya + x + 8), _mm256_extracti128_si256(bytesA, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(yb + x), _mm256_castsi256_si128(bytesB));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(yb + x + 8), _mm256_extracti128_si256(bytesB, 1));
        // Adds the two rows channel by channel; 16-bit lanes are ample, as the full 2 x 2 sum
        // reaches only 1020.
        const __m256i s0 = _mm256_add_epi16(_mm256_unpacklo_epi8(a0, zero), _mm256_unpacklo_epi8(b0, zero));
        const __m256i s1 = _mm256_add_epi16(_mm256_unpackhi_epi8(a0, zero), _mm256_unpackhi_epi8(b0, zero));
        const __m256i s2 = _mm256_add_epi16(_mm256_unpacklo_epi8(a1, zero), _mm256_unpacklo_epi8(b1, zero));
        const __m256i s3 = _mm256_add_epi16(_mm256_unpackhi_epi8(a1, zero), _mm256_unpackhi_epi8(b1, zero));
        // s0 holds pixels 0 and 1 and s1 pixels 2 and 3. The low unpack gathers 0 and 2, the high
        // one 1 and 3, so their sum is the pairs 0+1 and 2+3.
        const __m256i q01 = _mm256_add_epi16(_mm256_unpacklo_epi64(s0, s1), _mm256_unpackhi_epi64(s0, s1));
        const __m256i q23 = _mm256_add_epi16(_mm256_unpacklo_epi64(s2, s3), _mm256_unpackhi_epi64(s2, s3));
        const __m256i uu = _mm256_srai_epi32(
            _mm256_add_epi32(pairSums8(_mm256_madd_epi16(q01, uCoef), _mm256_madd_epi16(q23, uCoef)), cBias),
            kShift + 2);
        const __m256i vv = _mm256_srai_epi32(
            _mm256_add_epi32(pairSums8(_mm256_madd_epi16(q01, vCoef), _mm256_madd_epi16(q23, vCoef)), cBias),
            kShift + 2);
        const __m256i uv = _mm256_packus_epi16(_mm256_packs_epi32(uu, vv), zero); // per half: u0..u3 v0..v3
        const __m128i first = _mm256_castsi256_si128(uv), second = _mm256_extracti128_si256(uv, 1);
        const int u0 = _mm_cvtsi128_si32(first), v0 = _mm_cvtsi128_si32(_mm_srli_si128(first, 4));
        const int u1 = _mm_cvtsi128_si32(second), v1 = _mm_cvtsi128_si32(_mm_srli_si128(second, 4));
        // Copies four bytes without asking for alignment. One chroma byte covers two columns,
        // hence x / 2.
        std::memcpy(u + x / 2, &u0, 4);
        std::memcpy(u + x / 2 + 4, &u1, 4);
        std::memcpy(v + x / 2, &v0, 4);
        std::memcpy(v + x / 2 + 4, &v1, 4);
    }
    return x;
}

bool haveAvx2()
{
    // The processor is asked once. Initialisation of a local static is thread-safe, which matters
    // when bands of a picture are converted at once.
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

} // namespace

void bgrxToYuv420pRows(const uint8_t *src, int srcStride, int width, int height, int chromaBegin, int chromaEnd,
                       uint8_t *const dst[3], const int dstStride[3])
{
#if defined(__SSE2__)
    const __m128i yCoef = _mm_setr_epi16(kBY, kGY, kRY, 0, kBY, kGY, kRY, 0);
    const __m128i uCoef = _mm_setr_epi16(kBU, kGU, kRU, 0, kBU, kGU, kRU, 0);
    const __m128i vCoef = _mm_setr_epi16(kBV, kGV, kRV, 0, kBV, kGV, kRV, 0);
    const __m128i yBias = _mm_set1_epi32(kLumaBias);
    const __m128i cBias = _mm_set1_epi32(kChromaBias);
    const __m128i zero = _mm_setzero_si128();
#endif
    // Row r writes luma rows 2r and 2r + 1 and chroma row r only, so calls with separate ranges
    // never write the same row.
    for (int r = chromaBegin; r < chromaEnd; ++r) {
        // An odd last row is its own lower neighbour.
        const int y = 2 * r, yLow = std::min(y + 1, height - 1);
        // Widened before multiplying, so the offset of a large picture does not overflow int.
        const uint8_t *a = src + size_t(y) * size_t(srcStride);
        const uint8_t *b = src + size_t(yLow) * size_t(srcStride);
        uint8_t *ya = dst[0] + size_t(y) * size_t(dstStride[0]);
        // With height 5, r = 2 gives y = yLow = 4: ya and yb are then the same row and receive the
        // same bytes twice.
        uint8_t *yb = dst[0] + size_t(yLow) * size_t(dstStride[0]);
        uint8_t *u = dst[1] + size_t(r) * size_t(dstStride[1]);
        uint8_t *v = dst[2] + size_t(r) * size_t(dstStride[2]);
        int x = 0;
#if defined(VL_PIXELS_AVX2)
        if (haveAvx2())
            x = rowPairAvx2(a, b, width, ya, yb, u, v);
#endif
#if defined(__SSE2__)
        // Takes over at the x where the wider loop stopped, so after AVX2 it runs at most once;
        // without AVX2 it does all whole eights.
        for (; x + 8 <= width; x += 8) {
            const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + 4 * x));
            const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + 4 * x + 16));
            const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + 4 * x));
            const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + 4 * x + 16));
            const __m128i lumaA = _mm_packs_epi32(luma4(a0, yCoef, yBias), luma4(a1, yCoef, yBias));
            const __m128i lumaB = _mm_packs_epi32(luma4(b0, yCoef, yBias), luma4(b1, yCoef, yBias));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(ya + x), _mm_packus_epi16(lumaA, lumaA));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(yb + x), _mm_packus_epi16(lumaB, lumaB));
            // 2 x 2 sums of each channel: the rows added, then each pixel pair.
            const __m128i s0 = _mm_add_epi16(_mm_unpacklo_epi8(a0, zero), _mm_unpacklo_epi8(b0, zero));
            const __m128i s1 = _mm_add_epi16(_mm_unpackhi_epi8(a0, zero), _mm_unpackhi_epi8(b0, zero));
            const __m128i s2 = _mm_add_epi16(_mm_unpacklo_epi8(a1, zero), _mm_unpacklo_epi8(b1, zero));
            const __m128i s3 = _mm_add_epi16(_mm_unpackhi_epi8(a1, zero), _mm_unpackhi_epi8(b1, zero));
            const __m128i q01 = _mm_add_epi16(_mm_unpacklo_epi64(s0, s1), _mm_unpackhi_epi64(s0, s1));
            const __m128i q23 = _mm_add_epi16(_mm_unpacklo_epi64(s2, s3), _mm_unpackhi_epi64(s2, s3));
            const __m128i uu = _mm_srai_epi32(
                _mm_add_epi32(pairSums(_mm_madd_epi16(q01, uCoef), _mm_madd_epi16(q23, uCoef)), cBias), kShift + 2);
            const __m128i vv = _mm_srai_epi32(
                _mm_add_epi32(pairSums(_mm_madd_epi16(q01, vCoef), _mm_madd_epi16(q23, vCoef)), cBias), kShift + 2);
            const __m128i uv = _mm_packus_epi16(_mm_packs_epi32(uu, vv), zero); // u0..u3 v0..v3
            const int uBytes = _mm_cvtsi128_si32(uv);
            const int vBytes = _mm_cvtsi128_si32(_mm_srli_si128(uv, 4));
            std::memcpy(u + x / 2, &uBytes, 4);
            std::memcpy(v + x / 2, &vBytes, 4);
        }
#endif
        // x is even here because the loops above advance by 16 and 8, so pixel pairs stay in step
        // with the chroma columns.
        for (; x < width; x += 2) {
            // An odd last column is its own right neighbour.
            const int right = x + 1 < width ? 4 : 0;
            ya[x] = lumaOf(a + 4 * x);
            yb[x] = lumaOf(b + 4 * x);
            // In an odd last column x + 1 lies outside the picture, so nothing may be written
            // there.
            if (right) {
                ya[x + 1] = lumaOf(a + 4 * x + 4);
                yb[x + 1] = lumaOf(b + 4 * x + 4);
            }
            chromaOf(a + 4 * x, b + 4 * x, right, u + x / 2, v + x / 2);
        }
    }
}

void bgrxToYuv420p(const uint8_t *src, int srcStride, int width, int height, uint8_t *const dst[3],
                   const int dstStride[3])
{
    // Rounded up so that an odd last row gets its own chroma row: height 5 gives three.
    bgrxToYuv420pRows(src, srcStride, width, height, 0, (height + 1) / 2, dst, dstStride);
}

} // namespace vl
