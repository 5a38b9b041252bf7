#pragma once

#include "timeline/view/QTLBasePrivateCommonApi.h"
#include "timeline/view/QTLItemBand.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPair>
#include <QRect>

class QPainter;
class QStyleOptionViewItem;
class QTLMediaChunk;
class QTransitionBlockChunk;
struct QTLBlockDrawStyle;

// Draws the transitions on the track rows: per clip the halves it owns (or
// their whole bridge), the preview halves of a transition dragged from the
// library, each bridge's thumbnail, and while such a drag runs (the base's
// flag) a hint on every clip that can take a transition.
class QTLTransitionDelegate : public QObject, public QTLBasePrivateCommonApi
{
    Q_OBJECT
public:
    explicit QTLTransitionDelegate(QObject *parent = nullptr);
    ~QTLTransitionDelegate() override;

    virtual void paintClipTransitions(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QTLBlockDrawStyle &style, QTLMediaChunk *clip);
    virtual void paintTransitionHalf(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QTLBlockDrawStyle &style, QTransitionBlockChunk *half);
    virtual bool paintTransitionThumbnail(QPainter *painter, const QRect &band, const QTLBlockDrawStyle &style,
                                          QTransitionBlockChunk *half);
    virtual void paintTransitionBody(QPainter *painter, int x1, int y1, int x2, int y2,
                                     const QTLBlockDrawStyle &style, QTransitionBlockChunk *half);
    virtual void paintDropHint(QPainter *painter, int x1, int y1, int x2, int y2, const QTLBlockDrawStyle &style,
                               QTLMediaChunk *clip);

    // The height of a band; the transition editor hit-tests the same band.
    int bandHeight() const { return m_bandHeight; }

private:
    int m_bandHeight = 35;
    QTLItemBand m_band;
    // Thumbnails scaled to a band, by source and width.
    QHash<QPair<qint64, int>, QImage> m_thumbnails;
};
