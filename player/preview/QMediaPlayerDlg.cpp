/*
 * Plays one resource at a time in a reusable window and writes the chosen trim back into it.
 * setResource turns the resource into a data object and a play handle, attaches the handle to the
 * player, starts it, then fits the window to the video and fills in the trim controls. The bar's
 * trim signals come back as fractions, which are turned into times with the resource's duration.
 * The data object and the handle belong to the dialog and are released together, while the
 * resource is only borrowed and is forgotten on close.
 */
#include "player/preview/QMediaPlayerDlg.h"

#include "editor/common/EditorSkins.h"
#include "editor/common/QEditorProduct.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMIObjectData.h"
#include "player/QBaseAudioDataWidget.h"
#include "player/QBasePlayWidget.h"
#include "player/preview/QMediaPlayControlWgt.h"
#include "player/preview/QPlayAreaWgt.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>

namespace {
constexpr int kMinimumWidth = 600;
constexpr int kMinimumHeight = 480;
// Limits the outer window, title strip and control bar included, and not just the picture.
constexpr int kLargestSide = 800;
const QSize kPreviewSize(800, 600);
// Compared with resourceType() in setResource: only these two types get the trim controls.
constexpr int kAudioType = 0x101;
constexpr int kVideoType = 0x104;

// Pads but never cuts: 7 gives "07" and 123 stays "123".
QString twoDigits(qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
} // namespace

QMediaPlayerDlg::QMediaPlayerDlg(QWidget *parent)
    : QGMDialogEx(parent)
{
    initPlayDialogFrameStyle(this);
    setUseContentMargins(false);
    setAttribute(Qt::WA_TranslucentBackground, false);
    setTitleText(QStringLiteral("Play"));
    setWindowTitle(EditorProduct::title());
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kMinimumWidth, kMinimumHeight);
    initCloseButton(appFilePath(QStringLiteral("/image/btn_close.png")), true);
    if (closeButton())
        connect(closeButton(), &QGMBaseButton::clicked, this, &QMediaPlayerDlg::onClose);
    setWindowIcon(QIcon(appFilePath(QStringLiteral("/image/common/dlg_logo.png"))));

    m_playArea = new QPlayAreaWgt(this);
    // Made before the player, which receives it through setPlayControl below.
    m_control = new QMediaPlayControlWgt(m_playArea);
    m_control->setDetachButtonsVisible(false);
    m_control->setTrimAvailable(false);
    connect(m_control, &QMediaPlayControlWgt::emitFullScreen, this, &QMediaPlayerDlg::playFullScreen);
    connect(m_control, &QMediaPlayControlWgt::emitExitFullScreen, this, &QMediaPlayerDlg::playExitFullScreen);
    connect(m_control, &QMediaPlayControlWgt::emitTrimValue, this, &QMediaPlayerDlg::onTrimValue);
    connect(m_control, &QMediaPlayControlWgt::emitStartProgressValue, this, &QMediaPlayerDlg::startProgressValue);
    connect(m_control, &QMediaPlayControlWgt::emitEndProgressValue, this, &QMediaPlayerDlg::endProgressValue);
    connect(m_control, &QMediaPlayControlWgt::emitTrimUnfold, this, &QMediaPlayerDlg::trimUnfold);

    m_player = new QBasePlayWidget(m_playArea, true);
    m_player->setBackgroundColor(QColor(24, 24, 24));
    m_player->setPlayControl(m_control);
    connect(m_player, &QBasePlayWidget::emitScreenShotsPath, this, &QMediaPlayerDlg::emitSnapshot);

    if (QBaseAudioDataWidget *levels = m_player->audioDataWidget()) {
        AudioDataStyle style;
        style.mode = 1;
        style.barWidth = 11;
        style.segmentHeight = 3;
        style.barGap = 2;
        style.segmentGap = 2;
        style.peakHold = true;
        style.peakGravity = 1;
        style.cornerRadius = 1.3;
        style.barColor = QColor(255, 203, 45);
        style.peakColor = QColor(255, 203, 45);
        levels->setDataStyle(style);
        const QImage background(appFilePath(QStringLiteral("/image/PlayerImage/bg_audio.png")));
        if (!background.isNull())
            levels->setBackgroundImage(background);
    }

    m_playArea->setPlayWidget(m_player, m_control);
    connect(m_playArea, &QPlayAreaWgt::emitExitFullScreen, this, &QMediaPlayerDlg::playExitFullScreen);
    updateDrawLayout();
}

QMediaPlayerDlg::~QMediaPlayerDlg()
{
    // The player lets go of its reference before the play object itself is closed.
    delete m_player;
    // The play area would not free these two: its destructor only unparents a player and bar it
    // still holds. Deleted here, they are already null in the area's QPointers when the area
    // itself goes.
    delete m_control;
    releasePlayObject();
}

// The source is released through the data object that made it, so that object has to be deleted
// last. Both members end up null, which makes a second call harmless: closing the window and then
// destroying it runs this twice. m_resource is left to the caller.
void QMediaPlayerDlg::releasePlayObject()
{
    if (m_data && m_playHandle)
        m_data->releaseSource(m_playHandle);
    m_playHandle = nullptr;
    delete m_data;
    m_data = nullptr;
}

