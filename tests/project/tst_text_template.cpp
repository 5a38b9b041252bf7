// A combined text kept as a custom template of the library's text-combiner category: stored with the canvas size,
// its inner clips in order with their ratios, settings and titles, and rebuilt into the same inner clips.

#include "ProjectFixture.h"

#include "library/data/QGMTMConfigExData.h"
#include "library/data/QGMTMConfigExParser.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/data/QGMTMTextCombinerRes.h"
#include "library/data/QGMTMTextRes.h"
#include "library/data/QGMTMResourceData.h"
#include "library/data/QTMResourceExCreator.h"
#include "library/views/QGMTMBaseDataPreviewWidget.h"
#include "library/views/QGMTMTemplateModule.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "engine/QThirdEffectManager.h"
#include "project/QTLMediaSourceCreator.h"

using namespace projecttest;
using namespace itemtest;

namespace {

// Saves combined text clips as custom templates, loads the user's template folder again and
// compares what comes back with the clips that went in. initTestCase sets up a library with one
// category, using temporary install and home folders, and finds the category object whose custom
// folder the tests read. Each test places clip data in an Editor and hands the clip to a
// QTLMediaSourceCreator bound to the shared module. Saved items stay in that one folder for the
// whole run, so savedTemplateRebuildsTheInnerClips, which expects exactly one item, has to run
// before other tests that save.
bool writeText(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Searches nested panels depth first and returns the first match. A preview page is a leaf, where
// only its manager's type is compared; any other entry is tried as a container of further pages
// and yields null if it is none.
QGMTMBaseManager *categoryOfType(QWidget *panel, int type)
{
    auto *container = qobject_cast<QGMTMBasePanelWidget *>(panel);
    if (!container)
        return nullptr;
    for (QWidget *entry : container->pages()) {
        if (auto *page = qobject_cast<QGMTMBaseDataPreviewWidget *>(entry)) {
            auto *manager = dynamic_cast<QGMTMBaseManager *>(page->manager());
            if (manager && manager->resourceType() == type)
                return manager;
        } else if (QGMTMBaseManager *found = categoryOfType(entry, type)) {
            return found;
        }
    }
    return nullptr;
}

// A text with an opening title and a picture, on a 10 s combination made for 1920 x 1080.
QGMTMIObjectData *combination(const QMediaFormatInfo &format)
{
    auto *d = new QGMTMTextCombinerData;
    d->setName(QString::fromUtf8("Bauchbinde"));
    // Durations are in microseconds: 10000000 is the 10 s that the ratios in the tests are
    // measured against.
    d->setDuration(10000000);
    d->setFileWidth(1920);
    d->setFileHeight(1080);
    QGMTMGeometry layout{10, 0.2, 0.6, 0.5, 0.25};
    d->setGeometry(&layout, false);
    d->setGeometry(&layout, true);
    std::unique_ptr<QGMTMIObjectData> text(made<QGMTMCommonTextData>("Text", "text.basic.box"));
    auto *record = new QGMTMConfigExData;
    QBaseGMBlockInfo block;
    // Only warns, because QVERIFY returns without a value and cannot be used in a function that
    // returns a pointer.
    if (!initMediaBlockInfo(text.get(), &format, &record->mediaInfo, &block))
        qWarning("text not described");
    QTextSettingData t;
    // Replaces the text alone and leaves the other settings as they were read. The non-ASCII
    // letters show whether the encoding survives saving and loading.
    if (record->mediaInfo.textData(t)) {
        t.text = "Grüße";
        record->mediaInfo.setTextData(t);
    }
    record->playWidth = format.width;
    record->playHeight = format.height;
    QGMTMTextHeadTailInfo title;
    title.setTitle(QString::fromUtf8("Anfang"));
    title.setDuration(1000000);
    title.titleEffect.effectName = "Fly In";
    // Plants a parameter that must not survive saving. The test later demands that the stored keys
    // equal the names the live effect reports, so this entry would make the two lists differ.
    EffectParam stale;
    stale.name = "no longer reported";
    stale.value = 3;
    title.titleEffect.params.insert(stale.name, stale);
    record->headItem.reset(title.createData());
    auto *companion = new QGMTMConfigExParser(record);
    text->setCompanion(companion);
    // Gives up the creator's own reference. It has to come after setCompanion, so that the text
    // already holds the parser when this one is dropped.
    companion->release();
    // The unique_ptr still owns the text and deletes it when this function returns, so nothing may
    // go on using this address afterwards. The same holds for the picture below.
    d->addItem(text.get());
    auto *picture = new QGMTMPictureData;
    picture->setFilePath(userMedia().picture);
    picture->setName("Foto");
    picture->setDuration(3000000);
    picture->setSize(64, 48);
    std::unique_ptr<QGMTMIObjectData> owned(picture);
    d->addItem(picture);
    return d;
}

// Keeps the dump lines that begin with exactly two spaces and "inner ", so two editors can be
// compared by their inner clips without the rest of their projects.
QStringList innerLines(Editor &editor)
{
    return dumpProject(editor).split('\n').filter(QRegularExpression("^  inner "));
}

// Changes only width and height of the editor's current format. Call it before building the clip,
// since the test passes editor.format() on to combination for the recorded play size.
void useFullHd(Editor &editor)
{
    QMediaFormatInfo format = editor.format();
    format.width = 1920;
    format.height = 1080;
    editor.play->setMediaFormatInfo(format);
    editor.play->setPlayType(2, false); // titles get their settings from the engine objects
}

} // namespace

class TestTextTemplate : public QObject
{
    Q_OBJECT

