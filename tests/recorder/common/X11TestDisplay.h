#pragma once

// A private X display for tests that need real windows, grabs or the cursor: Xvfb on a free display
// number, optionally with the openbox window manager, set as DISPLAY with the xcb platform plugin.
// Start it before the application object exists (custom main). Include it after every Qt header: the X11
// headers define macros that clash with Qt names.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include "tests/support/TestCompositor.h"
#include "tests/support/XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

// Up to timeoutMs for a selection (a manager's claim on the screen, such as the tray's or the compositor's) on the
// display of DISPLAY to have an owner.
inline bool waitForSelectionOwner(const char *selection, int timeoutMs = 15000)
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    const Atom atom = XInternAtom(dpy, selection, False);
    bool owned = false;
    for (int waited = 0; !(owned = XGetSelectionOwner(dpy, atom) != None) && waited < timeoutMs; waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XCloseDisplay(dpy);
    return owned;
}

class X11TestDisplay
{
public:
    // False when Xvfb (or the asked-for window manager) is not installed or did not come up.
    // screen: the size and depth of Xvfb's one screen; serverArguments go to Xvfb as well (for example
    // {"-extension", "Composite"} to run without an extension).
    bool start(bool withWindowManager, const char *screen = "1024x768x24", const QStringList &serverArguments = {})
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        m_display = testsupport::startXvfb(m_server, xvfb,
                                           QStringList{"-nolisten", "tcp", "-screen", "0", screen} + serverArguments);
        if (m_display.isEmpty())
            return false;
        qputenv("DISPLAY", m_display);
        qputenv("QT_QPA_PLATFORM", "xcb");
        if (!withWindowManager)
            return true;
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty())
            return false;
        // A private configuration folder: no user or system session settings leak in.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_windowManager.setStandardOutputFile(QProcess::nullDevice());
        m_windowManager.start(openbox, {"--sm-disable"});
        if (!m_windowManager.waitForStarted(10000))
            return false;
        return waitForWindowManager();
    }

    QByteArray display() const { return m_display; }
    qint64 serverProcessId() const { return m_server.processId(); }
    qint64 windowManagerProcessId() const { return m_windowManager.processId(); }

    // A compositing manager on the display; true once it composites.
    bool startCompositor() { return m_compositor.start() && waitForSelectionOwner("_NET_WM_CM_S0"); }

    ~X11TestDisplay()
    {
        m_compositor.stop();
        stopTestProcess(m_windowManager);
        stopTestProcess(m_server);
    }

private:
    // The manager is up once the root window names its supporting window.
    bool waitForWindowManager()
    {
        Display *dpy = XOpenDisplay(m_display.constData());
        if (!dpy)
            return false;
        const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
        bool up = false;
        for (int i = 0; i < 300 && !up; ++i) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                   &after, &data) == Success && data && count == 1)
                up = true;
            if (data)
                XFree(data);
            if (!up)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        XCloseDisplay(dpy);
        return up;
    }

    testsupport::BoundProcess m_server;
    testsupport::BoundProcess m_windowManager;
    TestCompositor m_compositor;
    QTemporaryDir m_config;
    QByteArray m_display;
};
