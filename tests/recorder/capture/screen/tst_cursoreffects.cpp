// The cursor effects with the pointer, the buttons and the clock given: the highlight's colour, opacity and
// size; the pressed and released click effects over time (the release lasts exactly one second); the drawn
// ring and the spinning, growing, fading click pictures; a switched-off click option; picture loading.

#include "PictureChecks.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/screen/QCursorEffectPainter.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "tests/recorder/settings/RecorderTestHome.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QtTest>

#include <cmath>

namespace {

constexpr qint64 Ms = 1000; // microseconds
const QPoint Centre(100, 80);

QImage blackPicture()
{
    QImage picture(200, 160, QImage::Format_RGB32);
    picture.fill(Qt::black);
    return picture;
}

// The colour at the given share of its full value, as drawn over black.
QRgb over(const QColor &colour, double share)
{
    return qRgb(int(colour.red() * share + 0.5), int(colour.green() * share + 0.5), int(colour.blue() * share + 0.5));
}

bool near(QRgb a, QRgb b, int tolerance = 3)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

bool isReddish(QRgb c)
{
    return qRed(c) > 100 && qBlue(c) < 60;
}

bool isBluish(QRgb c)
{
    return qBlue(c) > 100 && qRed(c) < 60;
}

} // namespace

class TestCursorEffects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void highlight_data();
    void highlight();
    void releasedClickDrawsTheRingForOneSecond_data();
    void releasedClickDrawsTheRingForOneSecond();
    void clickOptionOffDrawsOnlyTheHighlight();
    void clickPictureSpinsThenGrowsAndFades();
    void picturesLoadPerOptions();

private:
    QRecordAreaInfo *m_options = nullptr;
    QTemporaryDir m_home;
    QTemporaryDir m_res;
};

void TestCursorEffects::initTestCase()
{
    QVERIFY(m_home.isValid() && m_res.isValid());
    useTestHome(m_home.path());
    setRecorderResDir(m_res.path());
    // Click picture 1: red left half, blue right half, so that its turn shows. Highlight picture 1: green.
    QVERIFY(QDir().mkpath(m_res.filePath(QStringLiteral("Cursor/Click"))));
    QVERIFY(QDir().mkpath(m_res.filePath(QStringLiteral("Cursor/Hightlight"))));
    QImage click(48, 48, QImage::Format_ARGB32);
    click.fill(QColor(0, 0, 255));
    QPainter(&click).fillRect(0, 0, 24, 48, QColor(255, 0, 0));
    QVERIFY(click.save(m_res.filePath(QStringLiteral("Cursor/Click/1.png"))));
    QImage highlight(40, 40, QImage::Format_ARGB32);
    highlight.fill(QColor(0, 255, 0));
    QVERIFY(highlight.save(m_res.filePath(QStringLiteral("Cursor/Hightlight/1.png"))));
    m_options = QRecordAreaInfo::getInstance();
}

void TestCursorEffects::init()
{
    for (int option = 1; option <= 4; ++option)
        m_options->setCursorOptionOn(option, false);
    m_options->setHighlightStyle(0);
    m_options->setLeftClickStyle(0);
    m_options->setRightClickStyle(0);
    m_options->setHighlightColor(QColor(252, 202, 0));
    m_options->setCursorOpacity(255);
    m_options->setCursorSize(500);
    for (int option = 2; option <= 4; ++option)
        m_options->setCursorImageIndex(option, 0);
}

void TestCursorEffects::highlight_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("radius"); // 16 x (size / 1000 + 0.5)
    QTest::newRow("default yellow, opaque") << QColor(252, 202, 0) << 255 << 500 << 16.0;
    QTest::newRow("red, half") << QColor(255, 0, 0) << 128 << 500 << 16.0;
    QTest::newRow("blue, quarter, large") << QColor(55, 136, 228) << 64 << 1000 << 24.0;
    QTest::newRow("white, smallest") << QColor(255, 255, 255) << 255 << 0 << 8.0;
}

