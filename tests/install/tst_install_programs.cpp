// Both programs start under a real display from the build's installation folder and from an installed copy,
// print no message about an installation file, and leave the folder as it was: the programs only read it.

#include "InstallationList.h"
#include "tests/editor/XSession.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString kInstall = QStringLiteral(CB_INSTALL_DIR);

QString xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Every file with its size and time of change.
QStringList state(const QString &folder)
{
    QStringList out;
    for (const QString &rel : install::listing(folder)) {
        const QFileInfo info(folder + "/" + rel);
        out << QStringLiteral("%1 %2 %3").arg(rel).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    }
    return out;
}

// The lines of a run's messages that speak of an installation file: naming the folder or a data file, or the
// words of a picture, font or file that did not load.
QStringList installationMessages(const QString &output, const QString &folder)
{
    static const QRegularExpression fileWords(
        QStringLiteral("\\.(png|ico|xml|dat|plist|ini|wav|ttf)\\b|null pixmap|libpng|cannot open|could not open|"
                       "no such file|unreadable|failed to load"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("debug|")) || line.startsWith(QLatin1String("info|")))
            continue;
        if (line.contains(folder) || fileWords.match(line).hasMatch())
            found << line;
    }
    return found;
}

} // namespace

class TestProgramStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        usePrivateHome(m_home);
        QVERIFY2(m_x.start(), "cannot start Xvfb and openbox");
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(CMAKE_PROGRAM), {"--install", CB_BINARY_DIR, "--prefix", m_prefix.path()});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    }

    void startsReadingOnly_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("broken"); // a file of the folder made unreadable for this run
        QTest::addColumn<bool>("reported");
        QTest::newRow("Cutbench from the build") << "Cutbench" << false << QString() << false;
        QTest::newRow("Recorder from the build") << "Recorder" << false << QString() << false;
        QTest::newRow("Cutbench installed") << "Cutbench" << true << QString() << false;
        QTest::newRow("Recorder installed") << "Recorder" << true << QString() << false;
        // The check hears a program that reports a broken file.
        QTest::newRow("Cutbench with a broken event list") << "Cutbench" << true << "GAConfigure.dat" << true;
    }

    void startsReadingOnly()
    {
        QFETCH(QString, program);
        QFETCH(bool, installed);
        QFETCH(QString, broken);
        QFETCH(bool, reported);
        const QString folder = installed ? m_prefix.path() : kInstall;
        if (!broken.isEmpty()) {
            QFile::remove(folder + "/" + broken);
            QFile file(folder + "/" + broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<ROOTITEM><event");
        }
        const QStringList before = state(folder);

        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_MESSAGE_PATTERN", "%{type}|%{message}");
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(folder + "/" + program, QStringList());
        QVERIFY(run.waitForStarted(10000));
        const QString pid = QString::number(run.processId());
        // Started once its windows (the splash gives way to the main window) stay as they are for a second.
        QElapsedTimer waited, steady;
        waited.start();
        steady.start();
        QString windows;
        while (waited.elapsed() < 40000 && (windows.isEmpty() || steady.elapsed() < 1000)) {
            QTest::qWait(100);
            const QString now = xdotool({"search", "--onlyvisible", "--pid", pid});
            if (now != windows) {
                windows = now;
                steady.restart();
            }
        }
        if (windows.isEmpty()) {
            run.kill();
            run.waitForFinished(10000);
        }
        QVERIFY2(!windows.isEmpty(), "no window");
        QCOMPARE(run.state(), QProcess::Running);
        run.terminate();
        if (!run.waitForFinished(10000)) {
            run.kill();
            run.waitForFinished(10000);
        }
        const QString output = QString::fromUtf8(run.readAll());
        const QStringList messages = installationMessages(output, folder);

        if (!broken.isEmpty())
            QVERIFY(QFile::remove(folder + "/" + broken) && QFile::copy(kInstall + "/" + broken, folder + "/" + broken));
        if (reported) {
            QVERIFY2(!messages.isEmpty(), qPrintable(output));
            return;
        }
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
        QCOMPARE(state(folder), before);
    }

private:
    QTemporaryDir m_home;
    QTemporaryDir m_prefix;
    XSession m_x;
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestProgramStart test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_install_programs.moc"
