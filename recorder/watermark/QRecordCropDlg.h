#pragma once

// The crop overlay the main window keeps for the whole run, on top of the area editor:
// - editing: the editor frame; every repaint reports the area with emitRecordRect;
// - selecting: the screen darkened, the window under the pointer proposed, or a rectangle dragged out; a
//   right click or a plain left click accepts the window, a left drag the rectangle (emitSelectAreaRect);
// - recording: only a marching dashed border around the area, which blinks briefly after a screenshot.
// Escape never closes it. GUI thread.
//
// Without a compositing manager a half-transparent window cannot dim what lies below it: there selecting
// shows a picture of the screen taken as it starts, dimmed, with the proposed rectangle undimmed.

#include "recorder/watermark/QVariableSizeWgt.h"

#include <QImage>
#include <QVector>

class QTimer;

// One stretch of the dashed border: from a to b with the tile phase p.
struct DashPiece
{
    QPoint a, b;
    int phase = 0;
    bool operator==(const DashPiece &o) const { return a == o.a && b == o.b && phase == o.phase; }
};

class QRecordCropDlg : public QVariableSizeWgt
{
    Q_OBJECT
public:
    explicit QRecordCropDlg(QWidget *parent = nullptr);
    ~QRecordCropDlg() override;

    void setSelectMode(bool on);
    bool isSelectMode() const { return m_selectMode; }
    bool isBackdropPending() const { return m_backdropPending; }
    void setFlicker(bool on);
    void setFlickerPaused(bool paused);
    // Feeds mouse events of another window (the magnifier) to the overlay's handlers.
    void forwardMouseEvent(QEvent *event);
    void resetSelection();

    QRect selectionRect() const { return m_selectionRect; }
    int dashPhase() const { return m_dashPhase; }
    bool isFlickVisible() const { return m_flickVisible; }
    bool isFlickerOn() const { return m_flickerOn; }
    // The picture of the screen that selecting shows where windows cannot be see-through; null otherwise.
    QImage selectBackdrop() const { return m_backdrop; }

    static QRect normalizedRect(const QPoint &a, const QPoint &b);
    // The pieces of one border edge for a tile of length `length` along it, starting at phase p; *nextPhase
    // receives the phase the following edge starts with.
    static QVector<DashPiece> dashPieces(const QPoint &from, const QPoint &to, int length, int phase,
                                         int *nextPhase);
    // The part of the tile (w x h) that a piece draws, and where: columns (rows for a vertical edge) of the
    // tile; an empty rectangle when nothing is drawn.
    static QRect dashPieceSource(const QPoint &a, const QPoint &b, bool vertical, const QSize &tile, int phase,
                                 QPoint *at);

signals:
    void emitSelectAreaRect(QRect rect);
    void emitSelectingAreaRect(QRect rect);
    // Drawing ended without an area (Escape or the right button): the area stays as it was.
    void emitSelectCancelled();
    // The picture of the screen shown while drawing has been taken: windows kept out of it may show now.
    void emitBackdropTaken();
    void emitCursorPos(QPoint pos);

public slots:
    void recordTimer();
    void OnFlick();
    void OnFlickChange();

private slots:
    void takeBackdrop();
    void cancelSelection();

protected:
    void paintEvent(QPaintEvent *event) override;
    QRegion paintedRegion() const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // The window under a global pointer position, clamped to the screen, becomes the selection.
    void proposeWindowAt(const QPoint &globalPos);
    void drawSelection(QPainter &painter, bool crossHair);
    QImage makeDashImage() const;
    void drawDashBorder(QPainter &painter);
    int drawDashEdge(QPainter &painter, const QPoint &from, const QPoint &to, const QImage &tile, int phase);
    void drawDashPiece(QPainter &painter, const QPoint &a, const QPoint &b, bool vertical, const QImage &tile,
                       int phase);

private:
    bool m_flickerOn = false;
    QTimer *m_borderTimer;
    int m_dashPhase = 20;
    QRect m_selectionRect;
    bool m_selectMode = false;
    int m_dragState = 0; // 0 hovering, 1 left button down, 2 released
    QPoint m_pressPoint, m_currentPoint;
    QTimer *m_flickTimer;
    int m_flickCountdown = 3;
    bool m_flickVisible = true;
    QImage m_backdrop;
    bool m_backdropPending = false;
};
