/*
 * Drives one engine player (m_player) and shows it in one or two video windows, or in level
 * displays when the media has sound but no picture. A player arrives through attachPlayer, a
 * direct open or a background open; each path binds the windows, pushes volume and overlay and
 * starts the still-picture redraw. Commands of the control bar enter through its signals, and
 * state flows back through small forwarding methods that do nothing without a control. Three
 * timers share timerEvent: progress and sound levels belong to playing, the redraw to a paused or
 * stopped picture. Windows and frame callbacks are unbound from a player before it is released.
 */
#include "player/QBasePlayWidget.h"

#include "player/QBaseAudioDataWidget.h"
#include "player/QBasePlayControl.h"
#include "player/QBaseVideoWindow.h"
#include "player/QPlayerOpenThread.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMVideoShowWidget.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QtEndian>

#include <algorithm>

namespace {
// Period of all three timers. The redraw budgets below are counted in these ticks, so changing it
// changes how long they last.
constexpr int kTickMs = 50;
constexpr qint64 kNotifyInterval = 50000;
constexpr qint64 kScrubTolerance = 2000000;
// Ticks the redraw of a still picture goes on after user input: two seconds, so that work the input started (a
// deferred refresh, a short timer) still shows. A queued signal keeps it for a few ticks: worker threads report
// that way, and some (the network status poll) do so every few seconds with nothing to show.
constexpr int kTicksAfterInput = 40;
// 4 ticks of 50 ms, so about 200 ms of redraw for each signal.
constexpr int kTicksAfterSignal = 4;
} // namespace

// Watches the GUI thread's events for what may change a still picture: user input and queued signals (the way
// worker threads and deferred work report). Timer and paint events are not among them, so other timers and the
// repaint of a redrawn picture do not keep the redraw awake.
class ScreenActivityFilter : public QObject
{
public:
    // Being a child of the player, the filter cannot outlive the object it calls.
    explicit ScreenActivityFilter(QBasePlayWidget *player) : QObject(player), m_player(player) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        // Plain hovering does not count as input; a move with a button held is a drag and falls
        // through to the full budget.
        case QEvent::MouseMove:
            if (static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
                break;
            Q_FALLTHROUGH();
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::DragMove:
        case QEvent::Drop:
            m_player->noteScreenActivity();
            break;
        case QEvent::MetaCall:
            // A picture reaching a screen is what drawing made, not a reason to draw again: a picture the program
            // draws into (clips with motions) is drawn anew on every redraw and would keep itself redrawing.
            if (qobject_cast<QGMVideoShowWidget *>(watched))
                break;
            Q_FALLTHROUGH();
        case QEvent::Show:
            m_player->extendScreenRedraw(kTicksAfterSignal);
            break;
        default:
            break;
        }
        // The base returns false, so the filter only observes and every event still reaches its
        // receiver.
        return QObject::eventFilter(watched, event);
    }

private:
    QBasePlayWidget *const m_player;
};

QBasePlayWidget::QBasePlayWidget(QWidget *parent, bool stopAtEnd)
    : QGMWidget(parent)
    , m_stopAtEnd(stopAtEnd)
{
    m_opener = new QPlayerOpenThread(this);
    setFocusPolicy(Qt::ClickFocus);
    replaceVideoWindow(false, new QBaseVideoWindow(this), false);
    m_videoWindow->show();
    auto *levels = new QBaseAudioDataWidget(this);
    // Hidden until updateDisplayMode finds media with sound but no picture.
    levels->hide();
    adoptAudioDataWidget(m_audioDataWidget, levels);
    connectOpener();
}

// The order matters: timers and the application-wide filter stop first, then the engine lets go of
// the windows and callbacks in releasePlayer, and only then are the widgets it drew into deleted.
QBasePlayWidget::~QBasePlayWidget()
{
    m_progressTimer.stop();
    m_audioDataTimer.stop();
    stopScreenTimer();
    if (m_player)
        vlPlayerStop(m_player);
    releasePlayer();
    delete m_audioDataWidget;
    delete m_secondAudioDataWidget;
    deleteWindow(m_videoWindow, m_videoWindowExternal);
    deleteWindow(m_secondVideoWindow, m_secondWindowExternal);
    if (m_openerOwned)
        delete m_opener;
}

// Disposes of a window according to who owns it. Our own is deleted. An external one that is our
// child is detached, because Qt would otherwise delete it together with this widget; one with
// another parent is left alone.
void QBasePlayWidget::deleteWindow(QWidget *window, bool external)
{
    if (!window)
        return;
    if (!external)
        delete window;
    else if (window->parent() == this)
        window->setParent(nullptr); // its owner decides when it goes
}

void QBasePlayWidget::connectOpener()
{
    if (!m_opener)
        return;
    connect(m_opener, &QPlayerOpenThread::emitStartOpen, this, &QBasePlayWidget::onStartOpenPlayer);
    connect(m_opener, &QPlayerOpenThread::emitFinishOpen, this, &QBasePlayWidget::onFinishOpenPlayer);
}

