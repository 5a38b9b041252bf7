// The cursor image picker: crops, choices, the user's eighth image and a failing copy.

#include "recorder/app/common/QCursorSelectDlg.h"
#include "recorder/app/common/QIconListModel.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "widgets/QGMListView.h"
#include "tests/support/FileDialogInput.h"

#include <QFileDialog>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Feeds the cursor picker a generated folder of eight solid pictures and checks what the cells
// hold, what a click emits and where the user's own picture is stored. The slots run in
// declaration order and share the two temporary folders, so order matters: a picture saved as the
// user's number 8 stays there for later slots. That is why the checks on installed paths come
// first. Row 7 opens a file dialog, which the choose helper answers from inside its modal loop.
class TestCursorSelectDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cropsOnlyHighlightRowsFiveToSeven();
    void clickEmitsRowAndHides();
    void chosenPngBecomesTheEighthImage();
    void failingCopyKeepsTheOldImage();
    void cellsShowPicturesOnly();

private:
    void choose(QCursorSelectDlg &dialog, const QString &file);
    QTemporaryDir m_home;
    QTemporaryDir m_res;
};

void TestCursorSelectDlg::initTestCase()
{
    // Both variables point into the temporary home before a picker exists, so the user's pictures
    // are written there and not into the real data folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath("data")));
    qputenv("HOME", QFile::encodeName(m_home.path()));
    setRecorderResDir(m_res.path());
    for (const char *sub : {"/Cursor/Hightlight/", "/Cursor/Click/"}) {
        QDir().mkpath(m_res.path() + QLatin1String(sub));
        for (int n = 1; n <= 8; ++n) {
            QImage image(50, 40, QImage::Format_ARGB32);
            // The red value identifies the file: 1.png has 20 and 8.png has 160, so a picker row r
            // should show red (r + 1) * 20.
            image.fill(QColor(n * 20, 0, 0));
            image.save(m_res.path() + QLatin1String(sub) + QStringLiteral("%1.png").arg(n));
        }
    }
}

void TestCursorSelectDlg::cropsOnlyHighlightRowsFiveToSeven()
{
    QCursorSelectDlg highlight(recorderResDir() + QStringLiteral("/Cursor/Hightlight/"));
    QCOMPARE(highlight.model()->rowCount(), 8);
    for (int row = 0; row < 8; ++row) {
        // The role holds one of two types: a ready QImage for cropped rows, or just the file path
        // as a string for the others.
        const QVariant picture = highlight.model()->index(row).data(Qt::DecorationRole);
        // Rows count from 0 and files from 1, so rows 4 to 6 are 5.png to 7.png. Their 50x40
        // sources must come back as 30x24.
        if (row >= 4 && row <= 6) {
            QCOMPARE(picture.userType(), int(QMetaType::QImage));
            QCOMPARE(picture.value<QImage>().size(), QSize(30, 24));
        } else {
            QCOMPARE(picture.toString(), recorderResDir() + QStringLiteral("/Cursor/Hightlight/%1.png").arg(row + 1));
        }
        // The title uses the row itself, not the file number: row 4 shows 5.png but is called
        // title4.
        QCOMPARE(highlight.model()->index(row).data(recorder::QIconListModel::TitleRole).toString(),
                 QStringLiteral("title%1").arg(row));
    }
    QCursorSelectDlg click(recorderResDir() + QStringLiteral("/Cursor/Click/"));
    for (int row = 0; row < 8; ++row)
        QCOMPARE(click.model()->index(row).data(Qt::DecorationRole).userType(), int(QMetaType::QString));
    QCursorSelectDlg empty{QString()};
    QCOMPARE(empty.model()->rowCount(), 0);
}

void TestCursorSelectDlg::clickEmitsRowAndHides()
{
    QCursorSelectDlg dialog(recorderResDir() + QStringLiteral("/Cursor/Click/"));
    QSignalSpy spy(&dialog, &QCursorSelectDlg::emitCurrIndex);
    dialog.show();
    // Row 8 is one past the end and must not stop the next call from selecting row 2.
    dialog.setCurrentIndex(8);
    dialog.setCurrentIndex(2);
    QCOMPARE(dialog.listView()->currentIndex().row(), 2);
    dialog.setCurrentIndex(-1);
    // A negative row leaves the earlier selection alone instead of clearing it.
    QCOMPARE(dialog.listView()->currentIndex().row(), 2);
    dialog.OnClickItem(dialog.model()->index(3));
    // The spy was attached before the setCurrentIndex calls, so a count of 1 also proves that
    // selecting by code emits nothing.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 3);
    QCOMPARE(spy.at(0).at(1).toBool(), false);
    QVERIFY(!dialog.isVisible());
}

