#pragma once

#include "timeline/view/QTLBasePrivateCommonApi.h"

#include <QImage>
#include <QObject>
#include <QRect>

class QPainter;
class QStyleOptionViewItem;
class QTLMediaChunk;
struct QTimeSignInfo;
struct QTLBlockDrawStyle;

// Draws the markers that belong to a clip: one frame of the marker strip per
// marker, centred on the marker's time and hanging just below the top of the
// clip block, cut at the block's edges. A pressed marker shows the strip's
// second frame. The clip-marker editor hit-tests with the same box.
class QTLMediaSignDelegate : public QObject, public QTLBasePrivateCommonApi
{
    Q_OBJECT
public:
    explicit QTLMediaSignDelegate(QObject *parent = nullptr);
    ~QTLMediaSignDelegate() override;

    virtual void drawMediaSigns(QPainter *painter, const QStyleOptionViewItem &option, const QTLBlockDrawStyle &style,
                                QTLMediaChunk *clip);

    // A file that does not load keeps the current strip.
    void setSignImage(const QString &path);
    int signYOffset() const;
    int signWidth() const;
    int signHeight() const;
    // The marker's box in viewport coordinates, not yet cut to the block.
    QRect signBox(const QRect &blockRect, QTLMediaChunk *clip, const QTimeSignInfo *sign) const;

private:
    struct Private;
    Private *d;
};
