/*
 * Draws a strip of speed segments along the top of clips whose speed changes, outlines the
 * selected one and tells where a segment lies. All three walk the speed list, adding up lengths
 * from 0, so that a segment covers the times from a up to but not including b. visibleSpan cuts
 * that range to the trimmed part of the clip and converts it to timeline positions, and spanRect
 * takes off the scroll. Labels pass through labelRect and iconRect before drawSegmentLabel paints
 * them, with measured and elided texts kept in caches.
 */
#include "timeline/view/QTLSpeedRateDelegate.h"

#include "widgets/QWriteCount.h"
#include "timeline/model/QTLMediaChunk.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "widgets/QBaseDrawWidget.h"
#include "widgets/QGMStyleButton.h"
#include "timeline/view/ViewGeometry.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>

namespace {

// Applies to the width cache and the elided text cache separately; a full one is emptied whole.
const int kSpeedTextCacheLimit = 4096;

using timelineview::inclusive;

// The speed list of a clip that shows a strip; false for any other clip.
bool stripSegments(QTLMediaChunk *clip, QList<QTLSpeedSegment> &segments)
{
    // This test also covers a null clip or controller, so the next call has an object to work on.
    // On false the list is left as it was.
    if (!hasSpeedBar(clip))
        return false;
    clip->speedRateController()->speedList(segments);
    return true;
}

} // namespace

bool hasSpeedBar(QTLMediaChunk *clip)
{
    QTLSpeedRateController *speed = clip ? clip->speedRateController() : nullptr;
    return speed && speed->hasSpeedChange();
}

QTLSpeedRateDelegate::QTLSpeedRateDelegate(QObject *parent)
    : QObject(parent), QTLBasePrivateCommonApi(QStringLiteral("QTLSpeedRateDelegate"))
{
    setObjectName(painterName());
    // Window is the fill, Active for playing and Inactive for frozen segments. LinkVisited draws
    // the separators, Link the selection and WindowText the labels.
    QPalette pal = palette();
    pal.setColor(QPalette::Active, QPalette::Window, QColor(42, 49, 55));
    pal.setColor(QPalette::Inactive, QPalette::Window, QColor(32, 36, 42));
    pal.setColor(QPalette::Active, QPalette::LinkVisited, QColor(53, 60, 65));
    pal.setColor(QPalette::Active, QPalette::Link, QColor(255, 200, 46));
    pal.setColor(QPalette::Active, QPalette::WindowText, QColor(167, 177, 183));
    setPalette(pal);
}

QTLSpeedRateDelegate::~QTLSpeedRateDelegate() { delete m_iconButton; }

QRect QTLSpeedRateDelegate::speedBarRect(const QRect &blockRect) const
{
    return inclusive(blockRect.left(), blockRect.top(), blockRect.right(), blockRect.top() + m_barHeight - 1);
}

QString QTLSpeedRateDelegate::speedLabel(qint64 sourceLength, qint64 length)
{
    // Tested first, as a frozen segment takes no source time and has no rate. Otherwise 4000 of
    // source in 2000 reads "Fast 2.00x" and 1000 in 2000 "Slow 0.50x"; a length of 0 gives "0.00"
    // instead of a division by zero.
    if (sourceLength == 0)
        return tr("Freeze Frame");
    const QString rate = length != 0 ? QString::number(double(sourceLength) / double(length), 'f', 2)
                                     : QStringLiteral("0.00");
    const QString kind = sourceLength > length ? tr("Fast") : sourceLength == length ? tr("Normal") : tr("Slow");
    return QStringLiteral("%1 %2x").arg(kind, rate);
}

int QTLSpeedRateDelegate::scrollValue() const
{
    QTLTimelineInfo *info = timelineInfo();
    return info && info->scrollBar() ? info->scrollBar()->value() : 0;
}

bool QTLSpeedRateDelegate::visibleSpan(QTLMediaChunk *clip, qint64 a, qint64 b, int &x1, int &x2) const
{
    QTLTimelineInfo *info = timelineInfo();
    if (!info)
        return false;
    const qint64 start = clip->startTime();
    const qint64 left = clip->trimLeft();
    const qint64 end = left + clip->duration();
    // The segment times count from the untrimmed start. With start 1000, trim 500 and duration
    // 2000, the span 0 to 800 is cut to 500 to 800 and lands on the timeline at 1000 to 1300. A
    // span wholly trimmed away returns false and leaves x1 and x2 unset.
    const qint64 from = qMax(a, left);
    const qint64 to = qMin(b, end);
    if (from >= to)
        return false;
    // Both ends are converted from times, not from a width, so neighbouring segments meet at the
    // same x without a gap from rounding.
    x1 = info->timeToPos(start + from - left);
    x2 = info->timeToPos(start + to - left);
    return true;
}

