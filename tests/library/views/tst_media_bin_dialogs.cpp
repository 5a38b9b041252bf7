// The media bin's small windows: the import failure list, the import progress dialog and the Import / Record
// strip, with their texts, results, layouts and pixels.

#include "library/views/QGMFailurePromptedDlg.h"
#include "library/views/QGMLoadingDlg.h"
#include "library/views/QGMMediaControl.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

// Builds each window inside the test that uses it, drives it with setter calls and simulated
// clicks and keys, and compares texts, dialog results, signal counts, geometry and pixels with
// fixed expectations. Qt Test runs the private slots in turn; a slot with a partner ending in
// _data runs once per row of that partner's table and reads the row with QFETCH. Since no fields
// are shared, the tests do not depend on their order. Outer edges are written as right() + 1 or
// bottom() + 1, because QRect returns the last pixel inside the rectangle.
class TestMediaBinDialogs : public QObject
{
    Q_OBJECT
private slots:
    void failureListNumbering_data();
    void failureListNumbering();
    void failureResultByButton_data();
    void failureResultByButton();
    void failureButtonPlacement();
    void loadingPathElision();
    void loadingStopsOnCloseAndCancelNotEscape();
    void loadingProgressAndLayout();
    void controlIdleBeforeMode();
    void controlLayoutAndPaint_data();
    void controlLayoutAndPaint();
    void controlSignalsAndImportRect();
};

void TestMediaBinDialogs::failureListNumbering_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("lastLine");
    QTest::newRow("none") << 0 << QString();
    QTest::newRow("two") << 2 << QStringLiteral("2. /media/b 2.mp4");
    // Twelve entries take the numbering into two digits, which shows that the numbers are neither
    // padded nor cut.
    QTest::newRow("twelve") << 12 << QStringLiteral("12. /media/b 12.mp4");
}

void TestMediaBinDialogs::failureListNumbering()
{
    QFETCH(int, count);
    QFETCH(QString, lastLine);
    QStringList files;
    for (int i = 1; i <= count; ++i)
        files << QStringLiteral("/media/b %1.mp4").arg(i);
    QGMFailurePromptedDlg dialog;
    dialog.setFailedFiles(files);
    const QString text = dialog.contentEdit()->toPlainText();
    // An empty list must leave the text empty. The test returns here because first() and last()
    // below may not be called on an empty list.
    if (count == 0) {
        QVERIFY(text.isEmpty());
        return;
    }
    // Each entry ends with a line break, so empty parts are skipped; otherwise the split would
    // yield one more line than there are files.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), count);
    QCOMPARE(lines.first(), QStringLiteral("1. /media/b 1.mp4"));
    QCOMPARE(lines.last(), lastLine);
    QVERIFY(dialog.contentEdit()->isReadOnly());
    QCOMPARE(dialog.size(), QSize(415, 295));
    QCOMPARE(dialog.errorLabel()->text(), QStringLiteral("Failed to import files."));
}

void TestMediaBinDialogs::failureResultByButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("ok") << QStringLiteral("ok") << int(QDialog::Accepted);
    QTest::newRow("cancel") << QStringLiteral("cancel") << int(QDialog::Rejected);
    QTest::newRow("close") << QStringLiteral("close") << int(QDialog::Rejected);
    QTest::newRow("escape") << QStringLiteral("escape") << int(QDialog::Rejected);
}

