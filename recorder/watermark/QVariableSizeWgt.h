#pragma once

// The recording area drawn on the desktop: a see-through, frameless dialog over the current screen with one
// rectangle (a 3-pixel frame and eight drag handles) that the user moves and resizes with the mouse.
//
// The area is kept relative to the current screen's top-left corner; the dialog always covers that screen.
// It does not own the recording area: the main window copies what the crop overlay reports and pushes stored
// values back with setArea. GUI thread.

#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QVector>

class QImage;
class QPainter;

class QVariableSizeWgt : public QDialog
{
    Q_OBJECT
public:
    enum HandleType {
        NoHandle = 0,
        LeftEdge = 1,
        TopLeftCorner = 2,
        TopEdge = 3,
        TopRightCorner = 4,
        RightEdge = 5,
        BottomRightCorner = 6,
        BottomEdge = 7,
        BottomLeftCorner = 8,
        MoveArea = 9
    };

    explicit QVariableSizeWgt(QWidget *parent = nullptr);
    ~QVariableSizeWgt() override;

    // A position outside the screen is reset to 0 on that axis; each side is kept within 60 .. screen side.
    void setArea(QPoint position, QSize size);
    void setKeepRatio(bool keep);
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    // Only for an existing file.
    void setCenterImage(const QString &path);
    QRect areaRect() const { return QRect(m_areaPos, m_areaSize); }

    int handleType() const { return m_handleType; }
    bool keepRatio() const { return m_keepRatio; }

    // A rectangle kept one pixel inside a screen of the given size (left and top at least 1, right and
    // bottom short of the screen's last column and row).
    static QRect insideScreen(const QRect &rect, const QSize &screen);

signals:
    void emitRecordRect(QRect rect);
    void emitPressMove();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // The handle under a global pointer position (4-pixel bands either side of each edge).
    int hitTest(const QPoint &globalPos) const;
    void updateHoverHandle(const QPoint &globalPos);
    void setHandleType(int type);
    void moveArea(const QPoint &globalPos);
    void resizeArea(const QPoint &globalPos);
    QPoint grabOffset() const;
    int heightForRatio(int width) const;
    int widthForRatio(int height) const;
    void paintEditor(QPainter &painter);
    void drawHandles(QPainter &painter);
    // Where the centre mark and the handles are drawn (the window's shape without compositing follows them).
    QRect centreMarkRect(const QRect &drawn) const;
    QVector<QRect> handleRects() const;
    // What the window shows of itself: the frame, its handles and the centre mark (in window coordinates).
    virtual QRegion paintedRegion() const;
    // Without a compositing manager the transparent rest of this screen-sized window would come out black and
    // hide the desktop: there the window is cut to what it paints.
    void updateShape();

    QPoint m_areaPos;
    QSize m_areaSize;
    QPoint m_pressOffset;
    QPoint m_lastPoint;
    bool m_pressed = false;
    bool m_firstMovePending = false;
    bool m_keepRatio = false;
    float m_ratio = 1.0f;
    QImage *m_centerImage = nullptr;
    QColor m_color = QColor(0, 0, 255, 255);
    int m_handleType = NoHandle;
};
