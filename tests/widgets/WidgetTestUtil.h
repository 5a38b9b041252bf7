#pragma once

// Small helpers shared by the widget tests: skin strips drawn in the test and
// mouse events with explicit global positions (the offscreen platform has no
// real cursor, so QTest::mouseMove cannot be used for drags).

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace wtest {

// Four solid frames side by side: normal, hover, pressed, disabled.
inline QImage stateStrip(int frameWidth, int height, const QColor (&colors)[4], int extraColumns = 0)
{
    QImage img(frameWidth * 4 + extraColumns, height, QImage::Format_ARGB32);
    img.fill(Qt::magenta);
    QPainter p(&img);
    for (int i = 0; i < 4; ++i)
        p.fillRect(i * frameWidth, 0, frameWidth, height, colors[i]);
    return img;
}

inline const QColor (&stripColors())[4]
{
    static const QColor colors[4] = {QColor(200, 0, 0), QColor(0, 200, 0), QColor(0, 0, 200), QColor(90, 90, 90)};
    return colors;
}

// A 3 x 3 grid of solid cells, each `cell` pixels square, colours given row by row.
inline QImage gridImage(int cell, const QColor (&colors)[9])
{
    QImage img(cell * 3, cell * 3, QImage::Format_ARGB32);
    QPainter p(&img);
    for (int i = 0; i < 9; ++i)
        p.fillRect((i % 3) * cell, (i / 3) * cell, cell, cell, colors[i]);
    return img;
}

inline const QColor (&gridColors())[9]
{
    static const QColor colors[9] = {
        QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255),
        QColor(255, 255, 0), QColor(0, 255, 255), QColor(255, 0, 255),
        QColor(128, 0, 0), QColor(0, 128, 0), QColor(0, 0, 128)};
    return colors;
}

// One colour all over.
inline QImage solidImage(int width, int height, const QColor &color)
{
    QImage img(width, height, QImage::Format_ARGB32);
    img.fill(color);
    return img;
}

inline QColor pixel(QWidget *w, int x, int y)
{
    return w->grab().toImage().pixelColor(x, y);
}

inline bool sameColor(const QColor &a, const QColor &b, int tolerance = 2)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Pixels of the rectangle within the tolerance of one colour.
inline int countColor(const QImage &img, const QRect &r, const QColor &c, int tolerance)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (sameColor(img.pixelColor(x, y), c, tolerance))
                ++n;
    return n;
}

inline int countColor(const QImage &img, const QColor &c, int tolerance)
{
    return countColor(img, img.rect(), c, tolerance);
}

inline void sendEnter(QWidget *w)
{
    QEvent ev(QEvent::Enter);
    QApplication::sendEvent(w, &ev);
}

inline void sendLeave(QWidget *w)
{
    QEvent ev(QEvent::Leave);
    QApplication::sendEvent(w, &ev);
}

// Sends a mouse event whose local position is derived from a global one.
inline void sendMouse(QWidget *w, QEvent::Type type, const QPoint &global, Qt::MouseButton button = Qt::LeftButton,
                      Qt::MouseButtons buttons = Qt::NoButton)
{
    const QPoint local = w->mapFromGlobal(global);
    QMouseEvent ev(type, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

inline void press(QWidget *w, const QPoint &global, Qt::MouseButton b = Qt::LeftButton)
{
    sendMouse(w, QEvent::MouseButtonPress, global, b, b);
}

inline void release(QWidget *w, const QPoint &global, Qt::MouseButton b = Qt::LeftButton)
{
    sendMouse(w, QEvent::MouseButtonRelease, global, b, Qt::NoButton);
}

inline void move(QWidget *w, const QPoint &global, Qt::MouseButtons held = Qt::NoButton)
{
    sendMouse(w, QEvent::MouseMove, global, Qt::NoButton, held);
}

} // namespace wtest