    QTemporaryDir m_install, m_home;
    std::unique_ptr<QGMTMTemplateModule> m_module;
    // Not owned here: it is found through the pages of m_module and must not be used once
    // cleanupTestCase has reset the module.
    QGMTMBaseManager *m_category = nullptr;
    QTMResourceExCreator m_companions;
    std::unique_ptr<QGMTimeLineWgt> m_workArea;

private slots:
    void cleanupTestCase()
    {
        // The static instance points at m_companions, which in turn was given m_workArea as its
        // context. It is therefore cleared before the work area is deleted.
        QGMTMBaseResourceFileCreator::setInstance(nullptr);
        m_module.reset();
        m_workArea.reset();
    }

    void initTestCase()
    {
        QVERIFY(m_install.isValid() && m_home.isValid());
        vlEngineInit(0);
        // A German locale writes decimals with a comma, so a fraction such as 0.25 stored through
        // the default locale would turn into 0,25 in the file.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The companions of the items (description, play size, titles) are written by the program's creator.
        m_workArea.reset(new QGMTimeLineWgt);
        m_companions.setContext(m_workArea.get());
        QGMTMBaseResourceFileCreator::setInstance(&m_companions);
        // The user's custom items go below the documents folder.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        const QString config = m_install.path() + "/template_module_config.xml";
        QVERIFY(writeText(config, "<Root><Item><TemplateName>Text combinations</TemplateName>"
                                  "<CategoryId>TextCombiner</CategoryId><TemplateType>TextCombiner</TemplateType>"
                                  "<ResourceDir>TextCombiner</ResourceDir><Visible>1</Visible><ListMode>0</ListMode>"
                                  "</Item></Root>"));
        // Matches the ResourceDir in the config and stays empty, so this install folder supplies
        // no templates of its own.
        QDir().mkpath(m_install.path() + "/library/TextCombiner");
        m_module.reset(new QGMTMTemplateModule);
        m_module->templateManager()->setInstallFolder(m_install.path());
        m_module->initConfigData(config, QString());
        m_category = categoryOfType(m_module->templateWidget(), 4096);
        QVERIFY(m_category);
        // Ends the run if the custom folder is not below the temporary home; otherwise the tests
        // would save into the real user's documents. Qt Test skips the test functions when
        // initTestCase fails.
        QVERIFY2(m_category->customFolder().startsWith(m_home.path()), qPrintable(m_category->customFolder()));
    }

