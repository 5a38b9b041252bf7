// The Preferences Mouse page on a private X server with the installed pictures: the three picture buttons
// show the chosen highlight and click pictures, the preview shows its background with the highlight picture,
// check boxes and radios show one box each with the selected radio marked.

#include "RecorderTestHome.h"

#include "recorder/app/common/QCursorSelectDlg.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/settings/QCursorPreviewWidget.h"
#include "recorder/settings/QMouseSettingWgt.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/QSettingsDlg.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMListView.h"

#include <QApplication>
#include <QScreen>
#include <QtTest>

// X11 headers last: their macros clash with Qt names.
#include "../common/X11TestDisplay.h"

namespace {

// Pixels in the area whose colour is saturated and within 15 degrees of the hue.
int pixelsOfHue(const QImage &shot, const QRect &area, int hue)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const int d = std::abs(c.hsvHue() - hue);
            n += c.hsvSaturation() > 90 && c.value() > 90 && std::min(d, 360 - d) <= 15;
        }
    return n;
}

} // namespace

class TestMousePictures : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(useTestHomeWithResources(m_home));
        RecorderSettings::getInstance();
    }

    void pictureButtonsAndPreviewShowTheInstalledPictures()
    {
        // Highlight 1 (yellow ring), left click 3 (blue arrows), right click 6 (pink pinwheel).
        QRecordAreaInfo *model = QRecordAreaInfo::getInstance();
        for (int option : {QRecordAreaInfo::Highlight, QRecordAreaInfo::LeftClick, QRecordAreaInfo::RightClick})
            model->setCursorOptionOn(option, true);
        model->setHighlightStyle(1);
        model->setLeftClickStyle(1);
        model->setRightClickStyle(1);
        model->setCursorImageIndex(QRecordAreaInfo::Highlight, 0);
        model->setCursorImageIndex(QRecordAreaInfo::LeftClick, 2);
        model->setCursorImageIndex(QRecordAreaInfo::RightClick, 5);

        QSettingsDlg dialog;
        auto *page = new QMouseSettingWgt;
        page->setFixedHeight(340); // as the main window builds the dialog
        dialog.addPage(page);
        dialog.finishPages();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY(page->m_wgtPreview->isVisible());
        QTest::qWait(200);
        QImage shot;
        // The X server has the page once the preview's background shows at its place.
        const QImage background(recorderResDir() + QStringLiteral("/image/SettingDlg/bg_mouse.png"));
        QCOMPARE(background.size(), page->m_wgtPreview->size());
        const QRect preview(page->m_wgtPreview->mapTo(&dialog, QPoint()), page->m_wgtPreview->size());
        const QPoint quiet(10, 50); // left of the effects and the pointer
        auto grabbed = [&] {
            shot = dialog.screen()->grabWindow(dialog.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            shot.save(QStringLiteral("/tmp/cursors_mouse_page.png"));
            return shot.pixel(preview.topLeft() + quiet) == background.pixel(quiet);
        };
        QTRY_VERIFY_WITH_TIMEOUT(grabbed(), 10000);

        const struct
        {
            QGMComboBox *button;
            int hue;
        } buttons[] = {{page->m_cmbShowImage, 48}, {page->m_cmbLImage, 210}, {page->m_cmbRImage, 330}};
        for (const auto &b : buttons) {
            // The picture sits in the 21 px square from x 6 on.
            const QRect area(b.button->mapTo(&dialog, QPoint(6, 0)), QSize(21, b.button->height()));
            QVERIFY2(pixelsOfHue(shot, area, b.hue) >= 12,
                     qPrintable(QString("%1: %2").arg(b.button->objectName()).arg(pixelsOfHue(shot, area, b.hue))));
            QCOMPARE(pixelsOfHue(shot, area, (b.hue + 120) % 360), 0);
            // One frame of the face strip with the arrow 18 px from the right, not the whole strip squeezed.
            const QPoint at = b.button->mapTo(&dialog, QPoint());
            int arrow = 0;
            for (int y = 0; y < b.button->height(); ++y) {
                for (int x = 37; x < 47; ++x) {
                    const QColor c = shot.pixelColor(at + QPoint(x, y));
                    arrow += c.value() > 180 && c.hsvSaturation() < 40;
                }
                if (y >= 3 && y < b.button->height() - 3)
                    QCOMPARE(shot.pixel(at + QPoint(30, y)), shot.pixel(at + QPoint(50, y)));
            }
            QVERIFY2(arrow >= 6, qPrintable(QString::number(arrow)));
        }
        // One box per check box and radio (the box pictures are drawn whole), the selected radio marked.
        const int accent = 356;
        auto box = [&](QWidget *w, int x) { return QRect(w->mapTo(&dialog, QPoint(x, 0)), QSize(14, w->height())); };
        for (QWidget *checked : {page->m_chkShowCursor, page->m_chkLClick}) {
            QVERIFY(pixelsOfHue(shot, box(checked, 0), accent) >= 20);
            QCOMPARE(pixelsOfHue(shot, box(checked, 14), accent), 0);
        }
        for (QWidget *selected : {page->m_radioShowImage, page->m_radioLImage, page->m_radioRImage})
            QVERIFY(pixelsOfHue(shot, box(selected, 0), accent) >= 4);
        for (QWidget *other : {page->m_radioShowColor, page->m_radioLColor, page->m_radioRColor})
            QCOMPARE(pixelsOfHue(shot, box(other, 0), accent), 0);

        // The preview: its background and the yellow highlight ring around the pointer in the middle.
        QVERIFY(pixelsOfHue(shot, preview, 48) >= 80);
        const QImage middle = shot.copy(preview.adjusted(30, 30, -30, -30));
        QSet<QRgb> colours;
        for (int y = 0; y < middle.height(); ++y)
            for (int x = 0; x < middle.width(); ++x)
                colours.insert(middle.pixel(x, y));
        QVERIFY2(colours.size() > 20, qPrintable(QString::number(colours.size())));
    }

    void pickersShowEightPictures()
    {
        QMouseSettingWgt page;
        for (int which : {0, 1}) {
            QCursorSelectDlg *picker = page.picker(which);
            picker->move(100, 100);
            picker->show();
            QVERIFY(QTest::qWaitForWindowExposed(picker));
            QGMListView *list = picker->listView();
            QImage shot;
            // Every cell holds its picture: more than the cell's own background colour.
            auto drawn = [&] {
                shot = picker->screen()->grabWindow(picker->winId()).toImage().convertToFormat(QImage::Format_RGB32);
                for (int row = 0; row < 8; ++row) {
                    const QRect cell = list->visualRect(list->model()->index(row, 0))
                                           .translated(list->mapTo(picker, QPoint()))
                                           .adjusted(2, 2, -2, -2);
                    int lit = 0;
                    for (int y = cell.top(); y <= cell.bottom(); ++y)
                        for (int x = cell.left(); x <= cell.right(); ++x)
                            lit += QColor(shot.pixel(x, y)).value() > 110;
                    if (lit < 8)
                        return false;
                }
                return true;
            };
            QTRY_VERIFY_WITH_TIMEOUT(drawn(), 10000);
            shot.save(QStringLiteral("/tmp/cursors_picker%1.png").arg(which));
            picker->hide();
        }
    }
};

int main(int argc, char **argv)
{
    X11TestDisplay display;
    if (!display.start(true)) {
        qWarning("Xvfb or openbox is not available");
        return 1;
    }
    QApplication app(argc, argv);
    TestMousePictures test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mousepictures.moc"
