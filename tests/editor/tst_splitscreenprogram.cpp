// The split-screen editor in the Cutbench program itself, on a desktop without panels (Xvfb with openbox): a clip
// imported with File ▸ Import Media, a split-screen layout dragged from the library onto the timeline (which opens
// the editor), then the clip dragged with the real pointer from the editor's media panel onto the second cell of the
// preview. With the main window or the editor's dialog maximised it covers the whole monitor, which a window manager
// may take for an old-style full-screen window and stack above the editor's cell overlay, leaving the cells without
// drops.

#include "tests/editor/ProgramDriver.h"

#include <QtTest>

using namespace program;

namespace {

// Share of the area's pixels that are plainly blue (the picture through the overlay's dimming counts).
int blueShare(const QImage &image)
{
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            blue += (qBlue(p) > 80 && qBlue(p) - qRed(p) > 40 && qBlue(p) - qGreen(p) > 40) ? 1 : 0;
        }
    return blue * 100 / qMax(1, image.width() * image.height());
}

const QSize kEditorSize(1100, 690);
// Inside the editor: the first item of its media panel, the middle of the preview's second cell of "Two side by
// side" and an area inside that cell clear of its number; the cell as the editor opens and maximised.
const QPoint kFirstMedia(78, 210);
const QPoint kSecondCell(681, 219);
const QRect kSecondCellArea(580, 90, 60, 60);
const QPoint kSecondCellMaximised(1056, 376);
const QRect kSecondCellAreaMaximised(900, 180, 60, 60);

} // namespace

class tst_SplitScreenProgram : public QObject
{
    Q_OBJECT

    QString m_media;

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(programHome() + "/media"));
        m_media = programHome() + "/media/blue.mp4";
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "color=c=blue:size=320x240:rate=25:duration=3", "-c:v", "libx264",
                           "-pix_fmt", "yuv420p", m_media}));
    }

    void dropOnAPreviewCell_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<bool>("editorMaximised");
        QTest::newRow("window as it opens") << false << false;
        QTest::newRow("maximised over the whole monitor") << true << false;
        QTest::newRow("the editor's dialog maximised") << false << true;
    }

    void dropOnAPreviewCell()
    {
        QFETCH(bool, maximised);
        QFETCH(bool, editorMaximised);
        Editor editor;
        editor.start();
        Window main = editor.mainWindow();
        QVERIFY2(!main.isNull(), "no main window");
        editor.fileMenu(main, ImportMedia);
        QVERIFY(!QTest::currentTestFailed());
        Editor::answerFileDialog("Open", m_media);
        QVERIFY(!QTest::currentTestFailed());
        if (maximised) {
            // A double click on the title band, as a user maximises it.
            click(main, kTitleBand.center().x(), kTitleBand.center().y(), 1, 2);
            main = waitWindowSized(QGuiApplication::primaryScreen()->geometry().size(), 10000);
            QVERIFY2(!main.isNull(), "the main window did not take the whole screen");
        }
        // The split-screen layouts of the library, the first one dragged onto the track.
        // The page is drawn before the drag starts: on a busy machine a drag too early picks up nothing.
        const QRect layoutPage(60, 90, 300, 120);
        const QImage mediaPage = grab(main, layoutPage);
        click(main, 25, 405);
        QTRY_VERIFY_WITH_TIMEOUT(grab(main, layoutPage) != mediaPage, 20000);
        grabSettled(main, layoutPage);
        dragOnScreen(main.rect.topLeft() + QPoint(122, 122),
                     main.rect.topLeft() + QPoint(345, maximised ? 768 : 655)); // the first track
        Window dialog = waitWindowSized(kEditorSize);
        QVERIFY2(!dialog.isNull(), "the split-screen editor did not open");
        QTest::qWait(1500);
        if (editorMaximised) {
            click(dialog, kEditorSize.width() / 2, 12, 1, 2);
            dialog = waitWindowSized(QGuiApplication::primaryScreen()->geometry().size(), 10000);
            QVERIFY2(!dialog.isNull(), "the split-screen editor did not take the whole screen");
            QTest::qWait(1500);
        }
        const QPoint cell = editorMaximised ? kSecondCellMaximised : kSecondCell;
        const QRect cellArea = editorMaximised ? kSecondCellAreaMaximised : kSecondCellArea;
        const QImage before = grabSettled(dialog, cellArea);
        QVERIFY2(blueShare(before) < 5, qPrintable(QString::number(blueShare(before))));

        dragOnScreen(dialog.rect.topLeft() + kFirstMedia, dialog.rect.topLeft() + cell);
        QTest::qWaitFor([&] { return blueShare(grab(dialog, cellArea)) > 90; }, 10000);
        grab(QGuiApplication::primaryScreen()->geometry())
            .save(QStringLiteral(CB_BINARY_DIR "/splitscreen_program_%1.png")
                      .arg(editorMaximised ? "editor_max" : maximised ? "max" : "normal"));
        const int share = blueShare(grab(dialog, cellArea));
        QVERIFY2(share > 90, qPrintable(QStringLiteral("%1 % of the cell blue").arg(share)));
        editor.kill();
    }
};

PROGRAM_TEST_MAIN(tst_SplitScreenProgram)

#include "tst_splitscreenprogram.moc"
