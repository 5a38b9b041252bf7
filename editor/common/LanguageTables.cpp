/*
 * Maps language names to process-wide numbers and looks up entries in an XML language list. The
 * setters and languageCode work from two parallel tables, while the list readers parse the file
 * again on each call and keep nothing between calls. Type and index are separate values, so
 * setting one leaves the other as it was.
 */
#include "editor/common/LanguageTables.h"

#include "editor/common/SettingsStore.h"
#include "platform/system/ParserXML.h"

#include <QDomDocument>
#include <QFileInfo>

namespace {

// Row i belongs to row i of codes, and typeCount must match both; the order also fixes the numbers
// the getters return.
const char *const typeNames[] = {"English", "Chinese", "German", "French", "Japanese", "Spanish"};
const char *const codes[] = {"EN", "CN", "DE", "FR", "JP", "ES"};
constexpr int typeCount = 6;
// Ends the search before "Spanish", which therefore gives type 5 but index 0.
constexpr int indexNameCount = 5;

int currentType = 0;
int currentIndex = 0;

// Exact, case-sensitive match; 0 means both "English" and not found. count must not exceed
// typeCount.
int indexOfName(const QString &name, int count)
{
    for (int i = 0; i < count; ++i)
        if (name == QLatin1String(typeNames[i]))
            return i;
    return 0;
}

} // namespace

void setLanguageType(const QString &name) { currentType = indexOfName(name, typeCount); }
int languageType() { return currentType; }

QString languageCode(int index)
{
    if (index < 0 || index >= typeCount)
        return QStringLiteral("English");
    return QLatin1String(codes[index]);
}

void setLanguageIndex(const QString &name) { currentIndex = indexOfName(name, indexNameCount); }
int languageIndex() { return currentIndex; }

namespace {

// The list is part of the installation, which the programs never write: a file that does not read is only told.
bool readLanguageList(const QString &path, QDomDocument &document)
{
    QString why;
    if (ParserXML::readXmlFile(path, document, &why))
        return true;
    qWarning("%s", qPrintable(why));
    return false;
}

} // namespace

LanguageEntry readLanguageEntry(const QString &listFile, const QString &languageName)
{
    LanguageEntry entry;
    QDomDocument document;
    if (!readLanguageList(listFile, document))
        return entry;
    for (QDomElement element = document.documentElement().firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        // No early exit: a later entry of the same name overwrites both fields, even with empty
        // text where it lacks an attribute.
        if (element.attribute(QStringLiteral("Language_Name")) == languageName) {
            entry.file = element.attribute(QStringLiteral("Language_File"));
            entry.type = element.attribute(QStringLiteral("Language_Type"));
        }
    }
    return entry;
}

QStringList readLanguageNames(const QString &listFile)
{
    QStringList names;
    QDomDocument document;
    if (!readLanguageList(listFile, document))
        return names;
    // An element without the attribute still adds an empty string, so positions match the root's
    // child elements.
    for (QDomElement element = document.documentElement().firstChildElement(); !element.isNull();
         element = element.nextSiblingElement())
        names << element.attribute(QStringLiteral("Language_Name"));
    return names;
}
