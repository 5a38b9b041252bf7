// The watermark editor's preview: its size from the recorded area, the three grounds, full screen with the
// design scaled up, redraws held to one per 50 ms tick, and an item painted on the picture.
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/devices/CurrentScreen.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/watermark/QWatermarkPainter.h"
#include "recorder/watermark/QWatermarkViewWgt.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include "../settings/RecorderTestHome.h"

using recorder::QWatermarkViewWgt;

namespace {

// Grey and white 8 px squares, larger than the 528 x 304 tile.
void writeCheckerboard(const QString &resDir)
{
    QDir().mkpath(resDir + "/image/WatermarkDlg");
    QImage board(560, 320, QImage::Format_RGB32);
    QPainter p(&board);
    // The square at (0, 0) is white and its neighbour at (8, 0) is grey, the two pixels that
    // grounds() looks at.
    for (int y = 0; y < board.height(); y += 8)
        for (int x = 0; x < board.width(); x += 8)
            p.fillRect(x, y, 8, 8, ((x + y) / 8) % 2 ? QColor(204, 204, 204) : QColor(Qt::white));
    // The painter has to let go of the picture before it is saved.
    p.end();
    QVERIFY(board.save(resDir + "/image/WatermarkDlg/bg_transparent.png"));
}

} // namespace