QMargins QBasePlayWidget::videoMargins() const
{
    return QMargins(m_videoMargins[0], m_videoMargins[1], m_videoMargins[2], m_videoMargins[3]);
}

// Gives up our reference to the player. Surfaces and callbacks are cleared first, since others may
// hold the same player and it must not go on drawing into our windows or calling back with this
// object as context. Harmless without a player.
void QBasePlayWidget::releasePlayer()
{
    if (!m_player)
        return;
    vlPlayerSetRenderWindow(m_player, 0);
    vlPlayerSetSecondRenderWindow(m_player, 0);
    if (m_callbacksRegistered) {
        vlPlayerSetFrameCallback(m_player, nullptr, nullptr);
        vlPlayerSetSecondFrameCallback(m_player, nullptr, nullptr);
        m_callbacksRegistered = false;
    }
    vlPlayerRelease(m_player);
    m_player = nullptr;
}

// While held, startScreenTimer does nothing. Releasing the hold does not restart the redraw by
// itself; the next startScreenTimer call, for example from a pause or stop, does.
void QBasePlayWidget::holdScreenRedraw(bool held)
{
    m_screenHeld = held;
    if (held)
        stopScreenTimer();
}

// Turns the still-picture redraw on. m_screenWanted stays true between bursts, while the timer
// itself runs only as long as ticks are left; the filter is installed once per on/off period and
// wakes the timer again. Calling it when already on just renews the budget.
void QBasePlayWidget::startScreenTimer()
{
    if (m_screenHeld)
        return;
    if (!m_screenWanted) {
        m_screenWanted = true;
        if (!m_screenActivityFilter)
            m_screenActivityFilter = new ScreenActivityFilter(this);
        if (QCoreApplication *app = QCoreApplication::instance())
            app->installEventFilter(m_screenActivityFilter);
    }
    noteScreenActivity();
}

// Ends the redraw altogether. With m_screenWanted false, later activity is ignored until
// startScreenTimer is called again.
void QBasePlayWidget::stopScreenTimer()
{
    m_screenTimer.stop();
    if (!m_screenWanted)
        return;
    m_screenWanted = false;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(m_screenActivityFilter);
}

void QBasePlayWidget::noteScreenActivity() { extendScreenRedraw(kTicksAfterInput); }

void QBasePlayWidget::extendScreenRedraw(int ticks)
{
    if (!m_screenWanted)
        return;
    // The larger budget wins, so a signal never shortens what input granted: with 30 ticks left, a
    // signal's 4 leaves 30; with 2 left it gives 4.
    m_screenTicksLeft = std::max(m_screenTicksLeft, ticks);
    if (!m_screenTimer.isActive())
        m_screenTimer.start(kTickMs, this);
}

// Draws first and counts afterwards, so a budget of 4 gives four redraws, the last one just before
// the timer stops. m_screenWanted is untouched, so new activity can start it again.
void QBasePlayWidget::screenTick()
{
    updataScreenTimer();
    // Nothing happened that could change the picture since it was last drawn.
    if (--m_screenTicksLeft <= 0)
        m_screenTimer.stop();
}

// Wires the commands of a control bar to this player and keeps the bar for showing state. Null is
// ignored and leaves the present control in place. The two full-screen signals are not connected
// here.
void QBasePlayWidget::setPlayControl(QBasePlayControl *control)
{
    if (!control)
        return;
    m_control = control;
    connect(control, &QBasePlayControl::emitPlay, this, &QBasePlayWidget::OnPlay);
    connect(control, &QBasePlayControl::emitPause, this, &QBasePlayWidget::OnPause);
    connect(control, &QBasePlayControl::emitStop, this, &QBasePlayWidget::OnStop);
    connect(control, &QBasePlayControl::emitProgressChange, this, &QBasePlayWidget::progressValueChange);
    connect(control, &QBasePlayControl::emitVolumeChange, this, &QBasePlayWidget::volumeValueChange);
    connect(control, &QBasePlayControl::emitFrameStepUp, this, &QBasePlayWidget::frameStepUp);
    connect(control, &QBasePlayControl::emitFrameStepDown, this, &QBasePlayWidget::frameStepDown);
    connect(control, &QBasePlayControl::emitBeginSeekAsync, this, &QBasePlayWidget::BeginAsyncSeek);
    connect(control, &QBasePlayControl::emitEndSeekAsync, this, &QBasePlayWidget::EndAsyncSeek);
    connect(control, &QBasePlayControl::emitRendererVolumeChange, this, &QBasePlayWidget::rendererVolumeValueChange);
    connect(control, &QBasePlayControl::emitScreenShot, this, &QBasePlayWidget::OnSnapshot);
}

