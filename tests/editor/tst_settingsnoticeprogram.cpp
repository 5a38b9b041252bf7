// A settings file the Cutbench program cannot use, met at its start: the file is set aside and the user is told
// once, in a box over the main window, which file, why and where the old one went. The next start, with a good
// file, tells nothing.

#include "editor/common/SettingsStore.h"
#include "tests/editor/ProgramDriver.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace program;

namespace {

const QString kNoticeTitle = QStringLiteral("Files that could not be used");

Window noticeBox(int timeoutMs)
{
    return waitWindow([](const Window &w) { return w.name == kNoticeTitle; }, timeoutMs);
}

bool noticeShown()
{
    for (const Window &w : windows())
        if (w.name == kNoticeTitle)
            return true;
    return false;
}

// The whole screen, for a look at the box.
void saveScreen(const QString &name)
{
    const QString folder = QStringLiteral(CB_BINARY_DIR "/editor-shots");
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + "/" + name + ".png");
}

} // namespace

class tst_SettingsNoticeProgram : public QObject
{
    Q_OBJECT

    Editor m_editor;
    QByteArray m_errors;

    void collectErrors() { m_errors += m_editor.process.readAllStandardError(); }

private slots:
    void cleanup() { m_editor.kill(); }

    void initTestCase()
    {
        m_editor.channels = QProcess::ForwardedOutputChannel;
        connect(&m_editor.process, &QProcess::readyReadStandardError, this, &tst_SettingsNoticeProgram::collectErrors);
    }

    void damagedSettingsAreToldOnce()
    {
        const QString path = settingsFilePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // Deeper than any reader of ours goes.
        const QByteArray damaged =
            "<ROOTITEM>" + QByteArray("<a>").repeated(500) + QByteArray("</a>").repeated(500) + "</ROOTITEM>";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(damaged), qint64(damaged.size()));
        }
        // Started by hand: Editor::start reads the settings in this process first, which would set the file aside
        // before the program meets it. With the file set aside, the program starts on its defaults: the guide is due.
        m_editor.m_guideDue = true;
        m_editor.process.setProcessEnvironment(m_editor.env);
        m_editor.process.setProcessChannelMode(m_editor.channels);
        m_editor.process.start(m_editor.script, QStringList());
        QVERIFY(m_editor.process.waitForStarted(10000));

        QVERIFY2(!waitWindowSized(kMainSize, 60000).isNull(), qPrintable(m_editor.report()));
        const Window box = noticeBox(30000);
        QVERIFY2(!box.isNull(), qPrintable("no notice; " + m_editor.report()));
        saveScreen("settings-notice");

        const QStringList aside =
            QDir(QFileInfo(path).absolutePath()).entryList({QFileInfo(path).fileName() + ".corrupt-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        const QString asidePath = QFileInfo(path).absolutePath() + "/" + aside.first();
        QFile kept(asidePath);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
        // The box's text also goes to the error channel: which file, why, where it went.
        QTRY_VERIFY_WITH_TIMEOUT(m_errors.contains("Told the user:"), 10000);
        const QString told = QString::fromLocal8Bit(m_errors.mid(m_errors.indexOf("Told the user:")));
        QVERIFY2(told.contains(path) && told.contains("more than 400 levels deep") && told.contains(asidePath),
                 qPrintable(told));

        QVERIFY2(activate(box), qPrintable(m_editor.report()));
        key("Escape");
        QVERIFY(waitGone(box, 10000));
        // What the start brings up after it (message centre, guide) comes as on any first start, and nothing is
        // told twice.
        QVERIFY2(!m_editor.mainWindow().isNull(), qPrintable(m_editor.report()));
        QCOMPARE(m_errors.count("Told the user:"), 1);
        QVERIFY(!noticeShown());
        m_editor.kill();
    }

    void goodSettingsTellNothing()
    {
        m_errors.clear();
        m_editor.start();
        const Window main = m_editor.mainWindow();
        QVERIFY2(!main.isNull(), qPrintable(m_editor.report()));
        // The File menu opens: no box holds the window (a notice is shown before anything that follows the start).
        click(main, 116, 14);
        const Window menu = waitWindowSized(kFileMenuSize, 10000);
        collectErrors();
        QVERIFY2(!menu.isNull(), qPrintable("the main window does not answer; " + m_editor.report() + "; "
                                            + QString::fromLocal8Bit(m_errors.mid(m_errors.indexOf("Told the user:")))));
        key("Escape");
        QVERIFY(waitGone(menu, 10000));
        QVERIFY(!noticeShown());
        collectErrors();
        QVERIFY2(!m_errors.contains("Told the user:"), m_errors.constData());
        m_editor.kill();
    }
};

PROGRAM_TEST_MAIN(tst_SettingsNoticeProgram)
#include "tst_settingsnoticeprogram.moc"
