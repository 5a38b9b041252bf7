// Media files that changed under a project: replaced by another file (other length and shape) or written over in
// place (same size, other bytes), found at open or while the project is open; and a file deleted while the editor
// runs. Real media made with ffmpeg, the real import, save, open and export of the work area, the messages read off
// the boxes, and the exported file's pictures read back with ffmpeg.

#include "ProjectScript.h"

#include "tests/workarea/WorkAreaTestMain.h"

#include "editor/common/SettingsStore.h"
#include "export/dialogs/QConvertProgressDlg.h"
#include "export/dialogs/QFormatDlg.h"
#include "project/QMediaFileCheck.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackHeaderView.h"
#include "widgets/QGMHelpers.h"

#include <QDir>
#include <QDomDocument>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <functional>

using namespace projecttest;

namespace {

// Answers the modal windows of an export: message boxes by the button of the given text (else their close button),
// the format dialog by its export button; the progress dialog is left to end by itself. Each box's text is kept,
// without the breaks and spaces of its wrapping.
class ExportPilot : public QObject
{
public:
    explicit ExportPilot(QString answer) : m_answer(std::move(answer))
    {
        m_timer.callOnTimeout(this, [this] { poll(); });
        m_timer.start(20);
    }
    QStringList messages;

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || m_done.contains(modal) || !modal->isVisible())
            return;
        QGMBaseButton *button = nullptr;
        if (auto *box = qobject_cast<QGMMessageBox *>(modal)) {
            messages << flat(box->wrappedText());
            button = box->closeButton();
            for (QGMBaseButton *b : box->buttons())
                if (b->text() == m_answer)
                    button = b;
        } else if (auto *dialog = qobject_cast<QFormatDlg *>(modal)) {
            button = dialog->exportButton();
        } else {
            return;
        }
        m_done << modal;
        // Clicked from the event loop: a click that opens the next modal window returns only when that one closes.
        QTimer::singleShot(0, this, [target = QPointer<QGMBaseButton>(button)] {
            if (target)
                target->click();
        });
    }

    QString m_answer;
    QTimer m_timer;
    QList<QPointer<QWidget>> m_done;
};

// One picture of a file at a time, decoded by ffmpeg.
QImage frameAt(const QString &file, double seconds)
{
    const QString png = file + QStringLiteral("-%1.png").arg(seconds);
    QProcess p;
    p.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-ss", QString::number(seconds), "-i", file,
                       "-frames:v", "1", png});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QImage();
    return QImage(png);
}

