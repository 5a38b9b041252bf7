#pragma once

// The private desktop a window test runs the recorder on: its own home, an Xvfb display with a window manager,
// a compositing manager where the test looks at translucent windows, its own sound server and the shipped resources.
// Include after every Qt header: the display's X11 headers define macros that clash with Qt names.

#include "recorder/app/common/RecorderHelpers.h"
#include "tests/recorder/settings/RecorderTestHome.h"
#include "tests/vidloom/PulseServer.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "tests/recorder/common/X11TestDisplay.h"

class RecorderDesktop
{
public:
    enum Part { Compositor = 1, Sound = 2 };

    // False when the display does not start (the test is then skipped). A sound server that does not start
    // leaves the program on the default one: soundUp() tells. screen: the display's size and depth.
    bool start(int parts, const char *screen = "1600x1000x24")
    {
        useTestHome(m_home.path());
        if (!m_display.start(true, screen))
            return false;
        if ((parts & Compositor) && !m_display.startCompositor())
            return false;
        if ((parts & Sound) && (m_soundUp = m_pulse.start()))
            qputenv("PULSE_SERVER", ("unix:" + m_pulse.socket()).toUtf8());
        setRecorderResDir(QStringLiteral(CB_INSTALL_DIR "/recorder_res"));
        return true;
    }

    bool soundUp() const { return m_soundUp; }
    samples::PulseServer &pulse() { return m_pulse; }
    qint64 displayServerId() const { return m_display.serverProcessId(); }
    qint64 windowManagerId() const { return m_display.windowManagerProcessId(); }

private:
    QTemporaryDir m_home;
    X11TestDisplay m_display;
    samples::PulseServer m_pulse;
    bool m_soundUp = false;
};
