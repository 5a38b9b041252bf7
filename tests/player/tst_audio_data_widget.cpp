// The level display: bars from sound blocks, peaks, the level meter, and what it paints.
#include "player/QBaseAudioDataWidget.h"

#include <QImage>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <vector>

Q_DECLARE_METATYPE(AudioDataStyle)

class TestAudioDataWidget : public QObject {
    Q_OBJECT

private slots:
    void barsOfABlock_data();
    void barsOfABlock();
    void layoutCountsBarsAndRows_data();
    void layoutCountsBarsAndRows();
    void blocksDriveBarsAndPeaks();
    void levelMeterSmoothsAndSizes_data();
    void levelMeterSmoothsAndSizes();
    void lineStyleHasNoGaps();
    void paintsSegmentedBars();
    void paintsTheLevelMeter();
};

namespace {

// An engine sound block: rate figure (2 x rate) at byte 24, byte count at 40, values from 44.
std::vector<unsigned char> block(const QVector<quint16> &values, int rate = 8000)
{
    std::vector<unsigned char> b(44 + 2 * size_t(values.size()), 0);
    qToLittleEndian<quint32>(quint32(2 * rate), &b[24]);
    qToLittleEndian<quint32>(quint32(2 * values.size()), &b[40]);
    for (int i = 0; i < values.size(); ++i)
        qToLittleEndian<quint16>(values[i], &b[44 + 2 * size_t(i)]);
    return b;
}

bool feed(QBaseAudioDataWidget &w, std::vector<unsigned char> b, int rate = 8000)
{
    return w.setAudioData(b.data(), rate);
}

AudioDataStyle barStyle(int barWidth, int segmentHeight, int barGap, int segmentGap)
{
    AudioDataStyle s;
    s.mode = 1;
    s.barWidth = barWidth;
    s.segmentHeight = segmentHeight;
    s.barGap = barGap;
    s.segmentGap = segmentGap;
    return s;
}

QString shot(const QString &name)
{
    return QString("/tmp/player_shots/%1.png").arg(name);
}

} // namespace

void TestAudioDataWidget::barsOfABlock_data()
{
    QTest::addColumn<QVector<int>>("values");
    QTest::addColumn<int>("bars");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("flat");
    QTest::addColumn<QVector<int>>("expected");
    QTest::addColumn<bool>("result");
    // Means of equal ranges, scaled to the rows by >> 16.
    QTest::newRow("means") << QVector<int>{100, 300, 1000, 3000} << 2 << 0 << false << QVector<int>{200, 2000} << false;
    QTest::newRow("scaled to rows") << QVector<int>{65535, 32768, 0, 0} << 2 << 10 << false << QVector<int>{7, 0}
                                    << false;
    // More bars than values: empty ranges take the value at their start.
    QTest::newRow("more bars than values") << QVector<int>{10, 20} << 5 << 0 << false
                                           << QVector<int>{10, 10, 10, 20, 20} << false;
    QTest::newRow("silent block") << QVector<int>{0, 0, 0, 0, 0, 0} << 3 << 8 << false << QVector<int>{0, 0, 0}
                                  << true;
    // Scaled to nothing is still sound: silence is judged on the means.
    QTest::newRow("quiet, not silent") << QVector<int>{1, 1} << 1 << 4 << false << QVector<int>{0} << false;
    QTest::newRow("flat") << QVector<int>{500, 505, 490, 510} << 2 << 0 << true << QVector<int>{502, 500} << true;
    QTest::newRow("not flat") << QVector<int>{500, 505, 489} << 1 << 0 << true << QVector<int>{498} << false;
    QTest::newRow("no values") << QVector<int>{} << 3 << 8 << false << QVector<int>{0, 0, 0} << true;
}

void TestAudioDataWidget::barsOfABlock()
{
    QFETCH(QVector<int>, values);
    QFETCH(int, bars);
    QFETCH(int, rows);
    QFETCH(bool, flat);
    QFETCH(QVector<int>, expected);
    QFETCH(bool, result);
    QVector<quint16> v;
    for (int x : values)
        v << quint16(x);
    QVector<int> out(bars, -1);
    QCOMPARE(QBaseAudioDataWidget::computeBars(v.constData(), v.size(), out.data(), bars, rows, flat), result);
    QCOMPARE(out, expected);
}

void TestAudioDataWidget::layoutCountsBarsAndRows_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<AudioDataStyle>("style");
    QTest::addColumn<int>("bars");
    QTest::addColumn<int>("rows");
    QTest::newRow("gaps") << QSize(100, 50) << barStyle(4, 3, 2, 1) << 17 << 12;
    QTest::newRow("narrower than a bar") << QSize(3, 50) << barStyle(4, 3, 0, 0) << 0 << 16;
    // Sizes that would divide by zero draw nothing.
    QTest::newRow("no bar width") << QSize(100, 50) << barStyle(0, 3, 0, 0) << 0 << 16;
    QTest::newRow("no segment height") << QSize(100, 50) << barStyle(4, 0, 2, 0) << 17 << 0;
}

