// The window picker on an X server without the Composite extension: no live thumbnail can be registered, so
// every item shows the default thumbnail, drawn by the grid itself, and the overlay has nothing to show.

#include "PanelTestSetup.h"
#include "PickerTestWindows.h"

#include "recorder/capture/devices/QWndInfo.h"
#include "recorder/capture/panels/QWndSelectWgt.h"
#include "widgets/IBaseChunk.h"

#include <QApplication>
#include <QtTest>

#include "tests/recorder/common/X11TestDisplay.h"

using namespace paneltest;

class tst_WindowPickerNoComposite : public QObject
{
    Q_OBJECT
private slots:
    void defaultThumbnail();

private:
    QTemporaryDir m_home, m_plugins;
    PickerTestWindows m_windows;
};

void tst_WindowPickerNoComposite::defaultThumbnail()
{
    QVERIFY(setUp(m_home, m_plugins));
    QVERIFY(m_windows.start({QStringLiteral("Alpha:20,20,200,150"), QStringLiteral("Bravo:240,20,200,150")}));
    QWndSelectWgt picker;
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QCOMPARE(picker.records().size(), 2);
    const QString thumb = recorderResDir() + QStringLiteral("/image/WindowListWgt/DefaultThumb.png");
    const QImage expected(thumb);
    QVERIFY(!expected.isNull());
    QAbstractItemModel *model = picker.listView()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        QVERIFY(!picker.records().at(row)->isThumbnailRegistered());
        QCOMPARE(index.data(Qt::DecorationRole).toString(), thumb);
        QCOMPARE(QBaseIconListDelegate::chunkOf(index)->iconPath(), thumb.toUtf8());
    }
    // The grid paints the default picture centred in the thumbnail area of the first item.
    const QImage grid = grabbed(picker.listView()->viewport(), QStringLiteral("window_picker_no_composite"));
    const QRect item = picker.listView()->visualRect(model->index(0, 0));
    const QPoint at(item.x() + (142 - expected.width()) / 2 + 10 + expected.width() / 2,
                    item.y() + (82 - expected.height()) / 2 + 10 + expected.height() / 2);
    QCOMPARE(QColor(grid.pixel(at)), QColor(expected.pixel(expected.width() / 2, expected.height() / 2)));
}

int main(int argc, char **argv)
{
    X11TestDisplay display;
    if (!display.start(false, "1024x768x24", {QStringLiteral("-extension"), QStringLiteral("Composite")})) {
        qWarning("No X server for the window picker tests (Xvfb missing)");
        return 0;
    }
    QApplication app(argc, argv);
    tst_WindowPickerNoComposite test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowpicker_nocomposite.moc"
