// The recorder's settings object: first start, a full round trip through a second process, damaged files and
// the editor's shared settings file. Every load runs in a child process, since the object loads once per run.

#include "RecorderTestHome.h"
#include "tests/support/ForkServer.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/settings/store/OutputFormat.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/settings/store/RecorderXmlStore.h"

#include <QDomDocument>
#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

#include <iostream>
#include <sys/stat.h>

namespace {

// A save replaces the file by a new one: another inode.
ino_t inodeOf(const QString &path)
{
    struct stat info;
    // A failed stat gives 0, so two missing files would compare as the same inode. A caller has to
    // check the file's content as well, as everyValueRoundTrips does.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Only the test side uses this path. The child code never names it, so the tests also check that
// the settings object puts its file here.
QString settingsPath()
{
    return recorderDataDir() + QStringLiteral("/VideoDefaultSetting.xml");
}

// Every persisted value of the settings object and the area model, one "name=value" line each.
QStringList dumpSettings()
{
    RecorderSettings *s = RecorderSettings::getInstance();
    QRecordAreaInfo *a = s->areaInfo;
    // The stored area has its own load call, made before any of the area getters below is read.
    a->loadStoredArea();
    const GeneralSettings &g = *s->general;
    QStringList lines;
    // QVariant turns bools into "true" and "false" and integers into decimal text, which is how
    // the expected lists spell them. An empty string leaves the name and '=' with nothing after
    // it, as in "deviceName=".
    auto add = [&lines](const char *name, const QVariant &value) {
        lines << QLatin1String(name) + QLatin1Char('=') + value.toString();
    };
    add("language", g.language);
    add("autoUpdate", g.autoUpdate);
    add("selfStart", g.selfStart);
    add("admin", g.admin);
    add("closeAction", g.closeAction);
    add("showCountDown", g.showCountDown);
    add("showBoundary", g.showBoundary);
    add("hideWebcam", g.hideWebcam);
    add("hideToolbar", g.hideToolbar);
    add("openHistory", g.openHistory);
    add("snapshotFormat", g.snapshotFormat);
    add("excludeToolbar", g.excludeToolbar);
    add("remind", g.remind);
    add("remindResetAll", g.remindResetAll);
    add("remindHotkeyOccupied", g.remindHotkeyOccupied);
    add("remindGameRecording", g.remindGameRecording);
    add("toolMessage", g.toolMessage);
    add("remindExcludeFailed", g.remindExcludeFailed);
    const WebcamSettings &w = *s->webcam;
    add("deviceName", w.deviceName);
    // An invalid QSize prints as -1x-1, which keeps a text that could not be parsed apart from the
    // 0x0 of a first start.
    add("resolution", QStringLiteral("%1x%2").arg(w.savedSettings.resolution().width())
                          .arg(w.savedSettings.resolution().height()));
    add("frameRate", w.savedSettings.frameRate());
    add("pixelFormat", w.savedSettings.pixelFormat());
    add("current", w.settings == w.savedSettings);
    add("shape", w.shape);
    add("flipH", w.flipH);
    add("flipV", w.flipV);
    add("angle", w.angle);
    const AutoStopSettings &as = *s->autoStop;
    add("isAuto", as.isAuto);
    add("isRepeat", as.isRepeat);
    add("stopMode", as.stopMode);
    add("complete", as.complete);
    // The number is printed with all its 64 bits: the largest value, set by changeEverything, must
    // come out as 18446744073709551615.
    add("length", QString::number(as.length));
    // The default stop time moves with the clock, so it is printed as a fixed phrase. The window
    // leaves ten seconds between load and dump: loaded at 10:00:00 and dumped at 10:00:03, it is
    // 3597 seconds ahead and counts as "in an hour". Other times print in ISO form.
    const qint64 ahead = QDateTime::currentDateTime().secsTo(as.stopTime);
    add("stopTime", (ahead > 3590 && ahead <= 3600) ? QStringLiteral("in an hour") : as.stopTime.toString(Qt::ISODate));
    // True only if the one-time copy has the same length and on/off state as the stored settings
    // and is not in use. Its other fields are not compared.
    add("onceEqual", s->autoStopOnce->length == as.length && s->autoStopOnce->isAuto == as.isAuto
                         && !s->autoStopOnce->inUse);
    for (int i = 0; i < HotkeySettings::Count; ++i)
        lines << QStringLiteral("hotkey%1=%2").arg(i).arg(s->hotkeys->shortcuts[i]);
    add("video", s->outputPaths->videoFolder);
    add("audio", s->outputPaths->audioFolder);
    add("snapshot", s->outputPaths->snapshotFolder);
    // These option numbers are the ones changeEverything sets: 1 cursor shown, 2 highlight, 3 left
    // click, 4 right click. The image indexes below use the same 2 to 4.
    add("showCursor", a->isCursorOptionOn(1));
    add("highlight", a->isCursorOptionOn(2));
    add("left", a->isCursorOptionOn(3));
    add("right", a->isCursorOptionOn(4));
    add("styles", QStringLiteral("%1%2%3").arg(a->highlightStyle()).arg(a->leftClickStyle()).arg(a->rightClickStyle()));
    // QColor::name() gives "#rrggbb" without alpha, so QColor(1, 2, 3) prints as #010203. The
    // three names are joined without a separator, each starting with its own '#'.
    add("colours", a->highlightColor().name() + a->leftClickColor().name() + a->rightClickColor().name());
    add("images", QStringLiteral("%1,%2,%3").arg(a->cursorImageIndex(2)).arg(a->cursorImageIndex(3))
                      .arg(a->cursorImageIndex(4)));
    add("size", a->cursorSize());
    add("opacity", a->cursorOpacity());
    add("area", QStringLiteral("%1,%2 %3x%4").arg(a->areaPos().x()).arg(a->areaPos().y())
                    .arg(a->areaSize().width()).arg(a->areaSize().height()));
    add("keepScale", a->isKeepScale());
    // Only the first region is printed, and a missing one gives an empty value, so an empty list
    // is never indexed.
    add("recent", a->recentRegions().isEmpty() ? QString() : a->recentRegions().first().name);
    for (const bool video : {true, false}) {
        // Category, id and title are printed together because an id that is not known keeps its
        // number but has no title, as in "General Audio|9999|".
        const FormatChoice *format = currentFormatChoice(video);
        add(video ? "videoFormat" : "audioFormat", format->category + '|' + format->formatId + '|' + format->title);
    }
    return lines;
}

// Runs in a child of its own. The values set here differ from those of a first start, so one that
// gets lost on the way to the file shows up as its default in the next dump. Output folders and
// format choices are left alone.
void changeEverything()
{
    RecorderSettings *s = RecorderSettings::getInstance();
    GeneralSettings &g = *s->general;
    g.language = QStringLiteral("Deutsch");
    g.autoUpdate = g.selfStart = false;
    g.admin = true;
    g.closeAction = QStringLiteral("minisize");
    g.showCountDown = g.showBoundary = false;
    g.hideWebcam = g.hideToolbar = true;
    g.openHistory = false;
    g.snapshotFormat = QStringLiteral("PNG");
    g.excludeToolbar = true;
    g.remind = g.remindResetAll = g.remindHotkeyOccupied = false;
    g.remindGameRecording = g.toolMessage = g.remindExcludeFailed = false;
    WebcamSettings &w = *s->webcam;
    w.shape = 1;
    w.flipH = true;
    w.flipV = false;
    w.angle = 90;
    // The round trip therefore still expects a resolution of 0x0, not 1280x720.
    w.settings = CameraSettings(QSize(1280, 720), 30, 5); // not written: no camera is selected
    AutoStopSettings &as = *s->autoStop;
    as.isAuto = as.isRepeat = true;
    as.stopMode = 1;
    as.complete = 3;
    // This is 2^64 - 1, a value that would not survive a detour through a signed 64-bit integer.
    as.length = Q_UINT64_C(18446744073709551615);
    // The date has to lie in the future: a stored time that has passed is replaced on load by one
    // an hour ahead.
    as.stopTime = QDateTime(QDate(2100, 1, 2), QTime(3, 4, 5));
    // Stored as "modifiers*key" in decimal. Each slot gets its own key, so swapped slots would
    // show: slot 0 becomes 67108864*65 and slot 5 becomes 67108864*70.
    for (int i = 0; i < HotkeySettings::Count; ++i)
        s->hotkeys->shortcuts[i] = QStringLiteral("%1*%2").arg(int(Qt::ControlModifier)).arg(int(Qt::Key_A) + i);
    QRecordAreaInfo *a = s->areaInfo;
    a->setCursorOptionOn(1, false);
    a->setCursorOptionOn(2, true);
    a->setCursorOptionOn(3, true);
    a->setCursorOptionOn(4, true);
    a->setHighlightStyle(1);
    a->setLeftClickStyle(1);
    a->setRightClickStyle(1);
    // All nine channel values differ, so a swapped colour or a swapped channel changes the dump.
    // The image indexes 4, 5 and 6 serve the same end.
    a->setHighlightColor(QColor(1, 2, 3));
    a->setLeftClickColor(QColor(4, 5, 6));
    a->setRightClickColor(QColor(7, 8, 9));
    a->setCursorImageIndex(2, 4);
    a->setCursorImageIndex(3, 5);
    a->setCursorImageIndex(4, 6);
    a->setCursorSize(999);
    a->setCursorOpacity(128);
    a->setAreaPos(10, 20);
    a->setAreaSize(300, 200);
    a->setKeepScale(true);
    // Position and size must be set first: the remembered entry is named after the current size,
    // here "300*200". Both save calls follow the last setter, or the later values would miss the
    // file.
    a->rememberCurrentArea();
    a->saveStoredArea();
    s->saveAll();
}

} // namespace

// Each test prepares the files under a temporary home, lets a child load or save the settings, and
// compares the "name=value" lines it prints. The test process itself never touches the settings
// object, whose single load would otherwise serve all tests.
class TestRecorderSettings : public QObject
{
    Q_OBJECT

private:
    // Declared before the fork server's client, so it is destroyed after it, and the folder is
    // removed only once the client is gone.
    QTemporaryDir m_home;