void TestMediaBinDialogs::failureResultByButton()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    QGMFailurePromptedDlg dialog;
    // Cancel starts hidden, as failureButtonPlacement checks, so it has to be shown before the
    // "cancel" row can click it.
    dialog.setCancelHidden(false);
    // exec() blocks, so the answer is queued first and runs as soon as the dialog's own event loop
    // starts. Capturing by reference is sound because exec() returns before the locals go out of
    // scope.
    QTimer::singleShot(0, &dialog, [&] {
        if (button == QLatin1String("ok"))
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        else if (button == QLatin1String("cancel"))
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        else if (button == QLatin1String("close"))
            QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QCOMPARE(dialog.exec(), result);
    QVERIFY(!dialog.isVisible());
}

void TestMediaBinDialogs::failureButtonPlacement()
{
    QGMFailurePromptedDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const int w = dialog.width();
    QVERIFY(dialog.cancelButton()->isHidden());
    // With Cancel hidden, OK takes the rightmost place, 23 px from the edge: at the width of 415
    // its outer edge is at 392. Once Cancel is shown it takes that place and OK moves to its left
    // with a 15 px gap.
    QCOMPARE(dialog.okButton()->geometry().right() + 1, w - 23);

    dialog.setCancelHidden(false);
    QVERIFY(dialog.cancelButton()->isVisible());
    QCOMPARE(dialog.cancelButton()->geometry().right() + 1, w - 23);
    QCOMPARE(dialog.okButton()->geometry().right() + 1 + 15, dialog.cancelButton()->x());
    // OK is centred in a 50 px band that starts 58 px above the bottom. At height 295 the band
    // starts at 237, so a 24 px button would sit at 237 + 13 = 250.
    QCOMPARE(dialog.okButton()->y(), dialog.height() + (50 - dialog.okButton()->height()) / 2 - 58);
    QCOMPARE(dialog.groupBox()->geometry(), QRect(30, 98, w - 60, dialog.height() - 170));
    QCOMPARE(dialog.contentEdit()->size(), QSize(w - 64, dialog.height() - 174));

    // Hiding Cancel again must move OK back, so the placement has to follow every change of the
    // flag and not just the first.
    dialog.setCancelHidden(true);
    QCOMPARE(dialog.okButton()->geometry().right() + 1, w - 23);
}

void TestMediaBinDialogs::loadingPathElision()
{
    QGMLoadingDlg dialog;
    QLabel *label = dialog.addingPathLabel();
    const QFontMetrics metrics(label->font());
    // Grows a text one letter at a time until one more would pass the label's width. Measuring
    // with the label's own font keeps the limit right whatever font the machine has.
    QString fitting;
    while (metrics.horizontalAdvance(fitting + QLatin1Char('i')) <= label->width())
        fitting += QLatin1Char('i');
    QString exact = fitting;
    // Make a text whose width is exactly the label's, when the font allows it; else the widest that fits.
    while (metrics.horizontalAdvance(exact) < label->width() && metrics.horizontalAdvance(exact + QLatin1Char('.')) <= label->width())
        exact += QLatin1Char('.');
    dialog.setAddingPath(exact);
    // A text that just fits must be shown unchanged, so the limit is inclusive: eliding starts
    // when the text is wider than the label, not when it is equally wide.
    QCOMPARE(label->text(), exact);

    const QString wide = QStringLiteral("/home/user/Videos/holiday/") + QString(200, QLatin1Char('x')) + QStringLiteral(".mp4");
    dialog.setAddingPath(wide);
    const QString shown = label->text();
    QVERIFY(shown.endsWith(QChar(0x2026)));
    // Everything before the ellipsis must be an unchanged start of the path, which shows that the
    // cut is made at the right end.
    QVERIFY(wide.startsWith(shown.left(shown.size() - 1)));
    QVERIFY(metrics.horizontalAdvance(shown) <= label->width());
}

void TestMediaBinDialogs::loadingStopsOnCloseAndCancelNotEscape()
{
    QGMLoadingDlg dialog;
    QSignalSpy stop(&dialog, &QGMLoadingDlg::seedStopAddFile);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Escape would reject a plain QDialog. Here it must neither hide the window nor ask the import
    // to stop.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QCOMPARE(stop.count(), 0);

    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(stop.count(), 1);

    // The same dialog is shown a second time, so the spy's count goes on from 1 to 2: each of the
    // two buttons sends exactly one stop request.
    dialog.show();
    QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(stop.count(), 2);
}

void TestMediaBinDialogs::loadingProgressAndLayout()
{
    QGMLoadingDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.size(), QSize(420, 176));
    dialog.setAddedText(QStringLiteral("3/7"));
    QCOMPARE(dialog.addedLabel()->text(), QStringLiteral("3/7"));
    // 42.5 has an exact binary form, so passing it as a float and reading it back as a double
    // loses nothing.
    dialog.setProgressValue(42.5f);
    QCOMPARE(dialog.progressBar()->value(), 42.5);
    dialog.setProgressValue(1000.0f); // beyond the range: clamped
    QCOMPARE(dialog.progressBar()->value(), dialog.progressBar()->maximum());

    const QRect path = dialog.addingPathLabel()->geometry();
    QCOMPARE(path.y(), 48);
    QCOMPARE(dialog.addedLabel()->y(), path.bottom() + 10);
    QCOMPARE(dialog.addedLabel()->width(), path.width());
    const QRect bar = dialog.progressBar()->geometry();
    QCOMPARE(bar.width(), 420 - 56);
    QCOMPARE(bar.x(), 28);
    // bottom() is the label's last pixel row, so a start at bottom() + 10 leaves 9 clear rows
    // between the two.
    QCOMPARE(bar.y(), dialog.addedLabel()->geometry().bottom() + 10);
    QCOMPARE(dialog.cancelButton()->geometry().right() + 1, 420 - 28);
    QCOMPARE(dialog.cancelButton()->geometry().bottom() + 1, 176 - 23);
    QCOMPARE(path.right() + 1, 420 - 56); // right of the caption + 5 + (W - right - 61)
}