void TestAudioDataWidget::layoutCountsBarsAndRows()
{
    QFETCH(QSize, size);
    QFETCH(AudioDataStyle, style);
    QBaseAudioDataWidget w;
    w.setDataStyle(style);
    w.resize(size);
    w.show();
    QTEST(w.barCount(), "bars");
    QTEST(w.rowCount(), "rows");
    QCOMPARE(w.bars().size(), w.barCount());
    // A block of full scale fills every bar to the top, whatever the sizes.
    QVector<quint16> loud(64, 65535);
    feed(w, block(loud));
    for (int b : w.bars())
        QCOMPARE(b, w.rowCount() > 0 ? (65535 * w.rowCount()) >> 16 : 65535);
}

void TestAudioDataWidget::blocksDriveBarsAndPeaks()
{
    QBaseAudioDataWidget w;
    AudioDataStyle s = barStyle(5, 4, 0, 2);
    s.peakHold = true;
    w.setDataStyle(s);
    w.resize(10, 60); // 2 bars, 10 rows
    w.show();
    QCOMPARE(w.barCount(), 2);
    QCOMPARE(w.rowCount(), 10);

    // Rates from 16 000 on use only the first n x 16 000 / rate values: here the loud first half.
    QVector<quint16> half(8, 0);
    for (int i = 0; i < 4; ++i)
        half[i] = 65535;
    QVERIFY(!feed(w, block(half), 32000));
    QCOMPARE(w.bars(), (QVector<int>{9, 9}));
    QCOMPARE(w.peaks(), (QVector<int>{9 * 6 - 2, 9 * 6 - 2}));
    // Silence: bars drop to 0 at once, the peaks fall one pixel per block.
    QVERIFY(feed(w, block(QVector<quint16>(8, 0))));
    QCOMPARE(w.bars(), (QVector<int>{0, 0}));
    QCOMPARE(w.peaks(), (QVector<int>{51, 51}));
    QVERIFY(feed(w, block(QVector<quint16>(8, 0))));
    QCOMPARE(w.peaks(), (QVector<int>{50, 50}));
    // With gravity they fall faster and faster: 1/8, 4/8, 9/8, 16/8 ... pixels.
    s.peakGravity = 1;
    w.setDataStyle(s);
    w.resize(10, 61); // a new layout starts the peaks over
    QCOMPARE(w.peaks(), (QVector<int>{0, 0}));
    feed(w, block(QVector<quint16>(8, 65535)));
    QCOMPARE(w.peaks(), (QVector<int>{52, 52}));
    QList<int> fallen;
    for (int i = 0; i < 4; ++i) {
        feed(w, block(QVector<quint16>(8, 0)));
        fallen << w.peaks()[0];
    }
    QCOMPARE(fallen, (QList<int>{52, 52, 51, 49}));
    // No block clears the display and the peaks.
    QVERIFY(w.setAudioData(nullptr, 0));
    QVERIFY(!w.hasData());
    QCOMPARE(w.peaks(), (QVector<int>{0, 0}));
}

void TestAudioDataWidget::levelMeterSmoothsAndSizes_data()
{
    QTest::addColumn<double>("cornerRadius");
    QTest::addColumn<int>("logBase");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("width");
    // levelExtent(step, 80, 3) = floor(|ln(step / 40 x 1.5) / ln 3| x 80), plus 6 x (gap + width + 2).
    QTest::newRow("radius 2") << 2.0 << 3 << 4 << int(std::floor(std::fabs(std::log(4 / 40.0 * 1.5) / std::log(3.0)) * 80)) + 6 * (0 + 3 + 2);
    QTest::newRow("radius -1: twice the bar") << -1.0 << 3 << 6 << int(std::floor(std::fabs(std::log(6 / 40.0 * 1.5) / std::log(3.0)) * 80)) + 6 * (0 + 3 + 2);
    // A step of 0 or a base of 1 has no profile: no meter instead of a division by zero.
    QTest::newRow("step 0 (radius under half a pixel)") << 0.2 << 3 << 0 << 0;
    QTest::newRow("base 1") << 2.0 << 1 << 4 << 0;
}

void TestAudioDataWidget::levelMeterSmoothsAndSizes()
{
    QFETCH(double, cornerRadius);
    QFETCH(int, logBase);
    AudioDataStyle s;
    s.mode = 3;
    s.barWidth = 3;
    s.cornerRadius = cornerRadius;
    s.logBase = logBase;
    QBaseAudioDataWidget w;
    w.setDataStyle(s);
    QTEST(w.levelStep(), "step");
    QTEST(w.levelWidth(), "width");

    // v = floor(sqrt(mean) x 100); level = floor(0.8 level + 0.2 v).
    w.resize(300, 100);
    // 0.2 is the double nearest to 1 - 0.8, just below 0.2.
    QVERIFY(!feed(w, block(QVector<quint16>(10, 10000))));
    QCOMPARE(w.level(), 1999u);
    QVERIFY(!feed(w, block(QVector<quint16>(10, 10000))));
    QCOMPARE(w.level(), 3599u);
    QVERIFY(feed(w, block(QVector<quint16>(10, 0))));
    QCOMPARE(w.level(), 2879u);
    // A block without values is silence.
    QVERIFY(feed(w, block(QVector<quint16>())));
    QCOMPARE(w.level(), 2303u);
}