// Takes over a player that someone else opened and shows it stopped at the given time. The
// previous player is stopped and released; null changes nothing. We hold a reference of our own,
// so the caller keeps his.
void QBasePlayWidget::attachPlayer(void *player, qint64 time)
{
    if (!player)
        return;
    OnStop();
    // A size requested for an earlier file would otherwise override the new player's own size in
    // videoSize.
    m_requestedSize = QSize(0, 0);
    // Our reference first: the player given may be the one we hold.
    vl_handle own = vlPlayerRetain(static_cast<vl_handle>(player));
    releasePlayer();
    m_player = own;
    if (!m_player)
        return;
    attachWindows();
    vlPlayerStop(m_player);
    // Stop comes before the seek and the redraw after it, so the picture drawn is the one at the
    // requested time.
    seekTo(time);
    vlPlayerRedraw(m_player);
    applyOverlay();
    vlPlayerSetNotifyInterval(m_player, kNotifyInterval);

    setCtrlVolume(m_volume);
    // Both volumes are pushed, but m_useRendererVolume lets only one of the two calls reach the
    // engine; the other returns at once.
    volumeValueChange(m_volume);
    setCtrlRendererVolume(m_rendererVolume);
    rendererVolumeValueChange(m_rendererVolume);
    fitVideoWindows();
    startScreenTimer();
    playPosChange(time, duration());
    updateTimeLabel(time);
    updateDisplayMode();
}

bool QBasePlayWidget::openFile(const QString &path, int width, int height, const int *option)
{
    return openFileWithMode(path, 0, width, height, option);
}

// Drops the current player and opens a path, directly or through the opener's thread. True only
// says that the request was taken: a background open reports its end through onFinishOpenPlayer,
// and a direct one that gave nothing leaves player() null.
bool QBasePlayWidget::openFileWithMode(const QString &path, int mode, int width, int height, const int *option)
{
    OnStop();
    m_requestedSize = QSize(0, 0);
    releasePlayer();
    m_openOption.reset();
    // Copied because a background open applies the option only in initOpenedPlayer, after the
    // caller's variable may be gone. The reset above keeps an earlier file's option from being
    // applied to this one.
    if (option)
        m_openOption = std::make_unique<int>(*option);
    m_requestedSize = QSize(width, height);
    if (m_openInBackground && m_opener) {
        m_opener->startOpen(path, mode, width, height);
        return true;
    }
    if (m_opener)
        m_player = m_opener->openPlayer(path, mode, width, height);
    initOpenedPlayer();
    return true;
}

// Second half of both kinds of open: makes a freshly opened m_player ready and shows its first
// state. Returns false, with no player held, when the open gave none or the engine refused the
// option.
bool QBasePlayWidget::initOpenedPlayer()
{
    if (!m_player)
        return false;
    // A result of 0 is treated as a refusal. The surface is hidden and the player released before
    // any window has been bound to it.
    if (m_openOption && vlPlayerSetOption(m_player, *m_openOption) == 0) {
        if (auto *window = qobject_cast<QBaseVideoWindow *>(m_videoWindow))
            window->hideRenderSurface();
        releasePlayer();
        return false;
    }
    attachWindows();
    vlPlayerRedraw(m_player);
    vlPlayerSetNotifyInterval(m_player, kNotifyInterval);
    applyOverlay();

    setCtrlVolume(m_volume);
    volumeValueChange(m_volume);
    setCtrlRendererVolume(m_rendererVolume);
    rendererVolumeValueChange(m_rendererVolume);
    fitVideoWindows();
    startScreenTimer();
    updateTimeLabel(0);
    updateDisplayMode();
    return true;
}

// Hands the stored overlay to the current player. It runs for every new player as well as for new
// data, so an overlay set before opening still appears. Without a player or data it does nothing.
void QBasePlayWidget::applyOverlay()
{
    if (!m_player || m_overlayData.isEmpty())
        return;
    vl_handle stream = vlStreamOpenMemory(m_overlayData.constData(), m_overlayData.size(), 0);
    vlStreamSetMode(stream, m_overlayMode);
    vlNodeSetSource(m_player, stream);
    vlNodeSetAlign(m_player, m_overlayParams.blend);
    vlNodeSetOpacity(m_player, m_overlayParams.opacity);
    vlNodeSetMarginV(m_player, m_overlayParams.value);
    vlNodeSetScale(m_player, m_overlayParams.scaleX, m_overlayParams.scaleY);
    // Our reference to the stream is needed only until it has been handed over.
    vlStreamRelease(stream);
}

vl_handle QBasePlayWidget::player() const
{
    return m_player;
}

bool QBasePlayWidget::hasStream(bool video) const
{
    if (!m_player)
        return false;
    return (video ? vlPlayerHasVideo(m_player) : vlPlayerHasAudio(m_player)) != 0;
}

// Swaps one of the two window slots, chosen by reference so that the same steps serve both. The
// old window is disposed of by its own ownership flag, then the new one is bound and laid out. The
// window passed must not be the one already in the slot, because that one may be deleted here.
void QBasePlayWidget::replaceVideoWindow(bool second, QWidget *window, bool external)
{
    QWidget *&slot = second ? m_secondVideoWindow : m_videoWindow;
    bool &slotExternal = second ? m_secondWindowExternal : m_videoWindowExternal;
    // The engine lets go of the old window's surface before it can go.
    if (m_player)
        (second ? vlPlayerSetSecondRenderWindow : vlPlayerSetRenderWindow)(m_player, 0);
    deleteWindow(slot, slotExternal);
    slot = window;
    // An empty slot is never marked external.
    slotExternal = external && window;
    if (window)
        window->setWindowFlag(Qt::FramelessWindowHint);
    attachWindows();
    updateDrawLayout();
}

