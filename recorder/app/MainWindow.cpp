// Construction, the collaborators and their wiring, quitting, and the editor channel.

#include "recorder/app/MainWindow.h"

#include "online/DeviceIdentity.h"
#include "online/QGMGAManager.h"
#include "platform/vidloom/vidloom.h"
#include "recorder/app/QRecordingToolbarWgt.h"
#include "recorder/app/QShutdownTipsDlg.h"
#include "recorder/app/common/QAcceptDialog.h"
#include "recorder/app/common/QGASender.h"
#include "recorder/app/common/QGlobalShortCut.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/capture/QRecordObject.h"
#include "recorder/capture/audio/QRecordAudioObject.h"
#include "recorder/capture/audio/SelectRecordInputWgt.h"
#include "recorder/capture/camera/QRecordCameraObject.h"
#include "recorder/capture/devices/CurrentScreen.h"
#include "recorder/capture/devices/QGMCameraManager.h"
#include "recorder/capture/devices/pickers/QCameraOpeningDlg.h"
#include "recorder/capture/panels/QCameraDeviceWgt.h"
#include "recorder/capture/panels/QCameraPreviewWgt.h"
#include "recorder/capture/panels/QCameraToolbarWgt.h"
#include "recorder/capture/panels/QFloatingCameraViewWgt.h"
#include "recorder/capture/panels/QWndSelectWgt.h"
#include "recorder/settings/store/OutputFormat.h"
#include "recorder/settings/QOptionsMainDlg.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/settings/SelectRecordAreaWgt.h"
#include "recorder/watermark/QRecordCropDlg.h"
#include "recorder/watermark/QTransparentWidget.h"
#include "widgets/QGMAppInfo.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMColorPickerTool.h"
#include "widgets/QGMMessageBox.h"
#include "widgets/QtLocalPeer.h"
#include "widgets/QtSingleApplication.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

