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
class QTLSpeedRateDelegate;

// Draws the volume line, fades, handles and waveform of a clip with audio.
// Only the calls the clip painter makes are declared here; the painter itself
// comes with the clip item painters, until then the clip painter holds none.
class QTLAudioDelegate : public QTLBasePrivateCommonApi
{
public:
    using QTLBasePrivateCommonApi::QTLBasePrivateCommonApi;
    virtual void setSpeedRateDelegate(QTLSpeedRateDelegate *delegate) = 0;
    virtual QRect audioRect(const QRect &clipRect, QMediaBlockChunk *clip) = 0;
    virtual void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                       QMediaBlockChunk *clip) = 0;
    virtual void paintAudio(QPainter *painter, const QRect &clipRect, QMediaBlockChunk *clip) = 0;
    virtual bool drawWaveform(QPainter *painter, const QRect &clipRect, QMediaBlockChunk *clip) = 0;
};