// The mean loudness (dB) of a second of a file's sound from `seconds` on; -1000 when it has none.
double loudness(const QString &file, double seconds)
{
    QProcess p;
    p.start("ffmpeg", {"-hide_banner", "-nostats", "-ss", QString::number(seconds), "-t", "1", "-i", file, "-vn", "-af",
                       "volumedetect", "-f", "null", "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1000;
    const QRegularExpression mean(QStringLiteral("mean_volume: (-?[0-9.]+) dB"));
    const QRegularExpressionMatch m = mean.match(QString::fromUtf8(p.readAllStandardError()));
    return m.hasMatch() ? m.captured(1).toDouble() : -1000;
}

bool isBlack(QRgb c) { return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40; }

// Near one of the test's plain colours (after an encoder's rounding).
bool near(QRgb c, QRgb want) { return qAbs(qRed(c) - qRed(want)) < 50 && qAbs(qGreen(c) - qGreen(want)) < 50 && qAbs(qBlue(c) - qBlue(want)) < 50; }

// A row across the middle of a picture: what stands at a tenth, the half and nine tenths of its width.
QList<QRgb> across(const QImage &picture)
{
    const int y = picture.height() / 2;
    return {picture.pixel(picture.width() / 10, y), picture.pixel(picture.width() / 2, y),
            picture.pixel(picture.width() * 9 / 10, y)};
}

QString numbered(const QStringList &items)
{
    QString text;
    for (int i = 0; i < items.size(); ++i)
        text += QStringLiteral("\n%1. %2").arg(i + 1).arg(items.at(i));
    return text;
}

const QRgb kBlue = qRgb(0, 0, 255), kYellow = qRgb(255, 255, 0);

} // namespace

class TestChangedMedia : public ProjectTestCase
{
    Q_OBJECT

    QString m_wide, m_tall, m_green, m_yellow;

    // Exports the open project, answering the question before it with `answer`; the boxes seen, in order.
    QStringList exportProject(const QString &answer = QStringLiteral("Export Anyway"))
    {
        script.reset(); // the pilot answers the export's windows
        ExportPilot pilot(answer);
        f->work->OnExportVideo();
        return pilot.messages;
    }

private slots:
    void initTestCase()
    {
        initProjectTests();
        if (QTest::currentTestFailed())
            return;
        samples::PulseServer::useNone(m_dir.path());
        QVERIFY(QDir().mkpath(appFilePath(QStringLiteral("/profile"))));
        QFile::copy(QStringLiteral(CB_SOURCE_DIR "/resources/profile/profiles_win.plist"),
                    appFilePath(QStringLiteral("/profile/profiles_win.plist")));
        m_wide = m_dir.filePath("wide.mp4");
        m_tall = m_dir.filePath("tall.mp4");
        m_green = m_dir.filePath("green.avi");
        m_yellow = m_dir.filePath("yellow.avi");
        const auto coloured = [](const char *colour, const char *size, int seconds) {
            return QStringList{"-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=%2:d=%3:r=25").arg(colour, size).arg(seconds),
                               "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds)};
        };
        QVERIFY(samples::make(m_wide, coloured("red", "320x180", 10) << "-c:v" << "mpeg4" << "-c:a" << "aac"));
        QVERIFY(samples::make(m_tall, coloured("blue", "180x320", 6) << "-c:v" << "mpeg4" << "-c:a" << "aac"));
        // Unpacked pictures and sound: two colours make files of one size, other bytes.
        const QStringList raw{"-c:v", "rawvideo", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le"};
        QVERIFY(samples::make(m_green, coloured("green", "160x90", 3) + raw));
        QVERIFY(samples::make(m_yellow, coloured("yellow", "160x90", 3) + raw));
        QCOMPARE(QFileInfo(m_green).size(), QFileInfo(m_yellow).size());
        QVERIFY(writeSetting("OutPut_path", "path_value", dirPath("out") + "/"));
    }

    void init()
    {
        startEmptyProject(f, script);
        f->work->buildFormatSource();
        f->work->initOutputSettings();
        QMediaFormatInfo format = f->work->playManager()->mediaFormatInfo();
        format.width = 320;
        format.height = 180;
        f->work->playManager()->setMediaFormatInfo(format);
    }

    void cleanup() { script.reset(); }
    void cleanupTestCase() { f.reset(); }

    // A clip's file replaced by another of other length and shape, or written over in place, is named with what
    // changed: at open when it changed before, before the export when it changed while the project was open. The
    // export then holds the file as it is now, its picture in its own shape.
    void changedFileIsNamedAndExportedAsItIsNow_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("atOpen");
        QTest::addColumn<bool>("scaled"); // the clip's picture was sized by hand before the save
        QTest::addColumn<QString>("what");
        QTest::addColumn<QList<QRgb>>("picture");
        // At open the project's record of the file's byte size tells it too.
        const QString replaced = "length 10 s → 6 s, picture 320x180 → 180x320, its last 4 s hold the file's last "
                                 "picture, silent, file replaced since it was read";
        const QString replacedAtOpen = QStringLiteral("length 10 s → 6 s, picture 320x180 → 180x320, size %1 → %2 "
                                                      "bytes, its last 4 s hold the file's last picture, silent, file "
                                                      "replaced since it was read")
                                           .arg(QFileInfo(m_wide).size())
                                           .arg(QFileInfo(m_tall).size());
        const QList<QRgb> tall{qRgb(0, 0, 0), kBlue, qRgb(0, 0, 0)};
        const QList<QRgb> yellow{kYellow, kYellow, kYellow};
        const QString overwritten = "file overwritten since it was read";
        QTest::newRow("replaced, at open") << true << true << false << replacedAtOpen << tall;
        QTest::newRow("replaced after sizing, at open") << true << true << true << replacedAtOpen << tall;
        QTest::newRow("replaced, before export") << true << false << false << replaced << tall;
        QTest::newRow("overwritten in place, at open") << false << true << false << overwritten << yellow;
        QTest::newRow("overwritten in place, before export") << false << false << false << overwritten << yellow;
    }

    void changedFileIsNamedAndExportedAsItIsNow()
    {
        QFETCH(bool, replace);
        QFETCH(bool, atOpen);
        QFETCH(bool, scaled);
        QFETCH(QString, what);
        QFETCH(QList<QRgb>, picture);
        const QString folder = dirPath(QTest::currentDataTag());
        const QString media = folder + (replace ? "/clip.mp4" : "/clip.avi");
        QVERIFY(QFile::copy(replace ? m_wide : m_green, media));
        QVERIFY(f->addMedia(media));
        QCOMPARE(clips().size(), 1);
        const QString name = QString::fromStdString(clips().first()->chunkName());
        const QString project = folder + "/changed.qvproj";
        QVERIFY(saveAs(project));
        if (scaled) {
            // A picture sized to nine tenths of the canvas each way: the size saved for the old shape.
            QDomDocument document;
            QVERIFY(document.setContent(fileBytes(project)));
            QDomElement video = document.elementsByTagName("videoInfo").at(0).toElement();
            QVERIFY(!video.isNull());
            video.setAttribute("width", "0.9");
            video.setAttribute("height", "0.9");
            QVERIFY(writeBytes(project, document.toByteArray()));
        }

        // Another file at the path, or the same file written over.
        if (replace) {
            QVERIFY(QFile::copy(m_tall, folder + "/next.mp4"));
            QVERIFY(::rename(QFile::encodeName(folder + "/next.mp4"), QFile::encodeName(media)) == 0);
        } else {
            QFile file(media);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const QByteArray bytes = fileBytes(m_yellow);
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
        }
        const QString told = QStringLiteral("%1 (%2: %3)").arg(name, what, media);

        if (atOpen) {
            script->forget();
            script->then(ModalScript::click("OK"));
            f->work->openRecentFile(project);
            QVERIFY(script->done());
            QCOMPARE(script->asked().value(0),
                     "box:" + flat("The media files of these clips changed since the project last read them; the clips "
                                   "play the files as they are now:" + numbered({told})));
        }
        const QStringList messages = exportProject();
        if (atOpen) {
            // Told once: the project now knows the file as it is.
            QCOMPARE(messages, QStringList{flat("Export media successfully!")});
        } else {
            QCOMPARE(messages.size(), 2);
            QCOMPARE(messages.at(0), flat("The media files of these clips changed since the editor read them; the export "
                                          "holds the files as they are now:" + numbered({told}) + "\n\nExport anyway?"));
            QCOMPARE(messages.at(1), flat("Export media successfully!"));
        }
        const QImage shown = frameAt(f->work->exportPath(), 1.0);
        QVERIFY(!shown.isNull());
        const QList<QRgb> seen = across(shown);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(picture.at(i) == qRgb(0, 0, 0) ? isBlack(seen.at(i)) : near(seen.at(i), picture.at(i)),
                     qPrintable(QStringLiteral("%1: %2").arg(i).arg(seen.at(i), 8, 16)));
        // The sound is the new file's tone, not silence.
        const double loud = loudness(f->work->exportPath(), 1.0);
        QVERIFY2(loud > -40, qPrintable(QString::number(loud)));
    }

    // Three clips of one file deleted while the editor runs: each is named before and after the export, and the
    // export holds what the messages say, black parts.
    void deletedFileNamesEveryClip()
    {
        const QString media = dirPath("deleted") + "/gone.mp4";
        QVERIFY(QFile::copy(m_wide, media));
        for (int i = 0; i < 3; ++i)
            QVERIFY(f->addMedia(media));
        const QList<QMediaBlockChunk *> three = clips();
        QCOMPARE(three.size(), 3);
        QVERIFY(QFile::remove(media));

        QStringList named;
        QGMTimeLineWgt *timeline = f->work->timeline();
        // The track as the timeline's heads number it.
        for (QMediaBlockChunk *clip : three)
            named << QStringLiteral("%1 on track %2 at %3 s (missing: %4)")
                         .arg(QString::fromStdString(clip->chunkName()))
                         .arg(timeline->trackHeaderView()->trackNumberText(timeline->rowOfTrack(clip->ownerTrack())))
                         .arg(clip->startTime() / 1000000.0, 0, 'f', 2)
                         .arg(media);
        const QStringList messages = exportProject();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0), flat("The media files of these clips are missing or cannot be read; they would export "
                                      "as black and silent parts:" + numbered(named) + "\n\nExport anyway?"));
        QCOMPARE(messages.at(1), flat("The export is finished, but the media files of these clips could not be read; "
                                      "their parts are black and silent:" + numbered(named)));
        const QImage shown = frameAt(f->work->exportPath(), 1.0);
        QVERIFY(!shown.isNull());
        for (QRgb c : across(shown))
            QVERIFY2(isBlack(c), qPrintable(QString::number(c, 16)));
        const double loud = loudness(f->work->exportPath(), 1.0);
        QVERIFY2(loud < -60, qPrintable(QString::number(loud)));
        for (QMediaBlockChunk *clip : three)
            QVERIFY(clip->getBool(GMTL_MEDIA_OFFLINE_KEY));
    }
};

WORKAREA_TEST_MAIN(TestChangedMedia)
#include "tst_changed_media.moc"
