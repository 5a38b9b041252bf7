// What hangs on the timeline and its clips in a project file: saved, opened on the reading thread and saved again
// under a German locale, and the damaged forms of each element.

#include "ProjectFixture.h"

#include "library/data/QGMTMTextRes.h"
#include "project/QTLMarkerInfoFile.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QEffectController.h"
#include "timeline/view/QTimeSignView.h"

#include <QRegularExpression>

using namespace projecttest;

namespace {

QString dumpRuler(QGMTimeLineWgt *timeline)
{
    QStringList lines;
    for (const QTimeSignInfo *sign : timeline->timeSignView()->signList())
        lines << QStringLiteral("marker %1 '%2' '%3'").arg(sign->time).arg(sign->name, sign->comment);
    return lines.join(QLatin1Char('\n'));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A title from the library as the user drops it on a clip's start (head) or end.
void addTitle(Editor &editor, QMediaBlockChunk *clip, bool head, const QString &name, qint64 duration)
{
    QGMTMTextHeadTailInfo title;
    title.setTitle(name);
    title.setDuration(duration);
    title.titleEffect.effectName = head ? "Fly In" : "Fade Out";
    QGMTMIObjectData *resource = title.createData();
    QBaseMediaInfo info;
    QEffectBlockInfo block;
    const QMediaFormatInfo format = editor.format();
    QVERIFY(initHeadTailBlockInfo(resource, &format, &info, &block));
    QEffectController *effects = clip->effectController();
    QEffectHeadTailChunk *item = head ? effects->createHeadChunk(duration) : effects->createTailChunk(duration);
    QVERIFY(item);
    auto *controller = new QResourceDataController(resource);
    item->setMediaDataController(controller);
    controller->release();
    item->setMediaType(4);
    item->setChunkName(block.name.toUtf8().toStdString());
    item->setVariantData(QVariant::fromValue(info));
    effects->updateDurationRatios();
    editor.play->refreshSynchrHeadTail(clip);
}

QString dumpTitles(QMediaBlockChunk *clip)
{
    QStringList lines;
    for (bool head : {true, false})
        if (QEffectHeadTailChunk *item = clip->effectController()->headTailChunk(head))
            lines << QStringLiteral("%1 dur=%2 name=%3 resource=%4 settings=%5")
                         .arg(head ? "opening" : "closing").arg(item->duration())
                         .arg(QString::fromStdString(item->chunkName())).arg(item->mediaDataController() != nullptr)
                         .arg(item->mediaSettings() != nullptr);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestAttachedElements : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir{QDir::tempPath() + "/attached-XXXXXX"};

    // Saves the editor, opens the file in a second editor, saves that, and checks the two files and timelines.
    // The second editor is made only after the save: the project context is the last editor made.
    void saveOpenSave(Editor &source, const QString &name, std::unique_ptr<Editor> &made)
    {
        const QString first = m_dir.filePath(name + "-1.qvproj"), second = m_dir.filePath(name + "-2.qvproj");
        QVERIFY(source.manager.save(first));
        made.reset(new Editor);
        Editor &opened = *made;
        bool ok = false;
        QVERIFY(opened.openToFinish(first, &ok));
        QVERIFY2(ok, qPrintable(opened.manager.lastReadError()));
        QVERIFY(opened.manager.save(second));
        // A library text's font name is written but not read back (the resource item's own rule).
        COMPARE_DUMP(itemtest::withoutFontName(QString::fromUtf8(fileBytes(second))),
                     itemtest::withoutFontName(QString::fromUtf8(fileBytes(first))));
        COMPARE_DUMP(dumpProject(opened), dumpProject(source));
        COMPARE_DUMP(dumpRuler(opened.timeline.get()), dumpRuler(source.timeline.get()));
    }

    // An empty project's file with the given text in place of its empty marker element.
    QString projectWithMarkers(const QByteArray &markerElement)
    {
        Editor empty;
        const QString path = m_dir.filePath("markers-edge.qvproj");
        if (!empty.manager.save(path))
            return QString();
        QByteArray bytes = fileBytes(path);
        if (!bytes.contains("<MarkerInfo/>"))
            return QString();
        bytes.replace("<MarkerInfo/>", markerElement);
        writeBytes(path, bytes);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlEngineInit(0);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void markersRoundTrip()
    {
        Editor source;
        QTimeSignView *ruler = source.timeline->timeSignView();
        for (const QTimeSignInfo &sign :
             {QTimeSignInfo{QString::fromUtf8("Anfang – ä"), 0, QString::fromUtf8("<b>\"wichtig\" & 日本</b>")},
              QTimeSignInfo{QString(), 2500000, QString()},
              QTimeSignInfo{"Ende", 1234567890123, "x,y;z"}})
            QVERIFY(ruler->addSignWithInfo(sign));
        std::unique_ptr<Editor> made;
        saveOpenSave(source, "markers", made);
        Editor &opened = *made;
        QCOMPARE(opened.timeline->timeSignView()->markerCount(), 3);
        // The markers of an opened project are not an undo step.
        QUndoStack *stack = opened.timeline->undoManager()->undoStack();
        QStringList texts;
        for (int i = 0; stack && i < stack->count(); ++i)
            texts << stack->text(i);
        QVERIFY2(texts.filter("Sign").isEmpty(), qPrintable(texts.join(',')));
    }

    void titlesRoundTrip()
    {
        Editor source;
        QList<QTrackItemChunk *> tracks = source.userTracks(2);
        QMediaBlockChunk *video = source.place(tracks[0], itemtest::made<QGMTMCommonTextData>("Text", "text.basic.box"), 0);
        QMediaBlockChunk *closingOnly = source.place(tracks[1], itemtest::made<QGMTMCommonTextData>("Text", "text.basic.box"), 2 * S);
        QVERIFY(video && closingOnly);
        source.timeline->refreshBlock(video); // the play manager makes their settings
        source.timeline->refreshBlock(closingOnly);
        for (QMediaBlockChunk *clip : {video, closingOnly}) {
            QTextSettingData t;
            QVERIFY(source.settings(clip)->textSetting(t, false));
            t.text = QString::fromUtf8("Grüße").toUtf8();
            source.settings(clip)->setTextSetting(t, false);
        }
        // Added closing first: the file still lists the opening item first.
        addTitle(source, video, false, QString::fromUtf8("Schluss – ö"), 500000);
        addTitle(source, video, true, "Anfang", 1000000);
        addTitle(source, closingOnly, false, "Ende", 700000);
        QCOMPARE(dumpTitles(video), QString("opening dur=1000000 name=Anfang resource=1 settings=1\n"
                                            "closing dur=500000 name=Schluss – ö resource=1 settings=1"));
        std::unique_ptr<Editor> made;
        saveOpenSave(source, "titles", made);
        Editor &opened = *made;
        const QByteArray saved = fileBytes(m_dir.filePath("titles-1.qvproj"));
        QVERIFY(saved.indexOf("IsHaed=\"1\"") < saved.indexOf("IsHaed=\"0\""));
        QList<QTrackItemChunk *> reopened = opened.userTracks();
        auto *clip = dynamic_cast<QMediaBlockChunk *>(reopened[0]->chunkAtStart(0));
        QVERIFY(clip);
        QCOMPARE(dumpTitles(clip), dumpTitles(video));
        clip = dynamic_cast<QMediaBlockChunk *>(reopened[1]->chunkAtStart(2 * S));
        QCOMPARE(dumpTitles(clip), QString("closing dur=700000 name=Ende resource=1 settings=1"));
    }

    // Opening and closing items as a damaged or foreign file holds them, on a clip at 0.
    void titleEdges_data()
    {
        QTest::addColumn<QByteArray>("array");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no IsHaed: closing, no Duration: 0")
            << QByteArray("<HeadTailArray><HeadTail Name=\"x\"/></HeadTailArray>")
            << "closing dur=0 name= resource=0 settings=1";
        QTest::newRow("IsHaed decides, not the order")
            << QByteArray("<HeadTailArray><HeadTail IsHaed=\"0\" Duration=\"300000\"/>"
                          "<HeadTail IsHaed=\"7\" Duration=\"200000\"/></HeadTailArray>")
            << "opening dur=200000 name= resource=0 settings=1\nclosing dur=300000 name= resource=0 settings=1";
        QTest::newRow("two openings: the second one stays")
            << QByteArray("<HeadTailArray><HeadTail IsHaed=\"1\" Duration=\"100000\"/>"
                          "<HeadTail IsHaed=\"1\" Duration=\"400000\"/></HeadTailArray>")
            << "opening dur=400000 name= resource=0 settings=1";
        QTest::newRow("other tags and a broken source are skipped")
            << QByteArray("<HeadTailArray><Other IsHaed=\"1\"/><HeadTail IsHaed=\"1\"><MediaSource resourcesType=\"999\"/>"
                          "</HeadTail><HeadTail Duration=\"5\"/></HeadTailArray>")
            << "closing dur=5 name= resource=0 settings=1";
    }
    void titleEdges()
    {
        QFETCH(QByteArray, array);
        QFETCH(QString, expected);
        const QString path = m_dir.filePath("titles-edge.qvproj");
        {
            Editor source;
            QVERIFY(source.place(source.userTracks(1)[0], itemtest::made<QGMTMCommonTextData>("Text", "text.basic.box"), 0));
            QVERIFY(source.manager.save(path));
        }
        QByteArray bytes = fileBytes(path);
        const int media = bytes.indexOf("<Media ");
        QVERIFY(media > 0);
        bytes.insert(bytes.indexOf('>', media) + 1, array);
        writeBytes(path, bytes);
        Editor opened;
        bool ok = false;
        QVERIFY(opened.openToFinish(path, &ok));
        QVERIFY(ok);
        auto *clip = dynamic_cast<QMediaBlockChunk *>(opened.userTracks()[0]->chunkAtStart(0));
        QVERIFY(clip);
        QCOMPARE(dumpTitles(clip), expected);
    }

    void markerEdges_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no Time: at 0") << QByteArray("<MarkerInfo><MarkerItem Name=\"a\" Comment=\"c\"/></MarkerInfo>")
                                       << "marker 0 'a' 'c'";
        QTest::newRow("any tag is a marker")
            << QByteArray("<MarkerInfo><Other Name=\"o\" Time=\"5\"/><!-- note --><MarkerItem Time=\"7\"/></MarkerInfo>")
            << "marker 5 'o' ''\nmarker 7 '' ''";
        QTest::newRow("negative time: none")
            << QByteArray("<MarkerInfo><MarkerItem Name=\"n\" Time=\"-3\"/><MarkerItem Name=\"p\" Time=\"3\"/></MarkerInfo>")
            << "marker 3 'p' ''";
        QTest::newRow("letters in Time: at 0") << QByteArray("<MarkerInfo><MarkerItem Time=\"12abc\"/></MarkerInfo>")
                                               << "marker 0 '' ''";
        QTest::newRow("no marker element") << QByteArray("") << "";
    }
    void markerEdges()
    {
        QFETCH(QByteArray, element);
        QFETCH(QString, expected);
        const QString path = projectWithMarkers(element);
        QVERIFY(!path.isEmpty());
        Editor opened;
        bool ok = false;
        QVERIFY(opened.openToFinish(path, &ok));
        QVERIFY(ok);
        QCOMPARE(dumpRuler(opened.timeline.get()), expected);
    }
};

QTEST_MAIN(TestAttachedElements)
#include "tst_attached_elements.moc"