void TestCursorEffects::highlight()
{
    QFETCH(QColor, colour);
    QFETCH(int, opacity);
    QFETCH(int, size);
    QFETCH(double, radius);
    m_options->setCursorOptionOn(QRecordAreaInfo::Highlight, true);
    m_options->setHighlightColor(colour);
    m_options->setCursorOpacity(opacity);
    m_options->setCursorSize(size);
    QCursorEffectPainter painter;
    painter.loadCursorImages();
    QImage picture = blackPicture();
    painter.drawEffectsAt(picture, Centre.x(), Centre.y(), QCursorEffectPainter::NoButton, 0);
    const QRgb expected = over(colour, opacity / 255.0);
    QVERIFY(near(picture.pixel(Centre), expected));
    QVERIFY(near(picture.pixel(Centre + QPoint(int(radius) - 2, 0)), expected));
    QCOMPARE(picture.pixel(Centre + QPoint(int(radius) + 2, 0)), qRgb(0, 0, 0));
    QCOMPARE(picture.pixel(Centre - QPoint(0, int(radius) + 2)), qRgb(0, 0, 0));
}

void TestCursorEffects::releasedClickDrawsTheRingForOneSecond_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("left") << int(QCursorEffectPainter::LeftButton) << QColor(217, 37, 43);
    QTest::newRow("right") << int(QCursorEffectPainter::RightButton) << QColor(55, 136, 228);
}

void TestCursorEffects::releasedClickDrawsTheRingForOneSecond()
{
    QFETCH(int, button);
    QFETCH(QColor, colour);
    m_options->setCursorOptionOn(QRecordAreaInfo::LeftClick, true);
    m_options->setCursorOptionOn(QRecordAreaInfo::RightClick, true);
    m_options->setLeftClickColor(QColor(217, 37, 43));
    m_options->setRightClickColor(QColor(55, 136, 228));
    QCursorEffectPainter painter;
    painter.loadCursorImages();
    const qint64 press = 5000 * Ms;

    // Held for 300 ms: the drawn-shape style draws nothing while held (no highlight switched on).
    for (qint64 t : {qint64(0), 100 * Ms, 300 * Ms}) {
        QImage picture = blackPicture();
        painter.drawEffectsAt(picture, Centre.x(), Centre.y(), button, press + t);
        QVERIFY(drawnArea(picture).isNull());
    }
    QCOMPARE(painter.clickFrame(), 2);
    QCOMPARE(painter.clickKind(), button);

    // Released: the ring starts at radius 0 and grows to 16 over one second while it fades.
    const qint64 release = press + 310 * Ms;
    QImage picture = blackPicture();
    painter.drawEffectsAt(picture, Centre.x(), Centre.y(), 0, release);
    QVERIFY(drawnArea(picture).isNull());
    QCOMPARE(painter.releaseFrame(), 0);

    picture = blackPicture();
    painter.drawEffectsAt(picture, Centre.x(), Centre.y(), 0, release + 500 * Ms);
    // Radius 8 with a hole of radius 4, at half opacity.
    QVERIFY(near(picture.pixel(Centre + QPoint(6, 0)), over(colour, 0.5)));
    QVERIFY(near(picture.pixel(Centre - QPoint(0, 6)), over(colour, 0.5)));
    QCOMPARE(picture.pixel(Centre), qRgb(0, 0, 0));
    QCOMPARE(picture.pixel(Centre + QPoint(10, 0)), qRgb(0, 0, 0));

    picture = blackPicture();
    painter.drawEffectsAt(picture, Centre.x(), Centre.y(), 0, release + 999999);
    QVERIFY(painter.clickFrame() >= 0); // still running just before the second is over
    painter.drawEffectsAt(picture, Centre.x(), Centre.y(), 0, release + 1000000);
    QCOMPARE(painter.clickFrame(), -1);
    QCOMPARE(painter.releaseFrame(), -1);
    picture = blackPicture();
    painter.drawEffectsAt(picture, Centre.x(), Centre.y(), 0, release + 1100 * Ms);
    QVERIFY(drawnArea(picture).isNull());
}

void TestCursorEffects::clickOptionOffDrawsOnlyTheHighlight()
{
    m_options->setCursorOptionOn(QRecordAreaInfo::Highlight, true);
    m_options->setCursorOptionOn(QRecordAreaInfo::LeftClick, false);
    QCursorEffectPainter painter;
    painter.loadCursorImages();
    const QRgb yellow = over(QColor(252, 202, 0), 1.0);
    for (qint64 t : {qint64(0), 200 * Ms}) {
        QImage picture = blackPicture();
        painter.drawEffectsAt(picture, Centre.x(), Centre.y(), QCursorEffectPainter::LeftButton, t);
        QVERIFY(near(picture.pixel(Centre), yellow));
        QCOMPARE(drawnArea(picture), QRect(Centre - QPoint(16, 16), QSize(33, 33)).intersected(drawnArea(picture)));
    }
    QCOMPARE(painter.clickFrame(), -1);
    QImage picture = blackPicture();
    painter.drawEffectsAt(picture, Centre.x(), Centre.y(), 0, 300 * Ms);
    QCOMPARE(painter.clickFrame(), -1); // no release effect follows
    QVERIFY(near(picture.pixel(Centre), yellow));
}

