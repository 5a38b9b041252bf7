#pragma once

#include <QHash>
#include "widgets/QWriteCount.h"
#include <QImage>
#include <QVector>
#include "timeline/view/QTLBasePrivateCommonApi.h"
#include "timeline/view/QTLItemBand.h"

#include <QObject>
#include <QRect>

class QEffectHeadTailChunk;
class QPainter;
class QStyleOptionViewItem;
class QTLMediaChunk;
struct QTLBlockDrawStyle;

// Draws the items an effect controller attaches to a clip: the opening item
// at its start, the closing item at its end and the two preview items of an
// effect dragged from the library. In resize mode the items of a selected
// clip are left out.
class QTLEffectDelegate : public QObject, public QTLBasePrivateCommonApi
{
    Q_OBJECT
public:
    explicit QTLEffectDelegate(QObject *parent = nullptr);
    ~QTLEffectDelegate() override;

    virtual void paintClipEffects(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QTLBlockDrawStyle &style, QTLMediaChunk *clip);
    virtual void paintEffectItem(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QTLBlockDrawStyle &style, QEffectHeadTailChunk *item);
    virtual void paintEffectBody(QPainter *painter, int x1, int y1, int x2, int y2, const QTLBlockDrawStyle &style,
                                 QEffectHeadTailChunk *item);

    void setResizeMode(bool on) { modelwrites::note(); m_resizeMode = on; }
    bool resizeMode() const { return m_resizeMode; }

protected:
    QTLEffectDelegate(QObject *parent, const QString &name);

private:
    // The resting opening and closing items of a clip drawn as one image.
    bool paintComposed(QPainter *painter, const QStyleOptionViewItem &option, const QTLBlockDrawStyle &style,
                       QEffectHeadTailChunk *head, QEffectHeadTailChunk *tail);

    bool m_resizeMode = false;
    QTLItemBand m_band;
    QHash<QVector<qint64>, QImage> m_composed;
    qint64 m_composedBytes = 0;
};

// The opening and closing item painter of a timeline: the effect painter
// with its colours, and the drop hint on the clips that take the effect
// being dragged.
class QTLHeadTailDelegate : public QTLEffectDelegate
{
    Q_OBJECT
public:
    explicit QTLHeadTailDelegate(QObject *parent = nullptr);
    ~QTLHeadTailDelegate() override;

    virtual void paintDropHint(QPainter *painter, int x1, int y1, int x2, int y2, const QTLBlockDrawStyle &style,
                               QTLMediaChunk *clip);

    // The media type of the effect being dragged, 0 without a drag.
    void setDragMediaType(int type) { modelwrites::note(); m_dragMediaType = type; }
    int dragMediaType() const { return m_dragMediaType; }

private:
    int m_dragMediaType = 0;
};