// Puts a level display in a slot and takes ownership: the old one is deleted, and the new one is
// deleted with its slot. Passing the present widget changes nothing; null empties the slot.
void QBasePlayWidget::adoptAudioDataWidget(QBaseAudioDataWidget *&slot, QBaseAudioDataWidget *widget)
{
    if (widget == slot)
        return;
    delete slot;
    slot = widget;
    if (widget) {
        // Reparenting hides a widget in Qt, so a display adopted from elsewhere shows only after
        // setAudioOnlyView makes it visible.
        if (widget->parentWidget() != this)
            widget->setParent(this);
        // Clicks on the level display go to the widget beneath it.
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(this, &QBasePlayWidget::emitAudioData, widget, &QBaseAudioDataWidget::setAudioData);
    }
    updateDrawLayout();
}

// Shows the main picture in a window owned by the caller. Null and the present window are ignored,
// so the main slot cannot be emptied this way.
void QBasePlayWidget::setVideoWindow(QWidget *window)
{
    if (window && window != m_videoWindow)
        replaceVideoWindow(false, window, true);
}

QWidget *QBasePlayWidget::videoWindow() const
{
    return m_videoWindow;
}

void QBasePlayWidget::setSecondVideoWindow(QWidget *window)
{
    // Unlike for the main window, null is let through and removes the second window; the layout
    // then gives the whole width back to the main one.
    if (!window || window != m_secondVideoWindow)
        replaceVideoWindow(true, window, true);
}

QWidget *QBasePlayWidget::secondVideoWindow() const
{
    return m_secondVideoWindow;
}

// Adds a second window of our own beside the main one. A second level display that is already
// there is kept, so repeated calls replace only the window.
void QBasePlayWidget::createSecondVideoWindow()
{
    replaceVideoWindow(true, new QBaseVideoWindow(this), false);
    m_secondVideoWindow->show();
    if (!m_secondAudioDataWidget) {
        auto *levels = new QBaseAudioDataWidget(this);
        levels->hide();
        adoptAudioDataWidget(m_secondAudioDataWidget, levels);
    }
}

void QBasePlayWidget::setSecondAudioDataWidget(QBaseAudioDataWidget *widget)
{
    adoptAudioDataWidget(m_secondAudioDataWidget, widget);
}

QBaseAudioDataWidget *QBasePlayWidget::secondAudioDataWidget() const
{
    return m_secondAudioDataWidget;
}

void QBasePlayWidget::setAudioDataWidget(QBaseAudioDataWidget *widget)
{
    adoptAudioDataWidget(m_audioDataWidget, widget);
}

QBaseAudioDataWidget *QBasePlayWidget::audioDataWidget() const
{
    return m_audioDataWidget;
}

void QBasePlayWidget::setAudioMargins(int left, int top, int right, int bottom)
{
    m_audioMargins[0] = left;
    m_audioMargins[1] = top;
    m_audioMargins[2] = right;
    m_audioMargins[3] = bottom;
    updateDrawLayout();
}

// Passes a frame to a window according to its pixel format: one plane for packed RGB, three planes
// with their own strides for YUV 4:2:0. True means the format is supported, even when there is no
// window to draw in; other formats give false.
bool QBasePlayWidget::renderFrame(vl_handle frame, QBaseVideoWindow *window)
{
    const int format = vlFramePixelFormat(frame);
    const int width = vlFrameWidth(frame), height = vlFrameHeight(frame);
    if (format == VL_PIX_RGB32) {
        const auto *plane = static_cast<const uchar *>(vlFramePlaneData(frame, 0));
        const int stride = vlFramePlaneStride(frame, 0);
        if (window)
            window->renderPackedFrame(plane, width, height, stride);
        return true;
    }
    if (format == VL_PIX_YUV420P) {
        const uchar *planes[3];
        int strides[3];
        for (int i = 0; i < 3; ++i) {
            planes[i] = static_cast<const uchar *>(vlFramePlaneData(frame, i));
            strides[i] = vlFramePlaneStride(frame, i);
        }
        if (window)
            window->renderPlanarFrame(planes, width, height, strides);
        return true;
    }
    return false;
}

bool QBasePlayWidget::renderMainFrame(vl_handle frame)
{
    return renderFrame(frame, qobject_cast<QBaseVideoWindow *>(m_videoWindow));
}

bool QBasePlayWidget::renderSecondFrame(vl_handle frame)
{
    return renderFrame(frame, qobject_cast<QBaseVideoWindow *>(m_secondVideoWindow));
}

// Plain function for the engine's callback; the context is the widget given in
// registerFrameCallbacks.
void QBasePlayWidget::onMainFrame(void *context, vl_handle frame)
{
    static_cast<QBasePlayWidget *>(context)->renderMainFrame(frame);
}

void QBasePlayWidget::onSecondFrame(void *context, vl_handle frame)
{
    static_cast<QBasePlayWidget *>(context)->renderSecondFrame(frame);
}

