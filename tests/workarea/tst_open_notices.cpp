// What the notices at open and before an export name: a clip with a name longer than any path is kept with its
// name shortened (one whose path is that long is left out and named), the track as the timeline's heads number
// it, the part of a clip past its file's new end, and a file of the same length and picture but another byte size
// than the project records. Real media made with ffmpeg, the work area's import, save and open, the boxes' texts.

#include "ProjectScript.h"

#include "tests/workarea/WorkAreaTestMain.h"

#include "export/dialogs/QFormatDlg.h"
#include "project/QTrackBlockFile.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackHeaderView.h"

#include <QDomDocument>
#include <QtTest>

#include <cstdio>

using namespace projecttest;

namespace {

// Answers the export's question by Cancel and keeps its text; nothing is exported.
class ExportQuestion : public QObject
{
public:
    ExportQuestion()
    {
        m_timer.callOnTimeout(this, [this] {
            auto *box = qobject_cast<QGMMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == m_last)
                return;
            m_last = box;
            text = flat(box->wrappedText());
            QTimer::singleShot(0, box, [box] { box->done(0); });
        });
        m_timer.start(20);
    }
    QString text;

private:
    QTimer m_timer;
    QPointer<QGMMessageBox> m_last;
};

} // namespace

class TestOpenNotices : public ProjectTestCase
{
    Q_OBJECT

    QString m_wide, m_tall, m_other;

    // Opens the project; the boxes it showed (each answered by OK).
    QStringList open(const QString &path)
    {
        script->forget();
        script->then(ModalScript::click("OK"));
        f->work->openRecentFile(path);
        const QStringList asked = script->asked();
        script->clear(); // an OK no box took
        return asked;
    }

    // A saved project of one clip of a copy of media, in a folder of its own; the clip's element edited.
    QString savedProject(const QString &media, const QString &copy,
                         const std::function<void(QDomElement &clip)> &edit = nullptr)
    {
        if (!QFile::copy(media, copy) || !f->addMedia(copy))
            return QString();
        const QString path = QFileInfo(copy).path() + "/project.qvproj";
        if (!saveAs(path))
            return QString();
        if (edit) {
            QDomDocument document;
            if (!document.setContent(fileBytes(path)))
                return QString();
            QDomElement clip = document.elementsByTagName("Media").at(0).toElement();
            edit(clip);
            if (!writeBytes(path, document.toByteArray()))
                return QString();
        }
        return path;
    }

private slots:
    void initTestCase()
    {
        initProjectTests();
        if (QTest::currentTestFailed())
            return;
        m_wide = m_dir.filePath("wide.mp4");
        m_tall = m_dir.filePath("tall.mp4");
        m_other = m_dir.filePath("other.mp4");
        const auto clip = [](const QString &source, const char *size, int seconds) {
            const QChar separator = source.contains('=') ? ':' : '=';
            return QStringList{"-f", "lavfi", "-i",
                               QStringLiteral("%1%2s=%3:d=%4").arg(source, separator, size).arg(seconds),
                               "-c:v", "mpeg4"};
        };
        QVERIFY(samples::make(m_wide, clip("color=c=red:r=25", "320x180", 10)));
        QVERIFY(samples::make(m_tall, clip("color=c=blue:r=25", "180x320", 6)));
        // The same length and picture size as the wide one, other pictures and another byte size.
        QVERIFY(samples::make(m_other, clip("testsrc", "320x180", 10)));
        QVERIFY(QFileInfo(m_other).size() != QFileInfo(m_wide).size());
    }

    void init() { startEmptyProject(f, script); }
    void cleanup() { script.reset(); }
    void cleanupTestCase() { f.reset(); }

