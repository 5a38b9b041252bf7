// The project format on a real desktop (Xvfb with openbox): the offer to match the project to its first
// video, answered with the real pointer, and the project settings dialog driven by real clicks and keys.
// Set CB_TEST_SHOTS to a folder to keep pictures of both dialogs.

#include "WorkAreaFixture.h"

#include "tests/editor/PrivateInstallFolder.h"
#include "tests/workarea/WorkAreaTestMain.h"

#include "editor/QGMInitMainWindow.h"
#include "editor/common/SettingsStore.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QMediaBlockCreator.h"
#include "engine/QMediaObservers.h"
#include "engine/QTLPlayManager.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMIObjectData.h"
#include "library/views/QGMTMLoadingMediaData.h"
#include "player/QGestureEditWindow.h"
#include "player/QGMGOGestureManager.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMSpinBox.h"
#include "workarea/QGMMessageBoxRes.h"
#include "workarea/QProjectSettingDlg.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace {

const char kGroup[] = "REMIND_ITEM";
const char kAsk[] = "isAskResolution";

QString askSetting() { return readSetting(kGroup, kAsk, "Y"); }

// After its first paint the box's text rectangle holds the whole text, without an ellipsis.
bool wholeTextPainted(QGMCheckBox *box)
{
    box->grab();
    return QFontMetrics(box->font()).elidedText(box->text(), Qt::ElideRight, box->boxTextRect().width())
           == box->text();
}

QMediaFormatInfo projectFormat(int w, int h, int num, int den)
{
    // Other fields stay at the empty project's.
    QMediaFormatInfo f;
    f.width = w;
    f.height = h;
    f.frameRateNum = num;
    f.frameRateDen = den;
    return f;
}

// A video description as the library's description step writes it: source size, display aspect pair and
// frame rate in the primary picture record.
QBaseMediaInfo videoDescription(double w, double h, double aspectX, double aspectY, int rateNum, int rateDen)
{
    registerMediaInfoType();
    QBaseMediaInfo info;
    info.mType = 1;
    info.mHasVideo = true;
    info.mExtraFlag = true;
    QVideoSettingData v;
    v.width = v.height = 0.5;
    v.extra[2] = w;
    v.extra[3] = h;
    v.extra[4] = aspectX;
    v.extra[5] = aspectY;
    v.aux_int_1 = rateNum;
    v.aux_int_2 = rateDen;
    info.setVideoData(v);
    return info;
}

// Acts on the first modal window once it is on screen. Runs inside the modal loop; a window the action leaves
// open is rejected after a while, so that a failing check cannot hang the run.
class ModalWatcher : public QObject
{
public:
    explicit ModalWatcher(std::function<void(QDialog *)> act) : m_act(std::move(act))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
                return;
            // Keys go to the active window: wait (a while) for the window manager to give it the focus.
            if (!dialog->isActiveWindow() && ++m_waits < 100) {
                if (m_waits == 1)
                    dialog->activateWindow();
                return;
            }
            m_poll.stop();
            m_seen = true;
            QPointer<QDialog> guard(dialog);
            QTimer::singleShot(15000, dialog, [guard] {
                if (guard && guard->isVisible())
                    guard->reject();
            });
            if (m_act)
                m_act(dialog);
            // Closed by the action itself, not by the fallback.
            QTRY_VERIFY_WITH_TIMEOUT(!guard || !guard->isVisible(), 5000);
        });
        m_poll.start(20);
    }
    bool seen() const { return m_seen; }

private:
    std::function<void(QDialog *)> m_act;
    QTimer m_poll;
    int m_waits = 0;
    bool m_seen = false;
};

} // namespace

// X11's macros clash with some of Qt's names: what uses them stays below the Qt headers.
#include "tests/recorder/panels/XTestPointer.h"

#include <X11/keysym.h>