void TestCursorEffects::clickPictureSpinsThenGrowsAndFades()
{
    m_options->setCursorOptionOn(QRecordAreaInfo::LeftClick, true);
    m_options->setLeftClickStyle(1);
    QCursorEffectPainter painter;
    painter.loadCursorImages();
    const QPoint left = Centre - QPoint(12, 0);
    const QPoint right = Centre + QPoint(12, 0);

    // Held: the picture fitted into 48 x 48, one turn per second.
    QImage picture = blackPicture();
    painter.drawEffectsAt(picture, Centre.x(), Centre.y(), QCursorEffectPainter::LeftButton, 0);
    QCOMPARE(drawnArea(picture), QRect(Centre - QPoint(24, 24), QSize(48, 48)));
    QVERIFY(isReddish(picture.pixel(left)) && isBluish(picture.pixel(right)));
    picture = blackPicture();
    painter.drawEffectsAt(picture, Centre.x(), Centre.y(), QCursorEffectPainter::LeftButton, 500 * Ms);
    QVERIFY(isBluish(picture.pixel(left)) && isReddish(picture.pixel(right))); // half a turn

    // Released after one second (a full turn): it grows from 48 towards 120 pixels and fades.
    picture = blackPicture();
    painter.drawEffectsAt(picture, Centre.x(), Centre.y(), 0, 1000 * Ms);
    QVERIFY(isReddish(picture.pixel(left)) && isBluish(picture.pixel(right)));
    QCOMPARE(drawnArea(picture).width(), 48);
    picture = blackPicture();
    painter.drawEffectsAt(picture, Centre.x(), Centre.y(), 0, 1500 * Ms);
    // n = int((0.5 x 1.5 + 1) x 48) = 84, half a turn further, at half opacity.
    QVERIFY(std::abs(drawnArea(picture).width() - 84) <= 2);
    QVERIFY(near(picture.pixel(Centre + QPoint(30, 0)), qRgb(128, 0, 0), 8));
    QVERIFY(near(picture.pixel(Centre - QPoint(30, 0)), qRgb(0, 0, 128), 8));
}

void TestCursorEffects::picturesLoadPerOptions()
{
    m_options->setCursorOptionOn(QRecordAreaInfo::Highlight, true);
    m_options->setHighlightStyle(1);
    QCursorEffectPainter painter;
    painter.loadCursorImages();
    QImage picture = blackPicture();
    painter.drawEffectsAt(picture, Centre.x(), Centre.y(), 0, 0);
    // Fitted into int(1.0 x 48) = 48 and centred.
    QCOMPARE(drawnArea(picture), QRect(Centre - QPoint(24, 24), QSize(48, 48)));
    QCOMPARE(picture.pixel(Centre), qRgb(0, 255, 0));

    // A picture that does not load keeps the previous one.
    m_options->setCursorImageIndex(QRecordAreaInfo::Highlight, 5);
    painter.loadCursorImages();
    picture = blackPicture();
    painter.drawEffectsAt(picture, Centre.x(), Centre.y(), 0, 0);
    QCOMPARE(picture.pixel(Centre), qRgb(0, 255, 0));

    // Loading at a recording's start ends a click effect still running.
    m_options->setCursorOptionOn(QRecordAreaInfo::LeftClick, true);
    painter.drawEffectsAt(picture, Centre.x(), Centre.y(), QCursorEffectPainter::LeftButton, 0);
    QCOMPARE(painter.clickFrame(), 0);
    painter.loadCursorImages();
    QCOMPARE(painter.clickFrame(), -1);

    // Without a picture (the left click picture was never loaded: its style is 0) the image style draws nothing.
    m_options->setCursorOptionOn(QRecordAreaInfo::Highlight, false);
    m_options->setLeftClickStyle(1);
    picture = blackPicture();
    painter.drawEffectsAt(picture, Centre.x(), Centre.y(), QCursorEffectPainter::LeftButton, 0);
    QVERIFY(drawnArea(picture).isNull());
}

QTEST_MAIN(TestCursorEffects)

#include "tst_cursoreffects.moc"
