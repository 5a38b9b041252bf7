// Fitting a picture size into a rectangle: centring, the side that fills, rounding and products beyond int.

#include "recorder/capture/devices/FitSizeInRect.h"

#include <QtTest>

// Feeds each row of fit_data through one fitSizeInRect call in fit, so a new case needs only a
// row: bounding rectangle, picture size, exact expected rectangle.
class TestFitSizeInRect : public QObject
{
    Q_OBJECT

private slots:
    void fit_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("expected");
        // 50 * 16 / 9 = 88.9 rounds up to 89; the spare 11 pixels halve to a left margin of 5.
        QTest::newRow("16:9 into 2:1") << QRect(0, 0, 100, 50) << QSize(16, 9) << QRect(5, 0, 89, 50);
        QTest::newRow("same ratio: the height fills") << QRect(3, 4, 40, 20) << QSize(2, 1) << QRect(3, 4, 40, 20);
        QTest::newRow("tall into wide, odd margin") << QRect(0, 0, 101, 50) << QSize(1, 1) << QRect(25, 0, 50, 50);
        // 50000 * 50000 is 2.5 billion, beyond a 32-bit int; divided by 60000 it rounds to 41667.
        QTest::newRow("products beyond int") << QRect(0, 0, 60000, 50000) << QSize(50000, 60000)
                                             << QRect(9166, 0, 41667, 50000);
        // A default QSize is -1 by -1, so both sides are negative here.
        QTest::newRow("empty size") << QRect(0, 0, 100, 50) << QSize() << QRect();
        QTest::newRow("zero width") << QRect(0, 0, 100, 50) << QSize(0, 9) << QRect();
        QTest::newRow("negative height") << QRect(0, 0, 100, 50) << QSize(16, -9) << QRect();
    }

    void fit()
    {
        QFETCH(QRect, rect);
        QFETCH(QSize, size);
        QFETCH(QRect, expected);
        const QRect result = fitSizeInRect(rect, size);
        QCOMPARE(result, expected);
        QCOMPARE(result.isNull(), expected.isNull());
    }
};

QTEST_GUILESS_MAIN(TestFitSizeInRect)
#include "tst_fitsizeinrect.moc"
