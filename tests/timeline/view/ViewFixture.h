#pragma once

// Builds the timeline the way its two owners do: the editor's work area (the
// project timeline) and the combined-clip editor (the small inner timeline).

#include "../model/TimelineFixture.h"

#include "timeline/model/GMTLMediaCommands.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QMediaDataRefresh.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/view/QAuxiliaryLineDelegate.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLAudioDelegate.h"
#include "timeline/view/QTLBasePrivateCommonApi.h"
#include "timeline/view/QTLKeyframeDelegate.h"
#include "timeline/view/QTLSpeedRateDelegate.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTimeSignView.h"
#include "timeline/view/QTimeTickView.h"
#include "timeline/view/QTrackDelegate.h"
#include "timeline/view/QTrackHeaderView.h"
#include "timeline/view/QTrackView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QUndoStack>

const qint64 S = 1000000;

enum class TimelineOwner { WorkArea, CombinedEditor };

// Colours by kind, as the editor's own control does.
class KindColours : public QTrackBlockDelegateControl
{
public:
    QColor backgroundColor(QTLMediaChunk *clip) override
    {
        switch (clip ? clip->mediaType() : 0) {
        case TLMediaVideo: return QColor(58, 94, 160);
        case TLMediaAudio: return QColor(12, 111, 92);
        case TLMediaText: return QColor(86, 60, 152);
        case TLMediaPhoto: return QColor(156, 72, 56);
        default: return QColor(59, 55, 64);
        }
    }
};

// Paints with grab until no clip's waveform is being computed and two paints in a row agree (a paint at a new
// width asks for new waveforms); false if that never comes.
template <typename Grab>
bool settlePaints(const QList<QMediaBlockChunk *> &clips, Grab grab, int limitMs = 60000)
{
    QElapsedTimer limit;
    limit.start();
    QImage previous;
    while (limit.elapsed() < limitMs) {
        QCoreApplication::processEvents();
        const QImage now = grab();
        bool computing = false;
        for (QMediaBlockChunk *clip : clips) {
            QBaseAudioRefreshObject *wave = clip->audioController()->audioRefreshObject();
            if (wave && !wave->wait(0)) {
                computing = true;
                wave->wait(qMax<qint64>(1, limitMs - limit.elapsed()));
            }
        }
        if (!computing && now == previous)
            return true;
        previous = now;
    }
    return false;
}

// The whole project over the view's width, with room for extraSeconds more.
inline void fitZoom(QGMTimeLineWgt *timeline, double extraSeconds = 0)
{
    QTimeTickView *ruler = timeline->timeTickView();
    const double seconds = timeline->trackView()->maxBlockEnd() / 1e6 + extraSeconds;
    const double width = timeline->horizontalScrollBar()->pageStep();
    ruler->setZoomFactor(width / seconds * ruler->referenceDuration() / 1e6 / ruler->tickSpacing());
    QCoreApplication::processEvents();
}

inline QString workAreaTypeText(QTLMediaChunk *clip)
{
    switch (clip ? clip->mediaType() : 0) {
    case 1: return QStringLiteral("Video");
    case 2: return QStringLiteral("Audio");
    case 4: return QStringLiteral("Text");
    case 8: return QStringLiteral("Photo");
    default: return QStringLiteral("Unknown");
    }
}

// Pixel by pixel within a rounding tolerance (premultiplied steps in between).
// Compared premultiplied: nearly transparent pixels carry little colour.
inline bool sameWithin(const QImage &first, const QImage &second, int tolerance)
{
    if (first.size() != second.size())
        return false;
    const QImage a = first.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > tolerance || qAbs(qGreen(p) - qGreen(q)) > tolerance
                || qAbs(qBlue(p) - qBlue(q)) > tolerance || qAbs(qAlpha(p) - qAlpha(q)) > tolerance)
                return false;
        }
    return true;
}

// An image of the installation folder, where the work area takes its skin from.
inline QString installedImage(const char *relative) { return QStringLiteral(CB_INSTALL_DIR) + QLatin1String(relative); }