namespace {

// The display's keyboard: keys as a user types them.
class XKeyboard
{
public:
    XKeyboard() : m_display(XOpenDisplay(nullptr)) {}
    ~XKeyboard()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    void key(KeySym sym, KeySym modifier = 0)
    {
        const KeyCode mod = modifier ? XKeysymToKeycode(m_display, modifier) : 0;
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        if (mod)
            XTestFakeKeyEvent(m_display, mod, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (mod)
            XTestFakeKeyEvent(m_display, mod, False, CurrentTime);
        XSync(m_display, False);
        QTest::qWait(30);
    }
    void digits(const QString &text)
    {
        for (QChar c : text)
            key(XK_0 + (c.unicode() - '0'));
    }
    // Selects the whole text of the focused field and types a number over it.
    void replaceWith(const QString &number)
    {
        key(XK_a, XK_Control_L);
        digits(number);
    }

private:
    Display *m_display;
};

// The middle of a widget on the screen, from where the X server has its window: Qt's idea of where the window
// manager put a new frameless window can lag behind.
QPoint centreOf(QWidget *w)
{
    QWidget *top = w->window();
    const QPoint inTop = w->mapTo(top, w->rect().center());
    Display *display = XOpenDisplay(nullptr);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, Window(top->winId()), DefaultRootWindow(display), inTop.x(), inTop.y(), &x, &y,
                          &child);
    XCloseDisplay(display);
    return QPoint(x, y);
}

// Clicks the middle of a widget with the real pointer until what the click is for has happened: a window just
// mapped can miss a click while the window manager is still placing it.
bool clickFor(XTestPointer &pointer, QWidget *w, const std::function<bool()> &done)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QPoint p = centreOf(w);
        pointer.moveTo(p + QPoint(2, 2));
        pointer.click(p);
        if (QTest::qWaitFor(done, 2000))
            return true;
    }
    return false;
}

std::function<bool()> closed(QWidget *dialog)
{
    QPointer<QWidget> guard(dialog);
    return [guard] { return !guard || !guard->isVisible(); };
}

std::function<bool()> focused(QWidget *w)
{
    return [w] { return w->hasFocus(); };
}

void keepShot(QWidget *w, const QString &name)
{
    const QString folder = qEnvironmentVariable("CB_TEST_SHOTS");
    if (!folder.isEmpty())
        w->grab().save(folder + "/" + name + ".png");
}

// A file read by the library as an import reads it, and the clip data made of it (null when either fails).
struct ProbedMedia
{
    std::unique_ptr<QGMTMIResources> resource;
    std::unique_ptr<QGMTMIObjectData> data;
};

ProbedMedia probeMedia(const QString &path)
{
    ProbedMedia media;
    QGMTMLoadingMediaData worker;
    media.resource.reset(worker.probeMediaFile(path));
    if (media.resource)
        media.data.reset(media.resource->createData());
    return media;
}

} // namespace

class TestResolutionPrompt : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup()
    {
        if (!dialogOnly())
            m_fixture.reset();
    }

    void promptFigures_data();
    void promptFigures();
    void noCandidateNoPrompt_data();
    void noCandidateNoPrompt();
    void matchToRealVideo();
    void matchRefitsCanvasHandles();
    void answersAndAlwaysAsk_data();
    void answersAndAlwaysAsk();

    void presetsAndSpinBoxes_data();
    void presetsAndSpinBoxes();
    void frameRateList_data();
    void frameRateList();
    void canvasLimit_data();
    void canvasLimit();
    void settingsDialogByHand();
    void keepRatioByHand();

private:
    // Rows that only make a settings dialog of their own over the work area, which they leave as it was: one work
    // area serves them all.
    static bool dialogOnly()
    {
        const QByteArray function = QTest::currentTestFunction();
        return function == "presetsAndSpinBoxes" || function == "frameRateList" || function == "canvasLimit";
    }
    // The work area's project format.
    QMediaFormatInfo format() const { return m_fixture->work->playManager()->mediaFormatInfo(); }
    QMediaBlockChunk *addCandidate(const QBaseMediaInfo &info);
    QGMMessageBoxRes *asPrompt(QDialog *dialog);

    QTemporaryDir m_dir;
    std::unique_ptr<WorkAreaFixture> m_fixture;
};

void TestResolutionPrompt::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The editor's look of message boxes; the skin images of the build's installation folder.
    QGMMessageBox::setCreationHook(initMessageBoxStyle);
    for (const char *folder : {"image", "pic"}) {
        const QString source = QStringLiteral(CB_INSTALL_DIR "/") + folder;
        const QString link = QCoreApplication::applicationDirPath() + "/" + folder;
        if (QFileInfo::exists(source) && !QFileInfo::exists(link))
            QFile::link(source, link);
    }
}

void TestResolutionPrompt::init()
{
    QVERIFY(writeSetting(kGroup, kAsk, "Y"));
    if (dialogOnly() && m_fixture)
        return;
    m_fixture.reset();
    m_fixture = std::make_unique<WorkAreaFixture>();
    QVERIFY(QTest::qWaitForWindowExposed(m_fixture->work.get()));
}

