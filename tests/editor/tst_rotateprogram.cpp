// A turn of a clip in the Cutbench program itself, as a user makes it: a saved project, the clip turned with the
// keys of Rotate 90 CW, and the change is seen: the title gets its mark and File ▸ Exit asks whether to save. Saved
// from that question, the file holds the turn. Driven from outside with xdotool under Xvfb with a window manager.

#include "tests/editor/ProgramDriver.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QtTest>

using namespace program;

class tst_RotateProgram : public QObject
{
    Q_OBJECT

    Editor m_editor;
    QString m_media;

    // The angle the saved project gives its one clip's picture; -1 when there is none.
    static int savedAngle(const QString &path)
    {
        QFile file(path);
        QDomDocument document;
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
            return -1;
        const QDomNodeList clips = document.elementsByTagName(QStringLiteral("Media"));
        if (clips.size() != 1)
            return -1;
        const QDomNodeList inside = clips.at(0).toElement().elementsByTagName(QStringLiteral("*"));
        for (int i = 0; i < inside.size(); ++i) {
            const QDomElement e = inside.at(i).toElement();
            if (e.hasAttribute(QStringLiteral("angle")))
                return e.attribute(QStringLiteral("angle")).toInt();
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(programHome() + "/media"));
        QVERIFY(QDir().mkpath(programHome() + "/projects"));
        m_media = programHome() + "/media/clip.mp4";
        QVERIFY(makeClip(m_media));
    }

    void turnThenClose()
    {
        m_editor.start();
        Window main = m_editor.mainWindow();
        QVERIFY2(!main.isNull(), "no main window");
        m_editor.importToTimeline(main, m_media);
        if (QTest::currentTestFailed())
            return;
        const QString project = programHome() + "/projects/Turn.qvproj";
        m_editor.fileMenu(main, SaveProjectAs);
        Editor::answerFileDialog("Save As", project);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(project).size() > 0, 20000);
        m_editor.verifyTitle(main, "Turn", " - 00:00:04.000", false);
        QCOMPARE(savedAngle(project), 0);

        // The clip the library sent is the selected one: its turn by the keys.
        QVERIFY(activate(main));
        const QImage unturned = grabSettled(main, QRect(300, 40, 680, 420));
        key("ctrl+alt+Right");
        QTRY_VERIFY_WITH_TIMEOUT(grab(main, QRect(300, 40, 680, 420)) != unturned, 10000);
        m_editor.verifyTitle(main, "Turn", " - 00:00:04.000", true);
        grab(QRect(QPoint(0, 0), QSize(1600, 1000))).save(QDir::tempPath() + "/cutbench_turned.png");

        // File ▸ Exit asks first; saved from there, the file holds the turn.
        m_editor.fileMenu(main, Exit);
        const Window question =
            waitWindow([](const Window &w) { return w.name == "Quorvel Cutbench" && w.rect.height() < 300; }, 10000);
        QVERIFY2(!question.isNull(), "no save question");
        grab(QRect(QPoint(0, 0), QSize(1600, 1000))).save(QDir::tempPath() + "/cutbench_save_question.png");
        // Save is the rightmost button.
        click(question, question.rect.width() - 60, question.rect.height() - 25);
        QTRY_COMPARE_WITH_TIMEOUT(savedAngle(project), 90, 20000);
        const Window closePrompt = waitWindowSized(kClosePromptSize, 10000);
        QVERIFY2(!closePrompt.isNull(), "no close prompt");
        click(closePrompt, 245, 127);
        QVERIFY(m_editor.process.waitForFinished(30000));
        QCOMPARE(m_editor.process.exitCode(), 0);
    }
};

PROGRAM_TEST_MAIN(tst_RotateProgram)
#include "tst_rotateprogram.moc"
