#pragma once

// Picks a colour anywhere on the screen: a nearly invisible full-screen window
// catches the mouse while a 4x magnifier with a cross-hair and a colour panel
// follow the cursor. Left click picks, right click or Escape cancels.

#include <QBasicTimer>
#include <QColor>
#include <QPixmap>
#include <QWidget>

class QGMColorPickerTool : public QWidget
{
    Q_OBJECT
public:
    explicit QGMColorPickerTool(QWidget *parent = nullptr);
    ~QGMColorPickerTool() override;

    void startPick();
    void stopPick();
    bool isPicking() const;
    QColor pickedColor() const;

    virtual QRect drawMagnifier(QPainter *painter, int x, int y);
    virtual void drawColorInfo(QPainter *painter, const QColor &color, int x, int y);
    // Screen colour at a global point with the tool's own veil taken out.
    virtual QColor colorAt(int x, int y);
    virtual QPixmap grabZoomSource(int x, int y, int w, int h);

signals:
    void emitStartPick(bool picking);
    void emitPickColor(const QColor &color);

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QBasicTimer m_sampleTimer;
    QPoint m_lastCursorPos{-1, -1};
    bool m_hasColor = false;
    int m_veilAlpha = 0;
    QColor m_pickedColor;
    bool m_picking = false;

    static constexpr int MagnifierWidth = 126;
    static constexpr int RingWidth = 3;
    static constexpr int MagnifierHeight = (MagnifierWidth - 2 * RingWidth) * 2 / 3;
    static constexpr int PanelHeight = 25;
    static constexpr int Zoom = 4;
    static constexpr int OffsetX = 0;
    static constexpr int OffsetY = 20;
    static constexpr int BlackRing = 1;
    static constexpr int WhiteRing = 2;
    static constexpr int TextFlags = Qt::AlignLeft | Qt::AlignVCenter;
};
