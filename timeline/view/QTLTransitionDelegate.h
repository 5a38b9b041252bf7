#pragma once

#include "timeline/view/QTLBasePrivateCommonApi.h"

#include <QRect>

class QColor;
class QMediaBlockChunk;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class QTLMediaChunk;
struct QTLBlockDrawStyle;

// Draws the transition bands of a clip and the drop hints of transitions.
// Only the calls the clip painter makes are declared here; the painter itself
// comes with the clip item painters, until then the clip painter holds none.
class QTLTransitionDelegate : public QTLBasePrivateCommonApi
{
public:
    using QTLBasePrivateCommonApi::QTLBasePrivateCommonApi;
    virtual void paintClipTransitions(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QTLBlockDrawStyle &style, QTLMediaChunk *clip) = 0;
    virtual void paintDropHint(QPainter *painter, int x1, int y1, int x2, int y2, const QTLBlockDrawStyle &style,
                               QTLMediaChunk *clip) = 0;
};
