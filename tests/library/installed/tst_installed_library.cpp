// The installed resource library: every shipped item loads into its category through its manager with its title,
// length and an existing thumbnail, makes an instance whose read operations fill the records, and its pictures,
// masks and sounds open in the engine (sounds also as ffprobe sees them).

#include "../LibraryTestEnv.h"
#include "../kinds/InstanceRecords.h"
#include "tests/vidloom/MediaSamples.h"

#include "library/data/QGMTMCategoryManagers.h"
#include "library/data/QGMTMMotionManagers.h"
#include "library/data/QGMTMTextManagers.h"
#include "library/data/QGMTMTreeNodes.h"

#include <QDomDocument>
#include <functional>
#include <memory>

using namespace librarytest;

namespace {

const QString kLibrary = QStringLiteral(CB_INSTALL_DIR "/library");

struct Category
{
    const char *folder;
    std::function<QGMTMBaseManager *()> make;
    int resourceType;
};

const Category kCategories[] = {
    {"Background", [] { return new QGMTMBackgroundManager; }, 2},
    {"Element", [] { return new QGMTMElementManager; }, 4},
    {"Filter", [] { return new QGMTMFilterManager; }, 8},
    {"Rahmen", [] { return new QGMTMRahmenManager; }, 16},
    {"Audio", [] { return new QGMTMAudioManager; }, 128},
    {"Motion", [] { return new QGMTKeyframeMotionManager; }, 2048},
    {"Regional", [] { return new QGMTMRegionalManager; }, 2048},
    {"SplitScreen", [] { return new QGMTMSplitScreenManager; }, 64},
    {"Text", [] { return new QGMTMTextManager; }, 32},
    {"TextHeadTail", [] { return new QMTMTextHeadTailManager; }, 8192},
};

// The ids written in a category's item file, in order.
QStringList shippedIds(const QString &folder)
{
    QDomDocument document;
    document.setContent(readFile(folder + "/config.xml"));
    QStringList ids;
    for (QDomElement item = document.documentElement().firstChildElement("item"); !item.isNull();
         item = item.nextSiblingElement("item"))
        ids << item.firstChildElement("id").text();
    return ids;
}

// Every picture, mask and sound file a descriptor names.
QStringList mediaFiles(const QGMTMBaseResources *d, QStringList *sounds)
{
    QStringList pictures;
    if (auto *b = dynamic_cast<const QGMTMBackgroundInfo *>(d))
        pictures << b->imagePath;
    if (auto *e = dynamic_cast<const QGMTMElementInfo *>(d))
        pictures << e->imagePath;
    if (auto *a = dynamic_cast<const QGMTMElementAniInfo *>(d))
        *sounds << a->audioPath;
    if (auto *s = dynamic_cast<const QGMTMSoundEffectInfo *>(d))
        *sounds << s->soundPath;
    if (auto *f = dynamic_cast<const QGMTMFilterInfo *>(d))
        for (const QGMTMElementImage &layer : f->layers)
            pictures << layer.path;
    if (auto *r = dynamic_cast<const QGMTMRahmenInfo *>(d))
        for (const QGMTMElementImage &layer : r->layers)
            pictures << layer.path;
    if (auto *s = dynamic_cast<const QGMTMSplitScreenInfo *>(d)) {
        pictures << s->line().maskFile << s->line().thumbnail;
        for (const QGMTMSplitScreenCell &cell : s->cells())
            pictures << cell.maskFile;
    }
    if (auto *t = dynamic_cast<const QGMTMCommonTextInfo *>(d))
        if (t->backgroundType != 0)
            pictures << t->backgroundPath;
    return pictures;
}

bool opensInEngine(const QString &path)
{
    vl_handle info = vlInfoCreate(-1);
    const bool ok = vlInfoOpenFile(info, path.toUtf8().constData()) == 1;
    vlInfoRelease(info);
    return ok;
}

} // namespace

class TestInstalledLibrary : public QObject
{
    Q_OBJECT

private slots:
    void everyShippedItemLoads_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kCategories)); ++i)
            QTest::newRow(kCategories[i].folder) << i;
    }

    void everyShippedItemLoads()
    {
        QFETCH(int, index);
        const Category &category = kCategories[index];
        const QString folder = kLibrary + "/" + category.folder;
        const QStringList ids = shippedIds(folder);
        QVERIFY2(!ids.isEmpty(), qPrintable(folder));
        std::unique_ptr<QGMTMBaseManager> manager(category.make());
        QCOMPARE(manager->resourceType(), category.resourceType);
        const int handles = vlEngineLiveHandles(0);
        manager->loadLibrary(folder);

        QStringList loaded;
        for (QGMTMDataNode *node : manager->nodes()) {
            QGMTMBaseResources *d = node->resourceInfo();
            loaded << d->id();
            QVERIFY2(!d->title().isEmpty(), qPrintable(d->id()));
            QCOMPARE(node->stringKey(LibraryKeys::Duration), d->durationText());
            QVERIFY2(QFileInfo::exists(d->thumbnailPath()), qPrintable(d->thumbnailPath()));
            QVERIFY2(QImage(d->thumbnailPath()).width() > 0, qPrintable(d->thumbnailPath()));

            std::unique_ptr<QGMTMIObjectData> data(d->createData());
            QVERIFY(data);
            // Name, thumbnail, type and length lines, then at least one record a read operation filled.
            const QStringList records = readRecords(data.get());
            QVERIFY2(records.size() > 4, qPrintable(d->id() + ": " + records.join(" | ")));

            QStringList sounds;
            for (const QString &picture : mediaFiles(d, &sounds)) {
                QVERIFY2(QImage(picture).width() > 0, qPrintable(picture));
                QVERIFY2(opensInEngine(picture), qPrintable(picture));
            }
            for (const QString &sound : sounds) {
                QVERIFY2(opensInEngine(sound), qPrintable(sound));
                const QJsonObject audio = samples::stream(samples::probe(sound), "audio");
                QCOMPARE(audio.value("codec_name").toString(), QString("pcm_s16le"));
                const double seconds = audio.value("duration").toString().toDouble();
                const double expected = (d->duration() ? d->duration() : 1000000) / 1e6;
                QVERIFY2(std::abs(seconds - expected) < 0.05, qPrintable(sound + " " + QString::number(seconds)));
            }
            // What the engine plays of the item opens and is released.
            if (vl_handle source = data->createSource(QSize(640, 360)))
                data->releaseSource(source);
        }
        QCOMPARE(loaded, ids);
        QCOMPARE(vlEngineLiveHandles(0), handles);
    }

    // The default text style is the one the editor falls back on.
    void defaultTextStyle()
    {
        QGMTMTextManager manager;
        manager.loadLibrary(kLibrary + "/Text");
        QVERIFY(manager.defaultTextItem());
        QCOMPARE(manager.defaultTextItem()->id(), QString("text.basic.default"));
        std::unique_ptr<QGMTMIObjectData> data(manager.defaultTextItem()->createData());
        QGMTMTextSetting setting;
        QVERIFY(data->readTextSetting(setting, 0));
        QVERIFY(setting.fontFile.isEmpty()); // the default font
        QCOMPARE(setting.textColor, 0xffffffffu);
    }
};

LIBRARY_TEST_MAIN(TestInstalledLibrary)
#include "tst_installed_library.moc"