QRect QTLSpeedRateDelegate::spanRect(int x1, int x2, int top) const
{
    const int h = scrollValue();
    // x2 is exclusive: 100 to 150 covers columns 100 to 149. A segment too short for a pixel still
    // gets one.
    const int right = x2 != x1 ? x2 - 1 : x1;
    return inclusive(x1 - h, top, right - h, top + m_barHeight - 1);
}

QRect QTLSpeedRateDelegate::segmentRect(QTLMediaChunk *clip, const QRect &stripRect, qint64 position)
{
    QList<QTLSpeedSegment> segments;
    // This invalid rectangle means no segment; it is also returned for a position outside the list
    // and for a segment that is trimmed away.
    if (!stripSegments(clip, segments))
        return QRect(0, 0, -1, -1);
    qint64 a = 0;
    for (const QTLSpeedSegment &segment : segments) {
        const qint64 b = a + segment.second;
        // A position on a border belongs to the later segment, and a segment of length 0 is never
        // found.
        if (a <= position && position < b) {
            int x1, x2;
            if (!visibleSpan(clip, a, b, x1, x2))
                return QRect(0, 0, -1, -1);
            return spanRect(x1, x2, stripRect.top());
        }
        a = b;
    }
    return QRect(0, 0, -1, -1);
}

void QTLSpeedRateDelegate::drawSpeedSegments(QPainter *painter, const QStyleOptionViewItem &option,
                                             const QModelIndex &, QTLMediaChunk *clip)
{
    QList<QTLSpeedSegment> segments;
    if (!stripSegments(clip, segments))
        return;
    const QPalette pal = palette();
    const QColor playing = pal.color(QPalette::Active, QPalette::Window);
    const QColor frozen = pal.color(QPalette::Inactive, QPalette::Window);
    const QPen separator(pal.color(QPalette::Active, QPalette::LinkVisited));
    painter->save();
    qint64 a = 0;
    for (const QTLSpeedSegment &segment : segments) {
        const qint64 b = a + segment.second;
        int x1, x2;
        if (visibleSpan(clip, a, b, x1, x2)) {
            const QRect rect = spanRect(x1, x2, option.rect.top());
            // first is the source length, so 0 marks a freeze frame.
            painter->fillRect(rect, segment.first != 0 ? playing : frozen);
            // The separator stands at the left of a segment unless it starts at 0, so a clip
            // trimmed into a later segment opens with a line.
            painter->setPen(separator);
            if (a != 0)
                painter->drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
            drawSegmentLabel(painter, rect, segment);
        }
        // Advances for hidden segments too; skipping them would shift the ones after.
        a = b;
    }
    painter->restore();
}

void QTLSpeedRateDelegate::drawSelectedSegment(QPainter *painter, const QStyleOptionViewItem &option,
                                               const QModelIndex &, QTLMediaChunk *clip)
{
    QList<QTLSpeedSegment> segments;
    if (!stripSegments(clip, segments))
        return;
    const qint64 selected = clip->speedRateController()->activePoint();
    // -1 means that no segment is selected.
    if (selected == -1)
        return;
    qint64 a = 0;
    for (const QTLSpeedSegment &segment : segments) {
        const qint64 b = a + segment.second;
        if (a <= selected && selected < b) {
            int x1, x2;
            if (!visibleSpan(clip, a, b, x1, x2))
                return;
            const int h = scrollValue();
            const int w = x2 != x1 ? x2 - x1 : 1;
            const int top = option.rect.top();
            painter->save();
            painter->setPen(palette().color(QPalette::Active, QPalette::Link));
            painter->setBrush(Qt::NoBrush);
            // drawRect reaches one pixel past the rectangle on the right and at the bottom, hence
            // the 2: a span of 100 to 150 gives 100 to 148, and the outline ends at 149 like the
            // fill.
            painter->drawRect(inclusive(x1 - h, top, x1 + w - h - 2, top + m_barHeight - 2));
            painter->restore();
            return;
        }
        a = b;
    }
}

