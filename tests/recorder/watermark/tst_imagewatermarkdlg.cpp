// The picture watermark dialog: typed values and slider moves on the working record, the preview button's
// drawing grabbed from the screen, deleting the picture, and stored values with no matching control.
#include "recorder/watermark/QGMLineEditEx.h"
#include "recorder/watermark/QImageViewButton.h"
#include "recorder/watermark/QWatermarkDlg.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMCheckBox.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using recorder::QGMLineEditEx;
using recorder::QImageViewButton;
using recorder::QWatermarkDlg;

namespace {

// 200 x 200: a 20 px red frame round a green field, with a blue 20 x 20 square in the very centre.
QString writePicture(const QTemporaryDir &dir)
{
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter p(&image);
    p.fillRect(20, 20, 160, 160, Qt::green);
    p.fillRect(90, 90, 20, 20, Qt::blue);
    p.end();
    const QString path = dir.filePath("mark.png");
    image.save(path);
    return path;
}

// Compares the three colour channels and ignores alpha. The tolerance of 12 per channel absorbs
// rounding from scaling and blending, yet is far smaller than the gaps between the test colours,
// so blue cannot pass for the (40, 40, 40) fill.
bool near(QRgb pixel, const QColor &expected, int tolerance = 12)
{
    return qAbs(qRed(pixel) - expected.red()) <= tolerance && qAbs(qGreen(pixel) - expected.green()) <= tolerance &&
           qAbs(qBlue(pixel) - expected.blue()) <= tolerance;
}

QString describe(QRgb p)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p));
}

} // namespace

