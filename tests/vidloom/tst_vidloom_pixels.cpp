// The engine's own BGRX to YUV 4:2:0 conversion gives the bytes of its fixed-point formula, whichever wide loop the
// processor takes and wherever the narrow tail after it begins: every width up to three of the widest blocks and
// the screen sizes, odd rows and columns, bands of chroma rows, padded and unaligned rows, and extreme bytes.
// Nothing outside the picture's rows and the band is written.
#include "platform/vidloom/pixels.h"

#include <QtTest>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The formula: 15 fractional bits, BT.601 limited range, each chroma sample from its 2 x 2 pixels with an odd
// last row or column standing in for its missing neighbour.
uint8_t lumaOf(const uint8_t *p)
{
    return uint8_t((p[2] * 8414 + p[1] * 16519 + p[0] * 3208 + (16 << 15) + (1 << 14)) >> 15);
}

void reference(const uint8_t *src, int srcStride, int width, int height, int chromaBegin, int chromaEnd,
               uint8_t *const dst[3], const int dstStride[3])
{
    for (int r = chromaBegin; r < chromaEnd; ++r) {
        const int y = 2 * r, yLow = std::min(y + 1, height - 1);
        const uint8_t *a = src + size_t(y) * size_t(srcStride), *b = src + size_t(yLow) * size_t(srcStride);
        for (int x = 0; x < width; ++x) {
            dst[0][size_t(y) * size_t(dstStride[0]) + size_t(x)] = lumaOf(a + 4 * x);
            dst[0][size_t(yLow) * size_t(dstStride[0]) + size_t(x)] = lumaOf(b + 4 * x);
        }
        for (int x = 0; x < width; x += 2) {
            const int x1 = std::min(x + 1, width - 1);
            int sum[3];
            for (int c = 0; c < 3; ++c)
                sum[c] = a[4 * x + c] + a[4 * x1 + c] + b[4 * x + c] + b[4 * x1 + c];
            const int bias = (128 << 17) + (1 << 16);
            dst[1][size_t(r) * size_t(dstStride[1]) + size_t(x / 2)] =
                uint8_t((sum[2] * -4857 + sum[1] * -9535 + sum[0] * 14392 + bias) >> 17);
            dst[2][size_t(r) * size_t(dstStride[2]) + size_t(x / 2)] =
                uint8_t((sum[2] * 14392 + sum[1] * -12051 + sum[0] * -2341 + bias) >> 17);
        }
    }
}

enum Fill { Random, Black, White, AllOnes, Extremes };

} // namespace

class TestVidloomPixels : public QObject {
    Q_OBJECT

private slots:
    void sameBytesAsTheFormula_data()
    {
        QTest::addColumn<QVector<int>>("widths");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("padding"); // bytes after each source row
        QTest::addColumn<int>("misalign"); // bytes the first source row is off a 64-byte boundary
        QTest::addColumn<int>("fill");
        QTest::addColumn<bool>("band"); // the middle chroma rows only
        QVector<int> narrow;
        for (int w = 1; w <= 70; ++w)
            narrow << w;
        const QVector<int> screens{1366, 1918, 1919, 2559, 2560, 2561, 2575};
        QTest::newRow("narrow, random") << narrow << 5 << 0 << 0 << int(Random) << false;
        QTest::newRow("narrow, padded, unaligned, band") << narrow << 7 << 36 << 3 << int(Random) << true;
        QTest::newRow("narrow, all bytes 255") << narrow << 3 << 4 << 1 << int(AllOnes) << false;
        QTest::newRow("narrow, black") << narrow << 2 << 0 << 12 << int(Black) << false;
        QTest::newRow("narrow, white") << narrow << 1 << 0 << 0 << int(White) << false;
        QTest::newRow("narrow, 0 and 255") << narrow << 9 << 8 << 5 << int(Extremes) << true;
        QTest::newRow("screens, random, band") << screens << 11 << 0 << 4 << int(Random) << true;
        QTest::newRow("screens, all bytes 255, padded") << screens << 4 << 256 << 0 << int(AllOnes) << false;
        QTest::newRow("screens, 0 and 255, unaligned") << screens << 3 << 0 << 7 << int(Extremes) << false;
    }

    void sameBytesAsTheFormula()
    {
        QFETCH(QVector<int>, widths);
        QFETCH(int, height);
        QFETCH(int, padding);
        QFETCH(int, misalign);
        QFETCH(int, fill);
        QFETCH(bool, band);
        std::mt19937 random(uint32_t(height * 131 + fill));
        for (const int width : widths) {
            const int stride = width * 4 + padding;
            std::vector<uint8_t> source(size_t(stride) * size_t(height) + 64 + size_t(misalign));
            for (uint8_t &byte : source) {
                switch (Fill(fill)) {
                case Random: byte = uint8_t(random()); break;
                case Black: byte = 0; break;
                case White: byte = 255; break;
                case AllOnes: byte = 255; break;
                case Extremes: byte = random() & 1 ? 255 : 0; break;
                }
            }
            if (fill == White || fill == Black)
                for (size_t i = 3; i < source.size(); i += 4)
                    source[i] = uint8_t(random()); // the fourth byte is no part of the colour
            uint8_t *first = source.data() + (64 - reinterpret_cast<uintptr_t>(source.data()) % 64) % 64 + misalign;
            const int chromaRows = (height + 1) / 2;
            const int begin = band && chromaRows > 2 ? 1 : 0, end = band && chromaRows > 2 ? chromaRows - 1 : chromaRows;
            // Destination rows a little wider than the picture: the bytes beyond it must stay as they were.
            const int dstStride[3] = {width + 3, (width + 1) / 2 + 5, (width + 1) / 2 + 2};
            std::vector<uint8_t> got[3], want[3];
            uint8_t *gotPlanes[3], *wantPlanes[3];
            for (int p = 0; p < 3; ++p) {
                const size_t rows = size_t(p == 0 ? height : chromaRows);
                got[p].assign(size_t(dstStride[p]) * rows, 0xA5);
                want[p] = got[p];
                gotPlanes[p] = got[p].data();
                wantPlanes[p] = want[p].data();
            }
            vl::bgrxToYuv420pRows(first, stride, width, height, begin, end, gotPlanes, dstStride);
            reference(first, stride, width, height, begin, end, wantPlanes, dstStride);
            for (int p = 0; p < 3; ++p) {
                const auto diff = std::mismatch(got[p].begin(), got[p].end(), want[p].begin());
                if (diff.first != got[p].end()) {
                    const int at = int(diff.first - got[p].begin());
                    QFAIL(qPrintable(QString("width %1, plane %2, row %3, column %4: %5, not %6")
                                         .arg(width).arg(p).arg(at / dstStride[p]).arg(at % dstStride[p])
                                         .arg(*diff.first).arg(*diff.second)));
                }
            }
        }
    }
};

QTEST_APPLESS_MAIN(TestVidloomPixels)
#include "tst_vidloom_pixels.moc"
