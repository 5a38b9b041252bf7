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

// Draws the motion button of a clip.
// Only the calls the clip painter makes are declared here; the painter itself
// comes with the clip item painters, until then the clip painter holds none.
class QTLMotionDelegate : public QTLBasePrivateCommonApi
{
public:
    using QTLBasePrivateCommonApi::QTLBasePrivateCommonApi;
    virtual void paintClipMotions(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QTLBlockDrawStyle &style, QTLMediaChunk *clip) = 0;
    // May replace the border colour and width of a clip under a motion drag.
    virtual void dragHighlight(QColor &colour, int &width, QTLMediaChunk *clip) = 0;
};