namespace recorder {

// These texts go to the editor as they stand, so their spelling is part of the exchange between
// the two programs and must not be tidied up on one side alone.
const char *const EditorStartedText = "[Recoder Started]";
const char *const EditorStoppedText = "[Recoder Stopped]";
const char *const EditorClosedText = "[Recoder Closed]";
// Used in both directions: as a line of its own in a message from the editor it asks for the
// audio-only layout, and sendMessageToProgress appends it to everything sent while that layout is
// on.
const char *const AudioOnlyMarker = "[:Only_Audio_Mode]";

// Packs the arguments in the form handleMessage takes apart: one per line, each ended by a
// newline. {"app", "cutbench"} becomes "app\ncutbench\n". Splitting that gives an extra empty
// entry at the end, which matches no marker.
QString commandLineMessage(const QStringList &arguments)
{
    QString message;
    for (const QString &argument : arguments)
        message += argument + QLatin1Char('\n');
    return message;
}

// Derives the editor's socket name from the path of its program file in the given folder. An empty
// result means there is no such file, and sendMessageToProgress then sends nothing.
QString editorSocketIn(const QString &folder)
{
    const QString name = QStringLiteral("%1").arg(QStringLiteral("Cutbench")).replace(QLatin1Char(' '), QString());
    const QString path = folder + QLatin1Char('/') + name;
    if (!QFileInfo(path).isFile())
        return QString();
    return QtLocalPeer::socketNameFor(path, true);
}

// Reads "x*y_w*h": "10*20_800*600" gives position (10,20) and size 800x600. Both results are
// always set. A part without its "*" keeps its default and makes the function return false, so
// "10*20_800" gives (10,20), 640x480 and false.
bool parseRecordArea(const QString &text, QPoint &pos, QSize &size)
{
    pos = QPoint(0, 0);
    size = QSize(640, 480);
    const int underscore = text.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return false;
    const QString first = text.left(underscore);
    const QString second = text.mid(underscore + 1);
    bool ok = true;
    // Only the "*" is checked, not the numbers: toInt turns unreadable digits into 0 and the part
    // still counts as found. Negative positions work, as on a screen left of the primary one:
    // "-1920*0" gives (-1920,0).
    if (first.contains(QLatin1Char('*')))
        pos = QPoint(first.section(QLatin1Char('*'), 0, 0).toInt(), first.section(QLatin1Char('*'), 1, 1).toInt());
    else
        ok = false;
    if (second.contains(QLatin1Char('*')))
        size = QSize(second.section(QLatin1Char('*'), 0, 0).toInt(), second.section(QLatin1Char('*'), 1, 1).toInt());
    else
        ok = false;
    return ok;
}

namespace {
// Kept outside the window object so that the static lastMessageText can return it without a
// window.
QString g_lastMessage;

// Registered by initAppInfo as the creation hook of the message boxes, so the recorder's look is
// set in one place instead of at each box.
void styleMessageBox(QGMMessageBoxResource &record)
{
    record.okText = QObject::tr("OK");
    record.cancelText = QStringLiteral("Cancel");
    record.yesText = QStringLiteral("YES");
    record.noText = QStringLiteral("NO");
    record.buttonTextColors[0] = QColor(255, 255, 255);
    record.buttonTextColors[1] = QColor(255, 255, 255);
    record.buttonTextColors[2] = QColor(255, 255, 255);
    record.buttonTextColors[3] = QColor(119, 115, 115);
    record.titleBarHeight = 30;
    record.buttonBarHeight = 50;
    // The font is copied, changed and stored twice, so title and message share the family and size
    // while keeping the other traits of the title font.
    QFont font = record.titleFont;
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    record.titleFont = font;
    record.messageFont = font;
    record.palette.setColor(QPalette::WindowText, Qt::white);
    record.palette.setColor(QPalette::Text, Qt::white);
    record.iconOffset = -7;
    record.imageFolder = recorderResDir() + QStringLiteral("/pic/");
    record.highlightedImage = recorderResDir() + QStringLiteral("/pic/btn_prominent.png");
}
} // namespace

// Turns a bit mask of sources into the start of a sentence: both bits give "The microphone 'X' and
// the system sound". Without a recorder or a device name the general wording is used. A mask
// without the microphone bit gives the system sound, even for 0, so callers must rule out 0 first.
QString MainWindow::soundSourcesText(int sources) const
{
    const bool microphone = sources & QRecordAudioObject::Microphone;
    const bool system = sources & QRecordAudioObject::SystemSound;
    const QString name = m_recordObject ? m_recordObject->microphoneDescription() : QString();
    const QString mic = name.isEmpty() ? tr("The microphone") : tr("The microphone '%1'").arg(name);
    if (microphone && system)
        return tr("%1 and the system sound").arg(mic);
    return microphone ? mic : tr("The system sound");
}

void MainWindow::SoundMissingAtStart(int sources)
{
    // Emitted within every start: the sources lost from here on are told as they go.
    m_lostSources = sources;
    // The return comes after the mask has been stored, so a start with every source present also
    // clears what an earlier recording had lost.
    if (!sources)
        return;
    // Both bits set needs the plural sentence, a single one the singular. soundSourcesText fills
    // in the matching subject.
    const QString text = sources == (QRecordAudioObject::Microphone | QRecordAudioObject::SystemSound)
                             ? tr("%1 are missing. The recording starts without their sound.")
                             : tr("%1 is missing. The recording starts without its sound.");
    showSoundBalloon(text.arg(soundSourcesText(sources)));
}

QString MainWindow::lastMessageText() { return g_lastMessage; }

void MainWindow::showStatus(const QString &text, int icon)
{
    g_lastMessage = text;
    QGMMessageBox::showMessage(this, text, QString(), icon, 9);
}

// The order matters. setupUi makes the buttons that initRecorderWindow styles; the stored area is
// restored before createPanels gives it to the area frame; the input panel must exist before the
// audio objects connect to it; and those must exist before createRecordObjects connects their
// levels to the camera toolbar.
MainWindow::MainWindow(QWidget *parent) : QGMInitMainWindow(parent)
{
    setupUi();
    setAttribute(Qt::WA_QuitOnClose);
    initRecorderWindow();
    restoreRecordArea();
    initShortcuts();
    createPanels();
    createAudioObjects();
    setCurrentOutputFormat(m_videoFormat);
    // The icon was made visible during set-up so that a balloon could appear. It goes away at once
    // when there was none.
    if (m_trayIcon) {
        if (m_lastBalloon.isEmpty()) {
            m_trayIcon->hide();
        } else {
            // The occupied-key balloon goes with its icon: the icon stays for the balloon's time.
            QTimer::singleShot(BalloonMs, this, [this] {
                // Checked again when the timer fires: a recording begun in the meantime keeps the
                // icon. The timer is bound to the window, so it does not fire after the window is
                // gone.
                if (!m_isRecording && m_trayIcon)
                    m_trayIcon->hide();
            });
        }
    }
    initEngine();
    m_editorSocket = editorSocketIn(QCoreApplication::applicationDirPath());
    createRecordObjects();
    // Mode 0 is the screen recording entry, the first in the mode list.
    applyRecordMode(0);
    m_areaFrameShown = true;
    setAreaFrameVisible(true);
    resize(900, 251);
    updateDrawLayout();
    retranslate();
    // Nothing to grant on this system; a set-user-ID start was refused before the window was built.
}

// Deletes the parts in a chosen order instead of leaving it to the parent, and also those made
// without a parent, which nothing else would delete. A deleted QObject leaves its parent's child
// list, so none is deleted twice. Pointers are cleared so that code testing them finds null.
MainWindow::~MainWindow()
{
    delete m_areaPanel;
    m_areaPanel = nullptr;
    // The audio-only layout forces the microphone on. The user's own choice is put back while the
    // input panel still exists to take it.
    if (m_audioOnly && m_inputPanel)
        m_inputPanel->setMicOn(m_micWasOn);
    delete m_inputPanel;
    m_inputPanel = nullptr;
    delete m_systemAudio;
    m_systemAudio = nullptr;
    delete m_micAudio;
    m_micAudio = nullptr;
    delete m_areaShade;
    m_areaShade = nullptr;
    delete m_areaFrame;
    m_areaFrame = nullptr;
    delete m_optionsDlg;
    m_optionsDlg = nullptr;
    // The manager is a shared instance and does not go with the window, so the shortcuts have to
    // be cleared by hand.
    QShortCutManager::getInstance()->clearShortCuts();
    delete m_acceptDlg;
    m_acceptDlg = nullptr;
    delete m_recordingToolbar;
    m_recordingToolbar = nullptr;
    // The recorder goes before the camera preview, overlay, floating view and camera toolbar that
    // its signals and those of its camera feed.
    delete m_recordObject;
    m_recordObject = nullptr;
    delete m_webcamPanel;
    m_webcamPanel = nullptr;
    delete m_cameraPreview;
    m_cameraPreview = nullptr;
    // The loop variable is a reference to the pointer, so the array entries themselves become
    // null. The images are plain objects without a parent, and showModeIcon tests the entries
    // before using them.
    for (QImage *&image : m_modeIcons) {
        delete image;
        image = nullptr;
    }
    delete m_webcamOverlay;
    m_webcamOverlay = nullptr;
    delete m_magnifier;
    m_magnifier = nullptr;
    delete m_windowButton;
    m_windowButton = nullptr;
    delete m_gameButton;
    m_gameButton = nullptr;
    delete m_windowPicker;
    m_windowPicker = nullptr;
    delete m_cameraOpeningDlg;
    m_cameraOpeningDlg = nullptr;
    delete m_autoStopWgt;
    m_autoStopWgt = nullptr;
    delete m_floatingCameraView;
    m_floatingCameraView = nullptr;
    delete m_cameraToolbar;
    m_cameraToolbar = nullptr;
    delete m_gameWaitTimer;
    m_gameWaitTimer = nullptr;
    delete m_gameWaitBox;
    m_gameWaitBox = nullptr;
    // Comes last because the window's panels are connected to this shared receiver.
    QGASender::releaseInstance();
}

void MainWindow::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));
    // Only a starting size; the constructor ends with 900x251.
    resize(562, 172);
    setFocusPolicy(Qt::StrongFocus);
    centralWidget_ = new QWidget(this);
    centralWidget_->setObjectName(QStringLiteral("centralWidget"));
    // Makes a button on the central widget and gives it the name of its member, which is also the
    // name Qt uses to find it.
    auto button = [this](const char *name, int x, int y, int w, int h) {
        auto *b = new QGMBaseButton(centralWidget_);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, y, w, h);
        return b;
    };
    m_btnRecorder = button("m_btnRecorder", 440, 70, 51, 51);
    m_btnHistory = button("m_btnHistory", 510, 40, 31, 21);
    m_btnHistory->setCursor(Qt::PointingHandCursor);
    m_btnSetting = button("m_btnSetting", 510, 130, 31, 21);
    m_btnSetting->setCursor(Qt::PointingHandCursor);
    m_cmbRecordMode = new QGMComboBox(centralWidget_);
    m_cmbRecordMode->setObjectName(QStringLiteral("m_cmbRecordMode"));
    m_cmbRecordMode->setGeometry(380, 130, 111, 22);
    m_btnSchedule = button("m_btnSchedule", 100, 140, 31, 23);
    m_btnAutoStop = button("m_btnAutoStop", 60, 140, 31, 23);
    m_btnWatermark = button("m_btnWatermark", 20, 140, 31, 23);
    setCentralWidget(centralWidget_);
    setWindowTitle(QStringLiteral("MainWindow"));
}

