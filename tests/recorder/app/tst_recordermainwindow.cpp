// The recorder's main window on a real display (Xvfb with openbox, a private sound server): the modes and their
// panels, and a recording from the record button through the countdown, pause, cut and stop to the history.

#include "recorder/app/MainWindow.h"
#include "recorder/app/QReciprocalDlg.h"
#include "recorder/app/QRecordingToolbarWgt.h"
#include "recorder/app/common/QLumpProgress.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/QRecordObject.h"
#include "recorder/capture/audio/SelectRecordInputWgt.h"
#include "recorder/capture/panels/QCameraDeviceWgt.h"
#include "recorder/capture/panels/QCameraPreviewWgt.h"
#include "recorder/capture/panels/QWndSelectWgt.h"
#include "recorder/settings/store/OutputFormat.h"
#include "recorder/history/QHistoryDlgEx.h"
#include "recorder/history/QHistoryListWgt.h"
#include "recorder/history/QHistoryPlayWgt.h"
#include "widgets/QGMSDComboBox.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/settings/SelectRecordAreaWgt.h"
#include "recorder/watermark/QRecordCropDlg.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMColorPickerTool.h"
#include "widgets/QGMMenu.h"
#include "widgets/QGMMessageBox.h"

#include "../settings/RecorderTestHome.h"
#include "tests/vidloom/PulseServer.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>

#include "AppTestSetup.h"
#include "../panels/XTestPointer.h"
#include "tests/recorder/common/RecorderDesktop.h"

using namespace recorder;
using apptest::durationOf;

namespace {

// The path is joined from adjacent string literals, so CB_BINARY_DIR has to expand to a string
// literal.
QString shotsFolder() { return QStringLiteral(CB_BINARY_DIR "/recorder-shots"); }

void grab(const QString &name)
{
    // This is the one place in the test that creates the shots folder; the saves that go straight
    // to shotsFolder(), in modePanels and magnifierWhileDrawing, rely on an earlier grab() having
    // run. The result of save() is not looked at, so a picture that cannot be written does not
    // fail a test.
    QDir().mkpath(shotsFolder());
    QGuiApplication::primaryScreen()->grabWindow(0).save(shotsFolder() + "/" + name + ".png");
}

// Closes every message box that comes up (they run modally) and keeps their texts in order.
class BoxCloser : public QObject
{
public:
    // A test reads this at its end: an empty list shows that no box was caught while the closer
    // lived, otherwise the joined texts become the failure message.
    QStringList texts;
    // A timer is what makes this work while a test is blocked: a modal box runs its own event
    // loop, which still delivers timer events, so the box is closed from inside and the call that
    // opened it can return.
    BoxCloser() { m_timer = startTimer(50); }

protected:
    void timerEvent(QTimerEvent *) override
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QGMMessageBox *>(w);
            // The visibility test keeps a box that is closed but not yet deleted from being noted
            // again on the next tick. A dialog whose "skipClose" property is true is left open; an
            // unset property reads as false.
            if (box && box->isVisible() && !qobject_cast<QDialog *>(w)->property("skipClose").toBool()) {
                // simplified() turns the line breaks of the wrapped text into single spaces, so a
                // test can compare with a plain sentence wherever the box broke its lines. The
                // text is taken before done(), while the box is still up.
                texts << box->wrappedText().simplified();
                box->done(0);
            }
        }
    }

private:
    int m_timer;
};

// The columns at which a row band of the picture holds a light pixel: icons and texts are drawn light on the
// dark face of the mode box and its list.
QVector<int> lightColumns(const QImage &picture, int top, int bottom)
{
    // The columns come out in ascending order and without duplicates, because the scan leaves a
    // column at its first light pixel. The row range is clamped to the picture, so a band that
    // lies outside it gives an empty list rather than an invalid pixel read.
    QVector<int> columns;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    for (int x = 0; x < image.width(); ++x)
        for (int y = qMax(0, top); y <= qMin(bottom, image.height() - 1); ++y)
            if (qGray(image.pixel(x, y)) > 120) {
                columns << x;
                break;
            }
    return columns;
}

