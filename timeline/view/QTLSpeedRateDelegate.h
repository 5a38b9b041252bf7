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

// Draws the speed segments of a clip in a strip at its top.
// Only the calls the clip painter makes are declared here; the painter itself
// comes with the clip item painters, until then the clip painter holds none.
class QTLSpeedRateDelegate : public QTLBasePrivateCommonApi
{
public:
    using QTLBasePrivateCommonApi::QTLBasePrivateCommonApi;
    virtual int barHeight() const = 0;
    virtual bool hasSpeedBar(QTLMediaChunk *clip) const = 0;
    virtual void drawSpeedSegments(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                   QTLMediaChunk *clip) = 0;
    virtual void drawSelectedSegment(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index, QTLMediaChunk *clip) = 0;
};