QMediaBlockChunk *TestResolutionPrompt::addCandidate(const QBaseMediaInfo &info)
{
    QMediaBlockChunk *clip = TimelineFixture::makeClip(info, TLMediaVideo, 0, kSecond, 0, kSecond);
    clip->setHasVideo(true);
    m_fixture->tracks()->addBlockChunk(m_fixture->addTrack(), clip);
    m_fixture->work->mediaDelegate()->addMediaSettings(clip);
    m_fixture->work->setTimelineHasVideo(0);
    m_fixture->work->setResolutionCandidate(clip);
    return clip;
}

// The resolution prompt, or null after sending any other dialog away.
QGMMessageBoxRes *TestResolutionPrompt::asPrompt(QDialog *dialog)
{
    auto *box = qobject_cast<QGMMessageBoxRes *>(dialog);
    if (box && box->buttons().size() == 2)
        return box;
    dialog->reject();
    return nullptr;
}

// What the prompt offers, from the media's size, display aspect and rate against the project: an empty offer
// means no prompt at all.
void TestResolutionPrompt::promptFigures_data()
{
    QTest::addColumn<QVector<int>>("figures"); // width, height, rate numerator and denominator
    QTest::addColumn<QBaseMediaInfo>("media");
    QTest::addColumn<QString>("offer");
    QTest::addColumn<bool>("invalid");

    const QVector<int> hd25{1280, 720, 25, 1};
    QTest::newRow("1440 x 1080 shown at 16:9 is widened") << hd25 << videoDescription(1440, 1080, 16, 9, 25, 1)
                                                         << "1920*1080, 25.00 fps" << false;
    QTest::newRow("a square picture shown at 9:16 is heightened")
        << hd25 << videoDescription(1080, 1080, 9, 16, 25, 1) << "1080*1920, 25.00 fps" << false;
    QTest::newRow("no aspect: the stored size") << hd25 << videoDescription(1000.7, 562.9, 0, 9, 25, 1)
                                                << "1000*562, 25.00 fps" << false;
    QTest::newRow("29.97 media in a 30 project") << QVector<int>{1920, 1080, 30, 1}
                                                  << videoDescription(1920, 1080, 16, 9, 30000, 1001)
                                                  << "1920*1080, 29.97 fps" << false;
    QTest::newRow("25 media in a 25 project") << QVector<int>{1920, 1080, 25, 1}
                                               << videoDescription(1920, 1080, 16, 9, 25, 1) << QString() << false;
    QTest::newRow("23.976 media in a 23.976 project") << QVector<int>{1280, 720, 24000, 1001}
                                                       << videoDescription(1280, 720, 0, 0, 24000, 1001) << QString()
                                                       << false;
    QTest::newRow("no rate counts as the project's") << hd25 << videoDescription(1280, 720, 16, 9, 0, 0)
                                                      << QString() << false;
    QTest::newRow("above 120 fps counts as the project's")
        << hd25 << videoDescription(640, 480, 0, 0, 1000, 1) << "640*480, 25.00 fps" << false;
    QTest::newRow("too small is only logged") << hd25 << videoDescription(15, 720, 0, 0, 25, 1) << QString()
                                              << true;
    QTest::newRow("too large is only logged") << hd25 << videoDescription(10001, 720, 0, 0, 25, 1) << QString()
                                              << true;
    QTest::newRow("widened beyond the limit is only logged")
        << hd25 << videoDescription(9000, 9000, 16, 9, 25, 1) << QString() << true;
}

void TestResolutionPrompt::promptFigures()
{
    QFETCH(QVector<int>, figures);
    QFETCH(QBaseMediaInfo, media);
    QFETCH(QString, offer);
    QFETCH(bool, invalid);
    const QMediaFormatInfo project = projectFormat(figures[0], figures[1], figures[2], figures[3]);

    QMainWorkWgt *work = m_fixture->work.get();
    work->changeSettingInfo(project);
    addCandidate(media);
    if (invalid)
        QTest::ignoreMessage(QtWarningMsg, "Resolution is invalid!");

    QStringList texts;
    bool captionsAbove = false;
    bool ticked = false;
    XTestPointer pointer;
    ModalWatcher watcher([&](QDialog *dialog) {
        QGMMessageBoxRes *box = asPrompt(dialog);
        if (!box)
            return;
        const QList<QGMBaseButton *> buttons = box->buttons();
        for (QGMBaseButton *b : buttons)
            texts << b->text();
        captionsAbove = box->matchLabel()->geometry().left() == buttons[0]->geometry().left()
                        && box->keepLabel()->geometry().left() == buttons[1]->geometry().left()
                        && box->matchLabel()->geometry().bottom() < buttons[0]->geometry().top()
                        && box->alwaysAskBox()->geometry().right() < buttons[0]->geometry().left()
                        // The whole text is painted beside its box, in the font the dialog gave it.
                        && wholeTextPainted(box->alwaysAskBox());
        ticked = box->alwaysAskBox()->isChecked();
        QVERIFY(clickFor(pointer, buttons[1], closed(dialog)));
    });
    work->askChangeResolution();

    QCOMPARE(watcher.seen(), !offer.isEmpty());
    if (!offer.isEmpty()) {
        const QString projectText = QString("%1*%2, %3 fps")
                                        .arg(project.width)
                                        .arg(project.height)
                                        .arg(double(project.frameRateNum) / project.frameRateDen, 0, 'f', 2);
        QCOMPARE(texts, QStringList({offer, projectText}));
        QVERIFY(captionsAbove);
        QVERIFY(ticked);
    }
    // Keeping the project's settings, or no prompt at all, changes nothing.
    QCOMPARE(format(), project);
    QCOMPARE(askSetting(), QString("Y"));
}

