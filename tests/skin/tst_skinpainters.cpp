// The timeline painters with the skin's files against their built-in drawings: a grab of each places every shape
// in the same cells, so a missing file changes colours only, never where the user aims.
#include "timeline/view/QTLPlayControl.h"
#include "widgets/QGMBaseButton.h"

#include <QBitmap>
#include <QtTest>

namespace {

// Pixels of a grab that differ from the strip's background, as a set of cells.
QRegion drawnCells(const QImage &grab, QRgb background)
{
    QRegion cells;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x)
            if (grab.pixel(x, y) != background)
                cells += QRect(x, y, 1, 1);
    return cells;
}

} // namespace

class TestSkinPainters : public QObject {
    Q_OBJECT

private slots:
    void playHeadHandleFillsTheBuiltInCells();
};

void TestSkinPainters::playHeadHandleFillsTheBuiltInCells()
{
    const QString file = QStringLiteral(CB_INSTALL_DIR "/image/Timeline/btn_tl_arrow.png");
    QVERIFY(QFile::exists(file));
    QTLPlayControl builtIn, skinned;
    skinned.setHandleImage(file, true);
    for (QTLPlayControl *head : {&builtIn, &skinned}) {
        head->resize(200, 38);
        QPalette pal = head->palette();
        pal.setColor(QPalette::Window, QColor(36, 36, 36));
        head->setPalette(pal);
        head->setAutoFillBackground(true);
        head->show();
    }
    QVERIFY(QTest::qWaitForWindowExposed(&skinned));
    QGMBaseButton *a = builtIn.handle(), *b = skinned.handle();
    QVERIFY(a && b);
    QCOMPARE(b->size(), a->size());
    QCOMPARE(b->size(), QSize(11, 16));
    // The mask is what the mouse can hit: the same pentagon either way.
    QCOMPARE(b->mask(), a->mask());
    QVERIFY(!a->mask().isEmpty());
    const QImage grabA = builtIn.grab(a->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage grabB = skinned.grab(b->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb window = qRgb(36, 36, 36);
    const QRegion cellsA = drawnCells(grabA, window), cellsB = drawnCells(grabB, window);
    QVERIFY(!cellsA.isEmpty());
    QCOMPARE(cellsB, cellsA);
    // Both read as a light mark on the dark ruler.
    const QPoint middle(5, 4);
    QVERIFY(qGray(grabA.pixel(middle)) > 180 && qGray(grabB.pixel(middle)) > 180);
}

QTEST_MAIN(TestSkinPainters)
#include "tst_skinpainters.moc"