    // Each child is forked from a server that loaded the program once (started after the home was set): a program
    // start would spend its time in the dynamic loader.
    forkserver::Client m_children;

    // Runs one mode of run() in a child and returns its output as lines. A failure comes back as a
    // single "child failed" line, so callers notice it without a separate check: the list is not
    // empty, it is short, and value() finds no name in it.
    QStringList runChild(const QString &mode)
    {
        if (!m_children.isRunning() && !m_children.start())
            return {QStringLiteral("child failed: no fork server")};
        QByteArray output;
        const int code = m_children.run({mode}, &output);
        if (code != 0)
            return {QStringLiteral("child failed: exit %1 (its messages are above)").arg(code)};
        // Dropping empty parts removes the one after the last newline. A child that prints nothing
        // thus gives an empty list, which is what the --change calls are checked for.
        return QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    static QString value(const QStringList &lines, const QString &name)
    {
        // The '=' is part of the match, so "remind" does not find "remindResetAll=true". The first
        // match wins, and later '=' signs stay in the value. An absent name gives "<missing>",
        // which cannot be mistaken for an empty value.
        for (const QString &line : lines) {
            if (line.startsWith(name + QLatin1Char('=')))
                return line.mid(name.size() + 1);
        }
        return QStringLiteral("<missing>");
    }

    // The folder is not made here, so tests that write this file call mkpath first.
    QString editorFile() const { return m_home.path() + QStringLiteral("/data/Quorvel Cutbench/ProjectDefaultSetting.xml"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // This has to come before init(), which deletes the file at settingsPath(), and before the
        // first runChild(), which starts the server. If initTestCase fails, QtTest runs none of
        // the tests.
        useTestHome(m_home.path());
    }

    void init()
    {
        // Both files go, since either one left over would feed the next load. Copies set aside by
        // the garbage test stay, and only that test counts them.
        QFile::remove(settingsPath());
        QFile::remove(editorFile());
    }

    void firstStartReadsDefaultsAndWritesNothing()
    {
        const QStringList lines = runChild(QStringLiteral("--dump"));
        const QString documents = m_home.path() + QStringLiteral("/Documents/Quorvel Cutbench");
        const QStringList expected{
            "language=English", "autoUpdate=true", "selfStart=true", "admin=false", "closeAction=exit",
            "showCountDown=true", "showBoundary=true", "hideWebcam=false", "hideToolbar=false", "openHistory=true",
            "snapshotFormat=JPG", "excludeToolbar=false", "remind=true", "remindResetAll=true",
            "remindHotkeyOccupied=true", "remindGameRecording=true", "toolMessage=true", "remindExcludeFailed=true",
            "deviceName=", "resolution=0x0", "frameRate=0", "pixelFormat=0", "current=true", "shape=0", "flipH=false",
            "flipV=true", "angle=0", "isAuto=false", "isRepeat=false", "stopMode=0", "complete=0", "length=0",
            "stopTime=in an hour", "onceEqual=true", "hotkey0=0*16777271", "hotkey1=0*16777270",
            "hotkey2=0*16777269", "hotkey3=134217728*78", "hotkey4=0*16777272", "hotkey5=0*16777273",
            "video=" + documents + "/Recorded/", "audio=" + documents + "/Recorded/",
            "snapshot=" + documents + "/Snapshot/", "showCursor=true", "highlight=false", "left=false",
            "right=false", "styles=000", "colours=#fcca00#d9252b#3788e4", "images=0,0,0", "size=500",
            "opacity=255", "area=0,0 640x480", "keepScale=false", "recent=",
            "videoFormat=General Video|4000|MP4 Video (H.264/AAC)", "audioFormat=General Audio|5000|MP3 Audio"};
        for (const QString &line : expected) {
            // Values are looked up by name, so the order of the dump does not matter and extra
            // lines are ignored. The name is put back in front so that a mismatch names its
            // setting, for example "language=<missing>".
            const QString name = line.section(QLatin1Char('='), 0, 0);
            QCOMPARE(name + QLatin1Char('=') + value(lines, name), line);
        }

        // Loading only reads: neither the recorder's file nor the editor's is made.
        QVERIFY(!QFileInfo::exists(settingsPath()));
        QVERIFY(!QFileInfo::exists(editorFile()));
    }

    void everyValueRoundTrips()
    {
        // A failed child would return just one line, so more than ten lines means that the dump
        // really ran.
        QVERIFY(runChild(QStringLiteral("--dump")).size() > 10);
        QVERIFY(runChild(QStringLiteral("--change")).isEmpty());
        // The save wrote every group; a load leaves the file byte for byte and is not even renamed over.
        const QByteArray saved = readAll(settingsPath());
        QVERIFY(saved.contains("<AutoStop ") && saved.contains("<SHORTCUT_SET ") && saved.contains("<CURSOR_OPTION "));
        const ino_t written = inodeOf(settingsPath());
        const QStringList lines = runChild(QStringLiteral("--dump"));
        QCOMPARE(readAll(settingsPath()), saved);
        QCOMPARE(inodeOf(settingsPath()), written);
        // Values that changeEverything leaves alone, such as folders and formats, are not listed.
        // Of the hotkeys, the first and the last stand for the rest.
        const QStringList expected{
            "language=Deutsch", "autoUpdate=false", "selfStart=false", "admin=true", "closeAction=minisize",
            "showCountDown=false", "showBoundary=false", "hideWebcam=true", "hideToolbar=true", "openHistory=false",
            "snapshotFormat=PNG", "excludeToolbar=true", "remind=false", "remindResetAll=false",
            "remindHotkeyOccupied=false", "remindGameRecording=false", "toolMessage=false",
            "remindExcludeFailed=false", "resolution=0x0", "shape=1", "flipH=true", "flipV=false", "angle=90",
            "isAuto=true", "isRepeat=true", "stopMode=1", "complete=3", "length=18446744073709551615",
            "stopTime=2100-01-02T03:04:05", "onceEqual=true", "hotkey0=67108864*65", "hotkey5=67108864*70",
            "showCursor=false", "highlight=true", "left=true", "right=true", "styles=111",
            "colours=#010203#040506#070809", "images=4,5,6", "size=999", "opacity=128", "area=10,20 300x200",
            "keepScale=true", "recent=300*200"};
        for (const QString &line : expected) {
            const QString name = line.section(QLatin1Char('='), 0, 0);
            QCOMPARE(name + QLatin1Char('=') + value(lines, name), line);
        }
    }

    void storedTexts_data()
    {
        // "groups" is placed inside the root element of the settings file, and "name" picks one
        // line of the --dump-special output to compare with "expected".
        QTest::addColumn<QByteArray>("groups");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // A first start gives "exit", so "minisize" proves that the stored text was used.
        QTest::newRow("close N gives minisize") << QByteArray("<CLOSE_ITEM bIsCloseDlg=\"N\"/>") << "closeAction"
                                                << "minisize";
        QTest::newRow("close other text gives minisize") << QByteArray("<CLOSE_ITEM bIsCloseDlg=\"yes\"/>")
                                                         << "closeAction" << "minisize";
        QTest::newRow("resolution 1280x720") << QByteArray("<WebcamSettings Resolution=\"1280x720\"/>")
                                             << "resolution" << "1280x720";
        // A text that cannot be split gives the invalid size, not the 0x0 of a first start.
        QTest::newRow("resolution without x") << QByteArray("<WebcamSettings Resolution=\"1280*720\"/>")
                                              << "resolution" << "-1x-1";
        QTest::newRow("shape 2") << QByteArray("<WebcamSettings Shape=\"2\"/>") << "shape" << "0";
        QTest::newRow("shape -1") << QByteArray("<WebcamSettings Shape=\"-1\"/>") << "shape" << "0";
        QTest::newRow("stop time in the past") << QByteArray("<AutoStop StopTime=\"Mon Jan 1 10:00:00 2001\"/>")
                                               << "stopTime" << "in an hour";
        QTest::newRow("stop time not a time") << QByteArray("<AutoStop StopTime=\"soon\"/>") << "stopTime"
                                              << "in an hour";
        // The 23 digits do not fit into 64 bits. The result is 0, neither a wrapped number nor the
        // largest value.
        QTest::newRow("length beyond 64 bits") << QByteArray("<AutoStop Length=\"99999999999999999999999\"/>")
                                               << "length" << "0";
        // The result is 0, where a plain conversion to unsigned would wrap to a huge length.
        QTest::newRow("negative length") << QByteArray("<AutoStop Length=\"-5\"/>") << "length" << "0";
        // 9 becomes 1 and not the default 0, unlike Shape, where a number outside the range falls
        // back to 0.
        QTest::newRow("stop mode out of range") << QByteArray("<AutoStop StopMode=\"9\"/>") << "stopMode" << "1";
        QTest::newRow("webcam capture rect at 0,0") << QByteArray("<WebcamSettings Resolution=\"640x360\"/>")
                                                    << "webcamRect" << "0,0 640x360";
        QTest::newRow("stored format choice") << QByteArray("<FormatSet Video_Categories=\"General Video\" "
                                                            "Video_Id=\"4002\" Audio_Id=\"9999\"/>")
                                              << "videoFormat" << "General Video|4002|MKV Video";
        // The category is not stored here and stays at its default, while the stored id is kept
        // although no title belongs to it.
        QTest::newRow("unknown format id has no title") << QByteArray("<FormatSet Audio_Id=\"9999\"/>")
                                                        << "audioFormat" << "General Audio|9999|";
        // The folders come from the editor's file, which storedTexts() writes for every row. Its
        // one record path serves both video and audio, hence "/v/" twice.
        QTest::newRow("editor folders are read")
            << QByteArray("") << "editorFolders" << "/v/|/v/|/s/";
    }

    void storedTexts()
    {
        QFETCH(QByteArray, groups);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QVERIFY(writeAll(settingsPath(), "<ROOTITEM>" + groups + "</ROOTITEM>"));
        QDir().mkpath(QFileInfo(editorFile()).path());
        QVERIFY(writeAll(editorFile(), "<ROOTITEM><Record_Path_Key Record_Path_Value=\"/v/\"/>"
                                       "<Snapshot_Path_Key Snapshot_Path_Value=\"/s/\"/></ROOTITEM>"));
        QCOMPARE(value(runChild(QStringLiteral("--dump-special")), name), expected);
    }

    void garbageSettingsFileGivesDefaultsAndIsKept()
    {
        // The bytes begin like a UTF-16 byte order mark and go on with broken markup, so no parse
        // can succeed.
        const QByteArray garbage("\xff\xfe<<not xml at all");
        QVERIFY(writeAll(settingsPath(), garbage));
        const QStringList lines = runChild(QStringLiteral("--dump"));
        QCOMPARE(value(lines, QStringLiteral("hotkey3")), QStringLiteral("134217728*78"));
        QCOMPARE(value(lines, QStringLiteral("closeAction")), QStringLiteral("exit"));
        const QStringList aside = QDir(recorderDataDir()).entryList({QStringLiteral("VideoDefaultSetting.xml.corrupt-*")});
        // Exactly one copy is expected, although the dump asks for many values: reads after the
        // first damaged one find no file to set aside.
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(recorderDataDir() + QLatin1Char('/') + aside.first()), garbage);
        // Nothing was written in its place by the load, not even an empty file; the next save makes a whole
        // document.
        QVERIFY(!QFileInfo::exists(settingsPath()));
        QVERIFY(runChild(QStringLiteral("--change")).isEmpty());
        QDomDocument document;
        QVERIFY(document.setContent(readAll(settingsPath())));
        QCOMPARE(value(runChild(QStringLiteral("--dump")), QStringLiteral("closeAction")), QStringLiteral("minisize"));
    }

    void twoProcessesWritingTheEditorFileLoseNoGroup()
    {
        QDir().mkpath(QFileInfo(editorFile()).path());
        QProcess first, second;
        // Started directly and not through runChild(), which waits for its child to end: both
        // writers must run at the same time. Each one adds 60 groups to the same file, so a read
        // and write that are not guarded as one step would drop groups of the other.
        first.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--editor-groups"), QStringLiteral("A")});
        second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--editor-groups"), QStringLiteral("B")});
        QVERIFY(first.waitForFinished(120000) && second.waitForFinished(120000));
        QCOMPARE(first.exitCode() + second.exitCode(), 0);
        QDomDocument document;
        QVERIFY(document.setContent(readAll(editorFile())));
        int count = 0;
        for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            ++count;
        // Groups A0 to A59 and B0 to B59. The 60 must match the loop of the --editor-groups mode
        // in run().
        QCOMPARE(count, 2 * 60);
    }
};

static int run(int argc, char **argv)
{
    // QtTest's own options start with a single dash, so two dashes in the first argument select a
    // child mode.
    if (argc >= 2 && argv[1][0] == '-' && argv[1][1] == '-' && qstrcmp(argv[1], "--rewrite") != 0) {
        QGuiApplication app(argc, argv);
        // Set before the settings object is first asked for, because that object loads only once
        // per process.
        setRecorderResDir(QStringLiteral(CB_INSTALL_DIR "/recorder_res"));
        const QByteArray mode(argv[1]);
        if (mode == "--dump") {
            for (const QString &line : dumpSettings())
                std::cout << line.toStdString() << '\n';
        } else if (mode == "--dump-special") {
            RecorderSettings *s = RecorderSettings::getInstance();
            for (const QString &line : dumpSettings())
                std::cout << line.toStdString() << '\n';
            // The mode is switched after the dump, so it cannot influence the lines printed above.
            // The capture rectangle then takes its size from the stored webcam resolution.
            s->setRecordMode(RecorderSettings::WebcamMode);
            const QRect r = s->captureRect();
            std::cout << QStringLiteral("webcamRect=%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width())
                             .arg(r.height()).toStdString() << '\n';
            std::cout << ("editorFolders=" + s->outputPaths->videoFolder + '|' + s->outputPaths->audioFolder + '|'
                          + s->outputPaths->snapshotFolder).toStdString() << '\n';
        } else if (mode == "--change") {
            changeEverything();
        } else if (mode == "--editor-groups" && argc == 3) {
            // Every call updates the file by itself, which gives the two processes 60 chances each
            // to get in each other's way.
            for (int i = 0; i < 60; ++i)
                RecorderSettings::writeEditorSetting(QStringLiteral("%1%2").arg(QLatin1String(argv[2])).arg(i),
                                                     QStringLiteral("k"), QString::number(i));
        }
        // A mode that is not known also ends here, without output, so its values read as
        // "<missing>" in the test.
        return 0;
    }
    QGuiApplication app(argc, argv);
    TestRecorderSettings test;
    return QTest::qExec(&test, argc, argv);
}

int main(int argc, char **argv)
{
    // Comes first, before an application object exists: a process started as the fork server
    // handles its children here through run(), while a normal start falls through to the next
    // line.
    forkserver::serveIfAsked(argc, argv, run);
    return run(argc, argv);
}

#include "tst_recordersettings.moc"
