/*
 * Draws a clip's sound in layers and works out where they lie. paintAudio draws the volume line
 * and then the fades over it; the waveform is asked for separately through drawWaveform, or
 * together with the line through drawNarrowSound. Geometry runs in a chain: audioRect cuts the
 * clip's rectangle, volumeLineRect cuts that, and volumeLine places the line by the current
 * volume. Fades and waveform turn times into pixels through the timeline info and draw nothing
 * without it. Their results are kept as images in members, so painting changes the delegate's
 * state, and size limits empty those caches as a whole.
 */
#include "timeline/view/QTLAudioDelegate.h"

#include "widgets/QWriteCount.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QMediaDataRefresh.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/view/QTLSpeedRateDelegate.h"
#include "widgets/QGMStyleButton.h"
#include "timeline/view/ViewGeometry.h"

#include <QFile>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <typeinfo>

namespace {

using timelineview::inclusive;

// Reaching this many ramp images empties the whole shape cache. The width below bounds a kept ramp
// and also the audio area that drawFades composes into one image.
const int kShapeCacheLimit = 512;
const int kShapeCacheWidth = 2048;
// Waveform images kept, one per clip; all go when they take more.
const qint64 kWaveCacheBytes = 32 * 1024 * 1024;

} // namespace

QTLAudioDelegate::QTLAudioDelegate(QObject *parent)
    : QObject(parent), QTLBasePrivateCommonApi(QStringLiteral("QTLAudioDelegate"))
{
    setObjectName(painterName());
    // With no alpha in this role, paintWaveform skips the fill behind a picture clip's waveform
    // under normal composition.
    m_palette.setColor(QPalette::Active, QPalette::Window, QColor(100, 100, 100, 0));
    m_palette.setColor(QPalette::Active, QPalette::Link, QColor(84, 104, 110));
    m_palette.setColor(QPalette::Inactive, QPalette::LinkVisited, QColor(33, 124, 89));
    m_palette.setColor(QPalette::Active, QPalette::LinkVisited, QColor(40, 164, 118));
    m_palette.setColor(QPalette::Active, QPalette::Mid, QColor(72, 128, 120, 100));
    m_palette.setColor(QPalette::Active, QPalette::Button, QColor(205, 205, 205));
    m_palette.setColor(QPalette::Active, QPalette::Shadow, QColor(0, 0, 0, 0));
}

// The handle button is created without a parent, so it is deleted here. The scratch painter is
// declared after the image it paints on and is therefore destroyed first, as a painter must not
// outlive its device.
QTLAudioDelegate::~QTLAudioDelegate() { delete m_handleButton; }

void QTLAudioDelegate::setHandleImage(const QString &path)
{
    modelwrites::note();
    if (!QFile::exists(path))
        return;
    if (!m_handleButton)
        m_handleButton = new QGMStyleButton;
    // The cached handle picture is dropped only when the button took the new files; handleImage
    // then renders it again at the next use.
    if (m_handleButton->setStateImageFiles(path, path, false))
        m_handleImage = QImage();
}

int QTLAudioDelegate::handleWidth() const { return m_handleButton ? m_handleButton->width() : 10; }

int QTLAudioDelegate::handleHeight() const
{
    return m_handleButton ? m_handleButton->height() : m_drawInfo.defaultHandleHeight;
}

int QTLAudioDelegate::scrollValue() const
{
    QTLTimelineInfo *info = timelineInfo();
    return info && info->scrollBar() ? info->scrollBar()->value() : 0;
}

// The bottom edge never moves; only the top is lowered. For a picture clip on rows 0 to 99 with
// ratio 0.4 the area starts at row 60, already clear of a 20 px speed bar. Without a picture it
// would start at 0 and is pushed down to 20. On a very low clip the push can leave an empty
// rectangle.
QRect QTLAudioDelegate::audioRect(const QRect &clipRect, QMediaBlockChunk *clip) const
{
    QRect area = clipRect;
    if (clip && clip->havePicture())
        area.setTop(waveformTop(clipRect, clip));
    if (m_speedDelegate && hasSpeedBar(clip)) {
        const int band = m_speedDelegate->barHeight();
        if (area.top() - clipRect.top() < band)
            area.setTop(clipRect.top() + band);
    }
    return area;
}

