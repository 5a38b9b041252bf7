/*
 * Paints a clip's markers and works out where each one sits in the viewport. For each marker
 * drawMediaSigns takes the box from signBox, cuts it to the clip block and copies the matching
 * part of the marker strip. The geometry depends on the timeline info for the time scale and
 * scroll position, and on the current strip for its size.
 */
#include "timeline/view/QTLMediaSignDelegate.h"

#include "widgets/QWriteCount.h"
#include "timeline/model/QTLMediaChunk.h"
#include "timeline/model/QTLMediaSignController.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/view/QTimeSignView.h"
#include "widgets/QBaseDrawWidget.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>

struct QTLMediaSignDelegate::Private
{
    QImage image = QTimeSignView::defaultMarkerImage();
    int yOffset = 1;
};

QTLMediaSignDelegate::QTLMediaSignDelegate(QObject *parent)
    : QObject(parent), QTLBasePrivateCommonApi(QStringLiteral("QTLMediaSignDelegate")), d(new Private)
{
}

QTLMediaSignDelegate::~QTLMediaSignDelegate() { delete d; }

void QTLMediaSignDelegate::setSignImage(const QString &path)
{
    modelwrites::note();
    const QImage image(path);
    if (!image.isNull())
        d->image = image;
}

int QTLMediaSignDelegate::signYOffset() const { return d->yOffset; }
// The strip holds four frames side by side, so a strip 40 pixels wide gives markers 10 wide.
int QTLMediaSignDelegate::signWidth() const { return d->image.width() / 4; }
int QTLMediaSignDelegate::signHeight() const { return d->image.height(); }

QRect QTLMediaSignDelegate::signBox(const QRect &blockRect, QTLMediaChunk *clip, const QTimeSignInfo *sign) const
{
    QTLTimelineInfo *info = timelineInfo();
    if (!info || !clip || !sign)
        return QRect();
    const int scroll = info->scrollBar() ? info->scrollBar()->value() : 0;
    const int w = signWidth();
    // Marker times count from the clip's untrimmed start: with start 1000, trim 200 and marker
    // time 500 the marker stands at 1300.
    const int left = info->timeToPos(clip->startTime() + sign->time - clip->trimLeft()) - scroll - w / 2;
    const int top = blockRect.top() + d->yOffset;
    return QRect(QPoint(left, top), QPoint(left + w - 1, top + signHeight() - 1));
}

void QTLMediaSignDelegate::drawMediaSigns(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QTLBlockDrawStyle &, QTLMediaChunk *clip)
{
    // A clip never given markers has no controller for them: painting it makes none.
    if (!clip || !painter || !clip->hasMediaSignController())
        return;
    const std::vector<QTimeSignInfo *> &signs = clip->mediaSignController()->signList();
    if (signs.empty())
        return;
    const QRect block = option.rect;
    const int w = signWidth();
    painter->save();
    for (const QTimeSignInfo *sign : signs) {
        const QRect box = signBox(block, clip, sign);
        // Markers in a trimmed-off part fall outside the block and are skipped here.
        const QRect cut = box.intersected(block);
        if (cut.isEmpty())
            continue;
        // When the left edge is cut by 3 pixels, reading starts 3 pixels into the frame, so the
        // marker is clipped rather than shifted.
        int sx = box.left() < block.left() ? block.left() - box.left() : 0;
        // A pressed marker shows the second frame.
        if (sign->flags[0])
            sx += w;
        drawImagePart(painter, cut, QRect(sx, 0, cut.width(), cut.height()), &d->image);
    }
    painter->restore();
}
