// ParserXML::readOwnXmlFile and the language list over any bytes: nothing crashes, and the file is never changed. The
// language list lives in the installation folder and stays where it is; a settings file that does not parse is
// set aside under a new name with the same bytes.

#include "editor/common/LanguageTables.h"
#include "editor/common/SettingsStore.h"
#include "platform/system/ParserXML.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The one file of the folder that holds the input now: the list itself or what was set aside.
QString heldFile(const QDir &dir, bool *setAside)
{
    const QStringList aside = dir.entryList({QStringLiteral("Language.xml.corrupt-*")}, QDir::Files);
    if (aside.size() > 1)
        std::abort();
    *setAside = !aside.isEmpty();
    return dir.filePath(aside.isEmpty() ? QStringLiteral("Language.xml") : aside.first());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const QDir dir(folder.path());
    const QString list = dir.filePath(QStringLiteral("Language.xml"));
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    {
        QFile file(list);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(input);
    }

    const LanguageEntry entry = readLanguageEntry(list, QStringLiteral("German"));
    bool setAside = false;
    if (contents(heldFile(dir, &setAside)) != input || setAside)
        std::abort();

    QDomDocument document;
    if (!ParserXML::readOwnXmlFile(list, document) || document.documentElement().isNull())
        std::abort();
    if (contents(heldFile(dir, &setAside)) != input)
        std::abort();
    // A list that does not parse (the settings reader sets it aside) names no language.
    if (setAside && (!entry.file.isEmpty() || !entry.type.isEmpty()))
        std::abort();
    for (const QString &name : dir.entryList(QDir::Files))
        QFile::remove(dir.filePath(name));
    return 0;
}
