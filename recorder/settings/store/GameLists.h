#pragma once

// The two read-only game window lists of the installation folder: windows offered as games ("GameAccepted.xml")
// and windows never offered ("GameAbandoned.xml"), both under the recorder's resource folder.

#include <QList>
#include <QString>

struct GameRule
{
    QString appName;
    QString className;
    QString windowName;

    // False for a rule of three empty texts; otherwise every non-empty text of the rule equals the window's,
    // case ignored.
    bool matches(const QString &windowApp, const QString &windowClass, const QString &windowTitle) const;
};

// Reads the "Item" children of a list file's root into the list; false, with the list untouched, when the file
// is missing, unreadable or does not parse.
bool readGameListFile(const QString &path, QList<GameRule> &rules);
bool readGameListData(const QByteArray &data, QList<GameRule> &rules);

struct GameLists
{
    GameLists() { reload(); }
    void reload();

    QList<GameRule> accepted;
    QList<GameRule> abandoned;
};
