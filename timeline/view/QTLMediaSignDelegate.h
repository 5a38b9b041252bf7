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

// Draws the markers of a clip.
// Only the calls the clip painter makes are declared here; the painter itself
// comes with the clip item painters, until then the clip painter holds none.
class QTLMediaSignDelegate : public QTLBasePrivateCommonApi
{
public:
    using QTLBasePrivateCommonApi::QTLBasePrivateCommonApi;
    virtual void drawMediaSigns(QPainter *painter, const QStyleOptionViewItem &option, const QTLBlockDrawStyle &style,
                                QTLMediaChunk *clip) = 0;
};