// The work area's settings of the clip item painters: audio painter on with
// its handle image, keyframe marks and arrow, link mode and margins, speed
// strip icon, and the editor's palettes.
inline void configureWorkAreaPainters(QTrackBlockDelegate *blocks)
{
    QTLAudioDelegate *audio = blocks->audioDelegate();
    audio->setEnabled(true);
    audio->setHandleImage(installedImage("/image/Timeline/btn_fade.png"));
    QPalette pal = audio->palette();
    pal.setColor(QPalette::Active, QPalette::Window, QColor(12, 111, 92, 255));
    pal.setColor(QPalette::Active, QPalette::Link, QColor(53, 167, 149, 255));
    pal.setColor(QPalette::Inactive, QPalette::LinkVisited, QColor(137, 201, 186, 255));
    pal.setColor(QPalette::Active, QPalette::LinkVisited, QColor(159, 255, 252, 255));
    pal.setColor(QPalette::Active, QPalette::Mid, QColor(6, 74, 63, 127));
    pal.setColor(QPalette::Active, QPalette::Button, QColor(205, 205, 205, 255));
    pal.setColor(QPalette::Active, QPalette::Shadow, QColor(64, 66, 68, 255));
    audio->setPalette(pal);
    QTLAudioDrawInfo info = audio->drawInfo();
    info.lineTopRatio = 0.1;
    info.fillFades = false;
    audio->setDrawInfo(info);

    QTLKeyframeDelegate *keyframes = blocks->keyframeDelegate();
    keyframes->setMarkImage(installedImage("/image/Timeline/btn_kfm.png"));
    keyframes->setLinkImage(installedImage("/image/Timeline/kfm_arrow.png"));
    keyframes->setLinkMode(1);
    keyframes->setLinkMargins(0, 3, -1, 3);
    pal = keyframes->palette();
    pal.setColor(QPalette::Active, QPalette::Window, QColor(0, 0, 0, 204));
    pal.setColor(QPalette::Inactive, QPalette::Window, QColor(0, 0, 0, 127));
    pal.setColor(QPalette::Active, QPalette::Link, QColor(221, 221, 221, 255));
    pal.setColor(QPalette::Active, QPalette::Highlight, QColor(221, 221, 221, 255));
    keyframes->setPalette(pal);

    QTLSpeedRateDelegate *speed = blocks->speedRateDelegate();
    pal = speed->palette();
    pal.setColor(QPalette::Active, QPalette::Window, QColor(220, 142, 6));
    pal.setColor(QPalette::Inactive, QPalette::Window, QColor(123, 78, 0));
    pal.setColor(QPalette::Active, QPalette::LinkVisited, QColor(0, 0, 0, 0));
    pal.setColor(QPalette::Active, QPalette::Link, QColor(255, 203, 45));
    pal.setColor(QPalette::Active, QPalette::WindowText, QColor(240, 240, 240));
    speed->setPalette(pal);
    speed->setIconFile(installedImage("/image/common/btn_arrow.png"));
}

// A shown timeline of the given size, configured as its owner does.
inline QGMTimeLineWgt *makeTimeline(TimelineOwner owner, QSize size = QSize(900, 400))
{
    if (owner == TimelineOwner::WorkArea)
        QTLBasePrivateCommonApi::setSpeedRateEnabled(true);
    auto *timeline = new QGMTimeLineWgt;
    QTrackView *view = timeline->trackView();
    if (owner == TimelineOwner::WorkArea) {
        timeline->setRulerHeight(38);
        timeline->setHeaderWidth(128);
        timeline->setKeysEnabled(false);
        QTimeTickView *ruler = timeline->timeTickView();
        QFont f = ruler->font();
        f.setPixelSize(11);
        ruler->setFont(f);
        QPalette pal = ruler->palette();
        pal.setColor(QPalette::Active, QPalette::Window, QColor(36, 36, 36));
        pal.setColor(QPalette::Active, QPalette::WindowText, QColor(136, 136, 136));
        pal.setColor(QPalette::Active, QPalette::Link, QColor(102, 102, 102));
        pal.setColor(QPalette::Inactive, QPalette::Link, QColor(200, 200, 200));
        pal.setColor(QPalette::Disabled, QPalette::Link, QColor(24, 24, 24));
        ruler->setPalette(pal);
        ruler->setTickSpacing(200);
        ruler->setReferenceDuration(10 * S);
        ruler->setLabelOffset(20);
        timeline->auxiliaryLineDelegate()->setPlayLineColor(QColor(215, 0, 0));
        timeline->timeSignView()->setShowLines(false);
        view->setMouseOperation(1);
        view->setTrackEditMode(1);
        view->setAcceptDroppedFolders(true);
        view->setTimelineSnap(true);
        view->setBackgroundColor(QColor(49, 49, 49));
        view->setRubberBandColors(QColor(102, 102, 102, 50), QColor(240, 240, 240));
        view->setAcceptedSuffixes(QString());
        view->setMediaTypeTextProvider(workAreaTypeText);
        configureWorkAreaPainters(view->trackDelegate()->blockDelegate());
    } else {
        timeline->setTrackClickSelects(true);
        timeline->setHeaderWidth(60);
        view->setClipEditingEnabled(false);
        view->setCanExtendBeyondSource(true);
        view->setBackgroundColor(QColor(49, 49, 49));
        view->setRubberBandColors(QColor(102, 102, 102, 50), QColor(240, 240, 240));
    }
    timeline->resize(size);
    timeline->show();
    return timeline;
}

// The view rows top to bottom as "spacer", "empty" or the track's name.
inline QStringList viewRows(QGMTimeLineWgt *timeline)
{
    QStringList rows;
    for (int row = 0; row < timeline->trackCount(); ++row) {
        QTrackItemChunk *track = timeline->trackAtRow(row);
        rows << (track->isReverseTrack() ? QStringLiteral("spacer")
                                         : track->isEmptyTrack() ? QStringLiteral("empty")
                                                                 : QString::fromStdString(track->trackName()));
    }
    return rows;
}

// A clip added the way a drop does it: on the track, then the empty track kept.
inline QMediaBlockChunk *dropClip(QGMTimeLineWgt *timeline, QTrackItemChunk *track, qint64 start, qint64 duration,
                                  int type = TLMediaVideo, const char *name = "clip")
{
    QMediaBlockChunk *clip = timeline->createMediaBlock(duration, type);
    clip->setStartTime(start);
    clip->setFileDuration(duration);
    clip->setChunkName(name);
    timeline->addBlockToTrack(track, clip, true);
    return clip;
}
