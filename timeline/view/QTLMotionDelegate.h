#pragma once

#include "timeline/view/QTLBasePrivateCommonApi.h"
#include "widgets/QWriteCount.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QStyle>

class QGMStyleButton;
class QPainter;
class QStyleOptionViewItem;
class QTLMediaChunk;
struct QTLBlockDrawStyle;

// Where the motion button sits inside a clip: x from the clip's left edge;
// y from its top, -1 for centred, or with alignBottom y pixels above its bottom.
struct QTLMotionButtonPlacement
{
    int x = 5;
    int y = -1;
    bool alignBottom = false;
};

// Draws the motion button (with the motion count) on every clip that shows
// motions, and tells the clip painter how to outline clips while a motion is
// dragged from the library (the base's flag): clips that take its kind blue,
// the clip under the pointer green. The motion editor hit-tests buttonRect.
class QTLMotionDelegate : public QObject, public QTLBasePrivateCommonApi
{
    Q_OBJECT
public:
    explicit QTLMotionDelegate(QObject *parent = nullptr);
    ~QTLMotionDelegate() override;

    virtual void paintClipMotions(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QTLBlockDrawStyle &style, QTLMediaChunk *clip);
    virtual bool paintButtonBackground(QPainter *painter, int x1, int y1, int x2, int y2, QTLMediaChunk *clip);
    virtual bool paintMotionCount(QPainter *painter, int x1, int y1, int x2, int y2, QTLMediaChunk *clip);

    // A file that does not exist keeps the current look.
    void setButtonImageFile(const QString &path);
    void setShowCount(int show);
    int showCount() const { return m_showCount; }
    QTLMotionButtonPlacement buttonPlacement() const { return m_placement; }
    void setButtonPlacement(const QTLMotionButtonPlacement &placement) { modelwrites::note(); m_placement = placement; }
    void setDragKind(int kind) { modelwrites::note(); m_dragKind = kind; }
    int dragKind() const { return m_dragKind; }
    void setHoverClip(QTLMediaChunk *clip) { modelwrites::note(); m_hoverClip = clip; }
    QTLMediaChunk *hoverClip() const { return m_hoverClip; }
    void setHotClip(QTLMediaChunk *clip) { modelwrites::note(); m_hotClip = clip; }
    QTLMediaChunk *hotClip() const { return m_hotClip; }

    // The button's size placed at the placement's offsets.
    QRect buttonSize() const;
    // The button inside a block rectangle, cut at the block's right edge.
    QRect buttonRect(const QRect &blockRect) const;
    // May replace the border colour and width of a clip under a motion drag.
    void dragHighlight(QColor &colour, int &width, QTLMediaChunk *clip);

    void setFont(const QFont &font) override;
    void setPalette(const QPalette &palette) override;

private:
    QImage buttonImage(QTLMediaChunk *clip, int count, QStyle::State state);

    QTLMediaChunk *m_hoverClip = nullptr;
    QTLMediaChunk *m_hotClip = nullptr;
    int m_dragKind = 0;
    QGMStyleButton *m_button;
    int m_showCount = 1;
    QTLMotionButtonPlacement m_placement;
    // Rendered buttons by state and count: the button's look depends on
    // nothing else, and the cache is emptied whenever the look changes.
    QHash<qint64, QImage> m_buttons;
};