bool QBasePlayWidget::isPlaying() const
{
    return m_player && vlPlayerIsPlaying(m_player) != 0;
}

qint64 QBasePlayWidget::duration() const
{
    // Without a player the answer is 1, not 0, so that it can serve as a divisor.
    if (!m_player)
        return 1;
    if (m_sectionEnd > 0)
        return m_sectionEnd;
    return vlPlayerDuration(m_player);
}

void QBasePlayWidget::setVideoMargins(int left, int top, int right, int bottom)
{
    m_videoMargins[0] = left;
    m_videoMargins[1] = top;
    m_videoMargins[2] = right;
    m_videoMargins[3] = bottom;
    updateDrawLayout();
}

// Copies the bytes, so the caller's buffer may go afterwards. Null data or a length of 0 or less
// leaves no stored overlay to apply.
void QBasePlayWidget::setOverlayData(const char *data, int length, int mode)
{
    m_overlayData.clear();
    if (data && length > 0)
        m_overlayData = QByteArray(data, length);
    m_overlayMode = mode;
    applyOverlay();
}

// Only stores the values. They reach a player when applyOverlay next runs, from setOverlayData or
// with a new player, so set them before the data.
void QBasePlayWidget::setOverlayParams(const OverlayParams &params)
{
    m_overlayParams = params;
}

// Saves the current picture at the display's aspect ratio without shrinking either coded side.
// False when there is no player or picture, the data cannot be read, the file exists or writing
// fails.
bool QBasePlayWidget::saveSnapshot(const QString &path)
{
    if (!m_player)
        return false;
    int width = 0, height = 0;
    // Negative sizes count as 0, and the 64-bit products below cannot overflow as int products
    // might. Without a display size, 0 x 0 is passed on.
    const quint64 dw = quint64(qMax(0, vlPlayerDisplayWidth(m_player)));
    const quint64 dh = quint64(qMax(0, vlPlayerDisplayHeight(m_player)));
    if (dw && dh) {
        const quint64 fw = quint64(qMax(0, vlPlayerCodedWidth(m_player)));
        const quint64 fh = quint64(qMax(0, vlPlayerCodedHeight(m_player)));
        // Keeps one coded side and enlarges the other, rounded up to an even number. Coded 720x480
        // shown as 853x480: 480*853 > 720*480, so the height stays 480 and the width becomes
        // (853+1) & ~1 = 854. Coded 720x480 shown as 640x480 keeps the width 720 and gets the
        // height 540.
        if (fh * dw > fw * dh) {
            width = int(((fh * dw / dh) + 1) & ~quint64(1));
            height = int(fh);
        } else {
            width = int(fw);
            height = int(((fw * dh / dw) + 1) & ~quint64(1));
        }
    }
    vl_handle picture = vlPlayerTakePicture(m_player, width, height, 0);
    if (!picture)
        return false;
    bool saved = false;
    const QImage image = QImage::fromData(static_cast<const uchar *>(vlPictureData(picture)), vlPictureSize(picture));
    // A snapshot never replaces a file.
    if (!image.isNull() && !QFile::exists(path))
        saved = image.save(path, m_snapshotFormat.toUpper().toLatin1().constData(), 100);
    // Reached after a failed save too: each picture taken must go back to the engine.
    vlPlayerReturnPicture(m_player, picture);
    return saved;
}

void QBasePlayWidget::setSnapshotSettings(const QString &folder, const QString &name, const QString &format)
{
    m_snapshotFolder = folder;
    m_snapshotName = name;
    m_snapshotFormat = format;
}

qint64 QBasePlayWidget::sectionStart() const
{
    return m_sectionStart;
}

qint64 QBasePlayWidget::sectionEnd() const
{
    return m_sectionEnd;
}

bool QBasePlayWidget::hasSection() const
{
    return m_sectionStart != 0 || m_sectionEnd != 0;
}

// Takes a time relative to the section's start and adds the start; position() does the reverse.
// With a start of 2000000, seekTo(3000000) asks the engine for 5000000.
bool QBasePlayWidget::seekTo(qint64 t)
{
    if (!m_player)
        return false;
    return vlPlayerSeek(m_player, t + m_sectionStart) != 0;
}

qint64 QBasePlayWidget::position() const
{
    if (!m_player)
        return 0;
    const qint64 p = vlPlayerPosition(m_player);
    // An engine clock of 0 stays 0; subtracting a section start from it would give a negative
    // position.
    return p == 0 ? 0 : p - m_sectionStart;
}

uint QBasePlayWidget::rendererVolume() const
{
    return m_rendererVolume;
}

uint QBasePlayWidget::volume() const
{
    return m_volume;
}

// Gives the engine the surfaces of our windows. A window of another class has no renderHandle and
// is skipped.
void QBasePlayWidget::attachWindows()
{
    if (!m_player)
        return;
    if (auto *window = qobject_cast<QBaseVideoWindow *>(m_videoWindow))
        vlPlayerSetRenderWindow(m_player, window->renderHandle());
    if (auto *window = qobject_cast<QBaseVideoWindow *>(m_secondVideoWindow))
        vlPlayerSetSecondRenderWindow(m_player, window->renderHandle());
}

