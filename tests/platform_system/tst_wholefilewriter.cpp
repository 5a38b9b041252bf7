// The whole-or-nothing file writer beneath every writer of the user's files: what it keeps of the file it
// replaces, and that a failed write or a cancelled one leaves the old file and nothing else.

#include "platform/system/WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class tst_WholeFileWriter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList names() const { return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System); }

private slots:
    void init()
    {
        for (const QString &name : names())
            QFile::remove(path(name));
    }

    void replacesAndKeepsTheMode()
    {
        QVERIFY(WholeFileWriter::writeWhole(path("a.xml"), "old"));
        QVERIFY(QFile::setPermissions(path("a.xml"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        QVERIFY(WholeFileWriter::writeWhole(path("a.xml"), "new"));
        QCOMPARE(fileBytes(path("a.xml")), QByteArray("new"));
        QCOMPARE(QFile::permissions(path("a.xml")) & QFileDevice::Permissions(0x7077), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        QCOMPARE(names(), QStringList{"a.xml"});
    }

    void writesThroughALink()
    {
        QVERIFY(WholeFileWriter::writeWhole(path("real.xml"), "old"));
        QVERIFY(QFile::link(path("real.xml"), path("link.xml")));
        QVERIFY(WholeFileWriter::writeWhole(path("link.xml"), "new"));
        QVERIFY(QFileInfo(path("link.xml")).isSymLink());
        QCOMPARE(fileBytes(path("real.xml")), QByteArray("new"));
    }

    void failuresLeaveTheOldFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("size limit hit while writing") << "limit";
        QTest::newRow("cancelled") << "cancel";
        QTest::newRow("dropped before commit") << "dropped";
        QTest::newRow("target is a folder") << "folder";
        QTest::newRow("folder missing") << "missing";
    }

    void failuresLeaveTheOldFile()
    {
        QFETCH(QString, how);
        const QString target = how == "missing" ? path("gone/a.xml") : path("a.xml");
        if (how == "folder")
            QVERIFY(QDir().mkpath(target));
        else if (how != "missing")
            QVERIFY(WholeFileWriter::writeWhole(target, "old contents"));
        const QStringList before = names();
        const QByteArray old = fileBytes(target);
        const QByteArray next(256 * 1024, 'n');
        bool written = true;
        QString error;
        if (how == "limit") {
            // As a full disk does, the limit stops a write half-way through.
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit previous;
            getrlimit(RLIMIT_FSIZE, &previous);
            struct rlimit limited = previous;
            limited.rlim_cur = 100 * 1024;
            setrlimit(RLIMIT_FSIZE, &limited);
            written = WholeFileWriter::writeWhole(target, next, &error);
            setrlimit(RLIMIT_FSIZE, &previous);
            QVERIFY2(error.contains("a.xml"), qPrintable(error));
        } else if (how == "cancel" || how == "dropped") {
            WholeFileWriter writer(target);
            QVERIFY(writer.open());
            QVERIFY(writer.write(next));
            if (how == "cancel") {
                writer.cancel();
                QVERIFY(!writer.commit());
            }
            written = false;
        } else {
            written = WholeFileWriter::writeWhole(target, next, &error);
            QVERIFY(!error.isEmpty());
        }
        QVERIFY(!written);
        QCOMPARE(fileBytes(target), old);
        QCOMPARE(names(), before);
    }
};

QTEST_GUILESS_MAIN(tst_WholeFileWriter)
#include "tst_wholefilewriter.moc"
