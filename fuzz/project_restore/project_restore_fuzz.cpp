// Any bytes as a restored package and as "Recent.xml": nothing crashes; every reference the restore rewrites names
// an existing file inside the package folder or is emptied; the recent list never holds more than 15 projects, and
// a list that does not parse is set aside with its bytes.

#include "platform/system/ParserXML.h"
#include "project/QArchiveOperate.h"
#include "project/RecentProjectList.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

// Makes the parent folders first, because opening a file for writing does not create them.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Notes each reference value before the restore and compares it with the value at the same index
// afterwards. This relies on collectReferences returning the same references in the same order
// both times, which is why a changed count aborts.
void checkRestore(const QByteArray &input, const QString &base)
{
    const QString package = base + QStringLiteral("/pkg");
    // Made once, as each call passes the same base. The link inside the package points to the
    // folder above it, so "link/outside.png" looks like a package path but leads to a file
    // outside.
    static const bool prepared = [&] {
        writeBytes(package + QStringLiteral("/in/a.png"), "a");
        writeBytes(base + QStringLiteral("/outside.png"), "secret");
        QFile::link(base, package + QStringLiteral("/link"));
        return true;
    }();
    Q_UNUSED(prepared);
    QDomDocument document;
    if (!ParserXML::parseXml(input, document) || document.documentElement().isNull())
        return;
    // The strings are copied now because QDomElement handles share their nodes with the document,
    // and would show the rewritten values after the restore.
    QList<QString> before;
    for (const ArchiveReference &reference : QArchiveOperate::collectReferences(document.documentElement()))
        before << reference.element.attribute(reference.attribute);
    QArchiveOperate::restoreReferences(document, package);
    // The closing slash matters: without it a neighbour such as "pkg2" would also match the prefix
    // "pkg".
    const QString inside = QFileInfo(package).canonicalFilePath() + QLatin1Char('/');
    const QList<ArchiveReference> after = QArchiveOperate::collectReferences(document.documentElement());
    if (after.size() != before.size())
        std::abort();
    for (int i = 0; i < after.size(); ++i) {
        const QString value = after.at(i).element.attribute(after.at(i).attribute);
        if (value.isEmpty())
            continue;
        if (value == before.at(i)) {
            // A relative reference left as it was must not lead to a file outside the package.
            const QString relative = QString(value).replace(QLatin1Char('\\'), QLatin1Char('/'));
            // For "link\outside.png" the slashes are turned, the target exists, and its canonical
            // path is the file in the base folder, which does not start with the package path, so
            // the check aborts. An absolute value or a missing target passes here.
            const QFileInfo target(package + QLatin1Char('/') + relative);
            if (QDir::isRelativePath(relative) && target.exists() && !target.canonicalFilePath().startsWith(inside))
                std::abort();
            continue;
        }
        // A rewritten value must name a real file: canonicalFilePath is empty for a missing one,
        // which fails the prefix test, and isFile turns down a folder.
        if (!QFileInfo(value).canonicalFilePath().startsWith(inside) || !QFileInfo(value).isFile())
            std::abort();
    }
}

// The list is a shared instance, so it is released before the file is replaced; the next
// instance() then starts from the new bytes and not from the previous input's state.
void checkRecent(const QByteArray &input)
{
    RecentProjectList::release();
    const QString list = RecentProjectList::instance()->filePath();
    RecentProjectList::release();
    const QDir folder = QFileInfo(list).dir();
    // Copies set aside by an earlier input go too, so the count further down concerns this input
    // alone.
    for (const QString &name : folder.entryList({QStringLiteral("Recent.xml*")}, QDir::Files))
        QFile::remove(folder.filePath(name));
    writeBytes(list, input);
    RecentProjectList *recent = RecentProjectList::instance();
    recent->add(list); // a file that exists: the list itself
    recent->lookup(list);
    recent->update({list, QStringLiteral("t"), QStringLiteral("i")});
    if (recent->paths().size() > RecentProjectList::kMaxItems || recent->paths().size() != recent->entries().size())
        std::abort();
    // No copy is fine, but if there is one it must hold the input byte for byte.
    const QStringList aside = folder.entryList({QStringLiteral("Recent.xml.corrupt-*")}, QDir::Files);
    if (aside.size() > 1 || (aside.size() == 1 && contents(folder.filePath(aside.first())) != input))
        std::abort();
    QDomDocument document;
    // Whatever the input was, the file on disk must parse after the add and the update, and stay
    // within the limit.
    if (!ParserXML::parseXml(contents(list), document) || document.documentElement().childNodes().size() > RecentProjectList::kMaxItems)
        std::abort();
    RecentProjectList::release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir home;
    // Runs before the first use of the recent list, so that its path is worked out from the
    // temporary home.
    static const bool environment = [] {
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
        qputenv("HOME", home.path().toUtf8());
        return true;
    }();
    Q_UNUSED(environment);
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    checkRestore(input, home.path());
    checkRecent(input);
    return 0;
}
