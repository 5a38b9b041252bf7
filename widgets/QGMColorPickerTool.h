#pragma once

// Picks a colour anywhere on the screen: a nearly invisible full-screen window
// catches the mouse while a 4x magnifier with a cross-hair and a colour panel
// follow the cursor. Left click picks, right click or Escape cancels.
//
// In area mode the tool is only the magnifier: a small window that follows the
// cursor at its offset, takes no input (another window has the pointer) and
// shows a label text of its owner's under the magnified view.

#include <QBasicTimer>
#include <QColor>
#include <QPixmap>
#include <QWidget>

class QGMColorPickerTool : public QWidget
{
    Q_OBJECT
public:
    // The label's text, asked for at each paint with the data given with it.
    using LabelTextFunc = QString (*)(void *data);

    explicit QGMColorPickerTool(QWidget *parent = nullptr);
    ~QGMColorPickerTool() override;

    void startPick();
    void stopPick();
    bool isPicking() const;
    QColor pickedColor() const;

    void setAreaMode(bool on);
    bool isAreaMode() const { return m_areaMode; }
    void setShowColorText(bool on) { m_showColorText = on; }
    void setShowColorSwatch(bool on) { m_showColorSwatch = on; }
    void setDrawFrame(bool on) { m_drawFrame = on; }
    void setLabelTextFunc(LabelTextFunc func, void *data);
    void setLabelAlignment(int flags) { m_labelFlags = flags; }
    void setCursorOffset(int dx, int dy);
    QPoint cursorOffset() const { return m_offset; }
    // Outer width of the magnifier, rings included.
    void setMagnifierWidth(int width);
    // Height of the magnified view inside the rings.
    void setMagnifiedHeight(int height);
    void setLabelHeight(int height);
    void setBorderWidths(int outer, int inner);
    void setZoom(int factor);
    // The cursor is at the global point (x, y): an area-mode window moves along.
    void moveToPoint(int x, int y, bool repaint);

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
    int ringWidth() const { return m_drawFrame ? m_blackRing + m_whiteRing : 0; }
    QSize areaWindowSize() const;
    void placeAreaWindow();

    QBasicTimer m_sampleTimer;
    QPoint m_lastCursorPos{-1, -1};
    bool m_hasColor = false;
    int m_veilAlpha = 0;
    QColor m_pickedColor;
    bool m_picking = false;

    bool m_areaMode = false;
    bool m_showColorText = true;
    bool m_showColorSwatch = true;
    bool m_drawFrame = true;
    LabelTextFunc m_labelFunc = nullptr;
    void *m_labelData = nullptr;
    int m_labelFlags = Qt::AlignLeft | Qt::AlignVCenter;
    QPoint m_offset{0, 20};
    int m_width = 126;
    int m_magnifiedHeight = (126 - 2 * 3) * 2 / 3;
    int m_labelHeight = 25;
    int m_blackRing = 1;
    int m_whiteRing = 2;
    int m_zoom = 4;
};