// No prompt for a road whose timeline already held video, without a candidate, or for a candidate whose
// description has no picture record.
void TestResolutionPrompt::noCandidateNoPrompt_data()
{
    QTest::addColumn<int>("hadVideo");
    QTest::addColumn<int>("candidate"); // 0 none, 1 video, 2 without a picture record, 3 not a description

    QTest::newRow("timeline already held video") << 1 << 1;
    QTest::newRow("no candidate") << 0 << 0;
    QTest::newRow("no picture record") << 0 << 2;
    QTest::newRow("description of another type") << 0 << 3;
}

void TestResolutionPrompt::noCandidateNoPrompt()
{
    QFETCH(int, hadVideo);
    QFETCH(int, candidate);

    QMainWorkWgt *work = m_fixture->work.get();
    const QMediaFormatInfo before = format();
    QBaseMediaInfo soundOnly;
    soundOnly.mType = 2;
    soundOnly.setAudioData(QAudioSettingData());
    QMediaBlockChunk *clip =
        addCandidate(candidate == 2 ? soundOnly : videoDescription(1920, 1080, 16, 9, 30, 1));
    if (candidate == 3)
        clip->setVariantData(QVariant(QStringLiteral("1920x1080")));
    work->setTimelineHasVideo(hadVideo);
    work->setResolutionCandidate(candidate ? clip : nullptr);

    ModalWatcher watcher([](QDialog *dialog) { dialog->reject(); });
    work->askChangeResolution();
    QVERIFY(!watcher.seen());
    QCOMPARE(format(), before);
}

// A real anamorphic NTSC video read by the library and described as every road describes it: the offer is
// the picture as shown, and matching makes it the project's format with the clip filling the canvas.
void TestResolutionPrompt::matchToRealVideo()
{
    const QString path = m_dir.filePath("anamorphic.mp4");
    QVERIFY(samples::make(path, {"-f", "lavfi", "-i", "testsrc2=size=1440x1080:rate=30000/1001:duration=0.5",
                                 "-vf", "setsar=4/3", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                 "yuv420p"}));
    const ProbedMedia media = probeMedia(path);
    QVERIFY(media.data);
    QGMTMIObjectData *data = media.data.get();
    QMainWorkWgt *work = m_fixture->work.get();
    const QMediaFormatInfo before = format();
    QBaseMediaInfo info;
    QBaseGMBlockInfo block;
    QVERIFY(initMediaBlockInfo(data, &before, &info, &block));
    QMediaBlockChunk *clip = addCandidate(info);
    QSignalSpy titles(work, &QMainWorkWgt::emitProjectName);

    QString offer;
    XTestPointer pointer;
    ModalWatcher watcher([&](QDialog *dialog) {
        QGMMessageBoxRes *box = asPrompt(dialog);
        if (!box)
            return;
        offer = box->buttons()[0]->text();
        QCOMPARE(dialog->size(), QSize(600, 200));
        keepShot(dialog, "resolution_prompt");
        QVERIFY(clickFor(pointer, box->buttons()[0], closed(dialog)));
    });
    work->askChangeResolution();

    QVERIFY(watcher.seen());
    QCOMPARE(offer, QString("1920*1080, 29.97 fps"));
    const QMediaFormatInfo after = format();
    QCOMPARE(after.width, 1920);
    QCOMPARE(after.height, 1080);
    QCOMPARE(after.frameRateNum, 30000);
    QCOMPARE(after.frameRateDen, 1001);
    QCOMPARE(after.bgColor, before.bgColor);
    QCOMPARE(titles.count(), 1);
    QVERIFY2(titles.last().value(0).toString().contains("*"), "the changed format marks the title");
    QVideoSettingData record;
    QVERIFY(work->mediaDelegate()->mediaSettings(clip)->videoSetting(record, false));
    QCOMPARE(record.width, 1.0);
    QCOMPARE(record.height, 1.0);
    QCOMPARE(askSetting(), QString("Y"));
}