void MainWindow::initAppInfo()
{
    QGMAppInfo *info = QGMAppInfo::instance();
    info->setProductName(QStringLiteral("Quorvel"));
    info->setProductTitle(QLatin1String(RecorderTitle));
    info->setProgramName(QStringLiteral("Recorder"));
    info->setContentMargins(8);
    info->setBarHeights(30, 50);
    // Takes the font the window has at this moment. initRecorderWindow sets its own font later, so
    // that change does not reach the value stored here.
    info->setFont(font());
    QGMMessageBox::setCreationHook(styleMessageBox);
}

void MainWindow::initRecorderWindow()
{
    initAppInfo();
    // Registered before any later step asks for a font, since a family can be found by name only
    // after its file has been loaded.
    QFontDatabase::addApplicationFont(recorderResDir() + QStringLiteral("/TDefault.dat"));
    QFontDatabase::addApplicationFont(recorderResDir() + QStringLiteral("/TBDefault.dat"));
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, Qt reports mouse moves only while a button is down. The central widget
    // needs it too, because it covers the window and receives the moves first.
    setMouseTracking(true);
    centralWidget_->setMouseTracking(true);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint);
    setBackgroundImageFile(recorderResDir() + QStringLiteral("/image/background.png"), false);
    // The 8 pixel frame margin plus a 30 pixel title bar. createPanels places its panels at the
    // resulting height of 38.
    setTitleBarHeight(8 + 30);
    setTitleText(QLatin1String(RecorderTitle));
    setWindowTitle(QLatin1String(RecorderTitle));
    setFrameMargins(8, 8, 8, 8);
    setTitleIconFile(recorderResDir() + QStringLiteral("/image/common/dlg_logo.png"));
    setTitleIconRect(13, 13, 12, 12);
    setTitleTextRect(38, 14, 37, 13);
    setBackgroundCorners(38, 38, 38, 38, 38, 38, 38, 38);
    QFont f = font();
    f.setFamily(QStringLiteral("Tahoma"));
    f.setPixelSize(14);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);

    initLogFile();
    initTitleButtons();
    createTrayIcon();
    initStatistics();
    startRecorderAnalytics();
    initUpdateCheck();

    setAutoUpdate(false);
    RecorderSettings *settings = RecorderSettings::getInstance();
    settings->general->resetDefaults();
    QString folder = userDocumentsPath(QStringLiteral("Quorvel Cutbench")) + QStringLiteral("/Recorded/");
    // The folder is made here so that it exists before it becomes the default target. The
    // replacement afterwards only unifies the separators in the text.
    QDir().mkpath(folder);
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    setDefaultRecordFolder(folder);

    // There may be no screen at all, in which case primaryScreen returns null and the rectangle
    // stays as it was.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        m_screenRect = screen->geometry();
    // The window filters its own events: each one passes through eventFilter before event.
    // Installed last, so the set-up above runs unfiltered.
    installEventFilter(this);
}

// The base class step runs first, then the title and tool buttons get their images and connections
// and the mode list is filled. It needs the widgets from setupUi.
void MainWindow::initTitleButtons()
{
    QGMInitMainWindow::initTitleButtons();
    const QString images = recorderResDir() + QStringLiteral("/image/");
    m_closeButton->setStateImageFile(images + QStringLiteral("btn_close.png"), 0);
    m_minimizeButton->setStateImageFile(images + QStringLiteral("btn_min.png"), 0);
    m_maximizeButton->setStateImageFile(images + QStringLiteral("btn_max.png"), 0);
    m_maximizeButton->setEnabled(false);
    m_btnRecorder->setStateImageFile(images + QStringLiteral("btn_recorder.png"), 0);
    m_btnHistory->setStateImageFile(images + QStringLiteral("btn_history.png"), 0);
    m_btnSetting->setStateImageFile(images + QStringLiteral("btn_setting.png"), 0);
    connect(m_btnRecorder, &QAbstractButton::clicked, this, &MainWindow::OnBtnRecord);
    connect(m_btnSetting, &QAbstractButton::clicked, this, qOverload<>(&MainWindow::OnBtnSetting));
    connect(m_btnHistory, &QAbstractButton::clicked, this, &MainWindow::OnBtnHistory);
    connect(m_btnWatermark, &QAbstractButton::clicked, this, &MainWindow::OnBtnWatermark);
    initToolButtons();
    m_menuButton->hide();
    m_btnHistory->hide();
    m_btnAutoStop->hide();
    m_btnWatermark->hide();

    setMainComboBoxStyle(m_cmbRecordMode, 168, 28);
    m_cmbRecordMode->setPopupItemHeight(28);
    // The entry's icon at (8, 7) in its own size and the text 30 px in, on the box and in its list.
    m_cmbRecordMode->setItemIconRect(8, 7, 7, 6);
    m_cmbRecordMode->setItemTextMargins(30, 1, 1, 1);
    m_cmbRecordMode->setSecondImageRect(8, 7, 7, 6);
    // Only the left margin changes, to make room for the icon; the other three keep what the box
    // already had.
    const QMargins boxText = m_cmbRecordMode->drawTextMargins();
    m_cmbRecordMode->setDrawTextMargins(30, boxText.top(), boxText.right(), boxText.bottom());
    // The images are in the order of the list entries, not of the mode numbers. showModeIcon
    // relies on that when it uses the entry index directly.
    const char *icons[5] = {"icon_video.png", "icon_audio.png", "icon_camera.png", "icon_window.png", "icon_game.png"};
    for (int i = 0; i < 5; ++i)
        m_modeIcons[i] = new QImage(images + QLatin1String(icons[i]));
    m_cmbRecordMode->addItemWidget(m_modeIcons[0], tr("Screen Recording"), 0);
    m_cmbRecordMode->addItemWidget(m_modeIcons[1], tr("Audio Recording"), 1);
    m_cmbRecordMode->addItemWidget(m_modeIcons[2], tr("Webcam Recording"), 2);
    // The last argument is the mode number stored with the entry, and for the last two it crosses
    // the position: window is entry 3 with mode 4, game is entry 4 with mode 3. Code that wants a
    // mode must therefore search by data, as handleMessage does, and not use the index.
    m_cmbRecordMode->addItemWidget(m_modeIcons[3], tr("Window Recording"), 4);
    m_cmbRecordMode->addItemWidget(m_modeIcons[4], tr("Game Recording"), 3);
    // Entry index to image: the last two entries are window (image 3) and game (image 4).
    const auto showModeIcon = [this](int index) {
        if (index >= 0 && index < 5 && m_modeIcons[index])
            m_cmbRecordMode->setSecondImage(*m_modeIcons[index]);
    };
    // The signals are connected only after the list has been filled, so the filling does not start
    // a mode change while the panels are still missing. The icon of the first entry is therefore
    // set by hand.
    showModeIcon(m_cmbRecordMode->currentIndex());
    connect(m_cmbRecordMode, qOverload<int>(&QComboBox::currentIndexChanged), this, showModeIcon);
    // Connected after showModeIcon; slots run in the order of connection, so the icon has changed
    // before the mode switch begins.
    connect(m_cmbRecordMode, qOverload<int>(&QComboBox::currentIndexChanged), this, &MainWindow::OnRecordModeChanged);
}