// Replaces the opener, deleting the old one only if it was handed over as owned. Null is allowed:
// files can then no longer be opened here, while attachPlayer still works.
void QBasePlayWidget::setOpener(QPlayerOpenThread *opener, bool owned)
{
    if (opener == m_opener)
        return;
    if (m_openerOwned)
        delete m_opener;
    m_opener = opener;
    m_openerOwned = owned;
    connectOpener();
}

QPlayerOpenThread *QBasePlayWidget::opener() const
{
    return m_opener;
}

void QBasePlayWidget::setRefreshOnLayout(bool refresh)
{
    m_refreshOnLayout = refresh;
}

// Picks the size by priority: the requested one if both sides are non-zero, then the display size,
// then the coded size. A request of 1280x0 is therefore skipped while there is a player. A null
// argument means the current player.
QSize QBasePlayWidget::videoSize(vl_handle player) const
{
    if (m_requestedSize.width() != 0 && m_requestedSize.height() != 0)
        return m_requestedSize;
    vl_handle p = player ? player : m_player;
    if (!p)
        return m_requestedSize;
    const QSize display(vlPlayerDisplayWidth(p), vlPlayerDisplayHeight(p));
    if (display.width() != 0 && display.height() != 0)
        return display;
    return QSize(vlPlayerCodedWidth(p), vlPlayerCodedHeight(p));
}

void QBasePlayWidget::updateTimeLabel(qint64 position)
{
    if (m_control)
        m_control->setPlayLabelTime(qulonglong(position), qulonglong(duration()));
}

void QBasePlayWidget::fitVideoWindows()
{
    const QSize size = videoSize();
    if (auto *window = qobject_cast<QBaseVideoWindow *>(m_videoWindow))
        window->setVideoSize(size.width(), size.height());
    if (auto *window = qobject_cast<QBaseVideoWindow *>(m_secondVideoWindow))
        window->setVideoSize(size.width(), size.height());
}

void QBasePlayWidget::showPlayOrPause(bool playing)
{
    if (m_control)
        m_control->showPlayOrPause(playing);
}

void QBasePlayWidget::playFinished()
{
    if (m_control)
        m_control->playFinished();
}

void QBasePlayWidget::playObjChange(void *player, qlonglong time)
{
    attachPlayer(player, time);
}

// Shows the final position, pauses, and then either reports the end to the control or remembers
// it. The base control answers with emitStop, which leads to OnStop. m_endedFlag must be set after
// OnPause, because OnPause clears it.
void QBasePlayWidget::showPlayEnd(qint64 shown, qint64 d)
{
    playPosChange(shown, d);
    updateTimeLabel(shown);
    repaintVideoWindow();
    OnPause();
    if (m_stopAtEnd)
        playFinished();
    else
        m_endedFlag = true;
}

// One progress step: detects the end, otherwise updates slider, time and window. Also called
// directly after a frame step, when the timer is stopped.
void QBasePlayWidget::playUpdataTimer()
{
    if (!m_player)
        return;
    bool ended = vlPlayerIsAtEnd(m_player) != 0;
    if (hasSection() && position() >= duration()) {
        if (vlPlayerIsPlaying(m_player) == 1)
            ended = true;
        seekTo(duration());
    }
    if (ended) {
        qint64 d = duration();
        if (d == 0)
            d = 1;
        // A duration of 0 was raised to 1 for the division, so d == 1 stands for no length and
        // shows position 0 instead of a full slider.
        showPlayEnd(d == 1 ? 0 : d, d);
        return;
    }
    const qint64 p = position();
    // At 0 the display is left as it is.
    if (p == 0)
        return;
    qint64 d = duration();
    // Something of no duration shows no progress, whatever the clock says before its end is seen.
    const qint64 shown = d == 0 ? 0 : qMin(p, d);
    if (d == 0)
        d = 1;
    playPosChange(shown, d);
    updateTimeLabel(p);
    repaintVideoWindow();
}

void QBasePlayWidget::repaintVideoWindow()
{
    if (auto *window = qobject_cast<QBaseVideoWindow *>(m_videoWindow))
        window->repaintAroundPicture();
    else if (m_videoWindow)
        m_videoWindow->update();
}

void QBasePlayWidget::updataScreenTimer()
{
    // A hidden main window saves the redraw; having no main window at all does not prevent it.
    if (m_player && (!m_videoWindow || m_videoWindow->isVisible()))
        vlPlayerRedraw(m_player);
}

// Takes one sound block and shows it in the level displays. The signal runs their slots directly,
// as they live in this thread, and the block goes back right after, so a receiver must not keep
// the pointer.
void QBasePlayWidget::updataAudioDataTime()
{
    if (!m_player)
        return;
    vl_handle block = vlPlayerTakeSoundBlock(m_player, 1);
    if (block) {
        auto *bytes = reinterpret_cast<unsigned char *>(block);
        // Half the figure at byte 24 is passed as the rate: 88200 gives 44100.
        emit emitAudioData(bytes, int(qFromLittleEndian<quint32>(bytes + 24) / 2));
    }
    vlPlayerReturnSoundBlock(m_player, block);
}