// A 4:3 video selected on the canvas of a 16:9 project: its handles frame three quarters of the canvas width.
// Matching the project to it makes the clip fill the canvas, and the handles follow at once.
void TestResolutionPrompt::matchRefitsCanvasHandles()
{
    const QString path = m_dir.filePath("fourthree.mp4");
    QVERIFY(samples::make(path, {"-f", "lavfi", "-i", "testsrc2=size=640x480:rate=25:duration=0.5", "-c:v",
                                 "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"}));
    const ProbedMedia media = probeMedia(path);
    QVERIFY(media.data);
    QGMTMIObjectData *data = media.data.get();
    QMainWorkWgt *work = m_fixture->work.get();
    work->bindGesture();
    auto *window = qobject_cast<QGestureEditWindow *>(work->gestureWindow());
    QVERIFY(window);
    QGMGOGestureManager *canvas = window->gestureManager();
    work->changeSettingInfo(projectFormat(1280, 720, 25, 1));
    const QMediaFormatInfo before = format();
    QBaseMediaInfo info;
    QBaseGMBlockInfo block;
    QVERIFY(initMediaBlockInfo(data, &before, &info, &block));
    QMediaBlockChunk *clip = addCandidate(info);
    work->timeline()->trackView()->setBlockSelected(clip, true);
    m_fixture->tracks()->emitBlockSelectChangeSignal();
    work->settingsSubject()->setCurrentBlock(clip);
    QTRY_COMPARE(canvas->selectedItems().size(), 1);
    QVERIFY(qAbs(canvas->selectedItems().first().setting.width - 0.75) < 1e-6);

    XTestPointer pointer;
    ModalWatcher watcher([&](QDialog *dialog) {
        QGMMessageBoxRes *box = asPrompt(dialog);
        if (!box)
            return;
        QVERIFY(clickFor(pointer, box->buttons()[0], closed(dialog)));
    });
    work->askChangeResolution();
    QVERIFY(watcher.seen());
    QCOMPARE(format().width, 640);
    QCOMPARE(format().height, 480);
    QCOMPARE(canvas->selectedItems().size(), 1);
    QCOMPARE(canvas->selectedItems().first().setting.width, 1.0);
    QCOMPARE(canvas->selectedItems().first().setting.height, 1.0);
}

// Ways out of the prompt, with "Always Ask" left ticked or unticked by a click: only "Match to Media" changes
// the format, and an unticked box switches the prompt off for good whatever the answer.
void TestResolutionPrompt::answersAndAlwaysAsk_data()
{
    QTest::addColumn<bool>("untick");
    QTest::addColumn<int>("way"); // 0 keep, 1 close button, 2 Escape, 3 match
    QTest::addColumn<QString>("stored");

    QTest::newRow("untick, keep") << true << 0 << "N";
    QTest::newRow("untick, match") << true << 3 << "N";
    QTest::newRow("close button") << false << 1 << "Y";
    QTest::newRow("Escape") << false << 2 << "Y";
}

void TestResolutionPrompt::answersAndAlwaysAsk()
{
    QFETCH(bool, untick);
    QFETCH(int, way);
    QFETCH(QString, stored);

    QMainWorkWgt *work = m_fixture->work.get();
    const QMediaFormatInfo before = format();
    addCandidate(videoDescription(640, 480, 0, 0, 30, 1));

    XTestPointer pointer;
    XKeyboard keys;
    bool unticked = false;
    ModalWatcher watcher([&](QDialog *dialog) {
        QGMMessageBoxRes *box = asPrompt(dialog);
        if (!box)
            return;
        if (untick) {
            QVERIFY(clickFor(pointer, box->alwaysAskBox(), [box] { return !box->alwaysAskBox()->isChecked(); }));
            unticked = true;
        }
        if (way == 0)
            QVERIFY(clickFor(pointer, box->buttons()[1], closed(dialog)));
        else if (way == 1)
            QVERIFY(clickFor(pointer, box->closeButton(), closed(dialog)));
        else if (way == 2)
            keys.key(XK_Escape);
        else
            QVERIFY(clickFor(pointer, box->buttons()[0], closed(dialog)));
    });
    work->askChangeResolution();
    QVERIFY(watcher.seen());
    QCOMPARE(unticked, untick);
    QCOMPARE(askSetting(), stored);
    if (way == 3)
        QCOMPARE(format(), projectFormat(640, 480, 30, 1));
    else
        QCOMPARE(format(), before);

    // The next first video: asked again only while the setting is "Y".
    work->changeSettingInfo(before);
    addCandidate(videoDescription(800, 600, 0, 0, 30, 1));
    ModalWatcher again([](QDialog *dialog) { dialog->reject(); });
    work->askChangeResolution();
    QCOMPARE(again.seen(), stored == "Y");
}