void MainWindow::initToolButtons()
{
    m_btnWatermark->setToolTip(tr("Watermark"));
    m_btnAutoStop->setToolTip(tr("AutoStop"));
    m_btnSchedule->setToolTip(tr("Schedule"));
    m_btnSchedule->hide();
    updateWatermarkButton();
    updateAutoStopButton();
}

void MainWindow::updateWatermarkButton()
{
    // On as soon as the design draws something: a text or a picture.
    WatermarkSettings *watermark = RecorderSettings::getInstance()->watermark;
    // Missing watermark settings count as off. Either part alone, text or picture, is enough for
    // on.
    const bool on = watermark && (!watermark->text.text.isEmpty() || !watermark->image.imagePath.isEmpty());
    m_btnWatermark->setStateImageFile(recorderResDir()
                                          + (on ? QStringLiteral("/image/btn_watermark_on.png")
                                                : QStringLiteral("/image/btn_watermark_off.png")),
                                      0);
    m_btnWatermark->update();
}

void MainWindow::updateAutoStopButton()
{
    AutoStopSettings *rule = RecorderSettings::getInstance()->autoStop;
    m_btnAutoStop->setStateImageFile(recorderResDir()
                                         + (rule && rule->isAuto ? QStringLiteral("/image/btn_autostop_on.png")
                                                                 : QStringLiteral("/image/btn_autostop_off.png")),
                                     0);
    m_btnAutoStop->update();
}

// Builds the icon with its menu as children of the window and shows it. The constructor hides it
// again later, unless a balloon is still to be seen.
void MainWindow::createTrayIcon()
{
    m_trayIcon = new QSystemTrayIcon(QIcon(recorderResDir() + QStringLiteral("/image/common/dlg_logo.png")), this);
    m_hideAction = new QAction(tr("Hidden (&H)"), this);
    m_showAction = new QAction(tr("Show Window (&S)"), this);
    m_quitAction = new QAction(tr("Quit (&Q)"), this);
    m_trayMenu = new QMenu(this);
    m_trayMenu->addAction(m_hideAction);
    m_trayMenu->addAction(m_showAction);
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(m_quitAction);
    m_trayIcon->setContextMenu(m_trayMenu);
    // While a start is under way it decides what is shown itself.
    connect(m_hideAction, &QAction::triggered, this, [this] {
        if (!m_starting)
            hide();
    });
    connect(m_showAction, &QAction::triggered, this, [this] {
        if (!m_starting)
            show();
    });
    connect(m_quitAction, &QAction::triggered, this, &MainWindow::OnTrayQuit);
    m_trayIcon->setVisible(true);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::iconActivated);
}

// Loads the stored area into the shared area object before the panels are made from it. Nothing
// stored gives 640x480 at the origin.
void MainWindow::restoreRecordArea()
{
    const QString text = readSettingValue(QStringLiteral("XML_RECORD_AREA"), QStringLiteral("Area_value"),
                                          QStringLiteral("0*0_640*480"));
    QPoint pos;
    QSize size;
    // Text that does not parse is replaced in the store by the default. The area set below is
    // still what parsing gave, so for this session a readable half is used: "10*20_800" places the
    // area at (10,20).
    if (!parseRecordArea(text, pos, size))
        writeSettingValue(QStringLiteral("XML_RECORD_AREA"), QStringLiteral("Area_value"), QStringLiteral("0*0_640*480"));
    QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
    area->setAreaPos(pos.x(), pos.y());
    area->setAreaSize(size.width(), size.height());
    // The previous area starts equal to the current one, so going back to it before any change
    // leads to the same place.
    area->setPreviousAreaPos(pos.x(), pos.y());
    area->setPreviousAreaSize(size.width(), size.height());
    // Any stored value but "N" switches the fixed ratio on; a missing one reads "N" and leaves it
    // off.
    area->setKeepScale(readSettingValue(QStringLiteral("XML_KEEP_SCALE"), QStringLiteral("KEEP_SCALE"),
                                        QStringLiteral("N"))
                       != QLatin1String("N"));
}

void MainWindow::saveRecordArea()
{
    QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
    // The text must keep the form parseRecordArea reads: position (10,20) with size 800x600 gives
    // "10*20_800*600".
    writeSettingValue(QStringLiteral("XML_RECORD_AREA"), QStringLiteral("Area_value"),
                      QStringLiteral("%1*%2_%3*%4")
                          .arg(area->areaPos().x())
                          .arg(area->areaPos().y())
                          .arg(area->areaSize().width())
                          .arg(area->areaSize().height()));
    writeSettingValue(QStringLiteral("XML_KEEP_SCALE"), QStringLiteral("KEEP_SCALE"), yesNoText(area->isKeepScale()));
    RecorderSettings::getInstance()->saveAll();
}

// Collects a burst of changes, such as a drag, into one save. Starting a running timer begins its
// 300 ms again, so the save comes 300 ms after the last call: calls at 0, 100 and 200 ms lead to
// one save at 500 ms.
void MainWindow::saveAreaSoon()
{
    if (!m_areaSaveTimer) {
        m_areaSaveTimer = new QTimer(this);
        m_areaSaveTimer->setSingleShot(true);
        m_areaSaveTimer->setInterval(300);
        connect(m_areaSaveTimer, &QTimer::timeout, this, &MainWindow::saveAreaNow);
    }
    m_areaSaveTimer->start();
}

void MainWindow::saveAreaNow()
{
    QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
    // The ratio flag is part of the compared text, so switching only the flag still leads to a
    // save, while a return to the saved state does not.
    const QString text = formatAreaText(area->areaPos(), area->areaSize()) + yesNoText(area->isKeepScale());
    if (text == m_savedAreaText)
        return;
    area->saveStoredArea();
    m_savedAreaText = text;
}

void MainWindow::initEngine()
{
    // Qt can report -1 when it cannot tell the number of threads. That is passed on as -1; any
    // real count becomes 0.
    vlEngineInit(QThread::idealThreadCount() == -1 ? -1 : 0);
    vlEngineSetProcessOption(1, 1);
    vlEngineSetProcessOption(0, 1);
    vlEngineSetupRecorderOptions(0, 1);
    vlEngineSetupRecorder(0);
    vlEngineSetupRecorderLate(0);
    // The pointer is valid only until the end of this statement, because the byte array it points
    // into is a temporary.
    vlEngineSetWorkFolder(recorderDataDir().toUtf8().constData());
}

