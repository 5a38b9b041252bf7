// The mouse page's live preview and colour swatch: highlight, click rings that grow and fade, the theme arrow.

#include "RecorderTestHome.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/settings/CursorThemeArrow.h"
#include "recorder/app/common/QColorButton.h"
#include "recorder/settings/QCursorPreviewWidget.h"

#include <QPainter>
#include <QtTest>

namespace {

const QColor kBackground(10, 10, 10);

int countColour(const QImage &image, const QColor &colour, int tolerance = 40)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue())
                < tolerance)
                ++n;
        }
    }
    return n;
}

// Distance from the centre of the farthest clearly blue pixel, faded or not.
double blueReach(const QImage &image)
{
    double far = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() - c.red() > 40)
                far = qMax(far, std::hypot(x + 0.5 - image.width() / 2.0, y + 0.5 - image.height() / 2.0));
        }
    }
    return far;
}

} // namespace

class TestCursorPreview : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_res;

private slots:
    void initTestCase()
    {
        // A plain background and one click picture, drawn here.
        QDir().mkpath(m_res.path() + QStringLiteral("/image/SettingDlg"));
        QDir().mkpath(m_res.path() + QStringLiteral("/Cursor/Click"));
        QImage background(100, 100, QImage::Format_ARGB32);
        background.fill(kBackground);
        QVERIFY(background.save(m_res.path() + QStringLiteral("/image/SettingDlg/bg_mouse.png")));
        QImage click(48, 48, QImage::Format_ARGB32);
        click.fill(QColor(0, 255, 0));
        QVERIFY(click.save(m_res.path() + QStringLiteral("/Cursor/Click/1.png")));
        setRecorderResDir(m_res.path());
    }

    void highlightFollowsSizeAndOpacity()
    {
        QCursorPreviewWidget preview;
        preview.resize(100, 100);
        preview.setShowCursor(false);
        preview.setHighlightOn(true);
        preview.setHighlightColor(QColor(255, 0, 0));
        preview.setEffectSize(500); // scale 1: radius 16
        QImage shot = preview.grab().toImage();
        const int full = countColour(shot, QColor(255, 0, 0));
        QVERIFY2(qAbs(full - int(M_PI * 16 * 16)) < 60, qPrintable(QString::number(full)));
        preview.setEffectSize(1000); // scale 1.5: radius 24
        shot = preview.grab().toImage();
        QVERIFY(qAbs(countColour(shot, QColor(255, 0, 0)) - int(M_PI * 24 * 24)) < 90);
        preview.setEffectOpacity(0);
        shot = preview.grab().toImage();
        QCOMPARE(countColour(shot, QColor(255, 0, 0)), 0);
        preview.reset();
        QVERIFY(preview.isShowCursor() && !preview.isHighlightOn());
        QCOMPARE(preview.effectSize(), 500);
    }

    void clickRingGrowsAndFades()
    {
        QCursorPreviewWidget preview;
        preview.resize(100, 100);
        preview.setShowCursor(false);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // Left effect off: a click does nothing.
        QTest::mouseClick(&preview, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QVERIFY(!preview.isAnimating());

        preview.setLeftClickOn(true);
        preview.setLeftClickColor(QColor(0, 0, 255));
        // The ring lives a second of the clock from the release: a click whose later grab came after it, for
        // want of a core, is made again.
        QImage early, later;
        bool inTime = false;
        for (int attempt = 0; attempt < 10 && !inTime; ++attempt) {
            QTRY_VERIFY_WITH_TIMEOUT(!preview.isAnimating(), 3000);
            QTest::mousePress(&preview, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
            QVERIFY(preview.isAnimating());
            QCOMPARE(countColour(preview.grab().toImage(), QColor(0, 0, 255)), 0); // colour mode: nothing while held
            QElapsedTimer sinceRelease;
            sinceRelease.start();
            QTest::mouseRelease(&preview, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
            QTest::qWait(250);
            early = preview.grab().toImage();
            QTest::qWait(400);
            later = preview.grab().toImage();
            inTime = sinceRelease.elapsed() < 950;
        }
        if (!inTime)
            QSKIP("the machine never drew the ring within its second");
        const double r1 = blueReach(early);
        const double r2 = blueReach(later);
        QVERIFY2(r1 > 1 && r2 > r1 && r2 <= 17, qPrintable(QStringLiteral("%1 %2").arg(r1).arg(r2)));
        // Fading: the later ring is paler against the dark background.
        auto strongest = [](const QImage &image) {
            int best = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    best = qMax(best, image.pixelColor(x, y).blue());
            return best;
        };
        QVERIFY(strongest(later) < strongest(early));
        QTRY_VERIFY_WITH_TIMEOUT(!preview.isAnimating(), 3000);
        QCOMPARE(countColour(preview.grab().toImage(), QColor(0, 0, 255)), 0);
        later.save(QStringLiteral("/tmp/recset_preview_ring.png"));
    }

    void switchingTheEffectOffStopsTheFade()
    {
        QCursorPreviewWidget preview;
        preview.resize(100, 100);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        preview.setRightClickOn(true);
        QTest::mouseClick(&preview, Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
        QVERIFY(preview.isAnimating());
        preview.setRightClickOn(false);
        QVERIFY(!preview.isAnimating());
    }

    void pictureTurnsWhileHeld()
    {
        QCursorPreviewWidget preview;
        preview.resize(100, 100);
        preview.setShowCursor(false);
        preview.setLeftClickOn(true);
        preview.setLeftClickColorMode(false);
        preview.setLeftClickPicture(0);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // The picture turns a full turn a second from the press: a grab that came when it was square again (a
        // quarter turn, for want of a core) is made again.
        QImage turned;
        bool offAxis = false;
        for (int attempt = 0; attempt < 10 && !offAxis; ++attempt) {
            if (attempt)
                QTest::mouseRelease(&preview, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
            QElapsedTimer sincePress;
            sincePress.start();
            QTest::mousePress(&preview, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
            QTest::qWait(120);
            const qint64 from = sincePress.elapsed();
            turned = preview.grab().toImage();
            const qint64 to = sincePress.elapsed();
            // Milliseconds past the last quarter turn at the grab's start and end (250 ms a quarter), well off it.
            offAxis = to - from < 200 && from % 250 > 15 && to % 250 < 235 && from / 250 == to / 250;
        }
        if (!offAxis)
            QSKIP("the machine never drew the picture off its axes");
        // A 48-pixel square turned off its axes covers more than 48 columns of the frame.
        int left = 100, right = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (turned.pixelColor(x, y).green() > 200) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
        QVERIFY2(right - left + 1 > 49, qPrintable(QString::number(right - left + 1)));
        QTest::mouseRelease(&preview, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    }

    void arrowComesFromTheTheme()
    {
        QPoint hotSpot(-1, -1);
        const QImage arrow = themeArrowCursor(&hotSpot);
        QVERIFY(!arrow.isNull());
        QVERIFY(hotSpot.x() >= 0 && hotSpot.y() >= 0);
        QCursorPreviewWidget preview;
        preview.resize(100, 100);
        const QImage shot = preview.grab().toImage();
        QVERIFY(countColour(shot, kBackground, 3) < 100 * 100); // something was drawn over the background
        shot.save(QStringLiteral("/tmp/recset_preview_arrow.png"));
    }

    void colourSwatch()
    {
        QColorButton swatch;
        swatch.resize(22, 22);
        swatch.setColor(QColor(1, 200, 3));
        QCOMPARE(swatch.toolTip(), QStringLiteral("#01c803"));
        swatch.setFrameColor(QColor(72, 72, 72));
        swatch.setInset(4);
        const QImage shot = swatch.grab().toImage();
        QCOMPARE(shot.pixelColor(11, 11), QColor(1, 200, 3));
        QCOMPARE(shot.pixelColor(2, 11), QColor(72, 72, 72));
    }
};

QTEST_MAIN(TestCursorPreview)
#include "tst_cursorpreview.moc"
