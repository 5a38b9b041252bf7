#pragma once

// The cursor effects of a recording, drawn into every captured frame after the webcam picture and the
// watermark: the highlight around the pointer, the left and right click effects (a spinning picture while a
// button is held, then a growing picture or ring that fades out over one second after its release), and the
// system cursor itself. What is drawn follows the cursor options of QRecordAreaInfo, read at each frame.
//
// The pointer position and the buttons come from the X server (one QueryPointer per frame), together with the
// presses the server reported since the last frame, so that a click shorter than a frame still gets its effect;
// the click state lives here, from one loadCursorImages (at each recording's start) to the next. GUI thread.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QtGlobal>

#include <memory>

class QPainter;

class QCursorEffectPainter
{
public:
    enum Buttons { NoButton = 0, LeftButton = 1, RightButton = 2 };

    QCursorEffectPainter();
    ~QCursorEffectPainter();
    QCursorEffectPainter(const QCursorEffectPainter &) = delete;
    QCursorEffectPainter &operator=(const QCursorEffectPainter &) = delete;

    // Resets the click state and loads the pictures the options ask for (highlight "/Cursor/Hightlight/",
    // clicks "/Cursor/Click/", "%1.png" with the option's image index + 1, the user's own copy first). A
    // picture that does not load keeps its previous content (null at first).
    void loadCursorImages();
    // Draws the effects and the cursor for a picture whose top-left lies at (offsetX, offsetY) on the
    // desktop (device pixels), with the pointer and buttons as the X server reports them now.
    void drawCursorEffects(QImage &picture, int offsetX, int offsetY);
    // The same with the pointer at (cx, cy) in picture pixels, the buttons held (Buttons) and the time in
    // microseconds given; without the system cursor.
    void drawEffectsAt(QImage &picture, int cx, int cy, int buttons, qint64 now);

    // The pointer on the desktop (device pixels) and the buttons held (Buttons); false without a display.
    static bool queryPointer(QPoint *position, int *buttons);
    // The buttons (Buttons) pressed since the last call or since loadCursorImages, released again or not.
    int takeRecentPresses();

    int clickFrame() const { return m_clickFrame; }
    int releaseFrame() const { return m_releaseFrame; }
    int clickKind() const { return m_clickKind; }

private:
    void drawClickPressed(QPainter &painter, int cx, int cy, int button, qint64 now);
    void drawClickReleased(QPainter &painter, int cx, int cy, qint64 now);
    void drawClickImage(QPainter &painter, qint64 elapsed, int cx, int cy, int button);
    void drawClickImageRelease(QPainter &painter, qint64 t, qint64 sincePress, int cx, int cy, int button);
    void drawClickRing(QPainter &painter, qint64 t, int cx, int cy, int button);
    void drawHighlight(QPainter &painter, int cx, int cy);
    const QImage &clickImage(int button) const;

    int m_clickKind = 0; // 1 left, 2 right
    QImage m_leftClickImage;
    QImage m_rightClickImage;
    QImage m_highlightImage;
    int m_clickFrame = -1;
    int m_releaseFrame = -1;
    qint64 m_clickStart = -1;
    qint64 m_releaseStart = -1;
    struct PressWatch;
    std::unique_ptr<PressWatch> m_pressWatch; // from the first loadCursorImages on
};