// The entry's icon at (8, 7) in its own size, then a gap, then the text from 30 px on.
void checkIconThenText(const QImage &face, const QSize &icon, const QString &what)
{
    // The band covers the rows of the icon: one 20 px high gives rows 7 to 26. A failed QVERIFY2
    // below returns from this helper alone; the calling test is marked as failed but runs on.
    const QVector<int> columns = lightColumns(face, 7, 7 + icon.height() - 1);
    const auto anyIn = [&columns](int from, int to) {
        return std::any_of(columns.begin(), columns.end(), [=](int x) { return x >= from && x <= to; });
    };
    QVERIFY2(anyIn(8, 8 + icon.width() - 1), qPrintable(what + ": no icon"));
    // With an icon 16 px wide, columns 8 to 23 may be light, column 24 is left unchecked for a
    // soft edge, and 25 to 29 have to be dark. From a width of 21 px the second range is empty and
    // checks nothing.
    QVERIFY2(!anyIn(0, 7) && !anyIn(8 + icon.width() + 1, 29), qPrintable(what + ": icon and text run together"));
    // The last 24 columns are left out, so that something light at the right end of the face
    // cannot pass for the entry's text.
    QVERIFY2(anyIn(30, face.width() - 25), qPrintable(what + ": no text"));
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and they share one window and
// the RecorderSettings and QRecordAreaInfo singletons. A test therefore has to put back what it
// changes: area mode, the auto-stop rule, the output folder, a window that is shown normally.
// historyWindowOnLastRecording even needs a recording made by a test before it.
class RecorderMainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The trailing slash is deliberate input: areaRecording checks that the recorded path has
        // no "//" where folder and file name meet.
        m_output = m_home.path() + "/out/";
        RecorderSettings *settings = RecorderSettings::getInstance();
        settings->outputPaths->videoFolder = m_output;
        settings->outputPaths->audioFolder = m_output;
        m_window = new MainWindow;
        m_window->setEditorSocket(QString());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanupTestCase()
    {
        // The window has to go before the QApplication, which main() destroys after qExec has
        // returned. If initTestCase failed early the pointer is still null, and deleting null does
        // nothing.
        delete m_window;
    }

    void modePanels_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("area");
        QTest::addColumn<bool>("areaEnabled");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("windowButton");
        QTest::addColumn<bool>("gameButton");
        QTest::newRow("screen") << 0 << 0 << true << true << false << false << false;
        // In audio mode the area panel stays in view but is disabled, whereas the webcam row
        // expects it hidden, with the camera preview in its place.
        QTest::newRow("audio") << 1 << 1 << true << false << false << false << false;
        QTest::newRow("webcam") << 2 << 2 << false << false << true << false << false;
        // List position and mode number differ for the last two rows: entry 3 selects mode 4 and
        // entry 4 selects mode 3. Tests that pick a mode through the box, such as
        // windowTargetArea, pass the entry and not the mode.
        QTest::newRow("window") << 3 << 4 << true << false << false << true << false;
        QTest::newRow("game") << 4 << 3 << true << false << false << false << true;
    }
    void modePanels()
    {
        QFETCH(int, entry);
        QFETCH(int, mode);
        QFETCH(bool, area);
        QFETCH(bool, areaEnabled);
        QFETCH(bool, preview);
        QFETCH(bool, windowButton);
        QFETCH(bool, gameButton);
        // This test has no BoxCloser, so a modal reminder on the way into the game entry would
        // block the setCurrentIndex call below.
        RecorderSettings::getInstance()->general->remindGameRecording = false;
        m_window->modeBox()->setCurrentIndex(entry);
        // The mode is read back from the window and from its record object, as both hold it and
        // have to agree.
        QCOMPARE(m_window->recordMode(), mode);
        QCOMPARE(m_window->recordObject()->recordMode(), mode);
        QCOMPARE(m_window->areaPanel()->isVisible(), area);
        QCOMPARE(m_window->areaPanel()->isEnabled(), areaEnabled);
        QCOMPARE(m_window->cameraPreview()->isVisible(), preview);
        QCOMPARE(m_window->windowButton()->isVisible(), windowButton);
        QCOMPARE(m_window->gameButton()->isVisible(), gameButton);
        QVERIFY(m_window->inputPanel()->isVisible());
        QCOMPARE(m_window->size(), QSize(900, 251));
        // The mode box and its list show the entry's icon beside its text.
        static const char *const icons[5] = {"icon_video.png", "icon_audio.png", "icon_camera.png",
                                             "icon_window.png", "icon_game.png"};
        // The picture is loaded for its size, which decides the columns and rows that
        // checkIconThenText looks at; a missing file has to fail here and not as a misleading "no
        // icon".
        const QImage icon(recorderResDir() + "/image/" + icons[entry]);
        QVERIFY(!icon.isNull());
        checkIconThenText(m_window->modeBox()->grab().toImage(), icon.size(), "mode box");
        m_window->modeBox()->showPopup();
        QGMComboBoxItem *row = m_window->modeBox()->rowWidget(entry);
        QVERIFY(row);
        // The list is given time to appear and to lay out its rows. The icon's expected place is
        // counted from the row's top, so the grab waits for the final height of 28 px.
        QTRY_VERIFY(row->isVisible() && row->height() == 28);
        checkIconThenText(row->grab().toImage(), icon.size(), "list entry");
        m_window->modeBox()->hidePopup();
        // The frame around the area is up in area mode only.
        QCOMPARE(m_window->areaFrame()->isVisible(), mode == 0);
        // Switching the mode also switches the global output format: audio mode alone has to give
        // a format without video.
        QCOMPARE(currentOutputFormat()->audioOnly, mode == 1);
        if (area)
            checkAreaPanelLayout();
        QTest::qWait(300);
        grab(QStringLiteral("mode-%1").arg(mode));
        // The panel's 160 by 132 px are enlarged three times, to 480 by 396, so the proportions
        // are kept.
        if (area)
            m_window->areaPanel()->grab().scaled(480, 396).save(shotsFolder() + QStringLiteral("/area-panel-%1.png").arg(mode));
        // Back to area mode for the next row. A failed check above returns before this line, which
        // is why other tests select entry 0 themselves instead of counting on it.
        m_window->modeBox()->setCurrentIndex(0);
    }

    // The hand-placed frame: title buttons, settings and record buttons, the panels; the audio-only layout moves
    // the input panel up; a recording hides every button.
    void frameLayout_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("normal") << "normal";
        QTest::newRow("audio only") << "audio only";
        QTest::newRow("recording") << "recording";
    }
    void frameLayout()
    {
        QFETCH(QString, layout);
        BoxCloser closer;
        m_window->modeBox()->setCurrentIndex(0);
        m_window->showNormal();
        // The layout is chosen by a text message: with the [:Only_Audio_Mode] line the window
        // shrinks to the audio-only frame, and the same message without that line, sent at the end
        // of this test, brings back the full one.
        if (layout == "audio only")
            m_window->handleMessage("cutbench\n[:Only_Audio_Mode]\n");
        if (layout == "recording") {
            // Without the countdown the recording is already running when StartRecord returns, so
            // the state can be checked on the next line.
            RecorderSettings::getInstance()->general->showCountDown = false;
            m_window->StartRecord(false);
            QVERIFY(m_window->isRecording());
        }
        QGMBaseButton *close = m_window->closeButton();
        QGMBaseButton *minimise = m_window->minimizeButton();
        auto *settings = m_window->findChild<QGMBaseButton *>("m_btnSetting");
        QGMBaseButton *record = m_window->recordButton();
        QVERIFY(settings);
        // Read after the layout has changed, because the positions below count from the right
        // edge: the width is 900 in the normal frame, 560 with audio only and 600 while recording.
        const int W = m_window->width();
        if (layout == "recording") {
            QCOMPARE(m_window->size(), QSize(600, 44));
            for (QWidget *w : {static_cast<QWidget *>(close), static_cast<QWidget *>(minimise),
                               static_cast<QWidget *>(settings), static_cast<QWidget *>(record)})
                QVERIFY(w->isHidden());
            // The button is hidden but still has to be moved with the bar: 600 - 28 puts it at x
            // 572.
            QCOMPARE(minimise->pos(), QPoint(W - 28, 8));
            m_window->StopRecord(false);
            QVERIFY2(closer.texts.isEmpty(), qPrintable(closer.texts.join(" | ")));
            // The stop minimises the window a moment later; it comes back only after that.
            QTRY_VERIFY(m_window->isMinimized() || !m_window->isVisible());
            m_window->showNormal();
            QTRY_VERIFY(m_window->isVisible() && !m_window->isMinimized());
            return;
        }
        const bool audioOnly = layout == "audio only";
        QCOMPARE(m_window->size(), audioOnly ? QSize(560, 214) : QSize(900, 251));
        // The close button ends 9 px before the right edge, so at 891 in the 900 px frame, and the
        // minimise button touches it on the left.
        QCOMPARE(close->pos(), QPoint(W - 9 - close->width(), 9));
        QCOMPARE(minimise->pos(), QPoint(close->x() - minimise->width(), 9));
        QVERIFY(close->isVisible() && minimise->isVisible());
        QCOMPARE(settings->isVisible(), !audioOnly);
        const QRect input = m_window->inputPanel()->geometry();
        QCOMPARE(input, audioOnly ? QRect(23, 56, 330, 132) : QRect(363, 93, 330, 132));
        // The record button is centred in the space right of the input panel, less 8 px.
        // QRect::right() is the last column inside, so the normal frame gives 363 + 330 - 1 = 692
        // and leaves 900 - 692 - 8 = 200 px; a button 100 px wide would start at 692 + 50 = 742.
        // The audio-only frame leaves the same 200 px: 560 - 352 - 8.
        QCOMPARE(record->pos(), QPoint(input.right() + (W - input.right() - record->width() - 8) / 2,
                                       input.top() + (132 - record->height()) / 2));
        QVERIFY(record->isVisible());
        if (!audioOnly) {
            QCOMPARE(close->x(), 891 - close->width());
            // Settings button and mode box are centred in the band 55 px high that starts at y 38;
            // it ends at 93, where the panels begin.
            QCOMPARE(settings->pos(), QPoint(872 - settings->width(), 38 + (55 - settings->height()) / 2));
            QCOMPARE(m_window->modeBox()->pos(), QPoint(23, 38 + (55 - m_window->modeBox()->height()) / 2));
            // Area panel, camera preview, window button and game button share one rectangle, and
            // the mode decides which of them shows. The three columns are 10 px apart: 23 + 160 +
            // 10 = 193 and 193 + 160 + 10 = 363.
            QCOMPARE(m_window->areaPanel()->geometry(), QRect(23, 93, 160, 132));
            QCOMPARE(m_window->webcamPanel()->geometry(), QRect(193, 93, 160, 132));
            QCOMPARE(m_window->cameraPreview()->geometry(), QRect(23, 93, 160, 132));
            QCOMPARE(m_window->windowButton()->geometry(), QRect(23, 93, 160, 132));
            QCOMPARE(m_window->gameButton()->geometry(), QRect(23, 93, 160, 132));
        } else {
            QVERIFY(!m_window->areaPanel()->isVisible());
            QVERIFY(!m_window->webcamPanel()->isVisible());
            QVERIFY(!m_window->modeBox()->isVisible());
            // Besides checking the way back, this leaves the full frame for the tests that follow.
            m_window->handleMessage("cutbench\n");
            QCOMPARE(m_window->size(), QSize(900, 251));
        }
    }

    // The area survives a window target replacing it, and comes back in area mode.
    void windowTargetArea()
    {
        // The area is set first so that there is something to come back to: the target's rectangle
        // has to stand in for it while a window mode is on, without overwriting the stored 640 by
        // 480 at (100, 100).
        QRecordAreaInfo *info = QRecordAreaInfo::getInstance();
        info->setAreaPos(100, 100);
        info->setAreaSize(640, 480);
        QWndInfo target;
        target.setWindowRect(QRect(300, 200, 800, 600));
        target.setWindowId(1);
        info->setWindowTarget(target);
        m_window->modeBox()->setCurrentIndex(3);
        QCOMPARE(info->areaPos(), QPoint(300, 200));
        QCOMPARE(info->areaSize(), QSize(800, 600));
        QVERIFY(m_window->recordButton()->isEnabled());
        m_window->modeBox()->setCurrentIndex(4);
        // The target button opens the picker one pixel below its bottom-left corner, or as near as the screen
        // allows.
        auto *picker = m_window->findChild<QWndSelectWgt *>();
        QVERIFY(picker && picker->isWindow());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The first point leaves room for the picker, provided it fits between there and the far
        // corner. The second lies 10 px from the corner, so a larger picker has to be pushed back
        // until it ends at the screen's edges.
        for (const QPoint &asked : {QPoint(40, 30), QPoint(screen.width() - 10, screen.height() - 10)}) {
            emit m_window->windowButton()->emitShowWindowList(asked);
            QTRY_VERIFY(picker->isVisible());
            const QPoint expected(qMin(asked.x(), screen.width() - picker->width()),
                                  qMin(asked.y(), screen.height() - picker->height()));
            // pos() counts a window manager's frame and geometry() leaves it out, so both being
            // equal also shows that the picker has no frame at its left or top. The second check
            // is repeated because the window system reports the final place later.
            QCOMPARE(picker->pos(), expected);
            QTRY_COMPARE(picker->geometry().topLeft(), expected);
            picker->hide();
        }
        m_window->modeBox()->setCurrentIndex(0);
        QCOMPARE(info->areaPos(), QPoint(100, 100));
        QCOMPARE(info->areaSize(), QSize(640, 480));
        // An empty target replaces the made-up one, so the recordings of later tests do not
        // inherit it.
        info->setWindowTarget(QWndInfo());
    }

    // Record button in area mode: countdown, the bar beside the area, boundary shown yet absent from the
    // picture, pause and resume, cut into a second file, stop with a history item; the window returns
    // minimised without its tray icon.
    void areaRecording()
    {
        BoxCloser closer;
        RecorderSettings *settings = RecorderSettings::getInstance();
        settings->general->showCountDown = true;
        settings->general->showBoundary = true;
        QRecordAreaInfo *info = QRecordAreaInfo::getInstance();
        info->setAreaPos(200, 150);
        info->setAreaSize(480, 320);
        m_window->AreaRectChange();
        m_window->show();
        QTRY_VERIFY(m_window->areaFrame()->isVisible());

        QList<int> digits;
        bool firstBlank = false;
        QTimer probe;
        // The click on the record button returns after the countdown, so the countdown can be
        // watched only from a timer that its event loop keeps serving. A digit is noted when it
        // differs from the last one, and 0 is skipped: samples of 3, 3, 2, 2, 1 become 3, 2, 1.
        // The branch is entered once for the 2, which gives a single screenshot.
        connect(&probe, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *d = qobject_cast<QReciprocalDlg *>(w)) {
                    if (d->count() == 30 && d->isVisible())
                        firstBlank = true;
                    const int digit = d->shownDigit();
                    if (digit && (digits.isEmpty() || digits.last() != digit)) {
                        digits << digit;
                        if (digit == 2)
                            grab("countdown");
                    }
                }
            }
        });
        probe.start(20);
        QTest::mouseClick(m_window->recordButton(), Qt::LeftButton);
        probe.stop();
        QCOMPARE(digits, (QList<int>{3, 2, 1}));
        Q_UNUSED(firstBlank);
        QVERIFY(m_window->isRecording());
        const QString first = m_window->lastOutputPath();
        QVERIFY2(QFileInfo(first).fileName().startsWith("REC_") && first.endsWith(".mp4"), qPrintable(first));
        QVERIFY(!first.contains("//"));

        // The bar lies below the area, right-aligned with it (the area grown by 3 px).
        QTRY_VERIFY(m_window->isVisible());
        QCOMPARE(m_window->size(), QSize(600, 44));
        // With the area at (200, 150) and 480 by 320 in size, the bar comes to (82, 473). It is
        // 600 px wide, wider than the area, and so reaches out to the left of it.
        QCOMPARE(m_window->pos(), QPoint(200 + 480 + 2 - 600, 150 + 320 + 3));
        QVERIFY(m_window->areaFrame()->isVisible());
        QTest::qWait(1200);
        grab("recording");
        // The folder does not exist yet and lists as empty, so the first file to appear in it is
        // the snapshot just asked for.
        const QString snapshot = m_home.path() + "/snap";
        setSnapshotFolderText(snapshot);
        m_window->OnBtnSnapshot();
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(snapshot).entryList(QDir::Files).isEmpty(), 5000);
        const QImage picture(QDir(snapshot).entryInfoList(QDir::Files).first().filePath());
        QCOMPARE(picture.size(), QSize(480, 320));
        // The two colour checks belong together: the boundary's colour is missing from the
        // snapshot yet present on the screen. The first alone would also pass if the boundary had
        // not been drawn at all.
        QVERIFY(!containsColour(picture, QColor(253, 94, 105)));
        QVERIFY(containsColour(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), QColor(253, 94, 105)));

        m_window->PauseRecord();
        QVERIFY(m_window->isPaused());
        QTest::qWait(300);
        grab("recording-paused");
        QVERIFY(m_window->recordingToolbar()->m_btnPause->isHidden());
        m_window->ContinueRecord();
        QVERIFY(!m_window->isPaused());
        QTest::qWait(800);
        // The cut goes on recording under a new path. The first path was kept before, because
        // lastOutputPath() now names the second file.
        m_window->cutRecord();
        const QString second = m_window->lastOutputPath();
        QVERIFY(second != first);
        QVERIFY(QFileInfo(first).size() > 0);
        QTest::qWait(1200);
        m_window->StopRecord(true);
        QVERIFY(!m_window->isRecording());
        QTRY_VERIFY(m_window->isMinimized() || !m_window->isVisible());
        QVERIFY(!m_window->trayIcon() || !m_window->trayIcon()->isVisible());
        // The first file had waits of 1.2 s before the pause and 0.8 s after it, the second one of
        // 1.2 s. The limits lie well below that, to leave room for a slow start of the capture.
        QVERIFY(durationOf(first) > 1.0);
        QVERIFY(durationOf(second) > 0.5);
        const QByteArray history = readAll(recorderDataDir() + "/History.xml");
        QVERIFY(history.contains(QFileInfo(first).fileName().toUtf8()));
        QVERIFY(history.contains(QFileInfo(second).fileName().toUtf8()));
        QVERIFY2(closer.texts.isEmpty(), qPrintable(closer.texts.join(" | ")));
        m_window->showNormal();
    }

    // A stored length rule ends the recording once the reported time passes it; without repeat it switches off,
    // with repeat it stays on. No completion action (Complete 0).
    void autoStopLength_data()
    {
        QTest::addColumn<bool>("repeat");
        QTest::newRow("once") << false;
        QTest::newRow("repeat") << true;
    }
    void autoStopLength()
    {
        QFETCH(bool, repeat);
        BoxCloser closer;
        RecorderSettings *settings = RecorderSettings::getInstance();
        settings->general->showCountDown = false;
        AutoStopSettings *rule = settings->autoStop;
        rule->isAuto = true;
        rule->stopMode = 0;
        // The length is in milliseconds, while recorded times are reported in microseconds;
        // autoStopBoundary shows the two side by side.
        rule->length = 2000;
        rule->isRepeat = repeat;
        rule->complete = 0;
        m_window->show();
        // A report of exactly the length does not stop; the first above it does.
        QElapsedTimer timer;
        timer.start();
        m_window->StartRecord(false);
        QVERIFY(m_window->isRecording());
        const QString path = m_window->lastOutputPath();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRecording(), 10000);
        // The clock starts before StartRecord, so starting up counts as well; 100 ms of slack
        // remain below the 2 s rule.
        QVERIFY(timer.elapsed() >= 1900);
        QCOMPARE(rule->isAuto, repeat);
        const double seconds = durationOf(path);
        QVERIFY2(seconds > 1.5 && seconds < 3.0, qPrintable(QString::number(seconds)));
        QVERIFY2(closer.texts.isEmpty(), qPrintable(closer.texts.join(" | ")));
        // With repeat the rule is still on here and would cut short the recordings of later tests.
        rule->isAuto = false;
        m_window->showNormal();
    }

    // The limit is tested by handing RecordTimeOperate the reported times directly. 5000 ms are
    // 5000000 us: that value keeps recording, and 5000001 stops it. The comparison has to be made
    // in microseconds, as whole milliseconds would round the second value down to the limit. No
    // event loop runs between the calls here, and five seconds keep the recording's real reports
    // far away from the limit.
    void autoStopBoundary()
    {
        RecorderSettings *settings = RecorderSettings::getInstance();
        settings->general->showCountDown = false;
        AutoStopSettings *rule = settings->autoStop;
        rule->isAuto = true;
        rule->stopMode = 0;
        rule->length = 5000;
        rule->isRepeat = false;
        rule->complete = 0;
        m_window->StartRecord(false);
        QVERIFY(m_window->isRecording());
        m_window->RecordTimeOperate(5000000);
        QVERIFY(m_window->isRecording());
        m_window->RecordTimeOperate(5000001);
        QVERIFY(!m_window->isRecording());
        QVERIFY(!rule->isAuto);
        m_window->showNormal();
    }

    // A recording of a second and a half of the silent sound server: the recording bar's level meters rest at
    // the bottom.
    void barMetersRestOnSilence()
    {
        RecorderSettings::getInstance()->general->showCountDown = false;
        int blocks = 0, loudest = 0;
        // The connection is kept so that it can be cut by hand: its context is the test object,
        // which outlives this function, while the slot writes into the function's locals.
        const QMetaObject::Connection levels = connect(
            m_window->recordObject(), &QRecordObject::sigAudioWaveData, this,
            [&](uint16_t *samples, uint32_t perChannel, uint32_t channels, bool) {
                ++blocks;
                for (uint32_t i = 0; i < perChannel * channels; ++i)
                    loudest = qMax(loudest, int(samples[i]));
            });
        m_window->StartRecord(false);
        QVERIFY(m_window->isRecording());
        QRecordingToolbarWgt *bar = m_window->recordingToolbar();
        QVERIFY(bar);
        int highest = 0;
        for (int tick = 0; tick < 30; ++tick) {
            QTest::qWait(50);
            // The highest reading of either meter over the 30 ticks counts, so a short jump is
            // caught too. The waits also run the event loop.
            highest = qMax(highest, qMax(bar->m_leftMeter->valuePercent(), bar->m_rightMeter->valuePercent()));
        }
        disconnect(levels);
        m_window->StopRecord();
        QVERIFY(!m_window->isRecording());
        m_window->showNormal();
        // The results are judged after the stop, so that a failed check does not leave the shared
        // window recording. At least one block is required, since meters without any data would
        // rest at the bottom as well.
        QVERIFY(blocks > 0);
        QVERIFY2(loudest < 100, qPrintable(QString::number(loudest)));
        QVERIFY2(highest < 5, qPrintable(QString::number(highest)));
    }

    // The (hidden) history button's slot opens the history window modally on the last recording, which plays.
    void historyWindowOnLastRecording()
    {
        QVERIFY(!m_window->lastOutputPath().isEmpty());
        // The slot carries its findings out in these locals, because a failing QVERIFY inside it
        // would return from the slot alone and leave the modal window open. The starting values
        // make the checks fail if the window was never reached.
        QString selected;
        int kind = -1;
        quint64 duration = 0;
        qint64 played = 0;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto *history = qobject_cast<QHistoryDlgEx *>(QApplication::activeModalWidget());
            if (!history || !history->isVisible())
                return;
            // The poll is stopped before the waits below, which run the event loop again, so the
            // history window is answered once.
            poll.stop();
            QString path;
            bool video = false, image = false;
            history->listWidget()->currentItemInfo(path, video, image);
            selected = path;
            kind = history->typeCombo()->currentIndex();
            // The recording, in the program's own container, opens in the preview and plays.
            duration = history->playControl()->duration();
            QTest::mouseClick(history->playControl()->playButton(), Qt::LeftButton);
            QElapsedTimer playing;
            playing.start();
            // Playing counts as proven once the position passes 300000 us, or 0.3 s; the
            // ten-second limit ends the wait if playback stands still.
            while (history->player()->position() <= 300000 && playing.elapsed() < 10000)
                QTest::qWait(50);
            played = history->player()->position();
            history->closeButton()->click();
        });
        poll.start(20);
        m_window->OnBtnHistory();
        QCOMPARE(selected, m_window->lastOutputPath());
        QCOMPARE(kind, m_window->recordMode() == RecorderSettings::AudioMode ? 2 : 1);
        QFile recorded(selected);
        // The file carries the container's magic in its first eight bytes, although its name ends
        // like an ordinary media file.
        QVERIFY(recorded.open(QIODevice::ReadOnly) && recorded.read(8) == VL_PACKED_MAGIC);
        // The preview reports microseconds and durationOf gives seconds, hence the division; half
        // a second of difference is allowed.
        QVERIFY2(qAbs(duration / 1e6 - durationOf(selected)) < 0.5,
                 qPrintable(QString("preview %1 s, file %2 s").arg(duration / 1e6).arg(durationOf(selected))));
        QVERIFY2(played > 300000, qPrintable(QString("played to %1 us of %2").arg(played).arg(duration)));
    }

    void invalidOutputFolder()
    {
        BoxCloser closer;
        RecorderSettings *settings = RecorderSettings::getInstance();
        settings->general->showCountDown = false;
        // An empty file takes the place of a folder, so "blocker/videos/" cannot be created. That
        // makes the path invalid without depending on permissions.
        QFile blocker(m_home.path() + "/blocker");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        settings->outputPaths->videoFolder = blocker.fileName() + "/videos/";
        const QByteArray historyBefore = readAll(recorderDataDir() + "/History.xml");
        m_window->show();
        QTest::mouseClick(m_window->recordButton(), Qt::LeftButton);
        QTRY_COMPARE(closer.texts.size(), 1);
        QCOMPARE(closer.texts.first(), "Recording failed! The output path is invalid: a part of the path is a file, not a "
                                       "folder. " + settings->outputPaths->videoFolder);
        QVERIFY(!m_window->isRecording());
        QVERIFY(!QFileInfo::exists(blocker.fileName() + "/videos"));
        // A recording that could not start must not leave an entry, so the history has to be the
        // same byte for byte.
        QCOMPARE(readAll(recorderDataDir() + "/History.xml"), historyBefore);
        settings->outputPaths->videoFolder = m_output;
        m_window->showNormal();
    }

