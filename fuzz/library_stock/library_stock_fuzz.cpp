// The stock list reader and the category item parser over any bytes: nothing crashes, every kept stock item has
// an id and a supported SDK version and unpacks inside the library folder, and every loaded item has an id.
#include "library/data/LibraryUserFiles.h"
#include "library/data/QGMTMBaseManager.h"
#include "library/data/QGMTMConfigClass.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMTreeNodes.h"
#include "tests/library/SoundItemManager.h"

#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

using AnyItemManager = SoundItemManager<>;

QTemporaryDir &workFolder()
{
    static QTemporaryDir dir;
    static bool once = [] {
        // The derived local paths name the user library folder: keep it in the work folder.
        qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
        return true;
    }();
    (void)once;
    return dir;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryDir &work = workFolder();
    const QString category = work.filePath("category");
    QDir(category).removeRecursively();
    QDir().mkpath(category + "/sub");
    const QString file = category + "/sub/config.xml";
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return 0;
        out.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    const QString library = userLibraryPath();
    const QGMTMConfigClassList list = readConfigList(file, stockSdkVersion(), QString());
    for (const QGMTMConfigClass &item : list.items) {
        check(!item.id.isEmpty());
        check(isSdkVersionSupported(stockSdkVersion(), item.sdkver));
        if (!item.unzipPath.isEmpty())
            check(item.unzipPath.startsWith(library + "/"));
    }

    // The reader may have set a damaged file aside; the manager reads what is there.
    if (!QFile::exists(file)) {
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    AnyItemManager manager;
    manager.loadLibrary(category);
    for (QGMTMDataNode *node : manager.nodes())
        check(!node->stringKey(LibraryKeys::Id).isEmpty());
    while (!manager.nodes().isEmpty())
        manager.removeNode(manager.nodes().first());
    return 0;
}