void MainWindow::startRecorderAnalytics()
{
    startAnalytics(OnlineProgram::Recorder, recorderResDir() + QStringLiteral("/GAConfigure.dat"));
    QGASender *events = QGASender::instance();
    connect(this, &MainWindow::emitScreenMode, events, &QGASender::OnScreenRecord);
    connect(this, &MainWindow::emitSoundMode, events, &QGASender::OnSoundRecord);
    connect(this, &MainWindow::emitCameraMode, events, &QGASender::OnCameraRecord);
    connect(this, &MainWindow::emitWindowMode, events, &QGASender::OnWindowRecord);
    connect(this, &MainWindow::emitGameMode, events, &QGASender::OnGameRecord);
}

void MainWindow::retranslate()
{
    QGMInitMainWindow::retranslate();
    m_btnRecorder->setToolTip(tr("Start recording"));
    m_btnHistory->setToolTip(tr("History"));
    m_btnSetting->setToolTip(tr("Options"));
}

// Ends the program in order: settings stored, shortcuts released, the editor told, then the event
// loop asked to stop. exit only marks the loop to end, so the window's destructor runs later.
void MainWindow::OnClose()
{
    // While a start is under way the closing is handed on and this function runs again once the
    // start is over. The second argument makes the start give up before the recording runs.
    if (m_starting) {
        holdUntilStarted([this] { OnClose(); }, true);
        return;
    }
    saveRecordArea();
    QShortCutManager::getInstance()->clearShortCuts();
    sendMessageToProgress(QLatin1String(EditorClosedText));
    QCoreApplication::exit(0);
}

void MainWindow::createPanels()
{
    m_areaPanel = new SelectRecordAreaWgt(this);
    // 46 is the 38 pixels of frame and title bar above plus the 8 pixel frame below: a window 172
    // high leaves 126 for the panel.
    m_areaPanel->setGeometry(8, 38, 200, height() - 46);
    m_inputPanel = new SelectRecordInputWgt(this);
    m_inputPanel->setGeometry(210, 38, 240, height() - 46);
    // The microphone choice outside the audio-only layout. handleMessage refreshes it, and the
    // destructor and the way back to the normal layout restore it.
    m_micWasOn = QRecordAreaInfo::getInstance()->isAudioSourceOn(QRecordAreaInfo::Microphone);
    m_optionsDlg = new QOptionsMainDlg(this);
    m_optionsDlg->move(8, 251);
    m_optionsDlg->hide();
    connect(m_optionsDlg->basicOptions(), &QBasicOptions::emitOnFormat, this, &MainWindow::OnFormat);
    connect(m_optionsDlg->basicOptions(), &QBasicOptions::emitResetFormat, this, &MainWindow::OnResetFormat);
    QDir().mkpath(recorderDocumentsDir() + QStringLiteral("/Screenshots/"));
    // Registration lets these types travel in queued signals between threads. The list type is
    // registered under a name other than its class name, so the text must match the spelling used
    // in the signals.
    qRegisterMetaType<CameraSettings>("CameraSettings");
    qRegisterMetaType<CameraInfo>("CameraInfo");
    qRegisterMetaType<MicCmbListInfo>("MicrophoneInfoList");

    // Made without a parent, so it is a window of its own and the destructor has to delete it. The
    // filter lets this window see its events.
    m_magnifier = new QGMColorPickerTool(nullptr);
    m_magnifier->installEventFilter(this);
    m_magnifier->setAreaMode(true);
    m_magnifier->setShowColorText(false);
    m_magnifier->setShowColorSwatch(false);
    // The label function is given the address of m_selectingRect and not its value, so the label
    // can follow the selection. The member must therefore outlive the magnifier, which the
    // destructor deletes itself.
    m_magnifier->setLabelTextFunc(&MainWindow::rectSizeText, &m_selectingRect);
    m_magnifier->setLabelAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_magnifier->setCursorOffset(18, 18);
    m_magnifier->setMagnifierWidth(164);
    m_magnifier->setMagnifiedHeight(120);
    m_magnifier->setLabelHeight(40);
    m_magnifier->setDrawFrame(true);
    m_magnifier->setBorderWidths(1, 1);
    m_magnifier->setZoom(4);
    {
        QFont f = m_magnifier->font();
        f.setPixelSize(14);
        m_magnifier->setFont(f);
        QPalette pal = m_magnifier->palette();
        pal.setColor(QPalette::Active, QPalette::Window, QColor(0, 0, 0, 200));
        pal.setColor(QPalette::Active, QPalette::Text, Qt::white);
        pal.setColor(QPalette::Active, QPalette::Highlight, Qt::black);
        pal.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
        pal.setColor(QPalette::Disabled, QPalette::Highlight, Qt::white);
        pal.setColor(QPalette::Active, QPalette::Link, Qt::blue);
        m_magnifier->setPalette(pal);
    }

    m_windowButton = new QSelectWindowWgt(this);
    m_gameButton = new QSelectGameWgt(this);
    m_windowPicker = new QWndSelectWgt(this);
    m_windowPicker->hide();
    m_windowPicker->OnRefresh();

    QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
    // The shade and the frame have no parent: they lie on the desktop outside this window, and the
    // destructor deletes them.
    m_areaShade = new QTransparentWidget(nullptr);
    m_areaFrame = new QRecordCropDlg(nullptr);
    m_areaFrame->setCenterImage(recorderResDir() + QStringLiteral("/image/bg_arrow.png"));
    // Uses what restoreRecordArea loaded, which is why that has to run before the panels are made.
    m_areaFrame->setArea(area->areaPos(), area->areaSize());
    m_areaFrame->setKeepRatio(area->isKeepScale());
    m_areaFrame->setColor(QColor(253, 94, 105));

    m_gameWaitBox = new QGMMessageBox(this);
    m_gameWaitBox->setIconType(1);
    m_gameWaitBox->setText(tr("Please manually open the game window to your desktop,\nand it will start recording "
                              "automatically. Click \"Cancel\" will\nquit the recording."));
    m_gameWaitBox->addButton(tr("Cancel"), 0, false);

    connect(m_areaPanel, &SelectRecordAreaWgt::emitAreaChange, this, &MainWindow::AreaRectChange);
    connect(m_areaPanel, &SelectRecordAreaWgt::emitKeepScaleChange, this, &MainWindow::KeepScaleChange);
    connect(m_areaPanel, &SelectRecordAreaWgt::emitShowPointAreaDlg, this, &MainWindow::ShowPointAreaDlg);
    connect(m_areaPanel, &SelectRecordAreaWgt::emitScreenGeometry, this, &MainWindow::OnScreenChanged);
    connect(m_inputPanel, &SelectRecordInputWgt::emitVolumeDeviceStateChanged, this,
            &MainWindow::OnVolumeDeviceStateChanged);
    connect(m_windowButton, &QSelectWindowWgt::emitShowWindowList, this, &MainWindow::OnShowWindowList);
    connect(m_gameButton, &QSelectGameWgt::emitShowGameList, this, &MainWindow::OnShowGameList);
    // One picker serves both the window and the game button. It does not tell which of them opened
    // it, so hiding it releases both.
    connect(m_windowPicker, &QWndSelectWgt::emitHide, m_windowButton, &QSelectTargetWgt::OnSetBtnCheckedFalse);
    connect(m_windowPicker, &QWndSelectWgt::emitHide, m_gameButton, &QSelectTargetWgt::OnSetBtnCheckedFalse);
    connect(m_windowPicker, &QWndSelectWgt::emitSelectedWindow, this, &MainWindow::OnSelectWindow);
    connect(m_windowPicker, &QWndSelectWgt::emitSelectedGameInfo, QGASender::instance(), &QGASender::OnGameInfo);
    connect(m_areaFrame, &QVariableSizeWgt::emitRecordRect, this, &MainWindow::recordDlgToArea);
    connect(m_areaFrame, &QRecordCropDlg::emitSelectAreaRect, this, &MainWindow::SelectAreaRect);
    connect(m_areaFrame, &QRecordCropDlg::emitSelectCancelled, this, &MainWindow::CancelAreaSelection);
    connect(m_areaFrame, &QRecordCropDlg::emitBackdropTaken, this, &MainWindow::OnAreaBackdropTaken);
    connect(m_areaFrame, &QRecordCropDlg::emitSelectingAreaRect, this, &MainWindow::OnSetSelectingRect);
    connect(m_areaFrame, &QRecordCropDlg::emitCursorPos, this, &MainWindow::OnRefreshMagnifier);
}

