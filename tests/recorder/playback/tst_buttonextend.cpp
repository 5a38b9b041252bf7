// The cover button: pictures from bytes fitted into the target by their aspect on the background
// colour, and bytes that do not decode leaving no picture.

#include "recorder/playback/QGMButtonExtend.h"

#include <QBuffer>
#include <QtTest>

namespace {

QByteArray png(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestButtonExtend : public QObject
{
    Q_OBJECT
private slots:
    void picture_data();
    void picture();
};

void TestButtonExtend::picture_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QPoint>("background"); // a point outside the fitted picture
    QTest::addColumn<QPoint>("inside");

    QTest::newRow("wide keeps the width") << png(QSize(200, 100), Qt::green) << true << QPoint(55, 20) << QPoint(5, 55);
    QTest::newRow("tall keeps the height") << png(QSize(50, 100), Qt::green) << true << QPoint(20, 55) << QPoint(55, 5);
    QTest::newRow("square fills the target") << png(QSize(40, 40), Qt::green) << true << QPoint() << QPoint(2, 2);
    QTest::newRow("bytes that do not decode") << QByteArray("\x89PNG not really", 15) << false << QPoint() << QPoint();
    QTest::newRow("no bytes") << QByteArray() << false << QPoint() << QPoint();
}

void TestButtonExtend::picture()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, shown);
    QFETCH(QPoint, background);
    QFETCH(QPoint, inside);

    QGMButtonExtend button;
    button.resize(110, 110);
    button.setBackgroundColor(Qt::blue);
    // A picture set before: bytes that do not decode take it away.
    QVERIFY(button.setImageData(QRect(0, 0, 110, 110), png(QSize(10, 10), Qt::yellow)));
    QCOMPARE(button.setImageData(QRect(0, 0, 110, 110), bytes), shown);
    QCOMPARE(button.hasImage(), shown);

    const QImage shot = button.grab().toImage();
    if (!shown) {
        QVERIFY(QColor(shot.pixel(55, 55)) != QColor(Qt::yellow));
        QVERIFY(QColor(shot.pixel(55, 55)) != QColor(Qt::blue));
        return;
    }
    QCOMPARE(QColor(shot.pixel(55, 55)), QColor(Qt::green));
    QCOMPARE(QColor(shot.pixel(inside)), QColor(Qt::green));
    if (!background.isNull())
        QCOMPARE(QColor(shot.pixel(background)), QColor(Qt::blue));
}

QTEST_MAIN(TestButtonExtend)
#include "tst_buttonextend.moc"