void QBasePlayWidget::playPosChange(qlonglong position, qlonglong duration)
{
    if (duration == 0)
        duration = 1;
    // The slider takes percent: position 30 of 120 gives 25.
    setCtrlProgress(double(position) * 100.0 / double(duration));
}

// Stores the limits without seeking; two zeros mean no section.
void QBasePlayWidget::setPlaySection(qlonglong start, qlonglong end)
{
    m_sectionStart = start;
    m_sectionEnd = end;
}

void QBasePlayWidget::OnPlay()
{
    showPlayOrPause(true);
    if (m_player) {
        // Play ran to its end before and was left paused there, so the engine is stopped before it
        // starts again.
        if (m_endedFlag)
            vlPlayerStop(m_player);
        vlPlayerPlay(m_player);
    }
    m_endedFlag = false;
    // The redraw serves still pictures only, so it ends while playing.
    stopScreenTimer();
    // Levels are fetched only for a display that is in use. isHidden, unlike !isVisible, does not
    // count a display as hidden merely because its parent is.
    if (m_audioDataWidget && !m_audioDataWidget->isHidden() && !m_audioDataTimer.isActive())
        m_audioDataTimer.start(kTickMs, this);
    if (!m_progressTimer.isActive())
        m_progressTimer.start(kTickMs, this);
}

void QBasePlayWidget::OnPause()
{
    showPlayOrPause(false);
    m_endedFlag = false;
    // The timers change over only if the engine did pause; otherwise progress keeps running.
    if (m_player && vlPlayerPause(m_player) != 0) {
        startScreenTimer();
        m_progressTimer.stop();
        m_audioDataTimer.stop();
        // Null clears the level displays, which would otherwise keep the last block.
        emit emitAudioData(nullptr, 0);
    }
}

void QBasePlayWidget::OnStop()
{
    showPlayOrPause(false);
    m_endedFlag = false;
    if (!m_player)
        return;
    // With a section, stopping means pausing at the section's start: seekTo(0) adds the start.
    // Otherwise the engine's own stop is used.
    if (hasSection()) {
        vlPlayerPause(m_player);
        seekTo(0);
    } else {
        vlPlayerStop(m_player);
    }
    startScreenTimer();
    m_progressTimer.stop();
    m_audioDataTimer.stop();
    updateTimeLabel(0);
    setCtrlProgress(0);
    emit emitAudioData(nullptr, 0);
}

void QBasePlayWidget::OnClose()
{
    if (!m_player)
        return;
    vlPlayerStop(m_player);
    releasePlayer();
}

// Saves under a name stamped to the millisecond, such as Snapshot_20240131120000123.png, and
// announces the path only if the file was written. An empty folder turns snapshots off.
void QBasePlayWidget::OnSnapshot()
{
    if (m_snapshotFolder.isEmpty())
        return;
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMddhhmmsszzz");
    const QString format = m_snapshotFormat.isEmpty() ? QStringLiteral("PNG") : m_snapshotFormat;
    const QString name = m_snapshotName.isEmpty() ? QStringLiteral("Snapshot") : m_snapshotName;
    const QString fileName = QString("%1_%2.%3").arg(name, stamp, format.toLower());
    QDir().mkpath(m_snapshotFolder);
    QString path = QString("%1/%2").arg(m_snapshotFolder, fileName);
    normalizeNativePath(path);
    if (saveSnapshot(path))
        emit emitScreenShotsPath(path);
}

void QBasePlayWidget::progressValueChange(double ratio)
{
    if (!m_player)
        return;
    if (vlPlayerIsAtEnd(m_player) != 0)
        vlPlayerStop(m_player);
    // The ratio is a fraction of the duration, not a percentage: 0.25 of 8000000 seeks to 2000000.
    const qint64 t = qint64(double(duration()) * ratio);
    seekTo(t);
    updateTimeLabel(t);
    // Otherwise the next OnPlay would stop the engine first instead of playing on from the new
    // position.
    m_endedFlag = false;
}

// Ignored, and not even stored, while the renderer volume is in use. rendererVolumeValueChange is
// its counterpart, so exactly one of the two sets the engine's volume.
void QBasePlayWidget::volumeValueChange(uint volume)
{
    if (m_useRendererVolume)
        return;
    m_volume = volume;
    if (m_player) {
        vlPlayerVolumeBracket(m_player, 1);
        vlPlayerSetVolume(m_player, int(m_volume));
        vlPlayerVolumeBracket(m_player, 0);
    }
}

void QBasePlayWidget::frameStepUp()
{
    if (!m_player)
        return;
    // OnPause stops the progress timer, so the new position has to be shown by hand after the
    // step.
    OnPause();
    vlPlayerStep(m_player, 1);
    playUpdataTimer();
}

void QBasePlayWidget::frameStepDown()
{
    if (!m_player)
        return;
    OnPause();
    vlPlayerStep(m_player, -1);
    playUpdataTimer();
}