// Makes the two level meters for the time when nothing is recorded. Each is made only if it is
// missing. The input panel must already exist, as it both receives the levels and triggers the
// updates.
void MainWindow::createAudioObjects()
{
    if (!m_systemAudio) {
        m_systemAudio = new QRecordAudioObject(QRecordAudioObject::SystemSound, this);
        m_systemAudio->setLevelMetering(true);
        m_systemAudio->setMeterOnly(true);
        connect(m_systemAudio, &QRecordAudioObject::emitVolume, m_inputPanel, &SelectRecordInputWgt::systemAudioVolume);
        connect(m_inputPanel, &SelectRecordInputWgt::emitSystemSoundPlayingChanged, this, [this] { updateIdleMeters(); });
    }
    if (!m_micAudio) {
        m_micAudio = new QRecordAudioObject(QRecordAudioObject::Microphone, this);
        m_micAudio->setLevelMetering(true);
        m_micAudio->setMeterOnly(true);
        connect(m_micAudio, &QRecordAudioObject::emitVolume, m_inputPanel,
                &SelectRecordInputWgt::MicrophoneAudioVolume);
        // A new list or choice: the meter listens to the microphone chosen now, if it is switched on.
        connect(m_inputPanel, &SelectRecordInputWgt::emitMicDeviceChange, this, [this] { updateIdleMeters(true); });
        // Switching the device on or off needs no restart, unlike a new device above: a meter that
        // is already listening to the right microphone goes on.
        connect(m_inputPanel, &SelectRecordInputWgt::emitVolumeDeviceStateChanged, this, [this] { updateIdleMeters(); });
    }
    applyAudioSources();
}

void MainWindow::applyAudioSources()
{
    m_inputPanel->enableDeviceRefresh(true);
    updateIdleMeters();
}

// Brings both meters in line with the present state and can be called at any time; it starts or
// stops only what has to change. With restartMicrophone the microphone meter is stopped even if it
// could go on, so that it opens the device chosen now.
void MainWindow::updateIdleMeters(bool restartMicrophone)
{
    // Either one is missing during construction and destruction, when window events can still
    // arrive.
    if (!m_systemAudio || !m_micAudio)
        return;
    // A recording has meters of its own; the large webcam view shows the idle ones on its toolbar.
    const auto seen = [](const QWidget *w) { return w && w->isVisible() && !w->isMinimized(); };
    // Either the main window or the camera toolbar on the screen is enough. The toolbar is null
    // until createRecordObjects has run, which the helper treats as not seen.
    const bool shown = !m_isRecording && (seen(this) || seen(m_cameraToolbar));
    QRecordAreaInfo *area = QRecordAreaInfo::getInstance();
    const bool microphone = shown && area->isAudioSourceValid(QRecordAreaInfo::Microphone)
                            && area->isAudioSourceOn(QRecordAreaInfo::Microphone);
    // The output's monitor carries only silence while nothing plays into it: it is read only while something does.
    const bool systemSound = shown && m_inputPanel->isSystemSoundPlaying();
    // A meter's capture sets itself up on its own thread: a slow server holds up its meter, not the window.
    if (!systemSound)
        m_systemAudio->stop(); // its last report drops the meter to zero
    else if (!m_systemAudio->isRunning())
        m_systemAudio->start(false);
    // A restart is this stop followed by the start below. The device name is set between the two,
    // so a changed choice takes effect only by this way.
    if (!microphone || restartMicrophone)
        m_micAudio->stop();
    if (microphone && !m_micAudio->isRunning()) {
        m_micAudio->setDeviceName(area->microphoneName());
        m_micAudio->start(false);
    }
}

// The base class handles the event first and its result is returned, so the meter check never
// swallows an event.
bool MainWindow::event(QEvent *event)
{
    const bool result = QGMInitMainWindow::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        // After the other windows of the same step have come or gone (the large webcam view hides this one and
        // shows its toolbar).
        if (!m_meterCheckDue) {
            // Several events of one step lead to a single check. The flag is cleared before the
            // check runs, so a show or hide that happens during it asks for a new one.
            m_meterCheckDue = true;
            QTimer::singleShot(0, this, [this] {
                m_meterCheckDue = false;
                updateIdleMeters();
            });
        }
        break;
    default:
        break;
    }
    return result;
}

