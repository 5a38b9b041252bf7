/*
 * Paints one timeline clip. paintBlock draws a moving copy as tint and border, and otherwise
 * offers the clip to a picture cache or calls paintLayers, which fixes the stacking of background,
 * content, item painters and border. Colours and the optional icon come from the control if one is
 * set, else from the palette. Thumbnails, borders and text measures have their own tables, keyed
 * by what they depend on. Whole-clip pictures rely instead on the modelwrites counter, which
 * setters and the event filter raise, so a new setter that changes the look must raise it too.
 */
#include "timeline/view/QTrackBlockDelegate.h"

#include "widgets/QWriteCount.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLTimelineInfo.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLAudioDelegate.h"
#include "timeline/view/QTLHeadTailDelegate.h"
#include "timeline/view/QTLItemBand.h"
#include "timeline/view/QTLKeyframeDelegate.h"
#include "timeline/view/QTLMediaSignDelegate.h"
#include "timeline/view/QTLMotionDelegate.h"
#include "timeline/view/QTLSpeedRateDelegate.h"
#include "timeline/view/QTLTransitionDelegate.h"
#include "timeline/view/QTrackDelegate.h"
#include "widgets/QBaseDrawWidget.h"
#include "timeline/view/ViewGeometry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <iterator>

namespace {

// Entry limit of one BoundedImages. It applies beside the byte ceiling, and whichever is reached
// first empties the table.
const int kCacheLimit = 4096;
// Wider clip borders are not kept as pictures.
const int kFrameCacheWidth = 8192;
// Names and labels: one entry per clip and width, small strings.
const int kTextCacheLimit = 65536;

using timelineview::inclusive;

bool isSelected(QTLMediaChunk *clip) { return clip && clip->checkState() == 2; }

// Reads the rows as QRgb, so the image must have a 32-bit format with alpha. It stops at the first
// pixel that is not fully opaque.
bool isOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

// The part of an image placed at target that lies inside the inner rectangle.
bool drawClipped(QPainter *painter, const QRect &target, const QRect &inner, const QImage &image)
{
    const QRect visible = target.intersected(inner);
    if (visible.isEmpty())
        return false;
    // Columns hidden at the left are skipped in the source too, so the image is cut and not
    // shifted: a target at -12 with inner starting at 1 is read from column 13.
    const int sx = target.left() < inner.left() ? inner.left() - target.left() : 0;
    const QRect source(sx, 0, visible.width(), image.height());
    drawImagePart(painter, QRect(visible.left(), visible.top(), visible.width(), image.height()), source, &image);
    return true;
}

} // namespace

// Keeps bytes equal to the summed size of the stored images. A full table is emptied as a whole,
// with no order of use tracked. An image larger than the ceiling is refused first, as it would
// otherwise empty the table and still not fit; the callers draw their own copy in any case.
void QTrackBlockDelegate::BoundedImages::keep(const CacheKey &key, const QImage &image)
{
    const qint64 size = image.sizeInBytes();
    if (size > ceiling)
        return;
    if (images.size() >= kCacheLimit || bytes + size > ceiling) {
        images.clear();
        bytes = 0;
    }
    // Looked up only after the possible clear, which would make an iterator invalid. When a key is
    // replaced, the old image's size is taken off before the new one is added.
    auto it = images.find(key);
    if (it != images.end()) {
        bytes -= it->sizeInBytes();
        *it = image;
    } else {
        images.insert(key, image);
    }
    bytes += size;
}

// Counts the three image tables only; the whole-clip pictures and the text tables are not
// included.
qint64 QTrackBlockDelegate::pictureCacheBytes() const
{
    return m_badgeCache.bytes + m_thumbCache.bytes + m_frameCache.bytes;
}

// ---- control ----

QTrackBlockDelegateControl::~QTrackBlockDelegateControl() = default;

// Owner is set by QTrackBlockDelegate::setControl. Without one, the fixed colours here and in the
// next two methods equal the palette defaults for background, text and unselected border.
QColor QTrackBlockDelegateControl::backgroundColor(QTLMediaChunk *)
{
    return owner ? owner->palette().color(QPalette::Active, QPalette::Window) : QColor(42, 49, 55);
}

QColor QTrackBlockDelegateControl::textColor(QTLMediaChunk *)
{
    return owner ? owner->palette().color(QPalette::Active, QPalette::WindowText) : QColor(167, 177, 183);
}

QColor QTrackBlockDelegateControl::frameColor(QTLMediaChunk *clip)
{
    if (!clip || !owner)
        return QColor(53, 60, 65);
    return owner->baseFrameColor(clip);
}

// Null selects the layout with a thumbnail. A subclass that returns an icon switches the clip to
// the icon layout in paintContent.
const QImage *QTrackBlockDelegateControl::kindIcon(QTLMediaChunk *) { return nullptr; }

// ---- painter ----

