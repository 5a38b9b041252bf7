#pragma once

#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/view/QTLBasePrivateCommonApi.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPair>
#include <QRect>

class QFontMetrics;
class QGMStyleButton;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class QTLMediaChunk;

// Draws the speed strip of a clip whose speed was changed: a band along the
// top of the clip with one rectangle per speed segment, separators between
// them and the segment's rate in its middle, and outlines the selected
// segment. The speed editor hit-tests with the same geometry.
class QTLSpeedRateDelegate : public QObject, public QTLBasePrivateCommonApi
{
    Q_OBJECT
public:
    explicit QTLSpeedRateDelegate(QObject *parent = nullptr);
    ~QTLSpeedRateDelegate() override;

    virtual void drawSpeedSegments(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                   QTLMediaChunk *clip);
    virtual void drawSelectedSegment(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index, QTLMediaChunk *clip);
    virtual void drawSegmentLabel(QPainter *painter, const QRect &segmentRect, const QTLSpeedSegment &segment);

    int barHeight() const { return m_barHeight; }
    // The strip of a block: its left, top and right, barHeight rows high.
    QRect speedBarRect(const QRect &blockRect) const;
    // "Freeze Frame" without source, else "Fast", "Normal" or "Slow" with the rate.
    static QString speedLabel(qint64 sourceLength, qint64 length);
    // The drawn rectangle of the segment holding the list position; null when
    // there is none or it lies outside the clip's window.
    QRect segmentRect(QTLMediaChunk *clip, const QRect &stripRect, qint64 position);
    QRect labelRect(const QRect &segmentRect, const QTLSpeedSegment &segment);
    QRect iconRect(const QRect &labelBox) const;
    void setIconFile(const QString &path);

private:
    // Screen columns of the visible part of list span [a, b) of the clip, false when it is outside the window.
    bool visibleSpan(QTLMediaChunk *clip, qint64 a, qint64 b, int &x1, int &x2) const;
    QRect spanRect(int x1, int x2, int top) const;
    int scrollValue() const;
    int textWidth(const QFontMetrics &fm, const QString &text);

    int m_barHeight = 20;
    QGMStyleButton *m_iconButton = nullptr;
    QImage m_icon;
    // Text measures are what the strip costs most; kept per font.
    QFont m_measuredFont;
    QHash<QString, int> m_textWidths;
    QHash<QPair<QString, int>, QString> m_elided;
};

// Whether a clip shows (and takes clicks on) a speed strip: it has speed data
// with a speed change.
bool hasSpeedBar(QTLMediaChunk *clip);