// Each test builds its own dialogs, so the tests share nothing but the picture file, which is
// written once and removed together with m_dir.
class TestImageWatermarkDlg : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_picture;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_picture = writePicture(m_dir);
    }

    // Each row gives the text expected after the last key, with input outside the range pulled to
    // the nearest limit: 150 to 100, 5 to 10, 1000 to 400. The alpha slider works in stored units,
    // so 50 % becomes 50 * 255 / 100 = 127 in integer arithmetic. The scale slider has a travel of
    // 0 to 200, with 10 % at 0 and 400 % at 200.
    void typedValues_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("slider");
        QTest::addColumn<double>("sliderValue");
        QTest::newRow("transparency 150") << "m_leAlphaValue" << "150" << "100" << "m_sliderAlpha" << 255.0;
        QTest::newRow("transparency 50") << "m_leAlphaValue" << "50" << "50" << "m_sliderAlpha" << 127.0;
        QTest::newRow("scale 5") << "m_leScaleValue" << "5" << "10" << "m_sliderScale" << 0.0;
        QTest::newRow("scale 1000") << "m_leScaleValue" << "1000" << "400" << "m_sliderScale" << 200.0;
        QTest::newRow("X margin 130") << "m_leXMarginValue" << "130" << "100" << "m_sliderXMargin" << 100.0;
        QTest::newRow("Y margin 7") << "m_leYMarginValue" << "7" << "7" << "m_sliderYMargin" << 7.0;
    }
    void typedValues()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, slider);
        QFETCH(double, sliderValue);
        QWatermarkDlg dlg;
        auto *line = dlg.findChild<QGMLineEditEx *>(edit);
        QVERIFY(line);
        // Without this the typed digits would be added to whatever text the dialog starts with.
        line->clear();
        QTest::keyClicks(line, typed);
        QCOMPARE(line->text(), shown);
        QCOMPARE(dlg.findChild<QGMBaseSlider *>(slider)->value(), sliderValue);

        const WaterMarkInfo info = dlg.watermarkInfo();
        // The expected record is worked out from the shown text, not the typed one, because the
        // record has to hold the limited value. For "transparency 150", n is 100 and alpha must be
        // 255.
        const int n = shown.toInt();
        if (edit == "m_leAlphaValue")
            QCOMPARE(info.alpha, n * 255 / 100);
        else if (edit == "m_leScaleValue")
            QVERIFY(info.scaleX == n && info.scaleY == n);
        else if (edit == "m_leXMarginValue")
            QCOMPARE(info.marginH, n);
        else
            QCOMPARE(info.marginV, n);
    }

    // The slider's two halves have different slopes: the lower one covers 10 to 100 and the upper
    // one 100 to 400. So 0.49 gives 10 + 0.98 * 90 = 98.2, and 0.51 gives 100 + 0.02 * 300 = 106.
    // From 0.495 to 0.505 the scale snaps to exactly 100; without the snap, 0.495 would give 99.1.
    void scaleSlider_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("left end") << 0.0 << 10.0 << "10";
        QTest::newRow("just below the band") << 0.49 << 98.2 << "98";
        QTest::newRow("band low") << 0.495 << 100.0 << "100";
        QTest::newRow("band middle") << 0.5 << 100.0 << "100";
        QTest::newRow("band high") << 0.505 << 100.0 << "100";
        QTest::newRow("just above the band") << 0.51 << 106.0 << "106";
        QTest::newRow("three quarters") << 0.75 << 250.0 << "250";
        QTest::newRow("right end") << 1.0 << 400.0 << "400";
    }
    void scaleSlider()
    {
        QFETCH(double, fraction);
        QFETCH(double, scale);
        QFETCH(QString, shown);
        QWatermarkDlg dlg;
        WaterMarkInfo start;
        // 37 is not the expected result of any row, so a slider move that fails to reach the
        // record cannot pass by chance.
        start.scaleX = start.scaleY = 37.0;
        dlg.setWatermarkInfo(start);
        auto *slider = dlg.findChild<QGMBaseSlider *>("m_sliderScale");
        // Emitting the signal directly hands the dialog an exact fraction, which a mouse drag
        // could only approach to the nearest pixel.
        emit slider->sendProgressValue(fraction);
        QVERIFY2(qAbs(dlg.watermarkInfo().scaleX - scale) < 1e-9, qPrintable(QString::number(dlg.watermarkInfo().scaleX)));
        QCOMPARE(dlg.watermarkInfo().scaleY, dlg.watermarkInfo().scaleX);
        QCOMPARE(dlg.findChild<QGMLineEditEx *>("m_leScaleValue")->text(), shown);
    }

    // Fractions are cut, not rounded, on their way into the record: 0.5 * 255 = 127.5 is stored as
    // 127, and 0.257 * 100 = 25.7 as 25.
    void otherSliders()
    {
        QWatermarkDlg dlg;
        emit dlg.findChild<QGMBaseSlider *>("m_sliderAlpha")->sendProgressValue(0.5);
        QCOMPARE(dlg.watermarkInfo().alpha, 127);
        QCOMPARE(dlg.findChild<QGMLineEditEx *>("m_leAlphaValue")->text(), QStringLiteral("50"));
        emit dlg.findChild<QGMBaseSlider *>("m_sliderXMargin")->sendProgressValue(0.257);
        QCOMPARE(dlg.watermarkInfo().marginH, 25);
        QCOMPARE(dlg.findChild<QGMLineEditEx *>("m_leXMarginValue")->text(), QStringLiteral("25"));
        emit dlg.findChild<QGMBaseSlider *>("m_sliderYMargin")->sendProgressValue(1.0);
        QCOMPARE(dlg.watermarkInfo().marginV, 100);
    }

    // Loading has to convert stored units for each control. Alpha 200 reads 200 * 100 / 255 = 78 %
    // in the edit while its slider keeps the raw 200. Scale 250 lies in the upper half of the
    // scale slider, at 100 + (250 - 100) / 3 = 150.
    void loadingShowsTheRecord()
    {
        QWatermarkDlg dlg;
        WaterMarkInfo info;
        info.imagePath = m_picture.toUtf8();
        info.alpha = 200;
        info.marginH = 12;
        info.marginV = 34;
        info.scaleX = info.scaleY = 250;
        info.alignment = 5;
        info.angle = 33; // carried along
        dlg.setWatermarkInfo(info);
        QCOMPARE(dlg.findChild<QGMLineEditEx *>("m_leAlphaValue")->text(), QStringLiteral("78"));
        QCOMPARE(dlg.findChild<QGMBaseSlider *>("m_sliderAlpha")->value(), 200.0);
        QCOMPARE(dlg.findChild<QGMLineEditEx *>("m_leXMarginValue")->text(), QStringLiteral("12"));
        QCOMPARE(dlg.findChild<QGMLineEditEx *>("m_leYMarginValue")->text(), QStringLiteral("34"));
        QCOMPARE(dlg.findChild<QGMBaseSlider *>("m_sliderScale")->value(), 150.0);
        QCOMPARE(dlg.findChild<QGMLineEditEx *>("m_leScaleValue")->text(), QStringLiteral("250"));
        QVERIFY(dlg.findChild<QGMRadioButton *>("m_rbtnRMiddle")->isChecked());
        // The dialog is not shown in this test, so isVisible() would be false for every child.
        // isHidden() tells whether the button itself has been hidden.
        QVERIFY(!dlg.findChild<QGMBaseButton *>("m_btnDelete")->isHidden());
        QCOMPARE(dlg.watermarkInfo().angle, 33);
        QCOMPARE(dlg.loadedInfo().imagePath, info.imagePath);

        // A picture that has gone is dropped from the record.
        info.imagePath = m_dir.filePath("gone.png").toUtf8();
        // The path names a file that was never created. Loading it over a good picture also shows
        // that the earlier preview and the delete button do not linger.
        dlg.setWatermarkInfo(info);
        QVERIFY(dlg.watermarkInfo().imagePath.isEmpty());
        QVERIFY(dlg.findChild<QGMBaseButton *>("m_btnDelete")->isHidden());
        QVERIFY(dlg.findChild<QImageViewButton *>("m_imageView")->previewImage().isNull());
    }

    void positionButtons()
    {
        QWatermarkDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *bottom = dlg.findChild<QGMRadioButton *>("m_rbtnBottom");
        // The click lands near the left end of the button at half its height, which depends on the
        // layout, hence the wait for the exposed window above.
        QTest::mouseClick(bottom, Qt::LeftButton, Qt::NoModifier, QPoint(6, bottom->height() / 2));
        QCOMPARE(dlg.watermarkInfo().alignment, 7u);

        // A stored position with no button stays as it is, and no button claims it.
        WaterMarkInfo info;
        info.alignment = 9;
        dlg.setWatermarkInfo(info);
        // The click above left the bottom button checked, so loading position 9 has to clear that
        // check as well as set no other. If it stayed checked, the second click below would have
        // nothing to change.
        for (QGMRadioButton *b : dlg.findChildren<QGMRadioButton *>())
            QVERIFY2(!b->isChecked(), qPrintable(b->objectName()));
        QCOMPARE(dlg.watermarkInfo().alignment, 9u);
        QTest::mouseClick(bottom, Qt::LeftButton, Qt::NoModifier, QPoint(6, bottom->height() / 2));
        QVERIFY(bottom->isChecked());
        QCOMPARE(dlg.watermarkInfo().alignment, 7u);
    }

    // All probes are pixels of the 125 x 125 button. At scale 100 the 200 px test picture is drawn
    // 62 px wide, so its 20 px red frame shrinks to about 6 px; at scale 400 the frame is about 25
    // px wide.
    void previewDrawing_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("marginV");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<QColor>("expected");
        const QColor fill(40, 40, 40);
        // Scale 400: the picture is 248 px wide in a 125 px button, so only its middle shows.
        QTest::newRow("middle, large: centre square") << 4 << 400.0 << 0 << 255 << QPoint(62, 62) << QColor(Qt::blue);
        // About 61 px are cut off on each side, more than the 25 px frame, so green reaches the
        // button's edge. A picture shrunk to fit would show red here.
        QTest::newRow("middle, large: no frame at the edge")
            << 4 << 400.0 << 0 << 255 << QPoint(2, 2) << QColor(Qt::green);
        // Scale 100: 62 x 62, centred.
        QTest::newRow("middle, small: fill around") << 4 << 100.0 << 0 << 255 << QPoint(10, 62) << fill;
        // The centred picture starts at (125 - 62) / 2 = 31, so column 32 falls in the frame, and
        // column 10 of the row above lies outside the picture.
        QTest::newRow("middle, small: frame") << 4 << 100.0 << 0 << 255 << QPoint(32, 62) << QColor(Qt::red);
        // Bottom with a 10 % margin: 12 px left below the picture.
        QTest::newRow("bottom margin: fill below") << 7 << 100.0 << 10 << 255 << QPoint(62, 118) << fill;
        // The margin is 125 * 10 / 100 = 12 px, so the picture ends at 113 and starts at 113 - 62
        // = 51. Row 111 is in the lower frame, row 118 in the margin and row 40 above the picture.
        QTest::newRow("bottom margin: last row") << 7 << 100.0 << 10 << 255 << QPoint(62, 111) << QColor(Qt::red);
        QTest::newRow("bottom margin: above") << 7 << 100.0 << 10 << 255 << QPoint(62, 40) << fill;
        // Taller than the button less the margin: its lowest rows stand at the top.
        QTest::newRow("bottom, tall: frame at the bottom of the shown part")
            << 7 << 400.0 << 10 << 255 << QPoint(62, 105) << QColor(Qt::red);
        QTest::newRow("bottom, tall: fill in the margin") << 7 << 400.0 << 10 << 255 << QPoint(62, 120) << fill;
        // With 113 of 248 rows shown, row 2 holds about picture row 137, just below the blue
        // square. If the top of the picture were shown instead, this probe would hit the red
        // frame.
        QTest::newRow("bottom, tall: green at the top") << 7 << 400.0 << 10 << 255 << QPoint(62, 2) << QColor(Qt::green);
        // Blue at 128 / 255 over the fill: red and green fall from 40 to about 20, and blue rises
        // to 40 + 215 * 128 / 255, about 148.
        QTest::newRow("half opacity over the fill")
            << 4 << 400.0 << 0 << 128 << QPoint(62, 62) << QColor(20, 20, 148);
    }
    void previewDrawing()
    {
        QFETCH(int, align);
        QFETCH(double, scale);
        QFETCH(int, marginV);
        QFETCH(int, alpha);
        QFETCH(QPoint, probe);
        QFETCH(QColor, expected);
        QWatermarkDlg dlg;
        WaterMarkInfo info;
        info.imagePath = m_picture.toUtf8();
        info.alignment = align;
        info.scaleX = info.scaleY = scale;
        info.marginV = marginV;
        info.alpha = alpha;
        dlg.setWatermarkInfo(info);
        auto *view = dlg.findChild<QImageViewButton *>("m_imageView");
        // The probe points are worked out for this size, so another size must fail here and not as
        // a puzzling colour mismatch.
        QCOMPARE(view->size(), QSize(125, 125));
        // grab() renders the widget into a pixmap, so the dialog need not be shown.
        const QImage grab = view->grab().toImage();
        const QRgb pixel = grab.pixel(probe);
        QVERIFY2(near(pixel, expected), qPrintable(describe(pixel)));
    }

    void deletingThePicture()
    {
        QWatermarkDlg dlg;
        WaterMarkInfo info;
        info.imagePath = m_picture.toUtf8();
        info.alignment = 4;
        dlg.setWatermarkInfo(info);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *del = dlg.findChild<QGMBaseButton *>("m_btnDelete");
        auto *view = dlg.findChild<QImageViewButton *>("m_imageView");
        QVERIFY(del->isVisible());
        QVERIFY(!view->previewImage().isNull());
        QTest::mouseClick(del, Qt::LeftButton);
        QVERIFY(!del->isVisible());
        QVERIFY(view->previewImage().isNull());
        QVERIFY(dlg.watermarkInfo().imagePath.isEmpty());
        // This checks the painted result too: the blue centre must be gone, not just the stored
        // preview image.
        QVERIFY(!near(view->grab().toImage().pixel(62, 62), QColor(Qt::blue)));
    }

    void okAndCancel()
    {
        QWatermarkDlg dlg;
        dlg.show();
        QTest::mouseClick(dlg.findChild<QGMBaseButton *>("m_btnOK"), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QWatermarkDlg other;
        other.show();
        QTest::mouseClick(other.findChild<QGMBaseButton *>("m_btnCancel"), Qt::LeftButton);
        QCOMPARE(other.result(), int(QDialog::Rejected));
        // A QDialog's result is already 0, which equals Rejected, before anything is clicked. Only
        // the closed window proves that Cancel did something.
        QVERIFY(!other.isVisible());
    }

    // With no text set and a black base, bright pixels at the right end can only come from the
    // white suffix. The suffix rectangle is the whole 40 x 24 edit less the right margin of 2,
    // hence 38 wide.
    void suffixIsPainted()
    {
        QGMLineEditEx edit;
        edit.resize(40, 24);
        edit.setSuffixText("%");
        edit.setSuffixColor(Qt::white);
        edit.setSuffixMargins(0, 0, 2, 0);
        QPalette pal = edit.palette();
        pal.setColor(QPalette::Base, Qt::black);
        edit.setPalette(pal);
        const QImage grab = edit.grab().toImage();
        QCOMPARE(edit.suffixRect(), QRect(0, 0, 38, 24));
        int white = 0;
        // Scans the last ten columns before the margin and skips four rows at the top and bottom,
        // where a border could add bright pixels. The threshold asks for a few bright pixels only,
        // as the glyph's shape depends on the font.
        for (int x = 28; x < 38; ++x)
            for (int y = 4; y < 20; ++y)
                white += qGray(grab.pixel(x, y)) > 180;
        QVERIFY(white > 3);
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestImageWatermarkDlg)
#include "tst_imagewatermarkdlg.moc"