QTrackBlockDelegate::QTrackBlockDelegate(QObject *parent)
    : QObject(parent), QTLBasePrivateCommonApi(QStringLiteral("QTrackBlockDelegate"))
{
    installItemPainters(new QTLHeadTailDelegate(parent), new QTLAudioDelegate(parent),
                        new QTLTransitionDelegate(parent), new QTLMotionDelegate(parent),
                        new QTLSpeedRateDelegate(parent), new QTLMediaSignDelegate(parent),
                        new QTLKeyframeDelegate(parent));
    // Groups and roles are slots, not widget states. Link holds the borders: Active selected,
    // Inactive unselected, Disabled for a clip with a linked chunk. LinkVisited holds the
    // highlighted group (Inactive) and the append mark (Active). Window holds the background
    // (Active), the veil over a drag source (Disabled) and the tint of a moving copy (Inactive).
    m_palette.setColor(QPalette::Active, QPalette::Window, QColor(42, 49, 55));
    m_palette.setColor(QPalette::Active, QPalette::Link, QColor(255, 200, 46));
    m_palette.setColor(QPalette::Inactive, QPalette::Link, QColor(53, 60, 65));
    m_palette.setColor(QPalette::Disabled, QPalette::Link, QColor(25, 22, 29));
    m_palette.setColor(QPalette::Inactive, QPalette::LinkVisited, QColor(125, 255, 125));
    m_palette.setColor(QPalette::Active, QPalette::LinkVisited, QColor(255, 0, 0));
    m_palette.setColor(QPalette::Active, QPalette::WindowText, QColor(167, 177, 183));
    m_palette.setColor(QPalette::Disabled, QPalette::Window, QColor(0, 0, 0, 100));
    m_palette.setColor(QPalette::Inactive, QPalette::Window, QColor(0, 0, 255, 10));
    m_palette.setColor(QPalette::Active, QPalette::Shadow, QColor(0, 0, 0));
    m_palette.setColor(QPalette::Active, QPalette::Highlight, QColor(127, 127, 33));
    // What the painters read that no setter notes (a hover or drag state an editing filter keeps in its fields)
    // changes while the track view handles an event: pictures kept by revision are not drawn again after one.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

// Runs for events of the whole application and only counts: the event is passed on, not consumed.
// The count rises before the event is handled, so a paint that follows finds its kept pictures out
// of date.
bool QTrackBlockDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (m_eventsAreChanges && mayChangeThePainted(watched, event))
        modelwrites::note();
    return QObject::eventFilter(watched, event);
}

// Only events the track view, its viewport, its editing filters or their timers handle: elsewhere (the player's
// clock, results handed over from workers, other panels) what the clips show changes through noted setters, and
// a clock that counted would leave no picture kept while the project plays. A scroll by the wheel or a scroll bar
// moves the view only, which the picture's key holds.
bool QTrackBlockDelegate::mayChangeThePainted(QObject *watched, QEvent *event) const
{
    // Painting must not count as a change: each repaint would raise the counter and no kept
    // picture would ever match again.
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Wheel:
        return false;
    default:
        break;
    }
    // A scroll bar's drag moves the view only.
    if (qobject_cast<QScrollBar *>(watched))
        return false;
    QGMTimeLineWgt *timeline = timelineWidget();
    const QObject *view = timeline ? timeline->trackView() : nullptr;
    // With no track view to compare against, the event is taken as a change: the cost is an extra
    // redraw, not an outdated picture.
    if (!view)
        return true;
    for (const QObject *at = watched; at; at = at->parent()) {
        if (at == view)
            return true;
    }
    return false;
}

