// The library's item models and the floating drag icon on their own: roles and flags of the list and table
// models, thumbnails handed over as images or as file paths, and the icon's frame, count badge and lifetime.

#include "library/views/QGMTMMotionIconForm.h"
#include "library/views/QGMTMTemplateModel.h"
#include "tests/library/views/ViewTestNodes.h"

#include <QApplication>
#include <QtTest>

// Checks the two item models through plain index reads and the floating icon through grabs of its
// pixels. Each model test builds its own ViewTestNodes before the model, because the model keeps a
// pointer to that node vector and reads it again later, so the vector has to outlive it. The icon
// is reached through static functions and is one instance for the whole process, so its tests
// share state: they switch it on before asking for it and destroy it when done. The _data
// functions supply the rows that the test of the same name fetches.
class tst_LibraryItemModels : public QObject
{
    Q_OBJECT

private slots:
    void listModelRoles();
    void tableModelRoles();
    void thumbnailTextIsAlwaysAPath_data();
    void thumbnailTextIsAlwaysAPath();
    void iconBadge_data();
    void iconBadge();
    void iconLifetime();
};

void tst_LibraryItemModels::listModelRoles()
{
    ViewTestNodes nodes;
    QGMTMDataNode *node = nodes.add(QString::fromUtf8("Ahornblätter"));
    QGMTMTemplateModel model;
    model.drawAttribute().setItemSize(101, 79);
    model.setNodeList(&nodes.nodes);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 1);
    const QModelIndex index = model.index(0, 0);
    QCOMPARE(index.data(Qt::DisplayRole).toString(), QString::fromUtf8("Ahornblätter"));
    QCOMPARE(index.data(Qt::SizeHintRole).toSize(), QSize(101, 79));
    // No image lookup is set yet, so the decoration falls back to the path text.
    QCOMPARE(index.data(Qt::DecorationRole).toString(), node->stringKey(LibraryKeys::ImagePath));
    // 45 is 1 + 4 + 8 + 32: selectable, drag enabled, drop enabled and enabled. Editable (2) and
    // user checkable (16) are left out.
    QCOMPARE(int(model.flags(index)), 45);
    QCOMPARE(int(model.flags(QModelIndex())), 0);
    QCOMPARE(QGMTMNodeView::nodeOf(index), node);

    // A loaded thumbnail reaches the decoration as an image.
    QImage loaded(8, 8, QImage::Format_ARGB32);
    loaded.fill(Qt::red);
    model.setImageLookup([&](const QGMTMDataNode *n) { return n == node ? loaded : QImage(); });
    QCOMPARE(index.data(Qt::DecorationRole).userType(), int(QMetaType::QImage));
    QCOMPARE(index.data(Qt::DecorationRole).value<QImage>(), loaded);

    // The node vector is read again on every reset.
    nodes.add("second");
    // Still 1 although the vector now holds two nodes: a row count that changed without a reset
    // would leave attached views with stale rows.
    QCOMPARE(model.rowCount(), 1);
    model.reloadNodes();
    QCOMPARE(model.rowCount(), 2);
}

void tst_LibraryItemModels::tableModelRoles()
{
    ViewTestNodes nodes;
    QGMTMDataNode *node = nodes.add("clip");
    node->setStringKey(LibraryKeys::Duration, "00:01:05");
    QGMTMTableModel model;
    model.setNodeList(&nodes.nodes);
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.index(0, 0).data(Qt::DisplayRole), QVariant());
    QCOMPARE(model.index(0, 1).data(Qt::DisplayRole).toString(), QString("clip"));
    QCOMPARE(model.index(0, 2).data(Qt::DisplayRole).toString(), QString("00:01:05"));
    for (int c = 0; c < 4; ++c) {
        // An invalid value rather than Unchecked, since a delegate draws a check box for any valid
        // check state.
        QCOMPARE(model.index(0, c).data(Qt::CheckStateRole), QVariant());
        QCOMPARE(int(model.flags(model.index(0, c))), 45);
    }
}

void tst_LibraryItemModels::thumbnailTextIsAlwaysAPath_data()
{
    QTest::addColumn<QString>("text");
    // Texts shaped like a pointer in hex: the model must pass them on and never turn them into an
    // address.
    QTest::newRow("address-like text") << "0x41414141";
    QTest::newRow("zero address") << "0x0";
    QTest::newRow("missing file") << "/nonexistent/thumb.png";
}

void tst_LibraryItemModels::thumbnailTextIsAlwaysAPath()
{
    QFETCH(QString, text);
    ViewTestNodes nodes;
    QGMTMDataNode *node = nodes.add("item", QColor());
    node->setStringKey(LibraryKeys::ImagePath, text);
    QGMTMTemplateModel model;
    model.setNodeList(&nodes.nodes);
    const QVariant decoration = model.index(0, 0).data(Qt::DecorationRole);
    // Handed over as the text it is: whoever draws it reads a file of that name, which does not exist.
    QCOMPARE(decoration.userType(), int(QMetaType::QString));
    QCOMPARE(decoration.toString(), text);
    QVERIFY(QImage(decoration.toString()).isNull());
}