private:
    // The area panel's controls lie inside the panel and none covers another (labels included).
    void checkAreaPanelLayout()
    {
        SelectRecordAreaWgt *panel = m_window->areaPanel();
        const QList<QPair<const char *, QWidget *>> controls{
            {"select", panel->m_btnAddArea}, {"W label", panel->m_labW},      {"W edit", panel->m_editW},
            {"ratio", panel->m_btnKeepRatio}, {"H label", panel->m_labH},     {"H edit", panel->m_editH},
            {"size menu", panel->m_btnRecordArea}};
        // The inner loop starts at i + 1, so a pair is compared once and a control is not compared
        // with itself: 21 pairs for seven controls. The geometries are relative to the parent, so
        // an entry in this list has to be a direct child of the panel.
        for (int i = 0; i < controls.size(); ++i) {
            const QRect r = controls.at(i).second->geometry();
            QVERIFY2(panel->rect().contains(r), controls.at(i).first);
            for (int j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!r.intersects(controls.at(j).second->geometry()),
                         qPrintable(QStringLiteral("%1 covers %2").arg(controls.at(i).first, controls.at(j).first)));
        }
        // Each label reads in full and sits just left of its edit.
        for (QLabel *label : {panel->m_labW, panel->m_labH})
            QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
        QVERIFY(panel->m_labW->geometry().right() < panel->m_editW->x());
        // right() is the last column inside the label, so a difference of 4 means three free
        // pixels between label and edit.
        QVERIFY(panel->m_editW->x() - panel->m_labW->geometry().right() <= 4);
        QVERIFY(panel->m_editH->x() - panel->m_labH->geometry().right() <= 4);
        // A four-digit size fits its edit.
        QVERIFY(panel->m_editW->width() >= panel->m_editW->fontMetrics().horizontalAdvance("1920") + 6);
    }