    void savedTemplateRebuildsTheInnerClips()
    {
        Editor source;
        useFullHd(source);
        QMediaBlockChunk *clip = source.place(source.userTracks(1).first(), combination(source.format()), 0);
        QVERIFY(clip);
        QCOMPARE(clip->duration(), qint64(10000000));
        // The root's children are the inner tracks and their children are the clips. Two items
        // give two tracks here, so the first child of the first track is the text.
        QTrackItemChunk *root = clip->combinedData()->rootNode();
        QCOMPARE(root->childCount(), 2);
        // The text moved to 2 s for 3 s: stored as ratios 20 and 30.
        auto *text = static_cast<QMediaBlockChunk *>(root->children().first()->children().first());
        text->setStartTime(2 * S);
        text->setDuration(3 * S);
        QVERIFY(text->effectController()->headTailChunk(true));
        // The live parameter values compared further down are read from these settings, so without
        // them there would be nothing to check the stored title against.
        QVERIFY2(text->effectController()->headTailChunk(true)->mediaSettings(), "the title has no settings");

        QTLMediaSourceCreator creator(m_module.get());
        creator.setCanvasSize(1920, 1080);
        QVERIFY(creator.saveAsTemplate(QString::fromUtf8("Mein Preset"), clip));
        // Ratios are percentages of the combination's length: 2 s of 10 s gives 20, and 3 s of 10
        // s gives 30.
        QCOMPARE(text->startRatio(), 20.0);
        QCOMPARE(text->durationRatio(), 30.0);

        // What the category lists when it loads its user folder again.
        QGMTMTextCombinerManager reloaded;
        reloaded.setCustomFolder(m_category->customFolder());
        reloaded.loadLibrary(m_category->customFolder());
        QCOMPARE(reloaded.nodes().size(), 1);
        auto *descriptor = dynamic_cast<QGMTMTextCombinerInfo *>(reloaded.nodes().first()->resourceInfo());
        QVERIFY(descriptor);
        QCOMPARE(descriptor->title(), QString::fromUtf8("Mein Preset"));
        QCOMPARE(descriptor->fileWidth(), 1920);
        QCOMPARE(descriptor->fileHeight(), 1080);
        std::unique_ptr<QGMTMIObjectData> stored(descriptor->createData());
        auto *data = dynamic_cast<QGMTMTextCombinerData *>(stored.get());
        QVERIFY(data);
        const QGMTMObjectDataList items = data->subItems();
        QCOMPARE(items.size(), 2);
        // Made only to learn the resource type that the first stored item must have.
        const std::unique_ptr<QGMTMIObjectData> box(made<QGMTMCommonTextData>("Text", "text.basic.box"));
        QVERIFY(box);
        QCOMPARE(items[0]->resourceType(), box->resourceType());
        double start = 0, ratio = 0;
        QVERIFY(items[0]->playRange(start, ratio));
        QCOMPARE(start, 20.0);
        QCOMPARE(ratio, 30.0);
        for (QGMTMIObjectData *item : items) {
            // combination gave a companion to the text only, so the picture's record must have
            // been added on the way through placing and saving.
            QGMTMConfigExData *record = item->companion() ? item->companion()->data() : nullptr;
            QVERIFY(record);
            QCOMPARE(record->playWidth, 1920);
            QCOMPARE(record->playHeight, 1080);
        }
        QGMTMConfigExData *textRecord = items[0]->companion()->data();
        QVERIFY(textRecord->headItem);
        QVERIFY(!textRecord->tailItem);
        // The title keeps every value its effect plays with, each under its own name; a stored parameter the
        // effect does not report is gone.
        auto *storedTitle = dynamic_cast<QGMTMTextHeadTailData *>(textRecord->headItem.get());
        QVERIFY(storedTitle);
        QThirdEffectManager *effects = text->effectController()->headTailChunk(true)->mediaSettings()->thirdEffectManager();
        QList<QEffectParamInfo> live;
        effects->allParams(live);
        // Without this check, two empty lists would match below and prove nothing.
        QVERIFY2(!live.isEmpty(), "the title effect reports no parameters");
        QStringList expectedNames;
        for (const QEffectParamInfo &param : live)
            expectedNames << QString::fromUtf8(param.name);
        // The lists are compared position by position, so the expected names need the same sorted
        // order as the map's keys.
        expectedNames.sort();
        QCOMPARE(storedTitle->effect.params.keys(), expectedNames);
        for (const QEffectParamInfo &param : live) {
            QEffectParamValue value;
            // The live effect is asked by id, whereas the stored values are looked up by name.
            QVERIFY(effects->getParam(param.id, value));
            QCOMPARE(storedTitle->effect.params.value(QString::fromUtf8(param.name)).value, value.value);
        }
        QTextSettingData t;
        QVERIFY(textRecord->mediaInfo.textData(t));
        QCOMPARE(QString::fromUtf8(t.text), QString::fromUtf8("Grüße"));

        // Placed again, the template gives the same inner clips.
        Editor rebuilt;
        useFullHd(rebuilt);
        // release passes the object on, so data, items and textRecord, which point into it, are
        // not used after this line.
        QVERIFY(rebuilt.place(rebuilt.userTracks(1).first(), stored.release(), 0));
        const QStringList before = innerLines(source), after = innerLines(rebuilt);
        // Guards the comparison below, which would also succeed if both dumps had no inner lines.
        QCOMPARE(before.size(), 2);
        COMPARE_DUMP(after.join('\n'), before.join('\n'));
        QMediaBlockChunk *again = static_cast<QMediaBlockChunk *>(
            rebuilt.userTracks().first()->chunkAtStart(0));
        auto *rebuiltText = static_cast<QMediaBlockChunk *>(
            again->combinedData()->rootNode()->children().first()->children().first());
        QEffectHeadTailChunk *title = rebuiltText->effectController()->headTailChunk(true);
        QVERIFY(title);
        QCOMPARE(QString::fromStdString(title->chunkName()), QString::fromUtf8("Anfang"));
    }