int QTLSpeedRateDelegate::textWidth(const QFontMetrics &fm, const QString &text)
{
    const QFont f = font();
    // A new font makes both caches wrong: the widths were measured, and the texts cut, with the
    // old one.
    if (!(f == m_measuredFont)) {
        m_measuredFont = f;
        m_textWidths.clear();
        m_elided.clear();
    }
    auto it = m_textWidths.constFind(text);
    if (it != m_textWidths.constEnd())
        return *it;
    if (m_textWidths.size() >= kSpeedTextCacheLimit)
        m_textWidths.clear();
    return *m_textWidths.insert(text, fm.boundingRect(QRect(), Qt::TextSingleLine, text).width());
}

QRect QTLSpeedRateDelegate::labelRect(const QRect &segmentRect, const QTLSpeedSegment &segment)
{
    // Adds up margins, icon room and text. An icon of 12 and a text of 60 give 10 + 22 + 60 = 92;
    // in a segment 200 wide the box is centred at columns 54 to 145, while one 70 wide is filled
    // completely.
    int width = 10;
    if (m_iconButton)
        width += m_iconButton->width() + 10;
    // A segment too narrow for the margins and the icon takes its own width whatever the label says.
    if (width < segmentRect.width())
        width = qMin(width + textWidth(QFontMetrics(font()), speedLabel(segment.first, segment.second)),
                     segmentRect.width());
    else
        width = segmentRect.width();
    const int left = segmentRect.left() + (segmentRect.width() - width) / 2;
    return inclusive(left, segmentRect.top(), left + width - 1, segmentRect.bottom());
}

QRect QTLSpeedRateDelegate::iconRect(const QRect &labelBox) const
{
    // qMax keeps the icon's area inside a narrow box. Without an icon it is the box's last column.
    const int left = m_iconButton ? qMax(labelBox.left(), labelBox.right() - (m_iconButton->width() + 10))
                                  : qMax(labelBox.left(), labelBox.right());
    return inclusive(left, labelBox.top(), labelBox.right(), labelBox.bottom());
}

void QTLSpeedRateDelegate::drawSegmentLabel(QPainter *painter, const QRect &segmentRect,
                                            const QTLSpeedSegment &segment)
{
    const QRect box = labelRect(segmentRect, segment);
    const QRect icon = iconRect(box);
    const int textLeft = box.left() + 5;
    const int textRight = box.right() - icon.width();
    painter->save();
    // When the icon's area leaves no column for text, only the icon is drawn.
    if (textRight >= textLeft) {
        const QFont f = font();
        const QString label = speedLabel(segment.first, segment.second);
        const int available = textRight - textLeft + 1;
        // The width belongs to the key because the same label is cut differently in segments of
        // different width.
        const QPair<QString, int> key(label, available);
        auto it = m_elided.constFind(key);
        if (it == m_elided.constEnd()) {
            if (m_elided.size() >= kSpeedTextCacheLimit)
                m_elided.clear();
            const QFontMetrics fm(f);
            it = m_elided.insert(key, fm.elidedText(label, Qt::ElideRight, available));
        }
        painter->setFont(f);
        painter->setPen(palette().color(QPalette::Active, QPalette::WindowText));
        // A segment too narrow for even the ellipsis shows no text: nothing to lay out.
        if (!it->isEmpty())
            painter->drawText(inclusive(textLeft, box.top(), textRight, box.bottom()), Qt::AlignLeft | Qt::AlignVCenter,
                              *it);
    }
    if (icon.width() >= 1 && !m_icon.isNull()) {
        // The image holds four state frames side by side, and the strip shows the first.
        const int frameWidth = m_icon.width() / 4;
        const int drawn = qMin(frameWidth, icon.width());
        // A narrow area shows the right part of the frame: 16 wide in an area of 10 takes columns
        // 6 to 15.
        const QRect source(frameWidth - drawn, 0, drawn, m_icon.height());
        const QRect target(icon.left() + (icon.width() - drawn) / 2, icon.top() + (icon.height() - m_icon.height()) / 2,
                           drawn, m_icon.height());
        drawImagePart(painter, target, source, &m_icon);
    }
    painter->restore();
}

void QTLSpeedRateDelegate::setIconFile(const QString &path)
{
    modelwrites::note();
    if (!QFile::exists(path))
        return;
    const QImage image(path);
    // A file that is missing or cannot be read keeps the former icon.
    if (image.isNull())
        return;
    if (!m_iconButton)
        m_iconButton = new QGMStyleButton;
    // Image and button have to come from the same file, since labelRect reserves room by the
    // button's width while drawSegmentLabel paints m_icon.
    m_icon = image;
    m_iconButton->setStateImageFiles(path, path, false);
}
