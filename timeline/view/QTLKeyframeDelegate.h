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
class QTLAudioDelegate;

// Draws the keyframe marks of a clip and the drop mark of a keyframe drag.
// Only the calls the clip painter makes are declared here; the painter itself
// comes with the clip item painters, until then the clip painter holds none.
class QTLKeyframeDelegate : public QTLBasePrivateCommonApi
{
public:
    using QTLBasePrivateCommonApi::QTLBasePrivateCommonApi;
    virtual void setAudioDelegate(QTLAudioDelegate *delegate) = 0;
    virtual void paintKeyframes(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                QTLMediaChunk *clip) = 0;
    virtual void paintDropMark(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                               QTLMediaChunk *clip) = 0;
};