private slots:
    // Drawing a new area: the magnifier follows the pointer 18 px right of and below it, or on the other side
    // near the screen's right and bottom edges, shows the zoomed screen with its blue cross-hair and the size of
    // the rectangle being drawn; it goes when the area is chosen.
    void magnifierWhileDrawing_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("middle") << QPoint(300, 200) << QPoint(540, 380) << QPoint(18, 18);
        // For the pointer at (1500, 900) the magnifier goes to (1316, 720). With its 164 px it
        // then ends 20 px left of the pointer and 16 px above it.
        QTest::newRow("bottom right") << QPoint(1200, 700) << QPoint(1500, 900) << QPoint(-184, -180);
    }
    void magnifierWhileDrawing()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QPoint, offset);
        m_window->modeBox()->setCurrentIndex(0);
        QGMColorPickerTool *magnifier = m_window->magnifier();
        QVERIFY(magnifier && !magnifier->isVisible());
        XTestPointer pointer;
        pointer.moveTo(from);
        m_window->ShowPointAreaDlg();
        QTRY_VERIFY(magnifier->isVisible());
        QTRY_VERIFY(m_window->areaFrame()->isSelectMode());
        pointer.press();
        pointer.dragTo(from, to, 6);
        QTRY_COMPARE(magnifier->geometry(), QRect(to + offset, QSize(164, 164)));
        // The magnified view: the cross-hair in blue (once the magnifier has drawn at its new place; a slow
        // build takes longer); the label band: white text on its dark band.
        QImage screen;
        QImage shown;
        // The condition is a comma expression: an attempt grabs the screen anew, cuts out the
        // magnifier and then looks for blue. Both images keep the state of the last attempt, and
        // the label check below works on them. The cut leaves out the 2 px border and the label
        // band, which starts at row 124.
        QTRY_VERIFY2_WITH_TIMEOUT((screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                                   shown = screen.copy(magnifier->geometry()),
                                   containsColour(shown.copy(2, 2, 160, 120), QColor(0, 0, 255))),
                                  qPrintable("no blue cross-hair; the magnifier shows " + commonColours(shown.copy(2, 2, 160, 120))),
                                  10000);
        screen.copy(magnifier->geometry().adjusted(-40, -40, 40, 40)).save(shotsFolder() + "/magnifier-"
                                                                             + QTest::currentDataTag() + ".png");
        const QImage band = shown.copy(0, 124, 164, 40);
        int white = 0, dark = 0;
        for (int y = 0; y < band.height(); ++y)
            for (int x = 0; x < band.width(); ++x) {
                const int l = band.pixelColor(x, y).lightness();
                // The comparisons add 0 or 1. The band has 164 x 40 = 6560 pixels, so more than
                // 3280 have to be dark and more than 40 white.
                white += l > 200;
                dark += l < 80;
            }
        QVERIFY2(white > 40 && dark > band.width() * band.height() / 2, qPrintable(QString("%1 %2").arg(white).arg(dark)));
        pointer.release();
        QTRY_VERIFY(!magnifier->isVisible());
        QTRY_VERIFY(m_window->isVisible());
        // The first row draws 240 by 180 and is named "(240x180)"; a null rectangle gives an empty
        // text.
        const QSize drawn(qAbs(to.x() - from.x()), qAbs(to.y() - from.y()));
        QCOMPARE(QRecordAreaInfo::getInstance()->areaSize(), drawn);
        QRect drawnRect(from, drawn);
        QCOMPARE(MainWindow::rectSizeText(&drawnRect), QString("(%1x%2)").arg(drawn.width()).arg(drawn.height()));
        drawnRect = QRect();
        QCOMPARE(MainWindow::rectSizeText(&drawnRect), QString());
    }

    // Escape while choosing an area keeps the area, and the size button names it again (not the menu entry
    // that began the choice).
    void escapeWhileChoosingKeepsAreaName()
    {
        m_window->modeBox()->setCurrentIndex(0);
        SelectRecordAreaWgt *panel = m_window->areaPanel();
        const auto entry = [panel](const QString &text) {
            for (QAction *action : panel->areaMenu()->actions())
                if (action->text() == text)
                    return action;
            // The cast gives both returns of the lambda the same type, which its deduced return
            // type requires. A text that is not in the menu gives null, and the callers use the
            // result unchecked, so the texts have to match the menu exactly.
            return static_cast<QAction *>(nullptr);
        };
        entry("Full Screen")->trigger();
        const QSize screen = QRecordAreaInfo::getInstance()->areaSize();
        QCOMPARE(panel->m_btnRecordArea->text(), QString("Full Screen"));
        entry("Select area to record")->trigger();
        QTRY_VERIFY(m_window->areaFrame()->isSelectMode() && m_window->areaFrame()->isVisible());
        // The key goes straight to the frame and not through the X server, so it does not depend
        // on which window has the focus.
        QTest::keyClick(m_window->areaFrame(), Qt::Key_Escape);
        QTRY_VERIFY(m_window->isVisible() && !m_window->areaFrame()->isSelectMode());
        QCOMPARE(QRecordAreaInfo::getInstance()->areaSize(), screen);
        QCOMPARE(panel->m_btnRecordArea->text(), QString("Full Screen"));
    }

