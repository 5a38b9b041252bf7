#pragma once

#include "splitscreen/QGMSSWatermarkInfo.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QRect>

class QGMSSSplitScreenInfo;
class QDropEvent;

// The action a cell takes a drop with: a move where the drag offers one, else what the drag proposes (the
// library's drags offer only a copy, and a drop under an action the source does not offer never arrives).
Qt::DropAction cellDropAction(const QDropEvent *event);

// The transparent canvas over the split-screen editor's preview picture: draws the layout's cells as numbered
// frames, selects a cell, moves the selected cell's picture by mouse or arrow keys, empties it with Delete and
// takes drops of library media onto a cell. It edits the cells directly and reports every change by a signal;
// the preview itself is refreshed by whoever listens.
class QGMSSGestureOperatingForm : public QDialog
{
    Q_OBJECT
public:
    explicit QGMSSGestureOperatingForm(QWidget *parent = nullptr);
    ~QGMSSGestureOperatingForm() override;

    // The cells stay their owner's; the selection is kept as it is.
    void setScreenInfos(const QList<QGMSSSplitScreenInfo *> &cells);
    QList<QGMSSSplitScreenInfo *> screenInfos() const { return m_cells; }
    void setMimeType(const QString &type) { m_mimeType = type; }
    QString mimeType() const { return m_mimeType; }
    QGMSSSplitScreenInfo *selectedCell() const { return m_selected; }
    bool isDragging() const { return m_dragging; }

    // A cell's drag rectangle in this window's pixels (each product truncated toward zero).
    QRect cellRect(const QGMSSSplitScreenInfo *cell) const;
    // The first cell in layout order whose rectangle holds the point, edges included; null when none.
    QGMSSSplitScreenInfo *cellAt(const QPoint &point) const;
    // The point size of a cell's number: up to 33, 4 px less than the smaller side below that, never negative.
    static int numberPointSize(const QRect &cellRect);

signals:
    void emitUpdateSplitScreenInfo(QGMSSSplitScreenInfo *cell);
    void emitSelectedChanged(QGMSSSplitScreenInfo *cell);
    void emitDeleteSelectedChanged(QGMSSSplitScreenInfo *cell);
    void emitDragEnterEvent(QDragEnterEvent *event);
    void emitDragMoveInEvent(QDragMoveEvent *event, QGMSSSplitScreenInfo *cell);
    void emitDragMoveOutEvent(QDragMoveEvent *event);
    void emitDragLeaveEvent(QDragLeaveEvent *event);
    void emitDropEvent(QDropEvent *event, QGMSSSplitScreenInfo *cell);

public slots:
    void setSelectChange(QGMSSSplitScreenInfo *cell);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void stopTimer();
    void paintBackdrop(QPainter *painter);

    QList<QGMSSSplitScreenInfo *> m_cells;
    QString m_mimeType;
    QGMSSSplitScreenInfo *m_selected = nullptr;
    QGMSSImageSetting m_working;
    double m_startX = 0.0;
    double m_startY = 0.0;
    bool m_dragging = false;
    QPoint m_pressPoint;
    int m_timerId = -1;
};