QTrackBlockDelegate::~QTrackBlockDelegate()
{
    // Installing nulls deletes the painters still held and takes them out of the child list.
    installItemPainters(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Takes ownership of the painters. One that is already installed is kept, one that is replaced is
// deleted, and null leaves its slot empty, which the paint methods test for before each use.
void QTrackBlockDelegate::installItemPainters(QTLHeadTailDelegate *headTail, QTLAudioDelegate *audio,
                                              QTLTransitionDelegate *transition, QTLMotionDelegate *motion,
                                              QTLSpeedRateDelegate *speedRate, QTLMediaSignDelegate *mediaSign,
                                              QTLKeyframeDelegate *keyframe)
{
    modelwrites::note();
    auto replace = [this](auto *&slot, auto *painter) {
        if (slot == painter)
            return;
        // Taken out of the child list before deletion, so that the list does not keep a dangling
        // pointer.
        if (slot) {
            removeChild(slot);
            delete slot;
        }
        slot = painter;
    };
    replace(m_headTailDelegate, headTail);
    replace(m_audioDelegate, audio);
    replace(m_transitionDelegate, transition);
    replace(m_motionDelegate, motion);
    replace(m_speedRateDelegate, speedRate);
    replace(m_mediaSignDelegate, mediaSign);
    replace(m_keyframeDelegate, keyframe);
    // Children in the painting order, each reaching the timeline.
    const QList<QTLBasePrivateCommonApi *> painters = {m_headTailDelegate, m_audioDelegate, m_transitionDelegate,
                                                       m_motionDelegate, m_speedRateDelegate, m_mediaSignDelegate,
                                                       m_keyframeDelegate};
    // All are removed before any is added: a painter that was kept would otherwise hold its old
    // place, and the children would no longer follow the painting order.
    for (QTLBasePrivateCommonApi *painter : painters)
        removeChild(painter);
    for (QTLBasePrivateCommonApi *painter : painters) {
        if (!painter)
            continue;
        addChild(painter);
        painter->setTimelineWidget(timelineWidget());
    }
    // Linked again on each install, because the painter linked before may just have been deleted.
    // A null painter is passed on as well, which drops the old pointer.
    if (m_audioDelegate)
        m_audioDelegate->setSpeedRateDelegate(m_speedRateDelegate);
    if (m_keyframeDelegate)
        m_keyframeDelegate->setAudioDelegate(m_audioDelegate);
}

// The text tables are not cleared here: paintName notices that the font differs from
// m_measuredFont and clears them at the next paint.
void QTrackBlockDelegate::setFont(const QFont &font)
{
    modelwrites::note();
    m_font = font;
    if (m_motionDelegate)
        m_motionDelegate->setFont(font);
    if (m_speedRateDelegate)
        m_speedRateDelegate->setFont(font);
}

// The control replaced is not deleted here. Null returns to the palette colours and to clips
// without an icon.
void QTrackBlockDelegate::setControl(QTrackBlockDelegateControl *control)
{
    modelwrites::note();
    m_control = control;
    if (control)
        control->owner = this;
}

void QTrackBlockDelegate::paintBlock(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QTLBlockDrawStyle &style, QTLMediaChunk *clip)
{
    const QRect r = option.rect;
    if (clip && clip->linkedSourceChunk()) {
        // A moving copy: only its tint and border.
        painter->fillRect(r, m_palette.color(QPalette::Inactive, QPalette::Window));
        paintFrame(painter, r, style, clip);
        return;
    }
    // A narrow clip (most are, with a long project fitted) is one picture of all its layers, kept by what its
    // painters read: the item, every model and view write and every event since, and the row's style. The
    // painters place everything from the clip's rectangle, and cut only at the view's edges: a clip wholly
    // inside the view is the same picture wherever it lies, one reaching past an edge is kept by its place.
    QTLClipPictureCache::Revision revision;
    if (clip) {
        revision.item = clip->serial();
        revision.writes = modelwrites::count();
        revision.data = clip->revision();
        QTLTimelineInfo *info = timelineInfo();
        QScrollBar *bar = info ? info->scrollBar() : nullptr;
        const int page = bar ? bar->pageStep() : -1;
        const bool inside = bar && r.left() >= 0 && r.right() < page;
        // Place in the view: -1 for a clip wholly inside, else the scroll value, or -2 without a
        // scroll bar. With a page of 1000, a clip 50 px wide at 200 has the same key after
        // scrolling to 150; one starting at -20 is keyed by scroll value and left edge.
        revision.view[0] = inside ? -1 : (bar ? bar->value() : -2);
        revision.view[1] = page;
        revision.view[2] = inside ? -1 : r.left();
        revision.view[3] = qint64(style.rowColor.rgba());
        revision.view[4] = style.cornerRadius;
        revision.view[5] = style.borderWidth;
        revision.view[6] = style.selectedBorderWidth;
    }
    // On false the layers are painted directly. Both ways must give the same pixels, so
    // paintLayers and what it calls must draw with the painter passed in and not assume it is the
    // view's.
    if (m_clipPictures.paint(painter, r, clip, revision, [&](QPainter *p) { paintLayers(p, option, style, clip); }))
        return;
    paintLayers(painter, option, style, clip);
}

// The order of calls is the stacking order, with later layers covering earlier ones. Null item
// painters are skipped, so a layer can be missing without affecting the others.
void QTrackBlockDelegate::paintLayers(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QTLBlockDrawStyle &style, QTLMediaChunk *clip)
{
    const QRect r = option.rect;
    painter->fillRect(r, m_control ? m_control->backgroundColor(clip)
                                   : m_palette.color(QPalette::Active, QPalette::Window));
    // One pixel is left free on each side for the border, which is drawn later over the full
    // rectangle.
    const QRect inner = r.adjusted(1, 1, -1, -1);
    paintContent(painter, inner, style, clip);
    const QModelIndex none;
    auto *media = dynamic_cast<QMediaBlockChunk *>(clip);
    // Only for clips without an icon: those with one get their audio inside paintContent, beneath
    // the icon and the name.
    if (!hasKindIcon(clip) && m_audioDelegate && media)
        m_audioDelegate->paint(painter, option, none, media);
    if (m_speedRateDelegate)
        m_speedRateDelegate->drawSpeedSegments(painter, option, none, clip);
    // After the speed segments, because the mark can be centred on the speed strip and would be
    // covered by it.
    paintReverseMark(painter, inner, clip);
    if (m_mediaSignDelegate)
        m_mediaSignDelegate->drawMediaSigns(painter, option, style, clip);
    if (m_keyframeDelegate)
        m_keyframeDelegate->paintKeyframes(painter, option, none, clip);
    if (m_motionDelegate)
        m_motionDelegate->paintClipMotions(painter, option, style, clip);
    paintAppendMark(painter, option, style, clip);
    // The border of a selected clip lies above its opening and closing items.
    if (isSelected(clip)) {
        if (m_headTailDelegate)
            m_headTailDelegate->paintClipEffects(painter, option, style, clip);
        paintFrame(painter, r, style, clip);
    } else {
        paintFrame(painter, r, style, clip);
        if (m_headTailDelegate)
            m_headTailDelegate->paintClipEffects(painter, option, style, clip);
    }
    // The selected segment and the drop mark come after the border and the opening and closing
    // items, so that neither is hidden by them.
    if (m_speedRateDelegate)
        m_speedRateDelegate->drawSelectedSegment(painter, option, none, clip);
    if (m_keyframeDelegate)
        m_keyframeDelegate->paintDropMark(painter, option, none, clip);
}

void QTrackBlockDelegate::paintDragSource(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QTLBlockDrawStyle &style, QTLMediaChunk *clip)
{
    // The veil has alpha 100 of 255, so what was painted here before stays visible under it.
    painter->fillRect(option.rect, m_palette.color(QPalette::Disabled, QPalette::Window));
    paintFrame(painter, option.rect, style, clip);
}

void QTrackBlockDelegate::paintContent(QPainter *painter, const QRect &inner, const QTLBlockDrawStyle &style,
                                       QTLMediaChunk *clip)
{
    if (!painter && !clip)
        return;
    const int L = inner.left();
    const int T = inner.top();
    const int R = inner.right();
    const int B = inner.bottom();
    auto *media = dynamic_cast<QMediaBlockChunk *>(clip);
    const int pictureBottom = this->pictureBottom(inner, media);
    // The name's rectangle starts as the picture area and shrinks as things are placed: its left
    // edge moves past the thumbnail or icon, and its top moves below the speed strip.
    int nameLeft = L;
    int nameTop = T;
    int nameBottom = pictureBottom;
    const bool icon = hasKindIcon(clip);
    // Inner grown back by the border pixel: the audio painter works on the whole clip rectangle.
    const QRect clipRect = inclusive(L - 1, T - 1, R + 1, B + 1);
    if (icon) {
        if (m_audioDelegate && media) {
            m_audioDelegate->drawWaveform(painter, clipRect, media);
            m_audioDelegate->paintAudio(painter, clipRect, media);
        }
        // True only when some of the icon was visible. Otherwise the name keeps the full picture
        // area.
        if (paintKindIcon(painter, inner, clip)) {
            const QRect r = kindIconRect(inner, clip);
            if (r.width() > 0 && r.height() > 0) {
                nameLeft = r.right() + 1;
                nameTop = r.top();
                nameBottom = r.bottom();
            }
        }
    } else {
        nameLeft = paintPicture(painter, inner, pictureBottom, clip);
    }
    paintExtra(painter, inner, style, clip);
    // For clips with a thumbnail the waveform comes after paintExtra and so lies above it; for
    // clips with an icon it was drawn before.
    if (!icon && m_audioDelegate && media)
        m_audioDelegate->drawWaveform(painter, clipRect, media);
    if (m_transitionDelegate)
        m_transitionDelegate->paintDropHint(painter, L, T, R, B, style, clip);
    if (m_headTailDelegate)
        m_headTailDelegate->paintDropHint(painter, L, T, R, B, style, clip);
    // Zero is the view's left edge: a clip that starts left of it keeps its name in sight instead
    // of scrolling it away.
    if (m_layout.keepLeftVisible && nameLeft < 0)
        nameLeft = 0;
    // The speed strip is drawn over the top of the clip: the name goes below it.
    if (m_speedRateDelegate && hasSpeedBar(clip))
        nameTop = qMax(nameTop, T + m_speedRateDelegate->barHeight());
    paintName(painter, inclusive(nameLeft, nameTop, R, nameBottom), clip);
}

// Last row of the picture. With both video and audio the picture stops one row above the audio
// area; otherwise it takes the whole inner height.
int QTrackBlockDelegate::pictureBottom(const QRect &inner, QMediaBlockChunk *media) const
{
    if (m_audioDelegate && media && media->hasVideo() && media->hasAudio())
        return m_audioDelegate->audioRect(inner, media).top() - 1;
    return inner.bottom();
}

// Returns the x where the name may start: just past the thumbnail cell, even if the cell is out of
// view, or the left edge when there is no picture.
int QTrackBlockDelegate::paintPicture(QPainter *painter, const QRect &inner, int pictureBottom, QTLMediaChunk *clip)
{
    const int L = inner.left();
    const int T = inner.top();
    const int R = inner.right();
    const int available = pictureBottom - T + 1;
    const QRect cell = thumbnailCellRect(available);
    const int X = L + cell.left();
    const QImage image = thumbnailImage(cell.width(), cell.height(), clip);
    if (image.isNull())
        return L;
    if (X < R + 1 && X + cell.width() > 0) {
        // Cut at the clip's right edge, not squeezed: a 50 px cell at X = 9 with R = 40 shows its
        // first 32 columns.
        const int visibleWidth = qMin(cell.width(), R + 1 - X);
        // A top of -1 means centred: a 50 px cell in 60 available rows starts 5 rows down.
        // Otherwise top is an offset from the inner edge.
        const int y = m_layout.thumbRect.top() == -1 ? T + (available - cell.height()) / 2 : T + cell.top();
        drawImagePart(painter, inclusive(X, y, X + visibleWidth - 1, y + cell.height() - 1),
                      inclusive(0, 0, visibleWidth - 1, cell.height() - 1), &image);
    }
    return X + cell.width();
}

// Uses the same steps as paintContent, so the thumbnail lands on the same pixels, without name,
// audio or border.
void QTrackBlockDelegate::paintNarrowPicture(QPainter *painter, const QRect &inner, QTLMediaChunk *clip)
{
    if (!clip || hasKindIcon(clip))
        return;
    paintPicture(painter, inner, pictureBottom(inner, dynamic_cast<QMediaBlockChunk *>(clip)), clip);
}

// Cell relative to the inner rectangle; -1 in the layout means automatic. A top of -1 is passed
// through for paintPicture to resolve, and the height is still right because the bottom is counted
// from it.
QRect QTrackBlockDelegate::thumbnailCellRect(int available) const
{
    const QRect &t = m_layout.thumbRect;
    const int l = t.left();
    const int top = t.top();
    const int w = t.width();
    const int h = t.height();
    const int x = l == -1 ? 8 : l;
    int height;
    if (h == -1) {
        // Leaves 6 rows free up to a height of 50: 40 rows give 34, 55 give 49, 56 give 50. Fewer
        // than 6 rows give a negative height, for which thumbnailImage returns no picture.
        height = available <= 0 ? 0 : (available <= 55 ? available - 6 : 50);
    } else {
        height = h;
        // The left offset also serves as the margin above and below: with offset 8 and height 50,
        // 60 rows are fewer than 66, so the cell becomes 44 high.
        const int m = l == -1 ? 1 : l;
        if (available > 0 && available < 2 * m + h)
            height = available - 2 * m;
    }
    // Width follows the aspect ratio, rounded down: at 16 to 9 a height of 34 gives 60.
    const int width = w == -1 ? int(height * m_layout.thumbAspectWidth / m_layout.thumbAspectHeight) : w;
    return inclusive(x, top, x + width - 1, top + height - 1);
}

QImage QTrackBlockDelegate::thumbnailImage(int width, int height, QTLMediaChunk *clip)
{
    if (!clip || width <= 0 || height <= 0)
        return QImage();
    const QImage source = clip->thumbnail();
    if (source.isNull())
        return QImage();
    const int *m = m_layout.thumbMargins;
    CacheKey key;
    // Everything drawThumbnail reads must be in this key, or a changed setting would keep showing
    // the old picture. The source's cacheKey changes with its pixels, so a new thumbnail gets a
    // new entry.
    const qint64 values[] = {source.cacheKey(), width, height, m_thumbnailMode, m[0], m[1], m[2], m[3],
                             qint64(m_layout.thumbBackground.rgba())};
    std::copy(std::begin(values), std::end(values), key.v);
    auto it = m_thumbCache.images.constFind(key);
    if (it != m_thumbCache.images.constEnd())
        return *it;
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        drawThumbnail(&painter, inclusive(0, 0, width - 1, height - 1), clip);
    }
    // The same pixels in the form the screen takes without converting each
    // paint: premultiplied, or without alpha where every pixel is opaque.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (isOpaque(image))
        image = image.convertToFormat(QImage::Format_RGB32);
    m_thumbCache.keep(key, image);
    return image;
}

bool QTrackBlockDelegate::drawThumbnail(QPainter *painter, const QRect &rect, QTLMediaChunk *clip)
{
    if (!clip || clip->linkedSourceChunk())
        return false;
    const QImage image = clip->thumbnail();
    if (image.isNull())
        return false;
    painter->fillRect(rect, Qt::black);
    const int *m = m_layout.thumbMargins;
    // Margins are added on all four sides, so an inset needs negative right and bottom values,
    // such as 2, 2, -2, -2. The black fill stays visible around the area.
    const QRect area = inclusive(rect.left() + m[0], rect.top() + m[1], rect.right() + m[2], rect.bottom() + m[3]);
    painter->fillRect(area, m_layout.thumbBackground);
    const int iw = image.width();
    const int ih = image.height();
    const int W = area.width();
    const int H = area.height();
    // Mode 0 draws unscaled from the top left, 1 stretches to the area, 2 fits the whole image
    // centred with its proportions, and 3 fills the area by cropping. Other values leave just the
    // background.
    switch (m_thumbnailMode) {
    case 0:
        painter->drawImage(area.topLeft(), image);
        break;
    case 1:
        drawImagePart(painter, area, image.rect(), &image);
        break;
    case 2: {
        const QImage scaled = image.scaled(W, H, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter->drawImage(QPoint(area.left() + (W - scaled.width()) / 2, area.top() + (H - scaled.height()) / 2),
                           scaled);
        break;
    }
    case 3:
        if (W > 0 && H > 0) {
            QRect source;
            // Compares proportions without division, in 64 bits so that the products do not
            // overflow. A 1920 x 1080 image in a 50 x 50 area keeps 1080 columns, starting at
            // (1920 - 1080) / 2 = 420.
            if (qint64(ih) * W > qint64(iw) * H) {
                const int cropH = int(qint64(iw) * H / W);
                source = QRect(0, (ih - cropH) / 2, iw, cropH);
            } else {
                const int cropW = int(qint64(W) * ih / H);
                source = QRect((iw - cropW) / 2, 0, cropW, ih);
            }
            drawImagePart(painter, area, source, &image);
        }
        break;
    default:
        break;
    }
    return true;
}

// Returns false only without a clip or without room. True does not mean that something was drawn:
// a name that elides to nothing returns true as well.
bool QTrackBlockDelegate::paintName(QPainter *painter, const QRect &rect, QTLMediaChunk *clip)
{
    if (!clip)
        return false;
    int left = rect.left() + 8;
    int top = rect.top();
    int right = rect.right() - 3;
    int bottom = rect.bottom();
    // The paddings of 8 and 3 take 11 pixels: a rectangle 100 wide leaves 89 for the text.
    const int available = right - left + 1;
    if (available < 0)
        return false;
    const QFont f = font();
    // The text tables do not have the font in their keys, so all of them are dropped when it
    // changes. A negative minimum width forces the measuring as well.
    if (m_elidedMinWidth < 0 || !(f == m_measuredFont)) {
        m_measuredFont = f;
        m_textWidths.clear();
        m_elidedTexts.clear();
        m_staticTexts.clear();
        const QFontMetrics measure(f);
        m_fontHeight = measure.height();
        // Below this width a name that does not fit whole elides to nothing: not even the ellipsis fits.
        const QString probe(64, QLatin1Char('M'));
        const int probeWidth = measure.horizontalAdvance(probe);
        m_elidedMinWidth = 0;
        while (m_elidedMinWidth < probeWidth && measure.elidedText(probe, Qt::ElideRight, m_elidedMinWidth).isEmpty())
            ++m_elidedMinWidth;
    }
    const int rectHeight = bottom - top + 1;
    // Text taller than the rectangle is centred over it instead of being pushed down: a 14 px font
    // in 8 rows starts 3 rows higher.
    if (m_fontHeight > rectHeight) {
        top -= (m_fontHeight - rectHeight) / 2;
        bottom = top + m_fontHeight - 1;
    }
    // The name's bytes key its measure: a narrow clip, as most are when a long project is fitted into the window,
    // then shows nothing without the name being decoded or the font measured.
    const QByteArray raw = clip->name();
    const int textWidth = nameWidth(f, raw);
    // The group mark and label only use space that the full name leaves over, and need more than 5
    // px of it.
    const bool groupShown = textWidth < available && clip->groupIndex() != -1 && available - textWidth > 5;
    // The measure is rounded: one pixel over the room is over it unrounded too.
    if (!groupShown && textWidth > available && available < m_elidedMinWidth)
        return true;
    const QFontMetrics fm(f);
    const QString name = QString::fromUtf8(raw.constData(), raw.size());
    const QString shown = elided(fm, name, available);
    // Shows neither: the painter state is left alone.
    if (!groupShown && shown.isEmpty())
        return true;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor colour = m_control ? m_control->textColor(clip) : m_palette.color(QPalette::Active, QPalette::WindowText);
    painter->setPen(colour);
    painter->setFont(f);
    const int height = bottom - top + 1;
    if (groupShown) {
        // 5 px go before the mark and 5 after it. With 89 px available, a 40 px name and a 16 px
        // mark, 49 are free, 26 are used and 23 remain for the label. A mark that does not fit is
        // cut at the right.
        const int free = available - textWidth;
        int used = 5;
        const QImage &mark = m_layout.groupMark;
        if (!mark.isNull() && mark.width() > 0) {
            const int iw = mark.width();
            const int drawn = free < iw + 5 ? free - 5 : iw;
            const QRect target(left + textWidth + 5, top + (height - mark.height()) / 2 + 1, drawn, mark.height());
            drawImagePart(painter, target, QRect(0, 0, drawn, mark.height()), &mark);
            used = iw + 10;
        }
        if (free > used) {
            // The index counts from 0, the label from 1.
            const QString label = QStringLiteral("%1%2").arg(tr("group")).arg(clip->groupIndex() + 1);
            const QRect labelRect = inclusive(left + textWidth + used, top, left + textWidth + free - 1, bottom);
            painter->drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, elided(fm, label, free - used));
        }
    }
    const QRect textRect = inclusive(left, top, right, bottom);
    if (shown.isEmpty()) {
        // nothing to draw
    } else if (m_layout.nameOutline) {
        QPainterPath path;
        path.addText(QPointF(left, top + (height - fm.height()) / 2 + fm.ascent()), f, shown);
        // The stroke is centred on the glyph edge, so it goes first: the fill then covers its
        // inner half and leaves a dark rim outside.
        painter->strokePath(path, QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->fillPath(path, colour);
    } else {
        const QStaticText &text = staticText(shown);
        // Static text is placed by its top left corner and has no vertical alignment, so it is
        // centred by its own measured height.
        const int y = textRect.top() + (textRect.height() - qRound(text.size().height())) / 2;
        painter->drawStaticText(QPoint(left, y), text);
    }
    painter->restore();
    return true;
}

// Keyed by the raw bytes, so a known name needs no decoding. The font is not in the key: callers
// must pass the one paintName last measured with.
int QTrackBlockDelegate::nameWidth(const QFont &font, const QByteArray &utf8)
{
    auto it = m_textWidths.constFind(utf8);
    if (it != m_textWidths.constEnd())
        return *it;
    if (m_textWidths.size() >= kTextCacheLimit)
        m_textWidths.clear();
    const QFontMetrics fm(font);
    return *m_textWidths.insert(utf8, fm.horizontalAdvance(QString::fromUtf8(utf8.constData(), utf8.size())));
}

// The key holds the width because the same name is cut differently in clips of different width. A
// full table is cleared as a whole.
QString QTrackBlockDelegate::elided(const QFontMetrics &fm, const QString &text, int width)
{
    const QPair<QString, int> key(text, width);
    auto it = m_elidedTexts.constFind(key);
    if (it != m_elidedTexts.constEnd())
        return *it;
    if (m_elidedTexts.size() >= kTextCacheLimit)
        m_elidedTexts.clear();
    return *m_elidedTexts.insert(key, fm.elidedText(text, Qt::ElideRight, width));
}

// The reference points into the table, and a later call may clear it, so use it before asking for
// another text.
const QStaticText &QTrackBlockDelegate::staticText(const QString &text)
{
    auto it = m_staticTexts.find(text);
    if (it != m_staticTexts.end())
        return *it;
    if (m_staticTexts.size() >= kTextCacheLimit)
        m_staticTexts.clear();
    QStaticText prepared(text);
    // Without this, Qt could take a name containing tags for rich text and hide them.
    prepared.setTextFormat(Qt::PlainText);
    prepared.setPerformanceHint(QStaticText::AggressiveCaching);
    // Laid out ahead for the measured font; the painter must have the same font set, or the layout
    // is done again when drawing.
    prepared.prepare(QTransform(), m_measuredFont);
    return *m_staticTexts.insert(text, prepared);
}

// Later rules win: a linked chunk overrides the selection colour, and the highlighted group
// overrides both the plain and the linked colour, but not on a selected clip. A highlight group of
// -1 means none.
QColor QTrackBlockDelegate::baseFrameColor(QTLMediaChunk *clip) const
{
    QColor colour = m_palette.color(isSelected(clip) ? QPalette::Active : QPalette::Inactive, QPalette::Link);
    if (clip && clip->linkedChunk())
        colour = m_palette.color(QPalette::Disabled, QPalette::Link);
    if (clip && m_highlightGroup != -1 && clip->groupIndex() == m_highlightGroup && !isSelected(clip))
        colour = m_palette.color(QPalette::Inactive, QPalette::LinkVisited);
    return colour;
}

void QTrackBlockDelegate::paintFrame(QPainter *painter, const QRect &rect, const QTLBlockDrawStyle &style,
                                     QTLMediaChunk *clip)
{
    QColor colour = m_control ? m_control->frameColor(clip) : baseFrameColor(clip);
    int width = isSelected(clip) ? style.selectedBorderWidth : style.borderWidth;
    // Called before the radius and the cache keys are worked out, so that any change to colour or
    // width goes into them.
    if (m_motionDelegate)
        m_motionDelegate->dragHighlight(colour, width, clip);
    const int radius = bandRadius(style.cornerRadius, rect.width());
    // A clip far wider than any screen (a file may give it days at a fine zoom) is drawn straight from the nine
    // parts: a picture of its whole width would take gigabytes.
    if (rect.width() > kFrameCacheWidth) {
        const QImage badge = badgeImage(radius, width, colour, style.rowColor);
        drawImageNinePatch(painter, rect, &badge, true);
        return;
    }
    // The border of a clip of this size, composed once from the badge's nine parts.
    CacheKey key;
    // Holds no clip identity: clips of the same size and look share one picture. Anything new that
    // affects the border must be added here.
    const qint64 values[] = {rect.width(), rect.height(), radius, width, qint64(colour.rgba()),
                             qint64(style.rowColor.rgba())};
    std::copy(std::begin(values), std::end(values), key.v);
    auto it = m_frameCache.images.constFind(key);
    if (it != m_frameCache.images.constEnd()) {
        painter->drawImage(rect.topLeft(), *it);
        return;
    }
    const QImage badge = badgeImage(radius, width, colour, style.rowColor);
    QImage frame(rect.size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    {
        QPainter p(&frame);
        drawImageNinePatch(&p, frame.rect(), &badge, true);
    }
    m_frameCache.keep(key, frame);
    painter->drawImage(rect.topLeft(), frame);
}

QImage QTrackBlockDelegate::badgeImage(int radius, int width, const QColor &colour, const QColor &rowColor)
{
    CacheKey key;
    const qint64 values[] = {radius, width, qint64(colour.rgba()), qint64(rowColor.rgba())};
    std::copy(std::begin(values), std::end(values), key.v);
    auto it = m_badgeCache.images.constFind(key);
    if (it != m_badgeCache.images.constEnd())
        return *it;
    // A 20 x 20 tile for the nine-part drawing. Its middle is transparent so that the clip's
    // content shows through, while the corners outside the rounding take the row colour and hide
    // the clip's square corners.
    const QImage image = makeBadgeImage(inclusive(0, 0, 19, 19), radius, width, colour, rowColor, Qt::transparent, false);
    m_badgeCache.keep(key, image);
    return image;
}

void QTrackBlockDelegate::paintAppendMark(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QTLBlockDrawStyle &, QTLMediaChunk *clip)
{
    QTLTimelineInfo *info = timelineInfo();
    if (!clip || clip->trimRightAppend() == 0 || !info)
        return;
    const int v = info->scrollBar() ? info->scrollBar()->value() : 0;
    // The line stands where the appended part begins: with start 1000, duration 500 and 100
    // appended, at time 1400. The scroll value turns the timeline position into one in the view.
    const int x = info->timeToPos(clip->startTime() + clip->duration() - clip->trimRightAppend()) - v;
    painter->save();
    painter->setPen(QPen(m_palette.color(QPalette::Active, QPalette::LinkVisited), 1, Qt::DotLine, Qt::SquareCap,
                         Qt::BevelJoin));
    painter->drawLine(x, option.rect.top(), x, option.rect.bottom());
    painter->restore();
}

bool QTrackBlockDelegate::paintReverseMark(QPainter *painter, const QRect &inner, QTLMediaChunk *clip)
{
    const QImage &mark = m_layout.reverseMark;
    if (mark.isNull() || !clip || !clip->getBool(GMTL_MEDIA_REVERSE_KEY))
        return false;
    int y = m_layout.reverseMarkY;
    // Centres the mark in the speed strip: a strip of 20 and a mark of 12 give 4.
    if (y == -1 && m_speedRateDelegate)
        y = (m_speedRateDelegate->barHeight() - mark.height()) / 2;
    // Reached without a speed painter, or when the centring itself comes to -1: the mark then
    // starts at the top.
    if (y == -1)
        y = 0;
    const QRect target(inner.left() + m_layout.reverseMarkX, inner.top() + y, mark.width(), mark.height());
    return drawClipped(painter, target, inner, mark);
}

// Without an icon the size is negative, so callers must test width and height before using the
// position.
QRect QTrackBlockDelegate::kindIconRect(const QRect &inner, QTLMediaChunk *clip)
{
    if (!m_control || !clip)
        return QRect(0, 0, -1, -1);
    const QImage *icon = m_control->kindIcon(clip);
    if (!icon || icon->isNull())
        return QRect(0, 0, -1, -1);
    // As with the name, an icon of a clip that starts left of the view is held at the view's edge,
    // and the layout offset is added after that.
    int x = inner.left();
    if (m_layout.keepLeftVisible && x < 0)
        x = 0;
    x += m_layout.kindIconX;
    int y = m_layout.kindIconY;
    // Replaces the layout's y instead of adding to it, so the icon sits directly below the strip
    // where the speed or the reverse mark is shown.
    if (m_speedRateDelegate && (clip->getBool(GMTL_MEDIA_REVERSE_KEY) || hasSpeedBar(clip)))
        y = m_speedRateDelegate->barHeight();
    return QRect(x, inner.top() + y, icon->width(), icon->height());
}

// True only if part of the icon lies inside the inner rectangle; paintContent then moves the name
// beside it.
bool QTrackBlockDelegate::paintKindIcon(QPainter *painter, const QRect &inner, QTLMediaChunk *clip)
{
    if (!m_control)
        return false;
    const QImage *icon = m_control->kindIcon(clip);
    if (!icon || icon->isNull())
        return false;
    return drawClipped(painter, kindIconRect(inner, clip), inner, *icon);
}

// Tests the pointer only: a control that returns a pointer to a null image still gets the icon
// layout, though nothing is drawn for it.
bool QTrackBlockDelegate::hasKindIcon(QTLMediaChunk *clip) { return m_control && m_control->kindIcon(clip); }

// Hashes every slot of the key, also those a caller does not fill, so unused slots must hold the
// same value in equal keys.
uint qHash(const QTrackBlockDelegate::CacheKey &key, uint seed) { return qHashBits(key.v, sizeof key.v, seed); }

// Draws at the rectangle's own coordinates into an image that begins at 0,0, so the rectangle is
// expected to start there. The corners are painted after the border, and so cover whatever of it
// reaches past the rounding.
QImage makeBadgeImage(const QRect &rect, int radius, int penWidth, const QColor &penColor, const QColor &outsideColor,
                      const QColor &fillColor, bool clearOutside)
{
    QImage image(rect.width(), rect.height(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen runs inside the image: centred on the image edge half of it
    // would fall outside and a 1 px border would show at half strength.
    const double inset = penWidth / 2.0;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect.left(), rect.top(), rect.width(), rect.height()).adjusted(inset, inset, -inset, -inset),
                         radius, radius);
    painter.setPen(QPen(penColor, penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(fillColor);
    painter.drawPath(shape);
    QPainterPath corners;
    // With the odd-even rule the area inside both shapes cancels out, leaving just the four corner
    // pieces between the square and the rounding.
    corners.setFillRule(Qt::OddEvenFill);
    corners.addRect(QRectF(rect.left(), rect.top(), rect.width(), rect.height()));
    corners.addRoundedRect(QRectF(rect.left(), rect.top(), rect.width(), rect.height()), radius, radius);
    painter.setPen(Qt::NoPen);
    painter.fillPath(corners, outsideColor);
    if (clearOutside) {
        // Clear mode erases the pixels whatever the brush: normal blending of a transparent colour
        // would change nothing. The corners then end up transparent instead of in the outside
        // colour.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillPath(corners, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    return image;
}
