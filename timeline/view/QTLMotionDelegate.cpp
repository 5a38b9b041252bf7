/*
 * Draws the motion button on clips that show motions and chooses the outline for clips under a
 * motion drag. paintClipMotions gets the picture from buttonImage, which renders it once per
 * motion count and mouse state, and then cuts it at the clip's edge. On a miss, buttonImage paints
 * background, button and count in that order, and the first two may be covered by what follows.
 * The setters that change the look empty that cache, since old pictures would otherwise stay on
 * screen.
 */
#include "timeline/view/QTLMotionDelegate.h"

#include "widgets/QWriteCount.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLMotionController.h"
#include "widgets/QGMStyleButton.h"
#include "timeline/view/ViewGeometry.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>

namespace {

// buttonImage empties the whole cache once it holds this many pictures, so it needs no record of
// their age.
const int kButtonCacheLimit = 512;

using timelineview::inclusive;

// Four 20 x 20 grey squares, more opaque from state to state.
QImage defaultButtonImage()
{
    QImage image(80, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(QColor(45, 41, 48, 180), 1));
    const int alpha[] = {150, 180, 230, 230};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(QColor(153, 162, 165, alpha[i]));
        // With the one-pixel pen a 19 x 19 rectangle covers 20 x 20 pixels, so square 1 fills
        // columns 20 to 39 and does not run into its neighbours.
        p.drawRect(i * 20, 0, 19, 19);
    }
    return image;
}

// The clip's motion holder when the clip shows the motion button.
QTLMotionController *shownMotions(QTLMediaChunk *item)
{
    // The cast also yields null for a null item, so callers may pass any clip or none.
    auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
    if (!clip)
        return nullptr;
    QTLMotionController *motions = clip->motionController();
    return motions->isSupported() && motions->hasVisibleMotions() ? motions : nullptr;
}

} // namespace

QTLMotionDelegate::QTLMotionDelegate(QObject *parent)
    : QObject(parent), QTLBasePrivateCommonApi(QStringLiteral("QTLMotionDelegate")), m_button(new QGMStyleButton)
{
    setObjectName(painterName());
    // Starts from the base's palette and changes three roles: Window and Highlight colour the drag
    // outline, WindowText the count.
    QPalette pal = palette();
    pal.setColor(QPalette::Active, QPalette::Window, QColor(67, 155, 238));
    pal.setColor(QPalette::Active, QPalette::Highlight, QColor(21, 182, 116));
    pal.setColor(QPalette::Active, QPalette::WindowText, QColor(100, 255, 100));
    setPalette(pal);
    const QImage image = defaultButtonImage();
    m_button->setStateImages(image, image, false);
}

QTLMotionDelegate::~QTLMotionDelegate() { delete m_button; }

void QTLMotionDelegate::setFont(const QFont &font)
{
    modelwrites::note();
    QTLBasePrivateCommonApi::setFont(font);
    // The count is drawn into the cached pictures with the old font, so they must be rendered
    // again.
    m_buttons.clear();
}

void QTLMotionDelegate::setPalette(const QPalette &palette)
{
    modelwrites::note();
    QTLBasePrivateCommonApi::setPalette(palette);
    m_buttons.clear();
}

void QTLMotionDelegate::setShowCount(int show)
{
    modelwrites::note();
    m_showCount = show;
    m_buttons.clear();
}

void QTLMotionDelegate::setButtonImageFile(const QString &path)
{
    modelwrites::note();
    if (!QFile::exists(path))
        return;
    // The cache is dropped only when the button reports that it took the files.
    if (m_button->setStateImageFiles(path, path, false))
        m_buttons.clear();
}

QRect QTLMotionDelegate::buttonSize() const
{
    // The fallback of 20 x 20 matches one square of the default image.
    const int w = m_button ? m_button->width() : 20;
    const int h = m_button ? m_button->height() : 20;
    // The corners are inclusive, hence the -1: x 5 and width 20 give columns 5 to 24.
    return inclusive(m_placement.x, m_placement.y, m_placement.x + w - 1, m_placement.y + h - 1);
}

QRect QTLMotionDelegate::buttonRect(const QRect &block) const
{
    const QRect size = buttonSize();
    const int w = size.width();
    const int h = size.height();
    int offset = m_placement.y;
    // -1 is tested first and so wins over alignBottom. bottom() - top() is the height less one: a
    // block 60 high with a button of 20 gives (59 - 20 + 1) / 2 = 20. With alignBottom and y 5 the
    // offset is 59 - 24 = 35, so the button fills rows 35 to 54 and leaves five below.
    if (m_placement.y == -1)
        offset = (block.bottom() - block.top() - h + 1) / 2;
    else if (m_placement.alignBottom)
        offset = block.bottom() - block.top() - (m_placement.y + h - 1);
    const int x1 = block.left() + m_placement.x;
    const int y1 = block.top() + offset;
    return inclusive(x1, y1, x1 + qMin(w, block.right() - x1) - 1, y1 + h - 1);
}

