#pragma once

#include "timeline/view/QTLBasePrivateCommonApi.h"
#include "widgets/QWriteCount.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <vector>

class QKeyframeChunk;
class QMediaBlockChunk;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class QTLAudioDelegate;
class QTLMediaChunk;

// Draws the keyframes of a clip as marks in a strip just above its audio
// area (at the bottom of clips without audio), links consecutive keyframes
// whose values differ, and draws the drop mark of a keyframe drag while the
// base's flag is set. The keyframe editor hit-tests with markWidth and
// keyframeStripRect.
class QTLKeyframeDelegate : public QObject, public QTLBasePrivateCommonApi
{
    Q_OBJECT
public:
    explicit QTLKeyframeDelegate(QObject *parent = nullptr);
    ~QTLKeyframeDelegate() override;

    virtual void paintKeyframes(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                QTLMediaChunk *clip);
    virtual void paintDropMark(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                               QTLMediaChunk *clip);

    void setAudioDelegate(QTLAudioDelegate *delegate) { modelwrites::note(); m_audioDelegate = delegate; }
    // A file that does not load keeps the current image.
    void setMarkImage(const QString &path);
    void setLinkImage(const QString &path);
    void setLinkMode(int mode) { modelwrites::note(); m_linkMode = mode; }
    int linkMode() const { return m_linkMode; }
    void setLinkMargins(int left, int top, int right, int bottom);
    int markWidth() const { return m_markImage.width() / 4; }
    QRect keyframeStripRect(const QRect &clipRect, QMediaBlockChunk *clip) const;

private:
    int keyframeX(qint64 timelineTime) const;

    QTLAudioDelegate *m_audioDelegate = nullptr;
    QImage m_markImage;
    // A clip's keyframes in time order, kept between clips: thousands are painted a frame.
    std::vector<QKeyframeChunk *> m_sorted;
    QImage m_linkImage;
    int m_linkMode = 0;
    int m_linkMargins[4] = {0, 3, 0, 3};
};
