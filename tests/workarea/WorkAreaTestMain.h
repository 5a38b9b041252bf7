// The main of a work-area test: the run moves to an installation folder of its own, and the work area, which
// reads and writes the user's data and temporary folders, gets a home of the run's own.
#pragma once

#include "tests/editor/PrivateInstallFolder.h"
#include "tests/editor/XSession.h"
#include "widgets/QGMHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// The shipped installation beside this run's executable: the library reads its configuration there.
inline bool linkInstallation()
{
    const QDir shipped(QStringLiteral(CB_INSTALL_DIR));
    const QString own = appFilePath(QString());
    for (const QString &entry : shipped.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (!QFileInfo::exists(own + "/" + entry) && !QFile::link(shipped.filePath(entry), own + "/" + entry))
            return false;
    }
    return true;
}

// The run of one test class; with display, its windows are real: on an Xvfb of the run's own with a window manager.
template <class TestClass>
int runWorkAreaTest(int argc, char **argv, bool display)
{
    const int rerun = rerunFromPrivateInstallFolder(argc, argv);
    if (rerun >= 0)
        return rerun;
    QTemporaryDir home;
    usePrivateHome(home);
    XSession x;
    if (display) {
        if (!x.start()) {
            qWarning("cannot start Xvfb, openbox and trayer");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    TestClass test;
    return QTest::qExec(&test, argc, argv);
}

#define WORKAREA_TEST_MAIN(TestClass)                                                                           \
    int main(int argc, char **argv) { return runWorkAreaTest<TestClass>(argc, argv, false); }
#define WORKAREA_DISPLAY_TEST_MAIN(TestClass)                                                                   \
    int main(int argc, char **argv) { return runWorkAreaTest<TestClass>(argc, argv, true); }
