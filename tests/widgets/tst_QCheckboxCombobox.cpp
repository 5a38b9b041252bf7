/*
 * Exercises a combo box that carries a check mark per item and draws itself from pictures. One
 * test drives marks and item data through the public calls; the other two render the popup list or
 * the closed box and compare single pixels with the flat colours of images made on the spot. Each
 * test builds its own box, so they do not depend on running order.
 */
#include "widgets/QCheckboxCombobox.h"

#include "WidgetTestUtil.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QtTest>

using namespace wtest;

class tst_QCheckboxCombobox : public QObject
{
    Q_OBJECT

private slots:
    void checkMarksAndData()
    {
        QCheckboxCombobox box;
        box.addItem(QStringLiteral("one"), QRect(0, 0, 1920, 1080));
        box.addItem(QStringLiteral("two"), QRect(1920, 0, 1280, 720));
        box.checkOnly(1);
        QVERIFY(!box.isItemChecked(0));
        QVERIFY(box.isItemChecked(1));
        box.setItemChecked(5, true); // out of range: ignored
        box.checkOnly(0);
        QVERIFY(box.isItemChecked(0) && !box.isItemChecked(1));
        QCOMPARE(box.itemData(1).toRect(), QRect(1920, 0, 1280, 720));
        // The string-based SIGNAL form picks the int overload. The spy starts after the items are
        // in, because adding the first item to an empty combo box already selects index 0; the one
        // signal counted is the step from 0 to 1.
        QSignalSpy changed(&box, SIGNAL(currentIndexChanged(int)));
        box.setCurrentIndex(1);
        QCOMPARE(changed.count(), 1);
        box.clear();
        QCOMPARE(box.count(), 0);
    }

    void checkedItemShowsItsMark()
    {
        QCheckboxCombobox box;
        QImage check(8, 8, QImage::Format_ARGB32);
        check.fill(QColor(0, 200, 0));
        box.setCheckImage(check);
        box.addItem(QStringLiteral("a"));
        box.addItem(QStringLiteral("b"));
        box.checkOnly(1);
        box.resize(120, 24);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.showPopup();
        QAbstractItemView *view = box.view();
        QTRY_VERIFY(view->isVisible());
        const QImage shot = view->viewport()->grab().toImage();
        const QRect first = view->visualRect(box.model()->index(0, 0));
        const QRect second = view->visualRect(box.model()->index(1, 0));
        // The row rectangles are in viewport coordinates, as is the grabbed picture, so the same
        // offset can be probed in both rows.
        QVERIFY(sameColor(shot.pixelColor(second.left() + 10, second.center().y()), QColor(0, 200, 0)));
        QVERIFY(!sameColor(shot.pixelColor(first.left() + 10, first.center().y()), QColor(0, 200, 0)));
        box.hidePopup();
    }

    void faceAndArrowPictures()
    {
        QTemporaryDir dir;
        QImage face(9, 9, QImage::Format_ARGB32);
        face.fill(QColor(10, 20, 30));
        QImage arrow(3, 3, QImage::Format_ARGB32);
        arrow.fill(QColor(250, 250, 250));
        QVERIFY(face.save(dir.filePath(QStringLiteral("face.png"))));
        QVERIFY(arrow.save(dir.filePath(QStringLiteral("arrow.png"))));
        QCheckboxCombobox box;
        QVERIFY(box.setFaceImageFile(dir.filePath(QStringLiteral("face.png"))));
        QVERIFY(box.setArrowImageFile(dir.filePath(QStringLiteral("arrow.png"))));
        QVERIFY(!box.setCheckImageFile(dir.filePath(QStringLiteral("none.png"))));
        // The box gets the size of the 9 x 9 face picture, and the 3 x 3 arrow must reach the
        // bottom-right pixel without covering (1, 1).
        box.setFixedSize(9, 9);
        const QImage shot = box.grab().toImage();
        QVERIFY(sameColor(shot.pixelColor(1, 1), QColor(10, 20, 30)));
        QVERIFY(sameColor(shot.pixelColor(8, 8), QColor(250, 250, 250)));
    }
};

QTEST_MAIN(tst_QCheckboxCombobox)
#include "tst_QCheckboxCombobox.moc"
