#pragma once

#include "widgets/QBaseIconListDelegate.h"
#include "widgets/QGMBaseStyleDelegate.h"

#include <QColor>
#include <QRect>

class QGMTMDataNode;
class QMouseEvent;

// Parts both library painters draw.
namespace QGMTMItemPaint {
// A thin bar: background, then from 1 px inside its left, top and bottom edges a filled part of
// progress x (width - 2) / 100 px, at least 1 px.
void drawProgressBar(QPainter *painter, const QRect &bar, double progress, const QColor &background,
                     const QColor &fill);
// The bar and the clickable seek zone above the bottom of an image area.
QRect progressBarRect(const QRect &area);
QRect seekZoneRect(const QRect &area);
// The square of side min(width, height) centred in the rectangle.
QRect centredSquare(const QRect &rect);
// The thumbnail a model hands over: an image as it is, a text as an image file.
QImage thumbnailOf(const QModelIndex &index);
} // namespace QGMTMItemPaint

// Painter of the thumbnail list's items: thumbnail or colour square, the running animation frame, download and
// audio-preview bars, the hover darkening and the selection frame; a press in the playing item's bar seeks.
class QGMTMTemplateDelegate : public QGMListControlStyleDelegate
{
    Q_OBJECT
public:
    explicit QGMTMTemplateDelegate(QObject *parent = nullptr);

    void setHoverOverlay(bool on) { m_hoverOverlay = on; }
    bool hoverOverlay() const { return m_hoverOverlay; }
    void setSelectionFrameColor(const QColor &color) { m_frameColor = color; }
    void setSelectionFrameWidth(int width) { m_frameWidth = width; }
    void setProgressColors(const QColor &background, const QColor &fill)
    {
        m_progressBackground = background;
        m_progressFill = fill;
    }

    virtual void drawDownloadProgress(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const;
    virtual void drawPlayingProgress(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const;
    virtual void drawAnimationFrame(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const;
    // True when the event was used up.
    virtual bool playerMouseEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);
    virtual void animationMouseEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);

    void drawImage(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawItemButtons(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The frame of an animation fitted into the image area, as it is drawn.
    static QRect animationFrameRect(const QSize &frame, const QRect &area);

private:
    QColor m_frameColor{255, 203, 45};
    int m_frameWidth = 2;
    bool m_hoverOverlay = false;
    QColor m_hoverOverlayColor{0, 0, 0, 160};
    QColor m_progressBackground{0, 0, 0};
    QColor m_progressFill{255, 203, 45};
};

// Painter of the details table's cells: thumbnail or colour swatch in column 0 with its frame, the download bar in
// the duration column and the audio-preview bar under the thumbnail; a press in that bar seeks.
class QGMTMTableDelegate : public QGMControlStyleDelegate
{
    Q_OBJECT
public:
    explicit QGMTMTableDelegate(QObject *parent = nullptr);

    void setThumbnailMargins(int margin) { m_margins = QMargins(margin, margin, margin, margin); }
    void setCellBackground(const QColor &color) { m_cellBackground = color; }
    void setBorderColor(const QColor &color) { m_borderColor = color; }

    virtual void drawPlayingProgress(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const;
    virtual bool playerMouseEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);

    void drawItemButtons(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    void drawCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    QColor m_cellBackground{0, 0, 0};
    QColor m_borderColor{69, 64, 75};
    QColor m_progressBackground{0, 0, 0};
    QColor m_progressFill{255, 203, 45};
    QMargins m_margins{1, 1, 1, 1};
};