// Makes the recorder and the camera windows and connects them. Must run after createPanels and
// createAudioObjects, whose objects are used here. The camera list is loaded only at the end, when
// the receivers are in place.
void MainWindow::createRecordObjects()
{
    m_recordObject = new QRecordObject(this);
    m_recordObject->setRecorderOption(2);
    m_recordObject->setRecordMode(m_recordMode);
    QRecordCameraObject *camera = m_recordObject->cameraObject();

    // Widgets with this window as parent are shown inside it. Those made with nullptr are windows
    // of their own, which the destructor deletes.
    m_cameraPreview = new QCameraPreviewWgt(this);
    m_webcamPanel = new QCameraDeviceWgt(this);
    m_webcamOverlay = new QVideoModePreviewWgt(nullptr);
    m_webcamOverlay->setBackgroundColor(QColor(0, 0, 0, 1));
    m_cameraOpeningDlg = new QCameraOpeningDlg(nullptr);
    m_cameraOpeningDlg->resize(152, 36);
    m_cameraOpeningDlg->hide();
    m_autoStopWgt = new QRecordingAutoStopWgt(nullptr);
    m_cameraToolbar = new QCameraToolbarWgt(nullptr);
    m_cameraToolbar->setBackgroundImageFile(
        recorderResDir() + QStringLiteral("/image/record_tool_dlg/backgroud_recording.png"), true);
    m_floatingCameraView = new QFloatingCameraViewWgt(nullptr);
    m_floatingCameraView->setBackgroundColor(QColor(0, 0, 0, 1));

    connect(m_recordObject, &QRecordObject::emitRecordTime, this, &MainWindow::RecordTimeOperate);
    connect(m_recordObject, &QRecordObject::emitAudioRecordFail, this, &MainWindow::AudioRecordFail);
    connect(m_recordObject, &QRecordObject::emitAudioRecordBack, this, &MainWindow::AudioRecordBack);
    connect(m_recordObject, &QRecordObject::emitSoundMissingAtStart, this, &MainWindow::SoundMissingAtStart);
    connect(m_recordObject, &QRecordObject::emitFinishRecordFile, this, &MainWindow::OnSendRecordFileToProgressEx);
    connect(m_recordObject, &QRecordObject::emitWindowRectChanged, this, &MainWindow::OnRecordingWindowRectChanged);
    connect(m_recordObject, &QRecordObject::emitAccidentStop, this, &MainWindow::WndRecordStopAccidently);
    connect(m_recordObject, &QRecordObject::emitWriteFail, this, &MainWindow::RecordWriteFail);
    connect(m_recordObject, &QRecordObject::emitOutputLost, this, &MainWindow::RecordOutputLost);
    connect(m_recordObject, &QRecordObject::emitOutputMoved, this, &MainWindow::RecordOutputMoved);
    connect(m_recordObject, &QRecordObject::emitScreenShort, this, &MainWindow::RecordScreenShort);
    // Finished recordings, snapshots and camera snapshots all end in the same slot, which holds
    // them back while a recording runs.
    connect(m_recordObject, &QRecordObject::emitSnapshot, this, &MainWindow::OnSendRecordFileToProgressEx);
    connect(m_recordObject, &QRecordObject::emitFilterWindowFail, this, &MainWindow::OnFilterWindowFail);

    QGASender *events = QGASender::instance();
    // The statistics receiver is connected ahead of the window for the same signal, so it is told
    // before the window changes its layout. The pairs further down follow the same order.
    connect(m_cameraPreview, &QCameraPreviewWgt::emitCameraSettingDlg, events, &QGASender::OnCameraModeMax);
    connect(m_cameraPreview, &QCameraPreviewWgt::emitCameraSettingDlg, this, &MainWindow::OnCameraSettingDlg);
    connect(m_cameraPreview, &QCameraPreviewWgt::emitSnapshot, this, &MainWindow::OnBtnSnapshot);
    connect(m_webcamPanel, &QCameraDeviceWgt::emitCameraDevicesChanged, this, &MainWindow::OnCameraExisted);
    connect(m_webcamPanel, &QCameraDeviceWgt::emitCameraDevicesChanged, m_cameraPreview,
            &QCameraPreviewWgt::OnCameraDeviceChanged);
    connect(m_webcamPanel, &QCameraDeviceWgt::emitCameraDevicesChanged, m_cameraToolbar,
            &QCameraToolbarWgt::OnCameraDeviceChanged);
    connect(m_webcamPanel, &QCameraDeviceWgt::emitVideoCameraOn, this, &MainWindow::OnVideoCameraOn);
    connect(m_webcamPanel, &QCameraDeviceWgt::emitCameraAlignChanged, events, &QGASender::OnScreenModeCameraAlign);
    connect(m_webcamPanel, &QCameraDeviceWgt::emitCameraAlignChanged, this,
            &MainWindow::OnRefreshVideoCameraPreviewPos);
    connect(m_webcamPanel, &QCameraDeviceWgt::emitSetCamera, this, &MainWindow::OnCurCameraChanged);
    connect(m_webcamPanel, &QCameraDeviceWgt::emitSettingsChanged, this, &MainWindow::OnCameraSettingsChanged);
    connect(m_webcamPanel, &QCameraDeviceWgt::emitOpenCameraSetting, this, &MainWindow::OnOpenCameraSetting);
    connect(m_webcamPanel, &QCameraDeviceWgt::emitSetVideoPreviewHidden, this, &MainWindow::OnVideoCameraPreviewHidden);
    // The recorder may have no camera object. The camera widgets exist all the same and simply get
    // no frames.
    if (camera) {
        connect(camera, &QRecordCameraObject::emitListenFrame, m_cameraPreview, &QCameraPreviewWgt::OnUpdateFrame);
        connect(camera, &QRecordCameraObject::emitListenFrame, m_webcamOverlay,
                qOverload<const QImage &>(&QFloatingCameraViewWgt::OnUpdateFrame));
        connect(camera, &QRecordCameraObject::emitListenFrame, m_floatingCameraView,
                qOverload<const QImage &>(&QFloatingCameraViewWgt::OnUpdateFrame));
        // The floating view takes both the preview frames and the captured ones, so its picture
        // goes on whichever of the two signals is delivering.
        connect(camera, &QRecordCameraObject::emitCaptureFrame, m_floatingCameraView,
                qOverload<const QImage &>(&QFloatingCameraViewWgt::OnUpdateFrame));
        connect(camera, &QRecordCameraObject::emitCurrentSettings, m_webcamPanel,
                &QCameraDeviceWgt::OnRecieveCameraSettings);
        connect(camera, &QRecordCameraObject::emitSupportedSettings, m_webcamPanel,
                &QCameraDeviceWgt::OnRecieveSupportedSettings);
        connect(camera, &QRecordCameraObject::emitCameraStartResult, this, &MainWindow::OnCameraStartResult);
        connect(camera, &QRecordCameraObject::emitCameraSettingsChangedResult, this,
                &MainWindow::OnCameraSettingsChangedResult);
        connect(camera, &QRecordCameraObject::emitCameraSnapshot, this, &MainWindow::OnSendRecordFileToProgressEx);
    }
    connect(m_webcamOverlay, &QVideoModePreviewWgt::emitHideCameraPreview, m_webcamPanel,
            &QCameraDeviceWgt::OnShowVideoCameraPreviewBtn);
    connect(m_webcamOverlay, &QVideoModePreviewWgt::emitMovePos, this, &MainWindow::OnVideoCameraPreviewMoved);
    connect(m_cameraToolbar, &QCameraToolbarWgt::emitRefreshCameraView, m_floatingCameraView,
            &QFloatingCameraViewWgt::OnUpdateCameraView);
    connect(m_cameraToolbar, &QCameraToolbarWgt::emitSnapshot, this, &MainWindow::OnBtnSnapshot);
    // The idle meters also feed the camera toolbar, which stands in for the main window in the
    // large webcam view; updateIdleMeters counts it as a place where levels are seen.
    connect(m_systemAudio, &QRecordAudioObject::emitVolume, m_cameraToolbar, &QCameraToolbarWgt::OnSystemVolume);
    connect(m_micAudio, &QRecordAudioObject::emitVolume, m_cameraToolbar, &QCameraToolbarWgt::OnMicVolume);
    connect(m_cameraToolbar, &QCameraToolbarWgt::emitExitCameraLargeView, events, &QGASender::OnCameraModeMin);
    connect(m_cameraToolbar, &QCameraToolbarWgt::emitExitCameraLargeView, this, &MainWindow::OnExitCameraLargeView);
    connect(m_cameraToolbar, &QCameraToolbarWgt::emitCameraStartRecord, events, &QGASender::OnCameraModeMaxBtnRecord);
    connect(m_cameraToolbar, &QCameraToolbarWgt::emitCameraStartRecord, this, &MainWindow::OnCameraBarStartRecord);
    connect(m_cameraToolbar, &QCameraToolbarWgt::emitWindowActivate, this, &MainWindow::OnCameraToolbarActivated);
    connect(m_floatingCameraView, &QFloatingCameraViewWgt::emitCameraLargeViewActivated, this,
            &MainWindow::OnCameraLargeViewActivated);

    // Set before the first list is loaded so that it already applies to that list. The preview is
    // then told the result directly, and watching for later changes starts last.
    QGMCameraManager::setProbeAvailability(true);
    const bool hasCamera = m_webcamPanel->loadInitialCameraList();
    m_cameraPreview->OnCameraDeviceChanged(hasCamera);
    m_webcamPanel->setDeviceWatchEnabled(true);
}