private:
    // The four most frequent colours of a picture, for a failure message (an all-grey screen: the compositor
    // stopped drawing).
    static QString commonColours(const QImage &image)
    {
        const QImage img = image.convertToFormat(QImage::Format_RGB32);
        QHash<QRgb, int> counts;
        // The mask drops the alpha byte, so that equal colours are counted together.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ++counts[img.pixel(x, y) & 0xffffff];
        QList<QPair<int, QRgb>> sorted;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            sorted.append({it.value(), it.key()});
        std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        QStringList out;
        for (int i = 0; i < qMin(4, sorted.size()); ++i)
            out << QStringLiteral("%1 px #%2").arg(sorted.at(i).first).arg(sorted.at(i).second, 6, 16, QChar('0'));
        return out.join(", ");
    }

    // One pixel is enough, and a channel may be off by up to 5: a wanted green of 94 accepts 89 to
    // 99. The conversion to RGB32 is needed for reading a row as QRgb values.
    static bool containsColour(const QImage &image, const QColor &colour)
    {
        const QImage img = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                if (qAbs(qRed(row[x]) - colour.red()) < 6 && qAbs(qGreen(row[x]) - colour.green()) < 6
                    && qAbs(qBlue(row[x]) - colour.blue()) < 6)
                    return true;
            }
        }
        return false;
    }

    QTemporaryDir m_home;
    QString m_output;
    MainWindow *m_window = nullptr;
};

int main(int argc, char **argv)
{
    // A compositing manager, so that the translucent shade and area frame look as they do on a desktop.
    RecorderDesktop desktop;
    // The private desktop has to be up before the QApplication, which connects to the display when
    // it is constructed. As the first local it is also destroyed last, after the application has
    // closed its connection.
    if (!desktop.start(RecorderDesktop::Compositor | RecorderDesktop::Sound))
        return 77;
    QApplication app(argc, argv);
    RecorderMainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recordermainwindow.moc"
