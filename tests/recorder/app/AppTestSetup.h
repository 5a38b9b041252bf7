#pragma once

// Shared by the main-window tests that run the recorder in-process on a private display: closing the modal
// boxes a test does not want to answer itself, reading a recording's duration, pressing keys as another X
// client would and a tray host.
// Include after every Qt header: the X11 headers define macros that clash with Qt names.

#include "platform/vidloom/vidloom.h"
#include "widgets/QGMMessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimerEvent>
#include <functional>

#include "tests/recorder/common/X11TestDisplay.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace apptest {

// The duration ffprobe reads from a recording. The program's packed header goes first: ffprobe's own skipping of
// it still probes the header's key bytes, and some keys make it give up on a sound file.
inline double durationOf(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    QByteArray data = in.readAll();
    if (data.startsWith(VL_PACKED_MAGIC))
        data.remove(0, VL_PACKED_HEADER_SIZE);
    QTemporaryFile plain;
    if (!plain.open() || plain.write(data) != data.size() || !plain.flush())
        return 0;
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-show_format", "-of", "json", plain.fileName()});
    p.waitForFinished(60000);
    return QJsonDocument::fromJson(p.readAllStandardOutput())
        .object()
        .value("format")
        .toObject()
        .value("duration")
        .toString()
        .toDouble();
}

// Plays the whole recording (the packed header skipped) as a player would: ffmpeg decodes it to its end, and its
// complaints are kept. The result is where its last packet ends, in seconds; -1 when it cannot be read.
inline double playedSeconds(const QString &path, QByteArray &complaints)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    QByteArray data = in.readAll();
    if (data.startsWith(VL_PACKED_MAGIC))
        data.remove(0, VL_PACKED_HEADER_SIZE);
    QTemporaryFile plain;
    if (!plain.open() || plain.write(data) != data.size() || !plain.flush())
        return -1;
    QProcess decode;
    decode.start("ffmpeg", {"-v", "error", "-i", plain.fileName(), "-f", "null", "-"});
    if (!decode.waitForFinished(60000) || decode.exitCode() != 0)
        return -1;
    complaints = decode.readAllStandardError().trimmed();
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "packet=pts_time,duration_time", "-of", "csv=p=0",
                            plain.fileName()});
    if (!probe.waitForFinished(60000))
        return -1;
    double end = -1;
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() >= 2)
            end = qMax(end, fields.at(0).toDouble() + fields.at(1).toDouble());
    }
    return end;
}

// Answers every visible message box with 0 (they run modally) and keeps their texts in order; boxes for which
// `keep` returns true are left to the test.
class BoxCloser : public QObject
{
public:
    QStringList texts;
    std::function<bool(QGMMessageBox *)> keep;

    BoxCloser() { startTimer(50); }

protected:
    void timerEvent(QTimerEvent *) override
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QGMMessageBox *>(w);
            if (!box || !box->isVisible() || (keep && keep(box)))
                continue;
            texts << box->wrappedText().simplified();
            box->done(0);
        }
    }
};

// A second X client: presses keys through XTest and holds key grabs the way another program would.
class OtherClient
{
public:
    OtherClient() : m_dpy(XOpenDisplay(nullptr)) {}
    ~OtherClient()
    {
        if (m_dpy)
            XCloseDisplay(m_dpy);
    }
    bool isOpen() const { return m_dpy != nullptr; }

    void press(KeySym key)
    {
        const KeyCode code = XKeysymToKeycode(m_dpy, key);
        XTestFakeKeyEvent(m_dpy, code, True, 0);
        XTestFakeKeyEvent(m_dpy, code, False, 0);
        XSync(m_dpy, False);
    }

    void holdGrab(KeySym key)
    {
        XGrabKey(m_dpy, XKeysymToKeycode(m_dpy, key), 0, DefaultRootWindow(m_dpy), True, GrabModeAsync,
                 GrabModeAsync);
        XSync(m_dpy, False);
    }

private:
    Display *m_dpy;
};

// A tray host (trayer) for the display; true once it owns the tray selection.
inline bool startTray(QProcess &tray)
{
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        return false;
    tray.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tray.setStandardOutputFile(QProcess::nullDevice());
    tray.start(QStringLiteral("trayer"), {"--edge", "bottom"});
    if (!tray.waitForStarted(10000))
        return false;
    return waitForSelectionOwner("_NET_SYSTEM_TRAY_S0", 20000);
}

} // namespace apptest