// Each preset puts its numbers in the spin boxes, and numbers that read as a preset select it: "Custom" keeps
// the numbers, any size of no preset selects "Custom".
void TestResolutionPrompt::presetsAndSpinBoxes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");

    const QList<QSize> sizes = {{3840, 2160}, {2560, 1440}, {1920, 1080}, {1280, 720}, {640, 360}, {1440, 1080},
                                {640, 480},   {1080, 1080}, {600, 600},   {512, 512},  {1080, 1920}, {720, 1280}};
    for (int i = 0; i < sizes.size(); ++i)
        QTest::addRow("preset %d", i) << i << sizes[i].width() << sizes[i].height();
}

void TestResolutionPrompt::presetsAndSpinBoxes()
{
    QFETCH(int, index);
    QFETCH(int, w);
    QFETCH(int, h);

    QProjectSettingDlg dialog(m_fixture->work.get());
    QCOMPARE(dialog.sizeCombo()->count(), 13);
    QCOMPARE(dialog.sizeCombo()->itemText(12), QString("Custom"));
    dialog.sizeCombo()->setCurrentIndex(12);
    dialog.sizeCombo()->setCurrentIndex(index);
    QCOMPARE(dialog.widthSpinBox()->value(), w);
    QCOMPARE(dialog.heightSpinBox()->value(), h);
    QCOMPARE(dialog.sizeCombo()->currentIndex(), index);

    // "Custom" keeps the numbers; the same numbers typed in select the preset again.
    dialog.sizeCombo()->setCurrentIndex(12);
    QCOMPARE(dialog.widthSpinBox()->value(), w);
    QCOMPARE(dialog.heightSpinBox()->value(), h);
    QMediaFormatInfo f = projectFormat(w, h, 25, 1);
    dialog.setMediaFormat(f);
    QCOMPARE(dialog.sizeCombo()->currentIndex(), index);
    f.height = h + 1;
    dialog.setMediaFormat(f);
    QCOMPARE(dialog.sizeCombo()->currentIndex(), 12);
}

// Each rate of the list stands for its rational; a project rate selects the item within a hundredth, and a
// rate of no item leaves the selection.
void TestResolutionPrompt::frameRateList_data()
{
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("den");
    QTest::addColumn<QString>("shown");

    QTest::newRow("10") << 10 << 1 << "10 fps";
    QTest::newRow("12") << 12 << 1 << "12 fps";
    QTest::newRow("15") << 15 << 1 << "15 fps";
    QTest::newRow("23.976") << 24000 << 1001 << "23.98 fps";
    QTest::newRow("24") << 24 << 1 << "24 fps";
    QTest::newRow("25") << 25 << 1 << "25 fps";
    QTest::newRow("29.97") << 30000 << 1001 << "29.97 fps";
    QTest::newRow("30") << 30 << 1 << "30 fps";
    QTest::newRow("50") << 50 << 1 << "50 fps";
    QTest::newRow("59.94") << 60000 << 1001 << "59.94 fps";
    QTest::newRow("60") << 60 << 1 << "60 fps";
    QTest::newRow("48 is no item") << 48 << 1 << QString();
    QTest::newRow("no denominator") << 25 << 0 << QString();
}

void TestResolutionPrompt::frameRateList()
{
    QFETCH(int, num);
    QFETCH(int, den);
    QFETCH(QString, shown);

    QProjectSettingDlg dialog(m_fixture->work.get());
    QCOMPARE(dialog.frameRateCombo()->count(), 11);
    dialog.frameRateCombo()->setCurrentIndex(0);
    dialog.setMediaFormat(projectFormat(1280, 720, num, den));
    QCOMPARE(dialog.frameRateCombo()->currentText(), shown.isEmpty() ? QString("10 fps") : shown);
    if (shown.isEmpty())
        return;
    QMediaFormatInfo out;
    dialog.mediaFormat(out);
    QCOMPARE(out.frameRateNum, num);
    QCOMPARE(out.frameRateDen, den);
}