void TestCursorSelectDlg::choose(QCursorSelectDlg &dialog, const QString &file)
{
    // Queued before the click because OnClickItem does not return while the file dialog is open;
    // the timer fires inside that dialog's event loop.
    QTimer::singleShot(0, [file] {
        QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
        auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (file.isEmpty()) {
            files->reject();
        } else {
            typeFileName(files, file);
            // QFileDialog keeps accept() protected, so it is invoked by name through the
            // meta-object.
            QMetaObject::invokeMethod(files, "accept");
        }
    });
    dialog.OnClickItem(dialog.model()->index(7));
}

void TestCursorSelectDlg::chosenPngBecomesTheEighthImage()
{
    const QString folder = recorderResDir() + QStringLiteral("/Cursor/Click/");
    QTemporaryDir pictures;
    const QString mine = pictures.filePath("ring.picture"); // any name and extension
    QImage ring(24, 24, QImage::Format_ARGB32);
    ring.fill(QColor(0, 200, 0));
    // The format is passed explicitly because the extension does not name one.
    QVERIFY(ring.save(mine, "PNG"));

    QCursorSelectDlg dialog(folder);
    QSignalSpy spy(&dialog, &QCursorSelectDlg::emitCurrIndex);
    choose(dialog, QString()); // cancelled: nothing
    QCOMPARE(spy.count(), 0);
    choose(dialog, mine);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 7);
    // The flag is true for a picture the user has just chosen, and false for a plain click on a
    // stock row.
    QCOMPARE(spy.at(0).at(1).toBool(), true);

    // Kept in the data folder; the installed image is untouched; the next picker shows the new one.
    const QString user = recorderDataDir() + QStringLiteral("/Cursor/Click/8.png");
    QCOMPARE(QImage(user).pixel(0, 0), qRgb(0, 200, 0));
    QCOMPARE(QImage(folder + QStringLiteral("8.png")).pixel(0, 0), qRgb(160, 0, 0));
    QCursorSelectDlg next(folder);
    QCOMPARE(next.model()->index(7).data(Qt::DecorationRole).toString(), user);
    // The number counts from 1 here, so 8 names the same picture as row 7 of the model.
    QCOMPARE(cursorImagePath(folder, 8), user);
}

void TestCursorSelectDlg::failingCopyKeepsTheOldImage()
{
    const QString folder = recorderResDir() + QStringLiteral("/Cursor/Hightlight/");
    const QString user = recorderDataDir() + QStringLiteral("/Cursor/Hightlight/8.png");
    // QImage::save does not create folders, so the target folder has to exist first.
    QDir().mkpath(QFileInfo(user).path());
    QImage old(10, 10, QImage::Format_ARGB32);
    old.fill(QColor(0, 0, 255));
    QVERIFY(old.save(user));
    QFile before(user);
    QVERIFY(before.open(QIODevice::ReadOnly));
    // Raw bytes are compared instead of pixels, so even a rewrite that decodes to the same picture
    // would be noticed.
    const QByteArray oldBytes = before.readAll();
    before.close();

    QCursorSelectDlg dialog(folder);
    QSignalSpy spy(&dialog, &QCursorSelectDlg::emitCurrIndex);
    // A file that opens but cannot be read (even by root): the copy fails.
    choose(dialog, QStringLiteral("/proc/self/mem"));
    QCOMPARE(spy.count(), 0);
    QFile after(user);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), oldBytes);
    // Only 8.png may remain; a half-written temporary file beside it would make the count 2.
    QCOMPARE(QDir(QFileInfo(user).path()).entryList(QDir::Files).size(), 1);
}

void TestCursorSelectDlg::cellsShowPicturesOnly()
{
    QCursorSelectDlg dialog(recorderResDir() + QStringLiteral("/Cursor/Click/"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *view = dialog.findChild<QGMListView *>(QStringLiteral("m_listView"));
    QVERIFY(view);
    const QImage shot = view->viewport()->grab().toImage();
    // Solid pictures: every pixel inside a cell is its picture's colour, no title text over it.
    for (int row = 0; row < 7; ++row) {
        // Three pixels are trimmed from each side to leave the cell's edge out of the comparison.
        // Row 7 is not visited, since an earlier slot gave it the user's green picture.
        const QRect cell = view->visualRect(view->model()->index(row, 0)).adjusted(3, 3, -3, -3);
        // An invalid rectangle would make the pixel loops run zero times and pass without checking
        // anything.
        QVERIFY2(cell.isValid(), qPrintable(QString::number(row)));
        const QRgb expected = shot.pixel(cell.center());
        QCOMPARE(qRed(expected), (row + 1) * 20);
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                QVERIFY2(shot.pixel(x, y) == expected, qPrintable(QStringLiteral("row %1 at %2,%3").arg(row).arg(x).arg(y)));
    }
}

QTEST_MAIN(TestCursorSelectDlg)
#include "tst_CursorSelectDlg.moc"
