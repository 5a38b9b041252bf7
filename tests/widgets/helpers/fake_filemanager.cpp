// Stands in for the desktop's file manager on a private session bus: prints
// every URI it is asked to show, one per line. With --never-answer it shows them and never replies, as a file
// manager still starting up on a busy machine.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>

#include <cstdio>

class FileManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    bool answers = true;

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        if (!answers)
            setDelayedReply(true);
        for (const QString &uri : uris)
            std::printf("%s\n", uri.toUtf8().constData());
        std::fflush(stdout);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FileManager manager;
    manager.answers = !app.arguments().contains("--never-answer");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots)
        || !bus.registerService("org.freedesktop.FileManager1"))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "fake_filemanager.moc"