int QTLAudioDelegate::waveformTop(const QRect &clipRect, QMediaBlockChunk *clip) const
{
    if (!clip || !clip->havePicture())
        return clipRect.top();
    // Rows are counted inclusively and the share is truncated: 100 rows at 0.4 give 40, so a
    // bottom of 99 gives a top of 60.
    const int t = int((clipRect.bottom() - clipRect.top() + 1) * m_drawInfo.audioAreaRatio);
    return clipRect.bottom() - t + 1;
}

QRect QTLAudioDelegate::volumeLineRect(const QRect &audioArea) const
{
    const int height = audioArea.bottom() - audioArea.top() + 1;
    // The margin grows with the area until the cap: 30 rows give 12 px, 40 rows would give 16 and
    // are held at 15.
    const int margin = qMin(m_drawInfo.lineTopMax, int(m_drawInfo.lineTopRatio * height));
    return audioArea.adjusted(0, margin, 0, 0);
}

void QTLAudioDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &,
                             QMediaBlockChunk *clip)
{
    paintAudio(painter, option.rect, clip);
}

void QTLAudioDelegate::paintAudio(QPainter *painter, const QRect &clipRect, QMediaBlockChunk *clip)
{
    if (!m_enabled || !clip || !clip->haveAudioEnable())
        return;
    const QRect area = audioRect(clipRect, clip);
    drawVolumeLine(painter, volumeLineRect(area), clip);
    drawFades(painter, area, clip);
}

QRect QTLAudioDelegate::volumeLine(const QRect &band, QMediaBlockChunk *clip, QColor &colour) const
{
    QTLAudioController *audio = clip->audioController();
    const int lineWidth = m_drawInfo.lineWidth;
    const int h = band.bottom() - band.top() - lineWidth;
    // Full volume puts the line on the band's first row and zero volume puts it near the bottom.
    // For a band from 75 to 99 and a line of 2 px, h is 22, so volume 1 gives y 75, 0.5 gives 86
    // and 0 gives 97. The clip and its audio controller must exist, as neither is checked here.
    const int y = int(band.top() + h - audio->volume(false) * h);
    colour = m_palette.color(audio->isVolumeLineHighlighted() ? QPalette::Active : QPalette::Inactive,
                             QPalette::LinkVisited);
    return inclusive(band.left(), y, band.right(), y + lineWidth - 1);
}

bool QTLAudioDelegate::drawVolumeLine(QPainter *painter, const QRect &band, QMediaBlockChunk *clip)
{
    QColor colour;
    painter->fillRect(volumeLine(band, clip, colour), colour);
    return false;
}

// A subclass may have replaced the virtual painters, so for a derived type the work goes through
// them under a clip. Otherwise the private helpers cut their own rectangles and the painter's
// state stays untouched. In both ways the waveform comes first, so that the volume line lies on
// top of it.
void QTLAudioDelegate::drawNarrowSound(QPainter *painter, const QRect &clipRect, const QRect &inside,
                                       QMediaBlockChunk *clip)
{
    const QRect band = volumeLineRect(audioRect(clipRect, clip));
    // Drawn scaled, the waveform's image is filtered across the cut's edge, which a part cut from it is not.
    if (typeid(*this) != typeid(QTLAudioDelegate) || painter->deviceTransform().type() > QTransform::TxTranslate) {
        painter->save();
        painter->setClipRect(inside, Qt::IntersectClip);
        drawWaveform(painter, clipRect, clip);
        drawVolumeLine(painter, band, clip);
        painter->restore();
        return;
    }
    paintWaveform(painter, clipRect, clip, &inside);
    QColor colour;
    const QRect line = volumeLine(band, clip, colour);
    // A line width of 0 or an inverted band gives an invalid rectangle. Intersecting that might
    // not match what the painter fills, so this case is cut by a painter clip instead.
    if (!line.isValid()) {
        painter->save();
        painter->setClipRect(inside, Qt::IntersectClip);
        painter->fillRect(line, colour);
        painter->restore();
    } else if (line.intersects(inside)) {
        painter->fillRect(line.intersected(inside), colour);
    }
}