void tst_LibraryItemModels::iconBadge_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("badge");
    QTest::newRow("none") << 0 << "";
    QTest::newRow("one") << 1 << "";
    QTest::newRow("two") << 2 << "2";
    QTest::newRow("98") << 98 << "98";
    // 98 is the last count written out; 99 itself already turns into "99+".
    QTest::newRow("99") << 99 << "99+";
    QTest::newRow("120") << 120 << "99+";
}

void tst_LibraryItemModels::iconBadge()
{
    QFETCH(int, count);
    QFETCH(QString, badge);
    QCOMPARE(QGMTMMotionIconForm::badgeText(count), badge);

    // Has to come before instance(), which returns null while the icon is destroyed and not
    // switched on again.
    QGMTMMotionIconForm::setIconEnabled(true);
    QGMTMMotionIconForm *icon = QGMTMMotionIconForm::instance();
    QVERIFY(icon);
    QImage thumbnail(50, 37, QImage::Format_ARGB32);
    thumbnail.fill(QColor(30, 60, 200));
    QVERIFY(icon->setIconImage(thumbnail));
    icon->setCount(count);
    // Gives the icon the thumbnail's size, so that the pixel positions probed below are positions
    // in the 50 x 37 image.
    icon->setFixedSize(thumbnail.size());
    const QImage grab = icon->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor accent(255, 203, 45);
    // Middle of the left, right and bottom edges for the 1 px frame, then the centre for the
    // thumbnail itself.
    QCOMPARE(grab.pixelColor(0, 18).rgb(), accent.rgb());
    QCOMPARE(grab.pixelColor(49, 18).rgb(), accent.rgb());
    QCOMPARE(grab.pixelColor(25, 36).rgb(), accent.rgb());
    QCOMPARE(grab.pixelColor(25, 18).rgb(), QColor(30, 60, 200).rgb());
    // The badge's corner pixel: accent with a badge, thumbnail without.
    const QColor corner = grab.pixelColor(47, 2);
    // Compares two truth values, so the one line covers both cases: counts 0 and 1 must leave the
    // corner unaccented, 2 and up must fill it.
    QCOMPARE(corner.rgb() == accent.rgb(), !badge.isEmpty());
    if (!badge.isEmpty()) {
        const QRect r = QGMTMMotionIconForm::badgeRect(grab.rect(), badge);
        QVERIFY(r.width() >= 14);
        QVERIFY(QFontMetrics(QGMTMMotionIconForm::badgeFont()).horizontalAdvance(badge) <= r.width());
    }
    QGMTMMotionIconForm::destroyIcon();
}

void tst_LibraryItemModels::iconLifetime()
{
    // Starts from no icon, whatever an earlier test left behind when one of its checks failed and
    // returned early.
    QGMTMMotionIconForm::destroyIcon();
    QVERIFY(!QGMTMMotionIconForm::instance());
    QGMTMMotionIconForm::setIconEnabled(true);
    QGMTMMotionIconForm *icon = QGMTMMotionIconForm::instance();
    QVERIFY(icon);
    QCOMPARE(QGMTMMotionIconForm::instance(), icon);
    // The icon lies right under the pointer, so without this attribute it would take the mouse
    // events meant for the widget below.
    QVERIFY(icon->testAttribute(Qt::WA_TransparentForMouseEvents));
    QImage first(20, 20, QImage::Format_ARGB32);
    first.fill(Qt::red);
    QVERIFY(icon->setIconImage(first));
    // A null image is refused and the previous one stays in place.
    QVERIFY(!icon->setIconImage(QImage()));
    QCOMPARE(icon->iconImage(), first);
    // Switched off, the icon is not shown by startFollow.
    QGMTMMotionIconForm::setIconEnabled(false);
    icon->startFollow();
    QVERIFY(!icon->isVisible());
    QGMTMMotionIconForm::setIconEnabled(true);
    icon->startFollow();
    QVERIFY(icon->isVisible());
    icon->stopFollow();
    QVERIFY(!icon->isVisible());
    // The icon was switched on until here, yet instance() gives null from now on: destroying also
    // withdraws the switch, and asking does not create a new icon.
    QGMTMMotionIconForm::destroyIcon();
    QVERIFY(!QGMTMMotionIconForm::instance());
    // Stays null until switched on again.
    QVERIFY(!QGMTMMotionIconForm::instance());
}

QTEST_MAIN(tst_LibraryItemModels)
#include "tst_library_item_models.moc"
