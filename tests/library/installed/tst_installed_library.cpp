// The installed resource library: every shipped item loads into its category through its manager with its title,
// length and an existing thumbnail, makes an instance whose read operations fill the records, and its pictures,
// masks and sounds open in the engine (sounds also as ffprobe sees them).

#include "../LibraryItemFiles.h"
#include "../LibraryTestEnv.h"
#include "../kinds/InstanceRecords.h"
#include "tests/vidloom/MediaSamples.h"

#include "effects/ISubEff.h"
#include "effects/QSubEffectRegistry.h"
#include "effects/TextBackgoundManager.h"
#include "library/data/QGMTMCategoryManagers.h"
#include "library/data/QGMTMMotionManagers.h"
#include "library/data/QGMTMTextManagers.h"
#include "library/data/QGMTMTransitionsRes.h"
#include "library/data/QGMTMTreeNodes.h"

#include <QDomDocument>
#include <QSet>
#include <functional>
#include <memory>

using namespace librarytest;

namespace {

// CB_INSTALL_DIR has to be a plain string literal, because the compiler joins it with "/library"
// inside QStringLiteral.
const QString kLibrary = QStringLiteral(CB_INSTALL_DIR "/library");

// One row drives both table-based tests. It holds the folder under the library, a factory for the
// manager that reads that folder, and the type number the manager must report.
struct Category
{
    const char *folder;
    // Returns a new manager on each call and hands its ownership to the caller, which puts it in a
    // unique_ptr.
    std::function<QGMTMBaseManager *()> make;
    int resourceType;
};

// The folder also serves as the test row's name, so a failure names the category. Type numbers
// need not be unique: Motion and Regional both report 2048.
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
    {"Transition", [] { return new QGMTMTransitionsManager; }, 512},
    {"Animation", [] { return new QGMTMBehaviourAniManager; }, 1024},
};

// The ids written in a category's item file, in order.
QStringList shippedIds(const QString &folder)
{
    QDomDocument document;
    // The result of the parse is not looked at here. A missing or malformed file leaves a null
    // root element, the loop does not run and the list stays empty, which the caller rejects
    // before loading anything.
    document.setContent(readFile(folder + "/config.xml"));
    QStringList ids;
    // Only direct "item" children of the root are visited. An item without an id adds an empty
    // string rather than being skipped, so the list keeps one entry per item.
    for (QDomElement item = document.documentElement().firstChildElement("item"); !item.isNull();
         item = item.nextSiblingElement("item"))
        ids << item.firstChildElement("id").text();
    return ids;
}