    // A clip whose name is longer than any path stays, its name shortened, through open, save and open; a clip
    // whose media path is that long is no file's and is left out and named.
    void longNames_data()
    {
        QTest::addColumn<QString>("attribute"); // of the clip element or, after a slash, of its media source
        QTest::addColumn<bool>("kept");
        QTest::newRow("name") << "Name" << true;
        QTest::newRow("name in the library item") << "MediaSource/fileName" << true;
        QTest::newRow("both names") << "Name MediaSource/fileName" << true;
        QTest::newRow("media path") << "MediaSource/resourcesPath" << false;
    }
    void longNames()
    {
        QFETCH(QString, attribute);
        QFETCH(bool, kept);
        const QString folder = dirPath("long/" + QString::fromUtf8(QTest::currentDataTag()));
        const QString huge = "start" + QString(100000, QLatin1Char('n'));
        QString shown;
        const QString project = savedProject(m_wide, folder + "/wide.mp4", [&](QDomElement &clip) {
            shown = clip.attribute("Name");
            for (const QString &one : attribute.split(' ')) {
                QDomElement target = one.contains('/') ? clip.firstChildElement(one.section('/', 0, 0)) : clip;
                target.setAttribute(one.section('/', -1), one.endsWith("Path") ? "/" + huge : huge);
            }
        });
        QVERIFY(!project.isEmpty());
        const QStringList boxes = open(project);
        if (!kept) {
            QCOMPARE(boxes, QStringList{"box:" + flat("These clips could not be read and are missing from the project:\n1. "
                                                      + shown + "\nSaving the project will leave them out of the file.")});
            QCOMPARE(f->clips(), 0);
            return;
        }
        QCOMPARE(boxes, QStringList());
        QCOMPARE(f->clips(), 1);
        const QString name = QString::fromStdString(clips().first()->chunkName());
        if (attribute.contains("fileName")) {
            QCOMPARE(name.size(), kMaxClipNameLength);
            QVERIFY(name.startsWith("startnnn"));
            QCOMPARE(name.back(), QChar(0x2026));
        }
        // Saved and opened again, it is the same clip under the same name, without a word.
        const QString again = folder + "/again.qvproj";
        QVERIFY(saveAs(again));
        QVERIFY(fileBytes(again).size() < 300000);
        QCOMPARE(open(again), QStringList());
        QCOMPARE(f->clips(), 1);
        QCOMPARE(QString::fromStdString(clips().first()->chunkName()), name);
    }

    // Two clips of one file, on two tracks: each clip named at the open has its own line, told apart by where it
    // stands, when both are left out, when one is and the other kept, and when their file changed.
    void clipsOfOneNameEachNamed_data()
    {
        QTest::addColumn<QList<bool>>("leftOut");
        QTest::addColumn<bool>("replaced"); // the file replaced by one of other length and shape
        QTest::newRow("both left out") << QList<bool>{true, true} << false;
        QTest::newRow("one left out, one kept") << QList<bool>{false, true} << false;
        QTest::newRow("both kept, their file replaced") << QList<bool>{false, false} << true;
    }
    void clipsOfOneNameEachNamed()
    {
        QFETCH(QList<bool>, leftOut);
        QFETCH(bool, replaced);
        const QString folder = dirPath("one-name/" + QString::fromUtf8(QTest::currentDataTag()).remove(','));
        const QString media = folder + "/wide.mp4";
        QVERIFY(QFile::copy(m_wide, media));
        QVERIFY(f->addMedia(media));
        QVERIFY(f->addMedia(media));
        QCOMPARE(clips().size(), 2);
        const QString project = folder + "/project.qvproj";
        QVERIFY(saveAs(project));
        QDomDocument document;
        QVERIFY(document.setContent(fileBytes(project)));
        const QDomNodeList elements = document.elementsByTagName("Media");
        QCOMPARE(elements.size(), 2);
        QStringList lines;
        for (int i = 0; i < 2; ++i) {
            QDomElement clip = elements.at(i).toElement();
            QCOMPARE(clip.attribute("Name"), elements.at(0).toElement().attribute("Name"));
            // Past the furthest place a timeline holds.
            if (leftOut.at(i))
                clip.setAttribute("StartTime", QString::number((qint64(1) << 50) + i + 1));
            if (leftOut.at(i) || replaced)
                lines << QStringLiteral("%1. %2 on track %3 at %4 s")
                             .arg(lines.size() + 1)
                             .arg(clip.attribute("Name"), clip.attribute("TrackId"))
                             .arg(QString::number(clip.attribute("StartTime").toLongLong() / 1000000.0, 'f', 2));
        }
        QVERIFY(elements.at(0).toElement().attribute("TrackId") != elements.at(1).toElement().attribute("TrackId"));
        QVERIFY(writeBytes(project, document.toByteArray()));
        if (replaced) {
            QVERIFY(QFile::copy(m_tall, folder + "/next.mp4"));
            QVERIFY(::rename(QFile::encodeName(folder + "/next.mp4"), QFile::encodeName(media)) == 0);
        }
        const QStringList boxes = open(project);
        QCOMPARE(boxes.size(), 1);
        if (!replaced) {
            QCOMPARE(boxes.first(), "box:" + flat("These clips could not be read and are missing from the project:\n"
                                                  + lines.join('\n')
                                                  + "\nSaving the project will leave them out of the file."));
            return;
        }
        // Each line goes on with what changed in the file.
        const QString header = "The media files of these clips changed since the project last read them; the clips "
                               "play the files as they are now:";
        QVERIFY2(boxes.first().startsWith("box:" + flat(header + "\n" + lines.at(0) + " (")), qPrintable(boxes.first()));
        QVERIFY2(boxes.first().contains(flat(lines.at(1) + " (")), qPrintable(boxes.first()));
    }

