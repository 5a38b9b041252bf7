#pragma once

#include <QString>
#include <QStringList>

// The interface languages: 0 English, 1 Chinese, 2 German, 3 French, 4 Japanese, 5 Spanish. Process-wide values,
// GUI thread.

// Sets the language type from its name; any other name gives 0.
void setLanguageType(const QString &name);
int languageType();
// "EN", "CN", "DE", "FR", "JP", "ES"; "English" for any other index.
QString languageCode(int index);
// The recorder's language index: the first five names; "Spanish" and any other name give 0.
void setLanguageIndex(const QString &name);
int languageIndex();

// One entry of the language list "Language/Language.xml": the translator file (relative to "Language/") and the
// type name; both empty when the name is not listed.
struct LanguageEntry
{
    QString file;
    QString type;
};

// The entry named languageName; of several, the last one counts. A missing or damaged list gives an empty entry.
LanguageEntry readLanguageEntry(const QString &listFile, const QString &languageName);
// Every entry's name, in file order; empty for a missing or damaged list.
QStringList readLanguageNames(const QString &listFile);