// The tests share the settings singleton and the resource directory, so a test that changes either
// puts it back for those that run after it.
class TestWatermarkView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        useTestHome(m_home.path());
        setRecorderResDir(m_home.filePath("res"));
        writeCheckerboard(m_home.filePath("res"));
        // The screen size is what the full screen preview is expected to fill, and the recorded
        // area below has the same shape.
        setCurrentScreenRect(QRect(0, 0, 1920, 1080));
        RecorderSettings *s = RecorderSettings::getInstance();
        s->setRecordMode(RecorderSettings::AreaMode);
        s->areaInfo->setAreaSize(1920, 1080);
    }

    // The preview fits into a box of 530 x 309 and keeps the area's shape. For 1920 x 1080 the
    // width decides: 530 x 1080 / 1920 = 298.1, so 298. For 1080 x 1920 the height does: 309 x
    // 1080 / 1920 = 173.8, so 174.
    void previewTakesTheAreaShape_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("preview");
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize(530, 298);
        QTest::newRow("portrait 1080 x 1920") << QSize(1080, 1920) << QSize(174, 309);
        QTest::newRow("empty area: the whole box") << QSize(0, 0) << QSize(530, 309);
    }
    void previewTakesTheAreaShape()
    {
        QFETCH(QSize, area);
        QFETCH(QSize, preview);
        // Set before the view is created, as the constructor already builds a preview from it.
        RecorderSettings::getInstance()->areaInfo->setAreaSize(area.width(), area.height());
        QWatermarkViewWgt view;
        QCOMPARE(view.previewSize(), preview);
        QCOMPARE(view.painter()->scale(), 1.0);
        RecorderSettings::getInstance()->areaInfo->setAreaSize(1920, 1080);
    }

    void grounds_data()
    {
        // Pixels 0 and 8 lie in neighbouring squares of the checkerboard, so they differ on that
        // ground and match on the two plain ones.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QColor>("at00");
        QTest::addColumn<QColor>("at80");
        QTest::newRow("transparent: checkerboard") << 0 << QColor(Qt::white) << QColor(204, 204, 204);
        QTest::newRow("light") << 1 << QColor(Qt::white) << QColor(Qt::white);
        QTest::newRow("dark") << 2 << QColor(Qt::black) << QColor(Qt::black);
    }
    void grounds()
    {
        QFETCH(int, mode);
        QFETCH(QColor, at00);
        QFETCH(QColor, at80);
        QWatermarkViewWgt view;
        view.setBackgroundMode(mode);
        const QImage img = view.previewImage();
        QCOMPARE(img.pixelColor(0, 0).rgb(), at00.rgb());
        QCOMPARE(img.pixelColor(8, 0).rgb(), at80.rgb());
    }

    void fullScreenScalesTheDesign()
    {
        QWatermarkViewWgt view;
        QCOMPARE(view.previewSize(), QSize(530, 298));
        view.setFullScreen(true);
        QVERIFY(view.isFullScreenPreview());
        QCOMPARE(view.previewSize(), QSize(1920, 1080));
        // The design is laid out for the small preview, so the scale is the ratio of the widths,
        // about 3.62; 1080 / 298 would differ slightly because 298 is rounded.
        QCOMPARE(view.painter()->scale(), 1920.0 / 530);
        // The checkerboard tile repeats: 528 px on it is the tile's own first column again.
        QCOMPARE(view.previewImage().pixelColor(528, 0), view.previewImage().pixelColor(0, 0));
        view.setFullScreen(false);
        QCOMPARE(view.previewSize(), QSize(530, 298));
        QCOMPARE(view.painter()->scale(), 1.0);
    }

    void missingCheckerboardLeavesNoPreview()
    {
        setRecorderResDir(m_home.filePath("nothing-here"));
        QWatermarkViewWgt view;
        // Without the picture for the ground the rebuild reports failure and the preview stays
        // empty, so callers must be ready for an empty size.
        QVERIFY(!view.rebuildPreview(false));
        QVERIFY(view.previewSize().isEmpty());
        setRecorderResDir(m_home.filePath("res"));
    }

    void redrawsOncePerTick()
    {
        TextWatermarkSettings text;
        text.text = "W";
        text.textWidth = 30;
        text.textHeight = 40;
        QWatermarkViewWgt view;
        view.setTextItem(&text);
        // Longer than two ticks, which shows that setting an item does not by itself ask for a
        // redraw.
        QTest::qWait(120);
        QCOMPARE(view.redrawCount(), 0); // nothing asked for
        // No event loop runs between the asks: the 50 ms tick cannot come between them, however slow the machine,
        // and none of them draws at once.
        for (int i = 0; i < 3; ++i)
            view.OnNeedUpdate();
        QCOMPARE(view.redrawCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(view.redrawCount(), 1, 500);
        // Three more ticks pass without another redraw: the one drawing has answered all three
        // requests.
        QTest::qWait(150);
        QCOMPARE(view.redrawCount(), 1);
    }

    void itemIsPaintedOnThePreview()
    {
        TextWatermarkSettings text;
        text.text = "MMM";
        text.fontFamily = "DejaVu Sans";
        text.color = Qt::white;
        text.referenceFontSize = 28;
        text.textWidth = 80;
        text.textHeight = 40;
        text.position = 4;
        QWatermarkViewWgt view;
        // On the dark ground the white text is the only source of bright pixels, so counting them
        // finds the text.
        view.setBackgroundMode(2);
        // The widget gets the size of the preview, so the grabbed picture can be checked with the
        // same coordinates.
        view.resize(530, 298);
        view.setTextItem(&text);
        view.OnNeedUpdate();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.redrawCount() == 1);
        auto whiteIn = [](const QImage &img, const QRect &r) {
            int n = 0;
            // QRect's bottom() and right() are the last row and column inside it, hence the
            // inclusive limits.
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    n += qGray(img.pixel(x, y)) > 128;
            return n;
        };
        // The 80 x 40 text centred on 530 x 298 starts at (530 - 80) / 2 = 225 and (298 - 40) / 2
        // = 129. The corner checked next lies well clear of it and must stay dark.
        QVERIFY(whiteIn(view.previewImage(), QRect(225, 129, 80, 40)) > 50);
        QCOMPARE(whiteIn(view.previewImage(), QRect(0, 0, 100, 100)), 0);
        // What the widget shows is that picture.
        QTRY_VERIFY(whiteIn(view.grab().toImage(), QRect(225, 129, 80, 40)) > 50);
    }
};

QTEST_MAIN(TestWatermarkView)
#include "tst_watermarkview.moc"