void TestMediaBinDialogs::controlIdleBeforeMode()
{
    QGMMediaControl control;
    QCOMPARE(control.height(), 38);
    control.resize(300, 38);
    const QRect before = control.importButton()->geometry();
    control.resize(320, 38);
    // Until setMode() is called, a resize must not lay out the buttons: going from 300 to 320 px
    // leaves the import button where it was.
    QCOMPARE(control.importButton()->geometry(), before);

    QImage image(320, 38, QImage::Format_ARGB32);
    image.fill(QColor(1, 2, 3));
    // Empty render flags leave out both the window background and the children, so the image
    // receives just what the control's own paint code draws. The pixel read below is at 320 / 2,
    // the column where the divider stands once a mode is set.
    control.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // The control itself paints nothing over the fill.
    QCOMPARE(QColor(image.pixel(160, 19)), QColor(1, 2, 3));
}

void TestMediaBinDialogs::controlLayoutAndPaint_data()
{
    QTest::addColumn<int>("width");
    // The halves come from an integer division, so 300 and 301 both give 150 and the same button
    // rectangles; the odd pixel is left over at the right edge.
    QTest::newRow("even") << 300;
    QTest::newRow("odd") << 301;
}

void TestMediaBinDialogs::controlLayoutAndPaint()
{
    QFETCH(int, width);
    QGMMediaControl control;
    control.setMode(1);
    control.resize(width, 38);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    QCOMPARE(control.importButton()->geometry(), QRect(1, 1, width / 2 - 2, 36));
    // At width 300 the import button covers columns 1 to 148 and the record button 151 to 298.
    // Column 149 is a gap and column 150 holds the divider.
    QCOMPARE(control.recordButton()->geometry(), QRect(width / 2 + 1, 1, width / 2 - 2, 36));

    for (QGMBaseButton *button : {control.importButton(), control.recordButton()}) {
        const int tw = QFontMetrics(button->font()).horizontalAdvance(button->text());
        // Icon and text are centred as one group of tw + 22 px: 21 px up to the text and tw + 1
        // for the text itself. With a 148 px button and a 40 px text, left is 43 and the text
        // starts at 64.
        const int left = (button->width() - tw - 22) / 2;
        QCOMPARE(button->iconRect().left(), left);
        QCOMPARE(button->textRect(), QRect(left + 21, 0, tw + 1, button->height()));
    }

    const QImage image = control.grab().toImage();
    // On a scaled screen the grabbed image has more pixels than the widget has units, so the
    // coordinates are multiplied before reading.
    const int scale = int(image.devicePixelRatio());
    auto at = [&](int x, int y) { return QColor(image.pixel(x * scale, y * scale)); };
    QCOMPARE(at(width / 2, 19), QColor(24, 18, 29));  // divider
    QCOMPARE(at(width / 2, 2), QColor(41, 38, 44));   // above the divider's end
    QCOMPARE(at(width / 2, 33), QColor(24, 18, 29));  // last divider pixel, 4 px above the bottom edge
    QCOMPARE(at(width / 2, 34), QColor(41, 38, 44));
    QCOMPARE(at(width / 2 - 1, 19), QColor(41, 38, 44)); // the gap beside it
    QCOMPARE(at(0, 0), QColor(41, 38, 44));

    // A longer translation re-centres the icon-and-text group.
    control.importButton()->setText(QStringLiteral("Import some more files"));
    // The width has to change for this check: resizing to the present size would send no resize
    // event, and the group would not be placed again for the new text.
    control.resize(width + 2, 38);
    const int tw = QFontMetrics(control.importButton()->font()).horizontalAdvance(control.importButton()->text());
    QCOMPARE(control.importButton()->textRect().x(), (control.importButton()->width() - tw - 22) / 2 + 21);
    control.retranslate();
    QCOMPARE(control.importButton()->text(), QStringLiteral("Import"));
}

void TestMediaBinDialogs::controlSignalsAndImportRect()
{
    QWidget host;
    host.resize(400, 200);
    // Created without a parent and then given one: from setParent() on, the host owns the control
    // and deletes it, and showing the host shows the control too.
    auto *control = new QGMMediaControl;
    control->setParent(&host);
    control->setMode(1);
    control->setGeometry(10, 50, 300, 38);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QSignalSpy load(control, &QGMTMBaseMediaControl::emitLoadFile);
    QSignalSpy record(control, &QGMTMBaseMediaControl::emitRecord);
    QTest::mouseClick(control->importButton(), Qt::LeftButton);
    QCOMPARE(load.count(), 1);
    QCOMPARE(record.count(), 0);
    QTest::mouseClick(control->recordButton(), Qt::LeftButton);
    QCOMPARE(record.count(), 1);
    QCOMPARE(load.count(), 1);

    QCOMPARE(control->importButtonRect(), control->importButton()->geometry());
    // Passing a widget maps the rectangle into that widget: the button at (1, 1) in a control at
    // (10, 50) gives (11, 51). Without an argument the result stays in the control's own
    // coordinates.
    QCOMPARE(control->importButtonRect(&host), QRect(11, 51, 148, 36));
    QGMTMBaseMediaControl base;
    // The base class has no import button to report, so callers must be ready for a null
    // rectangle.
    QVERIFY(base.importButtonRect(&host).isNull());
}

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestMediaBinDialogs)
#include "tst_media_bin_dialogs.moc"
