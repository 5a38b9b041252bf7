#include "workarea/QMainWorkWgt.h"

#include "editor/EditorSettings.h"
#include "editor/QProjectLoadThread.h"
#include "editor/SettingsStore.h"
#include "online/HttpRequest.h"
#include "platform/vidloom/vidloom.h"
#include "player/preview/QMediaPlayControlWgt.h"
#include "player/preview/QPlayAreaWgt.h"
#include "player/preview/QTLPlayWidget.h"
#include "widgets/QGMHelpers.h"
#include "workarea/QTextRenderSettings.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QThread>
#include <QTimerEvent>

namespace {

constexpr int kDockedMinimumWidth = 410;
bool g_initialized = false;

} // namespace

QMainWorkWgt::QMainWorkWgt(QWidget *parent)
    : QGMWidget(parent)
{
    setMouseTracking(true);

    // Process-wide engine set-up; the engine's answers are not relied on.
    vlEngineInit(QThread::idealThreadCount() == -1 ? -1 : 0);
    vlEngineSetProcessOption(1, 1);
    vlEngineSetMaxCanvas(1920, 1440);
    vlEngineSetupEditor(0);
    vlEngineSetWorkFolder(userAppDataPath(QString(), QString()).toUtf8().constData());
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);

    setOpenPath(readSetting(QStringLiteral("Open_path"), QStringLiteral("Open_path_value"), userDocumentsPath()));
    setDefaultFontFile(QDir::toNativeSeparators(appFilePath(QStringLiteral("/TDefault.dat"))));
    static const bool arialInstalled = [] {
        for (const QString &family : QFontDatabase().families()) {
            if (family.compare(QLatin1String("Arial Unicode MS"), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }();
    if (!arialInstalled)
        setArialUnicodeInstalled(false);
    curlGlobalInit();
}

QMainWorkWgt::~QMainWorkWgt()
{
    // The overlay lent from outside goes back without a parent; the canvas window has none; player and bar
    // go before the areas that show them.
    if (m_gestureWindow) {
        m_gestureWindow->hide();
        if (m_ownsGestureWindow)
            delete m_gestureWindow;
        else
            m_gestureWindow->setParent(nullptr);
    }
    delete m_playWidget;
    delete m_playControl;
    delete m_canvasDialog;
    delete m_loadThread;
    emptyReverseWorkFolder();
}

bool QMainWorkWgt::isInitialized() { return g_initialized; }

QProjectLoadThread *QMainWorkWgt::loadThread()
{
    if (!m_loadThread)
        m_loadThread = new QProjectLoadThread(nullptr);
    return m_loadThread;
}

void QMainWorkWgt::initAfterLoad()
{
    if (g_initialized)
        return;
    g_initialized = true;
    buildTimeline();
    buildPlayArea();
    buildPlayManager();
    buildPanels();
    buildFormatSource();
    buildLayout();
    wirePainters();
    bindGesture();
    buildObservers();
    buildTemplates();
}

void QMainWorkWgt::buildTimeline() {}

void QMainWorkWgt::buildPlayArea()
{
    if (m_playArea)
        return;
    m_playControl = new QMediaPlayControlWgt(this);
    m_playControl->setTwoRowLayout(true);
    m_playControl->setQualityVisible(true);
    m_playControl->setTimeEditVisible(true);
    m_playControl->show();
    m_playWidget = new QTLPlayWidget(this);
    m_playWidget->show();
    m_playWidget->setPlayControl(m_playControl);
    m_playArea = new QPlayAreaWgt(this);
    m_playArea->setMinimumWidth(kDockedMinimumWidth);
    m_playArea->initPlaceholder();
    m_playArea->show();
    m_canvasDialog = new QPlayCanvasDlg(nullptr);
    m_canvasDialog->playArea()->initPlaceholder();
    m_canvasDialog->hide();

    connect(m_playControl, &QMediaPlayControlWgt::emitSeparate, this, &QMainWorkWgt::separateCanvas);
    connect(m_playArea, &QPlayAreaWgt::emitDetach, this, &QMainWorkWgt::separateCanvas);
    connect(m_canvasDialog, &QPlayCanvasDlg::emitDetach, this, &QMainWorkWgt::separateCanvas);
    m_canvasDetached = true;
    separateCanvas(false);
}

void QMainWorkWgt::buildPlayManager() {}
void QMainWorkWgt::buildPanels() {}
void QMainWorkWgt::buildFormatSource() {}
void QMainWorkWgt::buildLayout() {}
void QMainWorkWgt::wirePainters() {}
void QMainWorkWgt::bindGesture() {}
void QMainWorkWgt::buildObservers() {}
void QMainWorkWgt::buildTemplates() {}

void QMainWorkWgt::setMenuController(QObject *controller)
{
    if (!controller || controller == m_menuController)
        return;
    m_menuController = controller;
    connectMenuController(controller);
}

void QMainWorkWgt::connectMenuController(QObject *) {}

void QMainWorkWgt::retranslate() {}

QUndoManager *QMainWorkWgt::undoManager() { return m_undoManager; }

void QMainWorkWgt::syncFormatInfo() {}

void QMainWorkWgt::setRecorderState(bool running, bool audioOnly)
{
    m_recorderRunning = running;
    m_recorderAudioOnly = audioOnly;
}

void QMainWorkWgt::muteForRecording() { m_savedVolume = -1; }

void QMainWorkWgt::noteTemplateClip(QMediaBlockChunk *) {}

void QMainWorkWgt::changeFormatMgr(QFormatSourceMgr *) {}

void QMainWorkWgt::setGestureWindow(QWidget *window)
{
    m_gestureWindow = window;
    m_ownsGestureWindow = false;
    if (window && m_playWidget) {
        window->setParent(m_canvasDetached ? static_cast<QWidget *>(m_playWidget) : this,
                          Qt::Dialog | Qt::FramelessWindowHint);
    }
    if (m_playWidget)
        m_playWidget->setGestureWindow(window);
}

void QMainWorkWgt::separateCanvas(bool detach)
{
    if (m_moving || !m_playArea || !m_canvasDialog)
        return;
    m_moving = true;
    QPlayAreaWgt *source = detach ? m_playArea : m_canvasDialog->playArea();
    QPlayAreaWgt *target = detach ? m_canvasDialog->playArea() : m_playArea;
    if (detach)
        m_canvasDialog->show();
    else
        m_canvasDialog->hide();
    m_playControl->setDetached(detach);

    const bool wasFullScreen = source->windowState() & Qt::WindowFullScreen;
    source->setPlayWidget(nullptr, nullptr);
    if (wasFullScreen)
        source->playExitFullScreen();
    target->setPlayWidget(m_playWidget, m_playControl);

    Qt::WindowFlags overlayFlags = Qt::Dialog | Qt::FramelessWindowHint;
    if (wasFullScreen) {
        target->saveLocation();
        target->playFullScreen();
        overlayFlags |= Qt::WindowStaysOnTopHint;
    }
    if (m_gestureWindow) {
        m_gestureWindow->setParent(detach ? static_cast<QWidget *>(m_playWidget) : this, overlayFlags);
        m_playWidget->updateGestureOperatingPos();
        if (!window()->isMinimized())
            m_gestureWindow->show();
    }
    m_canvasDetached = detach;
    m_moving = false;
}

QString QMainWorkWgt::reverseWorkFolder() { return userTempPath() + QStringLiteral("/Reverse"); }

void QMainWorkWgt::emptyReverseWorkFolder()
{
    const QFileInfo folder(reverseWorkFolder());
    // A folder that is itself a link is left alone: emptying it would empty the target.
    if (folder.isSymLink() || !folder.isDir())
        return;
    removeDirectoryTree(folder.absoluteFilePath(), false);
}

void QMainWorkWgt::timerEvent(QTimerEvent *event) { QGMWidget::timerEvent(event); }

void QMainWorkWgt::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(63, 76, 94));
    QGMWidget::paintEvent(event);
}

void QMainWorkWgt::showEvent(QShowEvent *event) { QGMWidget::showEvent(event); }

void QMainWorkWgt::updateDrawLayout() { QGMWidget::updateDrawLayout(); }

void QMainWorkWgt::loadLibraryConfig() {}

bool QMainWorkWgt::wire(QObject *sender, const char *signal, QObject *receiver, const char *slot)
{
    if (!sender || !receiver)
        return false;
    const QByteArray normalized = QMetaObject::normalizedSignature(slot + 1);
    if (receiver->metaObject()->indexOfMethod(normalized.constData()) < 0)
        return false;
    return connect(sender, signal, receiver, slot);
}
