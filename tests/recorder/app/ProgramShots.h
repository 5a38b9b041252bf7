#pragma once

// For the tests that run the recorder as a second process: a tool's output, and the whole screen of the test's
// display saved as a picture (the program's windows are not ours to grab).

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

inline QByteArray runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(20000);
    return p.readAllStandardOutput().trimmed();
}

inline void grab(const QString &name)
{
    const QString shots = QStringLiteral(CB_BINARY_DIR "/recorder-shots");
    QDir().mkpath(shots);
    runTool(QStringLiteral(CB_BINARY_DIR "/tools/skingen/skinshots"), {"--grab", shots + "/" + name + ".png"});
}