// ---- Editor channel ----

void MainWindow::handleMessage(const QString &message)
{
    // The markers must match a whole line. An argument that merely contains "cutbench", such as a
    // file path, does not make the message count as one from the editor.
    const QStringList lines = message.split(QLatin1Char('\n'));
    // A missing marker is a request too: a message from the editor without it asks for the normal
    // layout.
    const bool audioOnly = lines.contains(QLatin1String(AudioOnlyMarker));
    const bool fromEditor = lines.contains(QStringLiteral("cutbench"));
    const bool reset = lines.contains(QStringLiteral("[:Record_Reset]"));
    if (!fromEditor)
        return;
    if (m_starting) {
        // A switch of the layout ends the recording: the start gives up before the recording runs.
        holdUntilStarted([this, message] { handleMessage(message); }, audioOnly != m_audioOnly);
        return;
    }
    RecorderSettings *settings = RecorderSettings::getInstance();
    if (reset)
        settings->general->resetReminders();
    // Taken only in the normal layout, because in the audio-only one the microphone is forced on
    // and would overwrite the user's choice. It stands before the early return, so every accepted
    // message brings it up to date.
    if (!m_audioOnly)
        m_micWasOn = QRecordAreaInfo::getInstance()->isAudioSourceOn(QRecordAreaInfo::Microphone);
    if (audioOnly == m_audioOnly)
        return;
    // The recording ends before m_audioOnly changes, so anything sent to the editor while stopping
    // still carries the marker of the layout it was recorded in.
    if (m_isRecording)
        StopRecord(true);
    m_audioOnly = audioOnly;
    // The window is hidden while sizes and mode change and shown again in its final form at the
    // end.
    hide();
    m_optionsDlg->hide();
    m_optionsDlg->setGeometry(9, 251, width() - 18, 268);
    resize(width(), 251);
    m_cmbRecordMode->setVisible(!m_audioOnly);
    QSize size(900, 251);
    if (m_audioOnly) {
        const int index = m_cmbRecordMode->findData(1);
        // setCurrentIndex sends no signal when the entry is already chosen, so the mode handler
        // would not run. The layout is then called directly.
        if (index == m_cmbRecordMode->currentIndex())
            layoutForMode(1);
        else
            m_cmbRecordMode->setCurrentIndex(index);
        m_inputPanel->setMicOn(true);
        // The narrow window leaves out the area and webcam panels: if they were 200 and 240 wide,
        // the width would be 880 - 440 = 440.
        size = QSize(880 - m_areaPanel->width() - m_webcamPanel->width(), 214);
    } else {
        m_cmbRecordMode->setCurrentIndex(0);
        m_inputPanel->setMicOn(m_micWasOn);
    }
    // Comes after the mode change, so this size holds whatever size the mode's layout has set.
    resize(size);
    m_btnSetting->setVisible(!m_audioOnly);
    show();
    raise();
}

// Takes the text by value because the marker may be added. In the audio-only layout "[Recoder
// Closed]" goes out as "[Recoder Closed][:Only_Audio_Mode]", with the marker joined on and not on
// a line of its own.
void MainWindow::sendMessageToProgress(QString text)
{
    if (m_audioOnly)
        text += QLatin1String(AudioOnlyMarker);
    if (m_editorSocket.isEmpty())
        return;
    // Does nothing when the application object is not the single-instance one. The last argument
    // is a time limit in milliseconds, so an editor that does not answer can hold the caller up
    // for about five seconds. The result is not looked at.
    if (auto *app = qobject_cast<QtSingleApplication *>(QCoreApplication::instance()))
        app->sendMessageToSocket(m_editorSocket, text, 5000);
}

// A file goes out as its bare path, so in the audio-only layout it also gets the marker at its
// end.
void MainWindow::sendRecordFileToProgress(const QString &path)
{
    sendMessageToProgress(path);
}

// Adds the file to the shared list and sends the whole list unless a recording is running. A
// snapshot taken during a recording thus waits, and goes out in order ahead of files added later.
void MainWindow::OnSendRecordFileToProgressEx(const QString &path)
{
    QStringList *pending = RecorderSettings::getInstance()->pendingFiles;
    pending->append(path);
    if (!m_isRecording)
        sendPendingFiles();
}

void MainWindow::sendPendingFiles()
{
    QStringList *pending = RecorderSettings::getInstance()->pendingFiles;
    // The list is copied and emptied before anything is sent. Sending can take seconds, and a path
    // added meanwhile stays in the list for the next round instead of being cleared unsent.
    const QStringList paths = *pending;
    pending->clear();
    for (const QString &p : paths)
        sendRecordFileToProgress(p);
}

} // namespace recorder