// A canvas larger than the engine composes is refused by the dialog (OK disabled, accept does nothing), and one
// that reaches the play manager another way is held to the limit there.
void TestResolutionPrompt::canvasLimit_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("within");
    QTest::newRow("largest square") << QSize(8192, 8192) << true;
    QTest::newRow("wide within the pixels") << QSize(10000, 6000) << true;
    QTest::newRow("largest the boxes take") << QSize(10000, 10000) << false;
    QTest::newRow("a column past the square") << QSize(8194, 8192) << false;
}

void TestResolutionPrompt::canvasLimit()
{
    QFETCH(QSize, size);
    QFETCH(bool, within);
    QProjectSettingDlg dialog(m_fixture->work.get());
    dialog.setMediaFormat(projectFormat(1280, 720, 25, 1));
    QVERIFY(dialog.okButton()->isEnabled());
    dialog.setMediaFormat(projectFormat(size.width(), size.height(), 25, 1));
    QCOMPARE(dialog.widthSpinBox()->value(), size.width());
    QCOMPARE(dialog.heightSpinBox()->value(), size.height());
    QCOMPARE(dialog.sizeWithinCanvasLimit(), within);
    QCOMPARE(dialog.okButton()->isEnabled(), within);
    QCOMPARE(dialog.okButton()->toolTip().isEmpty(), within);
    dialog.setResult(0);
    dialog.accept();
    QCOMPARE(dialog.result(), within ? int(QDialog::Accepted) : 0);

    QTLPlayManager manager(nullptr);
    manager.setMediaFormatInfo(projectFormat(size.width(), size.height(), 25, 1));
    const QMediaFormatInfo held = manager.mediaFormatInfo();
    QVERIFY(qint64(held.width) * held.height <= kMaxCanvasPixels);
    if (within)
        QCOMPARE(QSize(held.width, held.height), size);
    else // the shape is kept
        QVERIFY(qAbs(double(held.width) / held.height - double(size.width()) / size.height()) < 0.01);
}

// The dialog from the tool bar's command, filled from the project and edited with the keyboard: a size of no
// preset shows "Custom", one of a preset selects it; OK or Return apply, Cancel and Escape do not.
void TestResolutionPrompt::settingsDialogByHand()
{
    QMainWorkWgt *work = m_fixture->work.get();
    work->changeSettingInfo(projectFormat(1280, 720, 24000, 1001));
    QSignalSpy titles(work, &QMainWorkWgt::emitProjectName);
    XTestPointer pointer;
    XKeyboard keys;

    // Cancel after editing: nothing changes.
    ModalWatcher cancelled([&](QDialog *dialog) {
        auto *d = qobject_cast<QProjectSettingDlg *>(dialog);
        QVERIFY(d);
        QCOMPARE(d->sizeCombo()->currentText(), QString("1280 x 720 (16:9) HD"));
        QCOMPARE(d->frameRateCombo()->currentText(), QString("23.98 fps"));
        QCOMPARE(d->size(), QSize(414, 257));
        keepShot(dialog, "project_settings");
        QVERIFY(clickFor(pointer, d->widthSpinBox(), focused(d->widthSpinBox())));
        keys.replaceWith("1000");
        QTRY_COMPARE(d->widthSpinBox()->value(), 1000);
        QCOMPARE(d->heightSpinBox()->value(), 720);
        QCOMPARE(d->sizeCombo()->currentText(), QString("Custom"));
        QVERIFY(clickFor(pointer, d->cancelButton(), closed(dialog)));
    });
    work->projectSettings();
    QVERIFY(cancelled.seen());
    QCOMPARE(format(), projectFormat(1280, 720, 24000, 1001));
    QCOMPARE(titles.count(), 0);

    // Typed numbers of a preset select it; a lower rate by the keyboard; OK applies.
    ModalWatcher accepted([&](QDialog *dialog) {
        auto *d = qobject_cast<QProjectSettingDlg *>(dialog);
        QVERIFY(d);
        QVERIFY(clickFor(pointer, d->widthSpinBox(), focused(d->widthSpinBox())));
        keys.replaceWith("1920");
        QVERIFY(clickFor(pointer, d->heightSpinBox(), focused(d->heightSpinBox())));
        keys.replaceWith("1080");
        QTRY_COMPARE(d->sizeCombo()->currentText(), QString("1920 x 1080 (16:9) Full HD"));
        QVERIFY(clickFor(pointer, d->okButton(), closed(dialog)));
    });
    work->projectSettings();
    QVERIFY(accepted.seen());
    QCOMPARE(format(), projectFormat(1920, 1080, 24000, 1001));
    QCOMPARE(titles.count(), 1);

    // Return in a spin box accepts the dialog with what was typed; Escape throws it away.
    ModalWatcher returned([&](QDialog *dialog) {
        auto *d = qobject_cast<QProjectSettingDlg *>(dialog);
        QVERIFY(d);
        QVERIFY(clickFor(pointer, d->heightSpinBox(), focused(d->heightSpinBox())));
        keys.replaceWith("1000");
        keys.key(XK_Return);
    });
    work->projectSettings();
    QVERIFY(returned.seen());
    QCOMPARE(format(), projectFormat(1920, 1000, 24000, 1001));

    ModalWatcher escaped([&](QDialog *dialog) {
        auto *d = qobject_cast<QProjectSettingDlg *>(dialog);
        QVERIFY(d);
        QVERIFY(clickFor(pointer, d->heightSpinBox(), focused(d->heightSpinBox())));
        keys.replaceWith("500");
        keys.key(XK_Escape);
    });
    work->projectSettings();
    QVERIFY(escaped.seen());
    QCOMPARE(format(), projectFormat(1920, 1000, 24000, 1001));

    // OK on an unchanged dialog keeps what it does not show: a project's own sound format survives.
    QMediaFormatInfo opened = projectFormat(1920, 1000, 24000, 1001);
    opened.sampleRate = 48000;
    opened.channels = 1;
    work->changeSettingInfo(opened);
    const int titlesBefore = titles.count();
    ModalWatcher unchanged([&](QDialog *dialog) {
        auto *d = qobject_cast<QProjectSettingDlg *>(dialog);
        QVERIFY(d);
        QVERIFY(clickFor(pointer, d->okButton(), closed(dialog)));
    });
    work->projectSettings();
    QVERIFY(unchanged.seen());
    QCOMPARE(format(), opened);
    QCOMPARE(format().sampleRate, 48000);
    QCOMPARE(titles.count(), titlesBefore);
}