// Rendered on first use and kept until setHandleImage clears it; without a button the returned
// image is null.
const QImage &QTLAudioDelegate::handleImage()
{
    if (m_handleImage.isNull() && m_handleButton) {
        QImage image(handleWidth(), handleHeight(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        m_handleButton->useSecondImage(false);
        QStyleOptionButton option;
        option.rect = image.rect();
        option.state = QStyle::State_Enabled;
        option.text = m_handleButton->text();
        m_handleButton->style()->drawControl(QStyle::CE_PushButton, &option, &p, m_handleButton);
        // Painting has to end before the assignment below, because copying a QImage that is still
        // being painted on makes a deep copy instead of sharing its data.
        p.end();
        m_handleImage = image;
    }
    return m_handleImage;
}

// The shape's points are relative to origin. Its bounding box is moved there and intersected with
// the area, and a ramp lying wholly outside costs nothing more.
void QTLAudioDelegate::drawShape(QPainter *painter, const QRect &area, const QPoint &origin, const QPolygon &shape,
                                 const QBrush &brush)
{
    const QRect bounds = shape.boundingRect();
    const QRect target = bounds.translated(origin);
    const QRect visible = target.intersected(area);
    if (visible.isEmpty())
        return;
    // Very long ramps are drawn straight away rather than kept.
    if (bounds.width() > kShapeCacheWidth) {
        painter->save();
        painter->setClipRect(area, Qt::IntersectClip);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(brush);
        painter->drawPolygon(shape.translated(origin));
        painter->restore();
        return;
    }
    // Three points of 16 bits a coordinate, and the colour.
    quint64 packed = 0;
    for (int i = 0; i < 3 && i < shape.size(); ++i)
        packed = (packed << 16 | quint16(shape[i].x() + 32768)) << 16 | quint16(shape[i].y() + 32768);
    const QPair<quint64, quint64> key(packed, (quint64(shape.size()) << 32) | brush.color().rgba());
    auto it = m_shapes.constFind(key);
    if (it == m_shapes.constEnd()) {
        QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        // The image begins at the corner of the bounding box, so the polygon is shifted to start
        // at 0, 0.
        p.drawPolygon(shape.translated(-bounds.topLeft()));
        p.end();
        if (m_shapes.size() >= kShapeCacheLimit)
            m_shapes.clear();
        it = m_shapes.insert(key, image);
    }
    // Cutting through the source rectangle avoids setting a clip on the painter. The part that
    // shows is expressed in the image's own coordinates by taking off the target's corner.
    painter->drawImage(visible.topLeft(), *it, visible.translated(-target.topLeft()));
}

bool QTLAudioDelegate::drawFades(QPainter *painter, const QRect &area, QMediaBlockChunk *clip)
{
    QTLTimelineInfo *info = timelineInfo();
    if (!clip || !info)
        return false;
    QTLAudioController *audio = clip->audioController();
    const qint64 start = clip->startTime();
    const qint64 duration = clip->duration();
    const int scroll = scrollValue();
    // The ramp ends are in view pixels: a clip starting at 300 with a 50 px fade and a scroll of
    // 100 gives 350 - 100 = 250. With no fade-in, inX is the clip's start, and with no fade-out,
    // outX is its end.
    const int inX = info->timeToPos(start + audio->fadeIn(false)) - scroll;
    const int outX = info->timeToPos(start + duration - audio->fadeOut(false)) - scroll;
    const int y1 = area.top() + 1;
    const bool fill = m_drawInfo.fillFades;
    // A fade of no length has no shape: nothing to tint (its polygon would
    // only leave an antialiasing sliver at the clip's edge).
    const bool tintIn = !audio->isMuted() && audio->fadeIn(false) > 0;
    const bool tintOut = !audio->isMuted() && audio->fadeOut(false) > 0;
    const bool handles = audio->fadeHandlesShown();
    // Each ramp is drawn from an image of its own shape, cut at the audio area.
    const QBrush tint = m_palette.brush(QPalette::Active, QPalette::Mid);
    const int h = area.height();
    const bool tintMiddle = fill && !audio->isMuted() && outX > inX;
    // Filled, the triangle lies under the rising ramp; otherwise it covers the corner above it
    // that the fade takes away. The fade-out shape below mirrors this, with its x values counted
    // from outX instead of the area's left edge.
    const QPolygon inShape = fill ? QPolygon({{0, h - 1}, {inX - area.left(), 1}, {inX - area.left(), h - 1}})
                                  : QPolygon({{0, h - 1}, {inX - area.left(), 1}, {0, 0}});
    const int outW = area.right() - outX;
    const QPolygon outShape = fill ? QPolygon({{outW, h - 1}, {0, 1}, {0, h - 1}})
                                   : QPolygon({{outW, h - 1}, {0, 1}, {outW, 0}});
    // The middle stops one column before outX, where the fade-out ramp begins, because a
    // translucent tint would show twice where two pieces overlap. Its length is also limited to
    // one area width before the intersection.
    const QRect middle = inclusive(inX, y1, qMin(outX - 1, inX + area.right() - area.left()), area.bottom())
                             .intersected(area);
    // Ramps that cross each other tint twice; those keep their own layers.
    const bool sideBySide = !(tintIn && tintOut) || inX <= outX;
    // The brush must be a solid pattern because the key below records only its colour and style,
    // not a texture or gradient.
    if (area.width() <= kShapeCacheWidth && !area.isEmpty() && (tintIn || tintOut || tintMiddle) && sideBySide
        && tint.style() == Qt::SolidPattern) {
        // The ramps and the middle lie side by side, so composing them first
        // gives the pixels of drawing each on its own.
        TintKey key;
        // Positions are taken relative to the area's left edge, so scrolling or moving a clip
        // finds the same image, and equal clips share one. The flags add up: a fade-in with a
        // middle part in fill mode gives 1 + 4 + 8 = 13.
        const qint64 values[] = {(qint64(area.width()) << 32) | h, inX - area.left(), outX - area.left(),
                                 (tintIn ? 1 : 0) | (tintOut ? 2 : 0) | (tintMiddle ? 4 : 0) | (fill ? 8 : 0),
                                 qint64(tint.color().rgba()), qint64(tint.style())};
        std::copy(std::begin(values), std::end(values), key.v);
        auto it = m_tints.constFind(key);
        if (it == m_tints.constEnd()) {
            QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            if (tintIn)
                p.drawPolygon(inShape);
            if (tintOut)
                p.drawPolygon(outShape.translated(outX - area.left(), 0));
            if (tintMiddle)
                p.fillRect(middle.translated(-area.topLeft()), tint);
            p.end();
            // The limit here is 16 MiB and is tested before the new image is counted, so the total
            // may pass it by one image. An area of 1000 by 60 px takes 240000 bytes; 70 of those
            // exceed the limit, and the 71st empties the cache first.
            if (m_tintBytes > kWaveCacheBytes / 2) {
                m_tints.clear();
                m_tintBytes = 0;
            }
            m_tintBytes += image.sizeInBytes();
            it = m_tints.insert(key, image);
        }
        painter->drawImage(area.topLeft(), *it);
    } else {
        // Too wide an area or crossing ramps end up here, each piece being laid on the painter
        // separately, so that crossing ramps darken where they overlap.
        if (tintIn)
            drawShape(painter, area, QPoint(area.left(), area.top()), inShape, tint);
        if (tintOut)
            drawShape(painter, area, QPoint(outX, area.top()), outShape, tint);
        if (tintMiddle)
            painter->fillRect(middle, tint);
    }
    // The tint does not depend on the handles: it has been drawn by now even when they are hidden.
    if (!handles)
        return true;
    if (m_handleButton) {
        const QImage &image = handleImage();
        const int w = handleWidth();
        for (int x : {inX, outX}) {
            // The handle is centred on the ramp's end and cut at the audio area, so with a fade of
            // zero length about half of it shows at the clip's edge.
            const QRect target(x - w / 2, y1, image.width(), image.height());
            const QRect visible = target.intersected(area);
            if (!visible.isEmpty())
                painter->drawImage(visible.topLeft(), image, visible.translated(-target.topLeft()));
        }
        return true;
    }
    painter->save();
    painter->setClipRect(area, Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(m_palette.color(QPalette::Active, QPalette::Shadow));
    painter->setBrush(m_palette.brush(QPalette::Active, QPalette::Button));
    // The drawn handle is a pentagon pointing down, with shoulders 7 px below its top and the tip
    // at this height. A value under 7 would fold the tip up between the shoulders.
    const int tip = m_drawInfo.defaultHandleHeight;
    for (int x : {inX, outX})
        painter->drawPolygon(QPolygon({{x - 4, y1}, {x + 4, y1}, {x + 4, y1 + 7}, {x, y1 + tip}, {x - 4, y1 + 7}}));
    painter->restore();
    return true;
}

bool QTLAudioDelegate::drawWaveform(QPainter *painter, const QRect &clipRect, QMediaBlockChunk *clip)
{
    return paintWaveform(painter, clipRect, clip, nullptr);
}

// False means there was nothing to draw from: layer off, no audio, no refresh object or no
// timeline info. True is also returned when the clip is out of view or the cut leaves nothing.
bool QTLAudioDelegate::paintWaveform(QPainter *painter, const QRect &clipRect, QMediaBlockChunk *clip,
                                     const QRect *cut)
{
    if (!m_enabled || !clip || !clip->haveAudioEnable())
        return false;
    QTLAudioController *audio = clip->audioController();
    QBaseAudioRefreshObject *wave = audio->audioRefreshObject();
    QTLTimelineInfo *info = timelineInfo();
    if (!wave || !info)
        return false;
    const int top = waveformTop(clipRect, clip);
    // Only the part inside the view is handled, with the scroll bar's page step as the view's
    // width. A clip from -50 to 949 with a page step of 800 hides 50 px left and 149 right. Then n
    // is 800 and the area spans 0 to 800, which is n + 1 = 801 columns.
    const int hiddenLeft = clipRect.left() < 0 ? -clipRect.left() : 0;
    int hiddenRight = 0;
    if (QScrollBar *bar = info->scrollBar()) {
        if (clipRect.right() > bar->pageStep())
            hiddenRight = clipRect.right() - bar->pageStep();
    }
    const int n = clipRect.right() - clipRect.left() - hiddenLeft - hiddenRight;
    const QRect area = inclusive(clipRect.left() + hiddenLeft, top, clipRect.right() - hiddenRight, clipRect.bottom());
    if (n + 1 <= 0)
        return true;
    // A rectangle turned inside out is filled the other way round; cut by the painter, as it always was.
    if (cut && !area.isValid()) {
        painter->save();
        painter->setClipRect(*cut, Qt::IntersectClip);
        // Passing no cut keeps this branch from being taken again, so the recursion is one level
        // deep.
        paintWaveform(painter, clipRect, clip, nullptr);
        painter->restore();
        return true;
    }
    const qint64 length = hiddenRight == 0 ? clip->duration() : info->posToTime(n);
    // The request must precede waveData below, which hands out the points to draw. Its start is
    // the time hidden on the left plus the clip's left trim.
    wave->refresh(info->posToTime(hiddenLeft) + clip->trimLeft(), length, n, info->posToTime(1));
    if (clip->havePicture()) {
        const QColor under = m_palette.color(QPalette::Active, QPalette::Window);
        // A clear colour laid over changes nothing.
        if (under.alpha() != 0 || painter->compositionMode() != QPainter::CompositionMode_SourceOver) {
            if (!cut)
                painter->fillRect(area, under);
            else if (area.intersects(*cut))
                painter->fillRect(area.intersected(*cut), under);
        }
    }

    int count = 0;
    const float *samples = wave->waveData(count);
    // A request that moved by a pixel keeps its points: never more than the visible width.
    count = samples ? qMin(count, n + 1) : 0;
    const qint64 duration = clip->duration();
    // These pixel values count from the clip's start, not from the visible area, which is why the
    // loop below adds hiddenLeft to its index.
    const int inPx = info->timeToPos(audio->fadeIn(false));
    const int outStart = info->timeToPos(duration - audio->fadeOut(false));
    const int outPx = info->timeToPos(audio->fadeOut(false));
    const float volume = float(audio->volume(false));
    const int height = area.bottom() - area.top() + 1;
    const QColor colour = m_palette.color(QPalette::Active, QPalette::Link);

    // Cut at the inside of a narrow clip's border, an outline of no points yet lies on the border alone: nothing
    // of it shows, and no image is made for it.
    QRect shown(area.topLeft(), QSize(count + 1, height));
    if (cut) {
        shown = shown.intersected(*cut);
        if (shown.isEmpty())
            return true;
    }

    // The same outline from the same points is drawn from the clip's kept image.
    const qint64 key[] = {qHashBits(samples, sizeof(float) * size_t(count)), count, hiddenLeft, height, inPx,
                          outStart, outPx, qint64(qRound64(double(volume) * 1e6)), qint64(colour.rgba())};
    // Emptying has to happen before the reference below is taken, since clearing the hash would
    // leave it dangling.
    if (m_waveBytes > kWaveCacheBytes) {
        m_waves.clear();
        m_waveBytes = 0;
    }
    // The clip's address serves only as a key and is not followed. A new entry has a null image,
    // which forces the first drawing whatever its key holds.
    WaveImage &kept = m_waves[clip];
    if (!std::equal(std::begin(key), std::end(key), kept.key) || kept.image.isNull()) {
        std::copy(std::begin(key), std::end(key), kept.key);
        // The old image's bytes are taken off here and the new one's added after drawing, so
        // m_waveBytes stays the sum over the kept images.
        m_waveBytes -= kept.image.sizeInBytes();
        // Points relative to the area's top-left; the outline reaches one row below it.
        QPolygon outline;
        outline.reserve(count + 3);
        outline << QPoint(0, height - 1);
        for (int i = 0; i < count; ++i) {
            // With 10 px hidden, a 40 px fade-in and volume 1, point 10 has j = 20 and g = 0.5. A
            // sample of 0.5 then gives v = 0.5, which in a height of 40 is y = 20. For a fade-out,
            // outStart 100 and outPx 20 give half the volume at j = 110. Where both ramps overlap,
            // the fade-in alone counts.
            const int j = hiddenLeft + i;
            float g = volume;
            // A ramp of no pixels attenuates nothing (it would divide by zero).
            if (j < inPx)
                g = g * j / inPx;
            else if (j > outStart && outPx > 0)
                g = g * qMax(0, outPx + outStart - j) / outPx;
            // Samples are doubled, so 0.5 at full volume reaches the top and anything clearly
            // above is flattened there. The small slack is harmless at usual heights: 40 * 1.0004
            // still truncates to 40.
            float v = 2 * g * samples[i];
            if (v > 1.0005f)
                v = 1.0f;
            outline << QPoint(i, height - int(height * v));
        }
        outline << QPoint(count, height) << QPoint(0, height - 1);
        const QRect used(0, 0, count + 1, height + 1);
        if (m_waveScratch.width() < used.width() || m_waveScratch.height() < used.height()) {
            // The painter must let go of the old image before that is replaced. Taking the larger
            // of both sizes means the scratch image never shrinks, so alternating wide and tall
            // clips do not reallocate it each time.
            m_waveScratchPainter.reset();
            m_waveScratch = QImage(qMax(used.width(), m_waveScratch.width()),
                                   qMax(used.height(), m_waveScratch.height()), QImage::Format_ARGB32_Premultiplied);
            m_waveScratchPainter.reset(new QPainter(&m_waveScratch));
        }
        QPainter *p = m_waveScratchPainter.get();
        // The clip left from the previous outline may be smaller and would keep old pixels from
        // being cleared. Source mode is needed too, because blending a transparent colour over
        // them would change nothing.
        p->setClipping(false);
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->fillRect(used, Qt::transparent);
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Cut where an image of the outline's own width would end.
        p->setClipRect(used);
        p->setPen(colour);
        p->setBrush(colour);
        p->drawPolygon(outline);
        // Copied into the clip's image where it has the size and no other user, saving an allocation.
        if (kept.image.size() == used.size() && kept.image.isDetached()
            && kept.image.format() == m_waveScratch.format()) {
            // Rows are copied one by one because the scratch image may be wider and then has
            // longer lines; both formats use 4 bytes a pixel.
            uchar *to = kept.image.bits();
            const uchar *from = m_waveScratch.constBits();
            for (int y = 0; y < used.height(); ++y)
                std::memcpy(to + y * kept.image.bytesPerLine(), from + y * m_waveScratch.bytesPerLine(),
                            size_t(used.width()) * 4);
        } else {
            kept.image = m_waveScratch.copy(used);
        }
        m_waveBytes += kept.image.sizeInBytes();
    }
    // The outline's last row lies below the clip: cut there, as the clip's other layers are.
    if (cut)
        painter->drawImage(shown.topLeft(), kept.image, shown.translated(-area.topLeft()));
    else
        painter->drawImage(area.topLeft(), kept.image, QRect(0, 0, int(kept.key[1]) + 1, height));
    return true;
}