    void itemsInTrackThenClipOrder()
    {
        // Four pictures, which the builder puts on four inner tracks; the third and fourth then move behind the
        // first and second, giving two inner tracks of two clips each.
        Editor source;
        useFullHd(source);
        auto *d = new QGMTMTextCombinerData;
        d->setName("Vier");
        d->setDuration(10000000);
        d->setFileWidth(1920);
        d->setFileHeight(1080);
        for (const char *name : {"P1", "P2", "P3", "P4"}) {
            auto *picture = new QGMTMPictureData;
            picture->setFilePath(userMedia().picture);
            picture->setName(name);
            picture->setDuration(2000000);
            picture->setSize(64, 48);
            std::unique_ptr<QGMTMIObjectData> owned(picture);
            d->addItem(picture);
        }
        QMediaBlockChunk *clip = source.place(source.userTracks(1).first(), d, 0);
        QVERIFY(clip);
        QTrackItemChunk *root = clip->combinedData()->rootNode();
        QCOMPARE(root->childCount(), 4);
        // Index 2 moves P3 to track 0 and index 3 moves P4 to track 1. The emptied track 2 has to
        // stay under the root, or index 3 would no longer be P4's track.
        for (int from : {2, 3}) {
            QTreeNode *track = root->child(from);
            auto *moved = static_cast<QMediaBlockChunk *>(track->child(0));
            // The clip leaves its old track before it joins the new one, so it never has two
            // parents; in between, only this pointer refers to it.
            QVERIFY(track->removeChild(moved));
            moved->setStartTime(5 * S);
            root->child(from - 2)->appendChild(moved);
        }
        QCOMPARE(root->child(0)->childCount(), 2);
        QCOMPARE(root->child(1)->childCount(), 2);

        QTLMediaSourceCreator creator(m_module.get());
        creator.setCanvasSize(1920, 1080);
        QVERIFY(creator.saveAsTemplate("Vier", clip));
        QGMTMTextCombinerManager reloaded;
        reloaded.setCustomFolder(m_category->customFolder());
        reloaded.loadLibrary(m_category->customFolder());
        QGMTMIResources *descriptor = nullptr;
        // The custom folder also holds what an earlier test saved, so the item is found by its
        // title and not by its position.
        for (QGMTMDataNode *node : reloaded.nodes())
            if (node->resourceInfo() && node->resourceInfo()->title() == "Vier")
                descriptor = node->resourceInfo();
        QVERIFY(descriptor);
        std::unique_ptr<QGMTMIObjectData> stored(descriptor->createData());
        auto *data = dynamic_cast<QGMTMTextCombinerData *>(stored.get());
        QVERIFY(data);
        QStringList order;
        for (QGMTMIObjectData *item : data->subItems()) {
            double start = 0, length = 0;
            item->playRange(start, length);
            auto *resource = dynamic_cast<QGMTMResourceData *>(item);
            // arg prints 50.0 as 50, and a plain %2 without the L flag ignores the German default
            // locale.
            order << QStringLiteral("%1@%2").arg(resource ? resource->name() : QString()).arg(start);
        }
        // P3 and P4 start at 5 s of 10 s, hence 50. The first track is listed to its end before
        // the second; sorting by start time would give P1 P2 P3 P4 instead.
        QCOMPARE(order.join(' '), QString("P1@0 P3@50 P2@0 P4@50"));
    }

