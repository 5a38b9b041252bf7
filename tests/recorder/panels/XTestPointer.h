#pragma once

// The real pointer of the test's X display, driven through XTest: moves, presses and releases reach the
// windows as a user's would. Include after every Qt header (X11 macros).

#include <QCoreApplication>
#include <QPoint>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

class XTestPointer
{
public:
    XTestPointer() : m_display(XOpenDisplay(nullptr)) {}
    ~XTestPointer()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display != nullptr; }

    void moveTo(const QPoint &p)
    {
        XTestFakeMotionEvent(m_display, -1, p.x(), p.y(), CurrentTime);
        settle();
    }
    void press(int button = 1)
    {
        XTestFakeButtonEvent(m_display, unsigned(button), True, CurrentTime);
        settle();
    }
    void release(int button = 1)
    {
        XTestFakeButtonEvent(m_display, unsigned(button), False, CurrentTime);
        settle();
    }
    // A drag in a few steps, as a hand would make it; the button stays down.
    void dragTo(const QPoint &from, const QPoint &to, int steps = 4)
    {
        for (int i = 1; i <= steps; ++i)
            moveTo(from + (to - from) * i / steps);
    }
    // Where the X server has a window's top-left now: a move the toolkit asked for on its own connection may
    // not have reached the server when the pointer's events, sent on this one, do.
    QPoint serverPosition(unsigned long window) const
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
        return QPoint(x, y);
    }
    void click(const QPoint &p)
    {
        moveTo(p);
        press();
        release();
    }
    // Both clicks go out together: on a busy machine waits between them can outlast the double-click time.
    void doubleClick(const QPoint &p, int button = 1)
    {
        moveTo(p);
        for (int i = 0; i < 2; ++i) {
            XTestFakeButtonEvent(m_display, unsigned(button), True, CurrentTime);
            XTestFakeButtonEvent(m_display, unsigned(button), False, CurrentTime);
        }
        settle();
    }

private:
    // The server has handled the request and the application has seen what it sent.
    void settle()
    {
        XSync(m_display, False);
        QTest::qWait(30);
    }

    Display *m_display;
};