// Keep-ratio by its button: a width typed from 1920 x 1080 pulls the height along (1280 gives 720 and the HD
// preset) with a grey link drawn between the boxes; numbers set by code pull nothing along.
void TestResolutionPrompt::keepRatioByHand()
{
    QMainWorkWgt *work = m_fixture->work.get();
    work->changeSettingInfo(projectFormat(1920, 1080, 25, 1));
    XTestPointer pointer;
    XKeyboard keys;
    ModalWatcher watcher([&](QDialog *dialog) {
        auto *d = qobject_cast<QProjectSettingDlg *>(dialog);
        QVERIFY(d);
        QVERIFY(!d->keepRatio());
        QVERIFY(clickFor(pointer, d->keepRatioButton(), [d] { return d->keepRatio(); }));
        QVERIFY(clickFor(pointer, d->widthSpinBox(), focused(d->widthSpinBox())));
        keys.replaceWith("1280");
        QTRY_COMPARE(d->widthSpinBox()->value(), 1280);
        QCOMPARE(d->heightSpinBox()->value(), 720);
        QCOMPARE(d->sizeCombo()->currentText(), QString("1280 x 720 (16:9) HD"));
        keys.replaceWith("10000");
        QTRY_COMPARE(d->heightSpinBox()->value(), 5625);
        keys.replaceWith("17");
        QTRY_COMPARE(d->heightSpinBox()->value(), 16); // clamped to the smallest size
        keys.replaceWith("1280");
        QTRY_COMPARE(d->heightSpinBox()->value(), 720);

        const QImage picture = d->grab().toImage();
        const QRect w = d->widthSpinBox()->geometry(), h = d->heightSpinBox()->geometry();
        QPoint onLink(w.right() + 4, w.center().y());
        if (d->keepRatioButton()->geometry().contains(onLink))
            onLink = QPoint(h.left() - 4, h.center().y());
        QCOMPARE(picture.pixelColor(onLink * picture.devicePixelRatio()), QColor(136, 136, 136));
        keepShot(dialog, "project_settings_keep_ratio");

        // The focus leaves the spin boxes.
        QVERIFY(clickFor(pointer, d->colorLabel(), [d] { return !d->widthSpinBox()->hasFocus(); }));
        d->widthSpinBox()->setValue(640);
        QCOMPARE(d->heightSpinBox()->value(), 720);
        d->widthSpinBox()->setValue(1280);
        QVERIFY(clickFor(pointer, d->okButton(), closed(dialog)));
    });
    work->projectSettings();
    QVERIFY(watcher.seen());
    QCOMPARE(format(), projectFormat(1280, 720, 25, 1));
}

// The dialogs are real windows: the test runs on its own Xvfb with a window manager, in an installation folder
// and a home of its own.
WORKAREA_DISPLAY_TEST_MAIN(TestResolutionPrompt)

#include "tst_resolution_prompt.moc"