// True when the engine's info object accepts the file. The handle is released whether or not the
// open succeeds, which matters because the calling test compares live handle counts at its end.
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
    // The rows carry an index into kCategories instead of the struct, since an int needs no
    // metatype registration to pass through QFETCH.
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
        // Without this check an unreadable item file would let the test pass on two empty lists.
        QVERIFY2(!ids.isEmpty(), qPrintable(folder));
        std::unique_ptr<QGMTMBaseManager> manager(category.make());
        QCOMPARE(manager->resourceType(), category.resourceType);
        // Taken before loading, so the comparison at the end covers handles opened by the load as
        // well as those opened for each item.
        const int handles = vlEngineLiveHandles(0);
        manager->loadLibrary(folder);

        // Collected in node order and compared with the file's ids as a whole, so a dropped,
        // repeated or reordered item fails just as an unknown one does.
        QStringList loaded;
        for (QGMTMDataNode *node : manager->nodes()) {
            QGMTMBaseResources *d = node->resourceInfo();
            loaded << d->id();
            QVERIFY2(!d->title().isEmpty(), qPrintable(d->id()));
            // The node's own duration key must show the same text as its descriptor, because the
            // two are read separately.
            QCOMPARE(node->stringKey(LibraryKeys::Duration), d->durationText());
            QVERIFY2(QFileInfo::exists(d->thumbnailPath()), qPrintable(d->thumbnailPath()));
            // A QImage that cannot decode its file is null and has width 0, so this catches a
            // thumbnail that exists but is not a picture.
            QVERIFY2(QImage(d->thumbnailPath()).width() > 0, qPrintable(d->thumbnailPath()));

            // Each instance is owned by its loop pass and is gone before the next item, so nothing
            // of it may remain in the final handle count.
            std::unique_ptr<QGMTMIObjectData> data(d->createData());
            QVERIFY(data);
            // Name, thumbnail, type and length lines, then at least one record a read operation filled.
            const QStringList records = readRecords(data.get());
            QVERIFY2(records.size() > 4, qPrintable(d->id() + ": " + records.join(" | ")));

            // Filled by itemPictureFiles while the picture loop is being set up, so the loop over
            // sounds has to come after it.
            QStringList sounds;
            for (const QString &picture : itemPictureFiles(d, &sounds)) {
                QVERIFY2(QImage(picture).width() > 0, qPrintable(picture));
                // Qt and the engine decode separately, so a picture has to open in both.
                QVERIFY2(opensInEngine(picture), qPrintable(picture));
            }
            for (const QString &sound : sounds) {
                QVERIFY2(opensInEngine(sound), qPrintable(sound));
                const QJsonObject audio = samples::stream(samples::probe(sound), "audio");
                QCOMPARE(audio.value("codec_name").toString(), QString("pcm_s16le"));
                const double seconds = audio.value("duration").toString().toDouble();
                // Item durations are in microseconds, and a descriptor with 0 is held to one
                // second. For example 400000 gives 0.4, so a file of 0.43 seconds passes and one
                // of 0.46 does not.
                const double expected = (d->duration() ? d->duration() : 1000000) / 1e6;
                QVERIFY2(std::abs(seconds - expected) < 0.05, qPrintable(sound + " " + QString::number(seconds)));
            }
            // What the engine plays of the item opens and is released.
            if (vl_handle source = data->createSource(QSize(640, 360)))
                data->releaseSource(source);
        }
        QCOMPARE(loaded, ids);
        // The manager is still alive here, so a handle it kept from loading would show up as well
        // as one leaked by an item.
        QCOMPARE(vlEngineLiveHandles(0), handles);
    }

    // Thumbnails that show one glyph on a plain tile show it in their middle, as the library lists them.
    void glyphThumbnailsAreCentred_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kCategories)); ++i) {
            // Turned into a QString so that == compares the text; on the raw char pointer it would
            // compare addresses.
            const QString folder = kCategories[i].folder;
            if (folder == "Element" || folder == "Motion" || folder == "Audio")
                QTest::newRow(kCategories[i].folder) << i;
        }
    }

    void glyphThumbnailsAreCentred()
    {
        QFETCH(int, index);
        std::unique_ptr<QGMTMBaseManager> manager(kCategories[index].make());
        manager->loadLibrary(kLibrary + "/" + kCategories[index].folder);
        QVERIFY(!manager->nodes().isEmpty());
        for (QGMTMDataNode *node : manager->nodes()) {
            const QString path = node->resourceInfo()->thumbnailPath();
            const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(!image.isNull(), qPrintable(path));
            // The corner pixel stands for the whole tile, so the thumbnail must be one exact flat
            // colour outside the glyph. A gradient or a border would count as part of the glyph.
            const QRgb tile = image.pixel(0, 0);
            // Starts null, and uniting a null rectangle with a pixel gives that pixel's rectangle.
            // The loops grow it to the bounding box of all pixels that differ from the tile.
            QRect glyph;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != tile)
                        glyph |= QRect(x, y, 1, 1);
            // Rejects a blank tile, whose glyph width stays 0, and stray specks. At 100 pixels
            // wide the division gives 20, so the glyph needs at least 21.
            QVERIFY2(glyph.width() > image.width() / 5, qPrintable(path));
            // QRectF keeps half pixels, which QRect::center would round away. A glyph at x 30 and
            // 41 wide has its centre at 50.5, which is 0.5 off in a 100 pixel image and well
            // inside the 3 pixel limit.
            const QPointF off = QRectF(glyph).center() - QRectF(image.rect()).center();
            QVERIFY2(std::abs(off.x()) <= 3 && std::abs(off.y()) <= 3,
                     qPrintable(QString("%1: glyph %2,%3 %4x%5").arg(path).arg(glyph.x()).arg(glyph.y())
                                    .arg(glyph.width()).arg(glyph.height())));
        }
    }

    // The default text style is the one the editor falls back on.
    void defaultTextStyle()
    {
        QGMTMTextManager manager;
        manager.loadLibrary(kLibrary + "/Text");
        QVERIFY(manager.defaultTextItem());
        QCOMPARE(manager.defaultTextItem()->id(), QString("text.basic.default"));
        // Declared after the manager, so it is destroyed first, while the descriptor that made it
        // still exists.
        std::unique_ptr<QGMTMIObjectData> data(manager.defaultTextItem()->createData());
        QGMTMTextSetting setting;
        QVERIFY(data->readTextSetting(setting, 0));
        QVERIFY(setting.fontFile.isEmpty()); // the default font
        QCOMPARE(setting.textColor, 0xffffffffu);
    }

    // The shipped text styles name every subtitle effect once, with its kind; the titles open and close with
    // each fade-capable effect, which the title registry creates; the two background styles register drawable
    // backgrounds whose pictures load.
    void shippedTextEffects()
    {
        QGMTMTextManager styles;
        styles.loadLibrary(kLibrary + "/Text");
        // Refusing repeats here and comparing the size with the registry's count at the end
        // together show that the styles and the registry hold equally many effects.
        QSet<QString> named;
        int backgrounds = 0;
        for (QGMTMDataNode *node : styles.nodes()) {
            if (auto *t = dynamic_cast<const QGMTMSubEffTextInfo *>(node->resourceInfo())) {
                QVERIFY2(!named.contains(t->effectName), qPrintable(t->effectName));
                named.insert(t->effectName);
                // Kept in a variable because constData points into it and is used by both the
                // lookup and the failure message.
                const QByteArray name = t->effectName.toUtf8();
                QVERIFY2(getSubManager(0)->effectKind(name.constData()) == t->subEffKind, name.constData());
            } else if (auto *c = dynamic_cast<const QGMTMCommonTextInfo *>(node->resourceInfo())) {
                if (c->id().startsWith("text.background.")) {
                    ++backgrounds;
                    QVERIFY(c->backgroundType == 1 || c->backgroundType == 2);
                    // The background registry is asked by the item's title, not its id, so
                    // changing a shipped title also changes which effect is found.
                    TextBackgoundEffect *e = TextBackgoundManager::instance()->createEffect(c->title().toUtf8().constData());
                    QVERIFY(e);
                    e->setFrameSize(1920, 1080);
                    e->setScale(1, 1);
                    e->setBox(0.4, 0.45, 0.2, 0.1);
                    QVERIFY2(e->renderPng(), qPrintable(c->title()));
                    double x, y, w, h;
                    e->getBox(&x, &y, &w, &h);
                    // The box set above is 0.2 by 0.1. The effect must report a larger one,
                    // meaning that the background reaches beyond the box it was given.
                    QVERIFY(w > 0.2 && h > 0.1);
                    TextBackgoundManager::instance()->releaseEffect(e);
                }
            }
        }
        QCOMPARE(named.size(), getSubManager(0)->effectCount());
        QCOMPARE(backgrounds, 2);

        QMTMTextHeadTailManager titles;
        titles.loadLibrary(kLibrary + "/TextHeadTail");
        QMap<QString, int> phases; // effect name -> titles naming it
        for (QGMTMDataNode *node : titles.nodes()) {
            auto *t = dynamic_cast<const QGMTMTextHeadTailInfo *>(node->resourceInfo());
            QVERIFY(t);
            const QByteArray name = t->titleEffect.effectName.toUtf8();
            // Manager 1 is the title registry, separate from manager 0 used for the subtitle
            // styles. What it creates goes back through its own release.
            auto *effect = getSubManager(1)->create(name.constData(), 3);
            QVERIFY2(effect, name.constData());
            getSubManager(1)->release(effect);
            ++phases[t->titleEffect.effectName];
        }
        // With 21 names used exactly twice each, the category must hold 42 titles; adding or
        // removing an effect means changing this number.
        QCOMPARE(phases.size(), 21);
        for (int n : phases)
            QCOMPARE(n, 2);
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this .cpp and not in
// a header.
LIBRARY_TEST_MAIN(TestInstalledLibrary)
#include "tst_installed_library.moc"
