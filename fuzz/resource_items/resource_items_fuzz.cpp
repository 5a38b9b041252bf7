// Any bytes as a project's item element, read with and without a package folder.
#include "platform/system/ParserXML.h"
#include "library/data/LibraryPropertyValues.h"
#include "library/data/QGMTMItemData.h"
#include "library/data/QGMTMMediaData.h"
#include "library/data/QGMTMTransitionsRes.h"
#include "project/ResourceItemXml.h"

#include <QDir>
#include <QDomDocument>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The statics are set up in order on the first call: the home folder, then the application whose
// environment names it, then the package folder inside it. Later calls only return the path.
const QString &packageFolder()
{
    static QTemporaryDir home;
    static int argc = 1;
    static char name[] = "resource_items_fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = [] {
        // Thumbnails made while reading go into a private data folder.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    static const QString folder = [] {
        const QString f = home.path() + "/package";
        QDir().mkpath(f);
        return f;
    }();
    return folder;
}

// Turns an instance into XML text, so that two instances can be compared by what they store. The
// instance is only borrowed.
QString written(QGMTMIObjectData *instance, const QString &folder)
{
    QDomDocument document;
    QDomElement item = document.createElement("MediaSource");
    document.appendChild(item);
    writeResourceItem(document, item, instance, folder);
    return document.toString();
}

// Checks the limits on lists, then where a package path leads, then that the instance survives a
// round trip. A cast that does not fit gives null and its check is skipped.
void checkInstance(QGMTMIObjectData *instance, const QDomElement &item, const QString &folder)
{
    if (auto *t = dynamic_cast<QGMTMTransitionsData *>(instance))
        check(t->params.size() <= itemxml::kMaxListEntries);
    if (auto *l = dynamic_cast<QGMTMLayeredData *>(instance))
        check(l->layers.size() <= libraryvalues::kMaxLayers);
    // A "?" path resolves inside the package folder or not at all.
    const QString stored = item.attribute("resourcesPath");
    if (auto *m = dynamic_cast<QGMTMMediaData *>(instance))
        if (!folder.isEmpty() && stored.startsWith('?'))
            check(m->filePath() == stored || QDir::cleanPath(m->filePath()).startsWith(folder + "/"));
    // One read settles every value; from then on writing and reading change nothing.
    QDomDocument document;
    // The comparison starts from the instance and not from the input, because the first read may
    // clamp or drop values. What it wrote must then read back to the same kind and write the same
    // text.
    document.setContent(written(instance, QString()));
    std::unique_ptr<QGMTMIObjectData> again(readResourceItem(document.documentElement(), QString()));
    check(again && again->resourceType() == instance->resourceType());
    check(written(again.get(), QString()) == written(instance, QString()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString &folder = packageFolder();
    QDomDocument document;
    if (!ParserXML::parseXml(QByteArray(reinterpret_cast<const char *>(data), int(size)), document))
        return 0;
    int visited = 0;
    // Steps to the first child if there is one, otherwise to the next sibling, and does not climb
    // back up. In a tree where a holds b and d, and b holds c, it visits a, b and c and then
    // stops. The cap of 16 bounds long chains.
    for (QDomElement e = document.documentElement(); !e.isNull() && visited < 16;
         e = e.firstChildElement().isNull() ? e.nextSiblingElement() : e.firstChildElement(), ++visited) {
        // An empty string stands for reading without a package folder.
        for (const QString &f : {QString(), folder}) {
            std::unique_ptr<QGMTMIObjectData> instance(readResourceItem(e, f));
            if (instance)
                checkInstance(instance.get(), e, f);
        }
    }
    return 0;
}
