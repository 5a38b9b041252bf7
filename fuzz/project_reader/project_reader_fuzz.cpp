// Any bytes as a project file, read by the project's own tree into a live timeline, play manager and media bin.
#include "engine/QTLPlayManager.h"
#include "engine/QTrackMediaDelegate.h"
#include "project/QProjectFile.h"
#include "project/QProjectFileManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "platform/vidloom/vidloom.h"
#include "tests/support/HostileFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QTemporaryDir *home()
{
    static QTemporaryDir *folder = new QTemporaryDir;
    return folder;
}

// The process: an application, the engine and a private home for thumbnails and reversed copies made while
// reading; an empty working folder, which reading must leave empty (a relative path read from a file must not
// decide where anything is written). "@HOME@" in an input stands for the home, where a FIFO and a picture bomb
// wait for inputs that name them.
const QString &projectFolder()
{
    static const QString folder = [] {
        QTemporaryDir *home = ::home();
        static int argc = 1;
        static char name[] = "project_reader_fuzz";
        static char *argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("HOME", home->path().toUtf8());
        qputenv("XDG_DATA_HOME", (home->path() + "/data").toUtf8());
        qputenv("XDG_CACHE_HOME", (home->path() + "/cache").toUtf8());
        qputenv("TMPDIR", (home->path() + "/tmp").toUtf8());
        QDir().mkpath(home->path() + "/tmp");
        new QApplication(argc, argv);
        vlEngineInit(0);
        const QString f = home->path() + "/projects";
        QDir().mkpath(f);
        QDir().mkpath(home->path() + "/cwd");
        check(QDir::setCurrent(home->path() + "/cwd"));
        check(hostile::makeFifo(home->path() + "/fifo"));
        return f;
    }();
    return folder;
}

// One editor per read, as the work area has after it reset its views.
struct Editor
{
    QGMTimeLineWgt timeline;
    QTrackMediaDelegate *delegate = new QTrackMediaDelegate;
    QTLPlayManager *play = new QTLPlayManager(&timeline);
    QProjectFile project;
    QProjectFileManager manager;

    Editor()
    {
        play->setTrackMediaDelegate(delegate);
        manager.setAppVersion(4);
        manager.root()->addChild(&project);
        project.setContext(&timeline, nullptr, play);
    }
    ~Editor()
    {
        delete play;
        delegate->release();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString &folder = projectFolder();
    const QString homePath = home()->path();
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    bytes.replace("@HOME@", homePath.toUtf8());
    const QString bomb = homePath + "/bomb.png";
    if (bytes.contains(bomb.toUtf8()) && !QFile::exists(bomb))
        check(hostile::makePictureBomb(bomb));
    const QString input = folder + "/input.qvproj";
    {
        QFile file(input);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    const QString first = folder + "/first.qvproj";
    const QString second = folder + "/second.qvproj";
    QFile::remove(first);
    QFile::remove(second);
    bool ok = false;
    {
        // Read on this thread: the relay runs the GUI work at once.
        Editor editor;
        ok = editor.manager.root()->loadFromFile(input);
        check(ok == editor.manager.root()->loadError().isEmpty());
        if (ok)
            check(editor.manager.save(first));
    }
    check(readAll(input) == bytes);
    if (ok) {
        Editor editor;
        check(editor.manager.root()->loadFromFile(first));
        check(editor.manager.save(second));
        check(readAll(first) == readAll(second));
    }
    // Nothing but what this entry point wrote lies in the folder, nothing in the working folder, nothing where
    // a thumbnail path of the file pointed outside the program's own folders.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        check(name == "input.qvproj" || name == "first.qvproj" || name == "second.qvproj");
    check(QDir(homePath + "/cwd").isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    check(!QFileInfo::exists(homePath + "/autostart"));
    return 0;
}