void QTLMotionDelegate::paintClipMotions(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QTLBlockDrawStyle &, QTLMediaChunk *clip)
{
    QTLMotionController *motions = shownMotions(clip);
    if (!motions)
        return;
    const QRect r = option.rect;
    const QRect button = buttonRect(r);
    QStyle::State state = QStyle::State_Enabled;
    // Only the hot clip takes its indicator state; the others are drawn as plain enabled buttons.
    if (clip == m_hotClip) {
        if (motions->indicatorState() == 1)
            state |= QStyle::State_MouseOver;
        else if (motions->indicatorState() == 2)
            state |= QStyle::State_Sunken;
    }
    const QImage image = buttonImage(clip, motions->motionCount(), state);
    // Cut at the clip's right edge.
    const int x = r.left() + m_placement.x;
    // A clip from 0 to 14 with the button at x 5 shows 14 + 1 - 5 = 10 columns; one that ends
    // before the button shows none.
    const int visible = qMin(image.width(), r.right() + 1 - x);
    if (visible <= 0)
        return;
    painter->drawImage(QPoint(x, button.top()), image, QRect(0, 0, visible, image.height()));
}

QImage QTLMotionDelegate::buttonImage(QTLMediaChunk *clip, int count, QStyle::State state)
{
    // The state sits in the bits below the count: 3 motions give 24, hovered 25, pressed 26. The
    // clip is not part of the key, so clips with equal counts share a picture, and overrides of
    // the two paint hooks may draw only what follows from count and state.
    const qint64 key = qint64(count) * 8 + ((state & QStyle::State_MouseOver) ? 1 : 0)
                       + ((state & QStyle::State_Sunken) ? 2 : 0);
    auto it = m_buttons.constFind(key);
    if (it != m_buttons.constEnd())
        return *it;
    const QRect size = buttonSize();
    QImage image(size.width(), size.height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is stored and returned.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        paintButtonBackground(&p, 0, 0, image.width() - 1, image.height() - 1, clip);
        m_button->useSecondImage(false);
        QStyleOptionButton option;
        option.rect = QRect(QPoint(0, 0), m_button->size());
        option.state = state;
        option.text = m_button->text();
        option.iconSize = QSize(19, 17);
        m_button->style()->drawControl(QStyle::CE_PushButton, &option, &p, m_button);
        if (m_showCount != 0)
            paintMotionCount(&p, 0, 0, image.width() - 1, image.height() - 1, clip);
    }
    if (m_buttons.size() >= kButtonCacheLimit)
        m_buttons.clear();
    m_buttons.insert(key, image);
    return image;
}

// Draws nothing by default. buttonImage ignores the result and calls this before the button
// itself, so an override paints beneath it.
bool QTLMotionDelegate::paintButtonBackground(QPainter *, int, int, int, int, QTLMediaChunk *) { return false; }

bool QTLMotionDelegate::paintMotionCount(QPainter *painter, int x1, int y1, int x2, int y2, QTLMediaChunk *item)
{
    auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
    // Reads the count from the clip again; it has to equal the count in the cache key, which holds
    // because paintClipMotions passes the same clip's motionCount.
    const int count = clip ? clip->motionController()->motionCount() : 0;
    const QRect rect = inclusive(x1, y1, x2, y2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(font());
    const QString text = QFontMetrics(font()).elidedText(QStringLiteral("f%1").arg(count), Qt::ElideRight,
                                                         rect.width());
    painter->setPen(palette().color(QPalette::Active, QPalette::WindowText));
    painter->drawText(rect, Qt::AlignCenter, text);
    painter->restore();
    return true;
}

void QTLMotionDelegate::dragHighlight(QColor &colour, int &width, QTLMediaChunk *item)
{
    auto *clip = dynamic_cast<QMediaBlockChunk *>(item);
    // On each early return colour and width keep the values the caller put in.
    if (!flag() || !clip)
        return;
    QTLMotionController *motions = clip->motionController();
    if (!motions->isSupported() || !motions->containsKind(m_dragKind) || !isTrackEditable(clip->ownerTrack()))
        return;
    colour = palette().color(QPalette::Active, clip == m_hoverClip ? QPalette::Highlight : QPalette::Window);
    width = 4;
}