    void refusals()
    {
        Editor source;
        QTrackItemChunk *track = source.userTracks(1).first();
        auto *video = new QGMTMVideoData;
        video->setFilePath(userMedia().video);
        video->setDuration(1000000);
        video->setSize(160, 120);
        QMediaBlockChunk *notCombined = source.place(track, video, 0);
        auto *empty = new QGMTMTextCombinerData;
        empty->setDuration(4000000);
        // The clips do not overlap on the shared track: the video fills 0 to 1 s, this one 5 to 9
        // s and the good one 20 to 30 s.
        QMediaBlockChunk *noInnerTracks = source.place(track, empty, 5 * S);
        QMediaBlockChunk *good = source.place(track, combination(source.format()), 20 * S);
        QVERIFY(notCombined && noInnerTracks && good);
        const int before = QDir(m_category->customFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();

        QTLMediaSourceCreator creator(m_module.get());
        creator.setCanvasSize(640, 360);
        QVERIFY(!creator.saveAsTemplate("video", notCombined));
        QVERIFY(!creator.saveAsTemplate("none", nullptr));
        // Calls the storing step directly with a target in a new folder x. If a refusal left that
        // folder behind, the count below would be one higher.
        QVERIFY(!creator.buildAndStore(m_category->customFolder() + "/x/config.xml", noInnerTracks));
        QTLMediaSourceCreator withoutLibrary(nullptr);
        // The clip is the good one, so the missing library alone must cause the refusal.
        QVERIFY(!withoutLibrary.saveAsTemplate("lost", good));
        // No folder was made for a refused video clip or a missing library.
        QCOMPARE(QDir(m_category->customFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), before);

        // A user folder that cannot take the item (a file stands where it should be): false, not a silent success.
        const QString folder = m_category->customFolder();
        const QString blocked = m_home.filePath("blocked-file");
        QVERIFY(writeText(blocked, "not a folder"));
        m_category->setCustomFolder(blocked);
        const bool saved = creator.saveAsTemplate("blocked", good);
        // The folder is put back before the result is checked, because a failing QVERIFY leaves
        // the function at once and would keep the category on the blocked path.
        m_category->setCustomFolder(folder);
        QVERIFY(!saved);
    }
};

// QTEST_MAIN creates the application object that the library's widgets and the work area need.
QTEST_MAIN(TestTextTemplate)
#include "tst_text_template.moc"