    // A clip of a file that now ends before the clip does: the words give the part of the clip past the new end,
    // never more than the clip itself (its last 1.77 s, where the file lost 4 s).
    void partPastTheNewEnd_data()
    {
        QTest::addColumn<qint64>("trimLeft");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QString>("past");
        QTest::newRow("the last 1.77 s of 10 s") << qint64(8230000) << qint64(1770000) << "1.77 s";
        QTest::newRow("the whole 10 s") << qint64(0) << qint64(10000000) << "4 s";
        QTest::newRow("from 3 to 7.5 s") << qint64(3000000) << qint64(4500000) << "1.5 s";
    }
    void partPastTheNewEnd()
    {
        QFETCH(qint64, trimLeft);
        QFETCH(qint64, length);
        QFETCH(QString, past);
        const QString folder = dirPath("past/" + QString::fromUtf8(QTest::currentDataTag()));
        const QString media = folder + "/wide.mp4";
        const QString project = savedProject(m_wide, media, [&](QDomElement &clip) {
            clip.setAttribute("TrimLeft", trimLeft);
            clip.setAttribute("Duration", length);
            clip.setAttribute("TrimRight", 10000000 - trimLeft - length);
        });
        QVERIFY(!project.isEmpty());
        QVERIFY(QFile::remove(media));
        QVERIFY(QFile::copy(m_tall, media));
        const QStringList boxes = open(project);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(flat("its last " + past + " hold the file's last picture, silent")),
                 qPrintable(boxes.first()));
    }

    // Two clips of one name whose file changed are told apart by their track, numbered as the timeline's heads
    // number it, and their start.
    void trackAsTheTimelineNumbersIt()
    {
        const QString media = dirPath("tracks") + "/wide.mp4";
        QVERIFY(QFile::copy(m_wide, media));
        QVERIFY(f->addMedia(media));
        QVERIFY(f->addMedia(media));
        const QList<QMediaBlockChunk *> two = clips();
        QCOMPARE(two.size(), 2);
        QVERIFY(QFile::remove(media));
        QVERIFY(QFile::copy(m_tall, media));
        QGMTimeLineWgt *timeline = f->work->timeline();
        QStringList named;
        for (QMediaBlockChunk *clip : two) {
            const QString number = timeline->trackHeaderView()->trackNumberText(timeline->rowOfTrack(clip->ownerTrack()));
            QVERIFY(!number.isEmpty());
            named << QStringLiteral("%1 on track %2 at %3 s (")
                         .arg(QString::fromStdString(clip->chunkName()), number)
                         .arg(clip->startTime() / 1000000.0, 0, 'f', 2);
        }
        script.reset(); // the question is answered here
        ExportQuestion question;
        f->work->OnExportVideo();
        QVERIFY(question.text.startsWith(flat("The media files of these clips changed since the editor read them")));
        for (const QString &clip : named)
            QVERIFY2(question.text.contains(flat(clip)), qPrintable(clip + " in " + question.text));
    }

    // A file replaced, while the program was not running, by one of the same length and picture size: the
    // project's record of its byte size tells it, and the clip is named as changed. Once the project is saved it
    // knows the file as it is and says nothing more.
    void replacedWithTheSameLengthAndPicture()
    {
        const QString folder = dirPath("same-length");
        const QString first = folder + "/wide.mp4";
        const QString project = savedProject(m_wide, first);
        QVERIFY(!project.isEmpty());
        const QString name = QString::fromStdString(clips().first()->chunkName());
        // This program never read the file at the second path: to it, that is the state after a restart.
        const QString second = folder + "/moved.mp4";
        QVERIFY(QFile::copy(m_other, second));
        QByteArray bytes = fileBytes(project);
        QVERIFY(bytes.contains("fileSize=\"" + QByteArray::number(QFileInfo(m_wide).size()) + "\""));
        QVERIFY(writeBytes(project, bytes.replace(first.toUtf8(), second.toUtf8())));
        QCOMPARE(open(project),
                 QStringList{"box:" + flat(QStringLiteral("The media files of these clips changed since the project last "
                                                          "read them; the clips play the files as they are now:\n1. "
                                                          "%1 (size %2 → %3 bytes: %4)")
                                               .arg(name)
                                               .arg(QFileInfo(m_wide).size())
                                               .arg(QFileInfo(m_other).size())
                                               .arg(second))});
        QCOMPARE(f->clips(), 1);
        const QString again = folder + "/again.qvproj";
        QVERIFY(saveAs(again));
        QCOMPARE(open(again), QStringList());
    }
};

WORKAREA_TEST_MAIN(TestOpenNotices)
#include "tst_open_notices.moc"
