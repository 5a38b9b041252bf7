// Every category parser over any item file: nothing crashes, every loaded item has a descriptor of its manager's
// kind that makes an instance and a clone, the read operations run, and layers, cells and points stay bounded.
#include "tests/library/kinds/InstanceRecords.h"

#include "library/data/LibraryPropertyValues.h"
#include "library/data/QGMTMCategoryManagers.h"
#include "library/data/QGMTMMotionManagers.h"
#include "library/data/QGMTMTextManagers.h"
#include "library/data/QGMTMTreeNodes.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Calls std::abort directly because assert would vanish in a build that defines NDEBUG, and a
// broken rule would then go unseen.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The first call makes the application and the folder, and later inputs reuse both. argc and argv
// are static because QGuiApplication keeps a reference to them for as long as it lives, and the
// platform variable must be set before its constructor reads it.
QTemporaryDir &workFolder()
{
    static int argc = 1;
    static char name[] = "library_kinds_fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    static QTemporaryDir dir;
    return dir;
}

// The casts are tried independently of each other, so a descriptor of none of these types passes
// with nothing checked.
void checkBounds(const QGMTMBaseResources *d)
{
    using namespace libraryvalues;
    if (auto *f = dynamic_cast<const QGMTMFilterInfo *>(d))
        check(f->layers.size() <= kMaxLayers);
    if (auto *r = dynamic_cast<const QGMTMRahmenInfo *>(d))
        check(r->layers.size() <= kMaxLayers);
    if (auto *s = dynamic_cast<const QGMTMSplitScreenInfo *>(d))
        check(s->cells().size() <= kMaxCells);
    if (auto *k = dynamic_cast<const QGMTMKeyframeInfo *>(d))
        check(k->points.size() <= QGMTMKeyframeInfo::kMaxPoints);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryDir &work = workFolder();
    const QString category = work.filePath("category");
    // The folder outlives one input, so it is emptied first; otherwise files left from the
    // previous input could change what the managers load.
    QDir(category).removeRecursively();
    QDir().mkpath(category);
    {
        // The inner scope closes the file, which flushes the bytes to disk before a manager opens
        // the folder.
        QFile out(category + "/config.xml");
        if (!out.open(QIODevice::WriteOnly))
            return 0;
        out.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const std::function<QGMTMBaseManager *()> makers[] = {
        [] { return new QGMTMAudioManager; },        [] { return new QGMTMBackgroundManager; },
        [] { return new QGMTMElementManager; },      [] { return new QGMTMFilterManager; },
        [] { return new QGMTMRahmenManager; },       [] { return new QGMTMTransitionsManager; },
        [] { return new QGMTKeyframeMotionManager; }, [] { return new QGMTMBehaviourAniManager; },
        [] { return new QGMTMRegionalManager; },     [] { return new QGMTMSplitScreenManager; },
        [] { return new QGMTMTextManager; },         [] { return new QMTMTextHeadTailManager; },
    };
    // The same file goes through each manager in turn, whatever kind of category it describes, so
    // a parser also meets items meant for another one.
    for (const auto &make : makers) {
        std::unique_ptr<QGMTMBaseManager> manager(make());
        manager->loadLibrary(category);
        for (QGMTMDataNode *node : manager->nodes()) {
            QGMTMBaseResources *d = node->resourceInfo();
            check(d != nullptr);
            checkBounds(d);
            // createData and clone hand over objects that are deleted here, while the descriptor
            // stays with its node and is not freed.
            std::unique_ptr<QGMTMIObjectData> instance(d->createData());
            check(instance != nullptr);
            check(instance->resourceType() == d->resourceType());
            std::unique_ptr<QGMTMIObjectData> copy(instance->clone(0));
            check(copy != nullptr);
            librarytest::readRecords(instance.get());
            librarytest::readRecords(copy.get());
        }
        // Removal waits until the loop above is done, because taking nodes out would disturb its
        // iteration. The list is asked for afresh on each pass, since the previous removal changed
        // it.
        while (!manager->nodes().isEmpty())
            manager->removeNode(manager->nodes().first());
    }
    return 0;
}