// Starts a scrub, as while the slider is dragged; EndAsyncSeek must follow to end it.
void QBasePlayWidget::BeginAsyncSeek()
{
    if (m_player)
        vlPlayerBeginScrub(m_player, kScrubTolerance);
}

void QBasePlayWidget::EndAsyncSeek()
{
    if (m_player)
        vlPlayerEndScrub(m_player);
}

void QBasePlayWidget::rendererVolumeValueChange(uint volume)
{
    if (!m_useRendererVolume)
        return;
    m_rendererVolume = volume;
    if (m_player) {
        vlPlayerVolumeBracket(m_player, 1);
        vlPlayerSetVolume(m_player, int(m_rendererVolume));
        vlPlayerVolumeBracket(m_player, 0);
    }
}

void QBasePlayWidget::setCtrlProgress(double percent)
{
    if (m_control)
        m_control->setPlayProSlider(percent);
}

void QBasePlayWidget::setCtrlVolume(uint volume)
{
    if (m_control)
        m_control->setPlayVolumeSlider(volume);
}

void QBasePlayWidget::setCtrlRendererVolume(uint volume)
{
    if (m_control)
        m_control->setPlayRendererVolumeSlider(volume);
}

void QBasePlayWidget::setFrameBtnEnable(bool disable)
{
    if (m_control)
        m_control->setFrameBtnEnable(disable);
}

void QBasePlayWidget::onStartOpenPlayer()
{
    if (auto *window = qobject_cast<QBaseVideoWindow *>(m_videoWindow))
        window->hideRenderSurface();
    emit emitPlayerOpenStart();
    if (m_control)
        m_control->setPlayerOpenStart();
}

// Takes the background result and finishes the open. A player attached in the meantime is released
// first. The control and listeners are told even when nothing was opened, so that a waiting
// display ends.
void QBasePlayWidget::onFinishOpenPlayer()
{
    vl_handle opened = m_opener ? m_opener->takeResult() : nullptr;
    if (opened) {
        releasePlayer();
        m_player = opened;
    }
    initOpenedPlayer();
    if (m_control)
        m_control->setPlayerOpenFinish();
    emit emitPlayerOpenFinish();
}

// Applies only to the player held now. releasePlayer removes the callbacks, so call this again
// after a new player has come.
void QBasePlayWidget::registerFrameCallbacks()
{
    if (!m_player)
        return;
    vlPlayerSetFrameCallback(m_player, &QBasePlayWidget::onMainFrame, this);
    vlPlayerSetSecondFrameCallback(m_player, &QBasePlayWidget::onSecondFrame, this);
    m_callbacksRegistered = true;
}

// Chooses between picture and level display by the streams present. Media with neither keeps the
// present view. Frame buttons are disabled (true) whenever there is no video.
void QBasePlayWidget::updateDisplayMode()
{
    if (hasStream(true)) {
        setAudioOnlyView(false);
        setFrameBtnEnable(false);
        return;
    }
    if (hasStream(false))
        setAudioOnlyView(true);
    setFrameBtnEnable(true);
}

void QBasePlayWidget::setAudioOnlyView(bool audio)
{
    for (QWidget *w : {static_cast<QWidget *>(m_audioDataWidget), static_cast<QWidget *>(m_secondAudioDataWidget)})
        if (w)
            w->setVisible(audio);
    for (QWidget *w : {m_videoWindow, m_secondVideoWindow})
        if (w)
            w->setVisible(!audio);
}

void QBasePlayWidget::timerEvent(QTimerEvent *event)
{
    // A stopped QBasicTimer has id 0, which no running timer uses, so stopped timers never match
    // here.
    if (event->timerId() == m_progressTimer.timerId())
        playUpdataTimer();
    else if (event->timerId() == m_screenTimer.timerId())
        screenTick();
    else if (event->timerId() == m_audioDataTimer.timerId())
        updataAudioDataTime();
    else
        QGMWidget::timerEvent(event);
}

// Lays out windows and level displays, then refits the picture and wakes the redraw, because a
// still picture must be drawn again at its new size.
void QBasePlayWidget::updateDrawLayout()
{
    QRect r = rect().marginsRemoved(videoMargins());
    if (m_secondVideoWindow) {
        // Leaves a gap of about 10 pixels: a width of 410 gives a cut of 210, so the main window
        // covers 0 to 199 and the second 210 to 409.
        const int cut = r.width() / 2 + 5;
        const QRect second = r.adjusted(cut, 0, 0, 0);
        r.adjust(0, 0, -cut, 0);
        m_secondVideoWindow->setGeometry(second);
        if (m_secondAudioDataWidget)
            m_secondAudioDataWidget->setGeometry(second);
    }
    if (m_videoWindow)
        m_videoWindow->setGeometry(r);
    // The main level display has margins of its own and spans the full width even beside a second
    // window.
    if (m_audioDataWidget)
        m_audioDataWidget->setGeometry(rect().marginsRemoved(
            QMargins(m_audioMargins[0], m_audioMargins[1], m_audioMargins[2], m_audioMargins[3])));
    fitVideoWindows();
    noteScreenActivity();
    if (m_refreshOnLayout && m_player)
        vlPlayerRedraw(m_player);
}