void TestAudioDataWidget::lineStyleHasNoGaps()
{
    AudioDataStyle s = barStyle(2, 2, 3, 4);
    s.mode = 2;
    const AudioDataStyle copy = s;
    QCOMPARE(copy.barGap, 0);
    QCOMPARE(copy.segmentGap, 0);
    QCOMPARE(copy.barWidth, 2);
    // The line tests for a flat block rather than for silence.
    QBaseAudioDataWidget w;
    w.setDataStyle(s);
    w.resize(20, 20);
    w.show();
    QCOMPARE(w.barCount(), 10);
    QVERIFY(feed(w, block(QVector<quint16>(20, 30000))));
    QVERIFY(!feed(w, block(QVector<quint16>{30000, 0})));
}

void TestAudioDataWidget::paintsSegmentedBars()
{
    QBaseAudioDataWidget w;
    AudioDataStyle s = barStyle(6, 4, 2, 2);
    s.barColor = QColor(0, 200, 0);
    s.peakHold = true;
    s.peakColor = QColor(255, 0, 0);
    w.setDataStyle(s);
    w.setBackgroundColor(Qt::black);
    w.resize(80, 60); // 10 bars, 10 rows
    w.show();
    // Rising values: bar i gets (i + 1) / 10 of full scale.
    QVector<quint16> v;
    for (int i = 0; i < 10; ++i)
        v << quint16(6553 * (i + 1));
    feed(w, block(v));
    const QImage img = w.grab().toImage();
    img.save(shot("level_bars"));
    for (int i = 0; i < 10; ++i) {
        const int bar = w.bars()[i];
        QCOMPARE(bar, (6553 * (i + 1) * 10) >> 16);
        const int x = i * 8 + 3;
        // Lit segments from the bottom up to the bar's height, dark above it.
        for (int j = 0; j < 10; ++j) {
            const int y = 60 - j * 6 - 2;
            const QColor c = img.pixelColor(x, y);
            if (j < bar)
                QVERIFY2(c.green() > 150 && c.red() < 50, qPrintable(QString("bar %1 row %2").arg(i).arg(j)));
            else
                QVERIFY2(c.green() < 50, qPrintable(QString("bar %1 row %2").arg(i).arg(j)));
        }
        // The peak mark sits just over the top of the bar.
        QCOMPARE(w.peaks()[i], bar > 0 ? bar * 6 - 2 : 0);
        if (bar > 0)
            QCOMPARE(img.pixelColor(x, 60 - w.peaks()[i] - 1), QColor(255, 0, 0));
    }
}

void TestAudioDataWidget::paintsTheLevelMeter()
{
    QBaseAudioDataWidget w;
    AudioDataStyle s;
    s.mode = 3;
    s.barWidth = 2;
    s.barGap = 3; // bars every 4 pixels: 2 lit, 2 dark
    s.cornerRadius = -1;
    s.levelEdgeColor = QColor(0, 0, 255);
    s.levelCenterColor = QColor(255, 255, 255);
    w.setDataStyle(s);
    w.setBackgroundColor(Qt::black);
    w.resize(400, 120);
    w.show();
    // Level 0: no bars at all.
    feed(w, block(QVector<quint16>(10, 0)));
    QImage img = w.grab().toImage();
    int lit = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            lit += qBlue(img.pixel(x, y)) > 40;
    QCOMPARE(lit, 0);

    // Full level: the tallest bar in the middle, white, bluer and shorter toward the ends.
    for (int i = 0; i < 40; ++i)
        feed(w, block(QVector<quint16>(10, 40000)));
    QVERIFY(w.level() >= 15000);
    img = w.grab().toImage();
    img.save(shot("level_meter"));
    const int cx = 200, cy = 60;
    const QColor centre = img.pixelColor(cx, cy);
    QVERIFY2(centre.red() > 200 && centre.blue() > 200, qPrintable(centre.name()));
    auto heightAt = [&](int x) {
        int h = 0;
        for (int y = 0; y < img.height(); ++y)
            h += qBlue(img.pixel(x, y)) > 60;
        return h;
    };
    const int middle = heightAt(cx);
    QVERIFY2(middle >= 70 && middle <= 82, qPrintable(QString::number(middle)));
    // Further out the bars shrink; find lit columns left of the centre.
    int lastLit = -1;
    for (int x = cx; x >= 0; --x)
        if (heightAt(x) > 0)
            lastLit = x;
    QVERIFY(lastLit > 0 && lastLit < cx - 40);
    QVERIFY2(heightAt(lastLit) < middle / 2, qPrintable(QString::number(heightAt(lastLit))));
    const QColor edge = img.pixelColor(lastLit + 1, cy);
    QVERIFY2(edge.blue() > edge.red() + 40, qPrintable(edge.name()));
    // Between the bars the background shows.
    QCOMPARE(img.pixelColor(cx + 2, cy), QColor(Qt::black));
}

QTEST_MAIN(TestAudioDataWidget)
#include "tst_audio_data_widget.moc"