void QMediaPlayerDlg::updateDrawLayout()
{
    QGMDialogEx::updateDrawLayout();
    // Leaves a 1 pixel border at the left, right and bottom and 31 pixels for the title.
    // fitToVideo counts the same 2 and 32 pixels in its chrome, so the two must change together.
    if (m_playArea)
        m_playArea->setGeometry(1, 31, width() - 2, height() - 32);
    const int closeLeft = closeButton() ? closeButton()->x() : width();
    // Keeps 20 pixels free before the close button. With the button at x = 570 the width is 514,
    // and the title's right edge is 36 + 514 - 1 = 549.
    const int titleWidth = closeLeft - 56;
    setTitleTextRect(36, 0, 36 + titleWidth - 1, 29);
}

void QMediaPlayerDlg::setSnapshotFolder(const QString &folder)
{
    m_player->setSnapshotSettings(folder, QStringLiteral("Snapshot"), QStringLiteral("png"));
}

// Null is ignored. The order matters: the handle is attached before playing starts, and the window
// gets its size before it is centred.
void QMediaPlayerDlg::setResource(QGMTMBaseResources *resource)
{
    if (!resource)
        return;
    if (resource != m_resource && m_playHandle)
        releasePlayObject();
    // The resource already loaded is not opened again, only started if it is not playing, and the
    // window stays where the user put it. closeEvent clears m_resource, so after a close the same
    // resource takes the full path again.
    if (resource == m_resource) {
        if (!m_player->isPlaying())
            m_player->OnPlay();
        return;
    }
    m_resource = resource;
    QGMTMIObjectData *data = resource->createData();
    if (!data)
        return;
    // The new data object stays in a local until it has produced a source, so a failure here only
    // has to delete that local.
    vl_handle handle = data->createSource(kPreviewSize);
    if (!handle) {
        delete data;
        return;
    }
    delete m_data;
    m_data = data;
    m_playHandle = handle;

    QGMTMDisplayInfo info;
    m_data->displayInfo(info);
    setTitleText(info.name);
    update();

    m_player->attachPlayer(m_playHandle, 0);
    m_player->OnPlay();
    // A library source plays through a player that the engine makes at its first play: the windows
    // handed over before went nowhere, so they are handed over again.
    m_player->attachWindows();

    const bool hasVideo = vlPlayerHasVideo(m_playHandle) != 0;
    m_control->setSnapshotEnabled(hasVideo);
    if (hasVideo)
        fitToVideo(vlPlayerCodedWidth(m_playHandle), vlPlayerCodedHeight(m_playHandle));
    else
        resize(minimumSize());

    const int type = resource->resourceType();
    if (type == kAudioType || type == kVideoType) {
        m_control->setTrimAvailable(true);
        showResourceTrim();
    } else {
        m_control->setTrimAvailable(false);
    }

    // Runs after the resize above because it needs the final size. An 800 x 632 window in an
    // available area of 1920 x 1040 at the origin goes to (560, 204).
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

// Each unit is what remains after the larger ones are taken out. 3725045000 µs is 3725045 ms,
// which gives 1 hour, 62 - 60 = 2 minutes and 3725 - 3720 = 5 seconds: "01:02:05.45". The last
// part is a count of milliseconds, not a decimal fraction, so 450 ms reads ".450". Hours do not
// wrap at 24.
QString QMediaPlayerDlg::timeText(qint64 microseconds)
{
    const qint64 ms = qint64(double(microseconds) / 1000.0);
    const qint64 hours = ms / 3600000;
    const qint64 minutes = ms / 60000 - hours * 60;
    const qint64 seconds = ms / 1000 - (ms / 60000) * 60;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(twoDigits(hours), twoDigits(minutes), twoDigits(seconds), twoDigits(ms % 1000));
}

// Puts the trim stored in the resource on the slider and its tips.
void QMediaPlayerDlg::showResourceTrim()
{
    if (!m_resource)
        return;
    const quint64 d = m_resource->duration();
    // Clamped while still signed, because a negative start cast to quint64 would become a huge
    // time.
    const quint64 start = quint64(qMax<qint64>(0, m_resource->trimStartTime()));
    const qint64 length = m_resource->trimLength();
    // A length of 0 or less means no trimmed end. The 0 stored here is the mark for that: the
    // slider then goes to 100 and the end tip shows the full duration.
    const quint64 end = length > 0 ? start + quint64(length) : 0;
    if (d == 0) {
        // Nothing to divide by: the whole (empty) media is selected.
        m_control->setTrimRange(0, 100);
        m_control->setTrimStartTip(timeText(0));
        m_control->setTrimEndTip(timeText(0));
        return;
    }
    // The division is done in integers, so the slider gets whole percents: a trim from 1 s to 3 s
    // in an 8 s media becomes 12 and 37. The tips below use the exact times.
    const double outPercent = end == 0 ? 100.0 : double(end * 100 / d);
    const double inPercent = double(start * 100 / d);
    m_control->setTrimRange(inPercent, outPercent);
    m_control->setTrimStartTip(timeText(qint64(start)));
    m_control->setTrimEndTip(timeText(qint64(end == 0 ? d : end)));
}

// Works on the picture alone by taking the chrome off both limits first. With chrome 2 x 117 and
// minimum 600 x 480, the picture may range from 598 x 363 to 798 x 683. A 640 x 480 video fits
// between them and gives a 642 x 597 window.
QSize QMediaPlayerDlg::fittedSize(const QSize &video, const QSize &chrome, const QSize &minimum, const QSize &current)
{
    const int w = video.width();
    const int h = video.height();
    const QSize largest(kLargestSide - chrome.width(), kLargestSide - chrome.height());
    const QSize smallest(minimum.width() - chrome.width(), minimum.height() - chrome.height());
    if (w < smallest.width() && h < smallest.height())
        return minimum;
    if (w > largest.width() || h > largest.height()) {
        QSize fit;
        // Compares shapes to find the side that hits its limit first. 1920 x 1080 is wider than
        // 798 x 683, so the width becomes 798 and the height 1080 * 798 / 1920 = 448, which makes
        // a window of 800 x 565. The products are taken in 64 bits so that large videos cannot
        // overflow int.
        if (float(largest.width()) / float(largest.height()) < float(w) / float(h))
            fit = QSize(largest.width(), int(qint64(h) * largest.width() / w));
        else
            fit = QSize(int(qint64(w) * largest.height() / h), largest.height());
        return fit + chrome;
    }
    if (w > smallest.width() && w < largest.width() && h > smallest.height() && h < largest.height())
        return QSize(w, h) + chrome;
    // Reached when one side fits and the other does not, as with 640 x 300 under the limits above.
    return current;
}

void QMediaPlayerDlg::fitToVideo(int width, int height)
{
    // Without a usable size there is no ratio to work with, so the window keeps its size.
    if (width <= 0 || height <= 0)
        return;
    const QMargins margins = m_player->videoMargins();
    const QSize chrome(margins.left() + margins.right() + 2,
                       m_control->height() + margins.top() + margins.bottom() + 32);
    resize(fittedSize(QSize(width, height), chrome, minimumSize(), size()));
}

// Folding the trim controls away discards the trim: start and length go to 0, which
// showResourceTrim reads as the whole media. Unfolding changes nothing.
void QMediaPlayerDlg::trimUnfold(bool unfolded)
{
    if (unfolded || !m_resource)
        return;
    m_resource->setTrimStartTime(0);
    m_resource->setTrimLength(0);
    showResourceTrim();
}

// Changes the tip only; the resource keeps its old trim until onTrimValue.
void QMediaPlayerDlg::startProgressValue(double fraction)
{
    if (m_resource)
        m_control->setTrimStartTip(timeText(qint64(double(m_resource->duration()) * fraction)));
}

void QMediaPlayerDlg::endProgressValue(double fraction)
{
    if (m_resource)
        m_control->setTrimEndTip(timeText(qint64(double(m_resource->duration()) * fraction)));
}

// Stores the trim as start and length. In a 60 s media, 0.25 and 0.75 give a start of 15 s and a
// length of 30 s. If the points are crossed the length becomes 0, which stands for no trimmed end.
void QMediaPlayerDlg::onTrimValue(double in, double out)
{
    if (m_resource) {
        const double d = double(m_resource->duration());
        const qint64 start = qint64(d * in);
        const qint64 end = qint64(d * out);
        m_resource->setTrimStartTime(start);
        m_resource->setTrimLength(start > end ? 0 : end - start);
        // Has to come before close(), since closeEvent sets m_resource to null. Receivers get the
        // dialog's own pointer, not a copy of the resource.
        emit emitAddTimeline(QList<QGMTMIResources *>{m_resource});
    }
    close();
}

void QMediaPlayerDlg::playFullScreen()
{
    m_control->showFullScreen(true);
    // The geometry must be saved before the area fills the screen, because playExitFullScreen puts
    // the saved one back.
    m_playArea->saveLocation();
    m_playArea->playFullScreen();
}

void QMediaPlayerDlg::playExitFullScreen()
{
    m_control->showFullScreen(false);
    m_playArea->playExitFullScreen();
}

void QMediaPlayerDlg::onClose()
{
    close();
}

// The player is closed before the play object it uses is released. emitClosed follows the cleanup,
// so a receiver already finds resource() and playHandle() null.
void QMediaPlayerDlg::closeEvent(QCloseEvent *event)
{
    m_player->OnClose();
    releasePlayObject();
    m_resource = nullptr;
    m_control->setPlayProSlider(0);
    emit emitClosed();
    QGMDialogEx::closeEvent(event);
}

void QMediaPlayerDlg::keyPressEvent(QKeyEvent *event)
{
    // Escape ends here and is not passed to the base class. Leaving full screen by Escape is
    // handled in QPlayAreaWgt, which is a window of its own at that time.
    if (event->key() == Qt::Key_Escape)
        return;
    QGMDialogEx::keyPressEvent(event);
}
