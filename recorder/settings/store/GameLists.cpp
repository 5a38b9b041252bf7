/*
 * Turns the two XML lists of the resource folder into window rules and tests a window against a
 * single rule. Reloading reads a file's bytes, parses them and replaces a list only after parsing
 * succeeded, so a failed reload leaves the earlier rules in force.
 */
#include "recorder/settings/store/GameLists.h"

#include "platform/system/ParserXML.h"
#include "recorder/app/common/RecorderHelpers.h"

#include <QDomDocument>
#include <QFile>

bool GameRule::matches(const QString &windowApp, const QString &windowClass, const QString &windowTitle) const
{
    // An empty text fits any value, so without this check a rule of three empty texts would match
    // every window.
    if (appName.isEmpty() && className.isEmpty() && windowName.isEmpty())
        return false;
    const auto fits = [](const QString &rule, const QString &value) {
        return rule.isEmpty() || rule.compare(value, Qt::CaseInsensitive) == 0;
    };
    return fits(appName, windowApp) && fits(className, windowClass) && fits(windowName, windowTitle);
}

bool readGameListData(const QByteArray &data, QList<GameRule> &rules)
{
    QDomDocument document;
    QString error;
    if (!ParserXML::parseXml(data, document, &error)) {
        qWarning("The game list %s", qPrintable(error));
        return false;
    }
    rules.clear();
    for (QDomNode node = document.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement item = node.toElement();
        // Comments and stray text between the items are nodes too and become null elements. An
        // item lacking an attribute gives an empty text, which matches() takes as no condition.
        if (item.isNull() || item.tagName() != QLatin1String("Item"))
            continue;
        rules.append(GameRule{item.attribute(QStringLiteral("AppName")), item.attribute(QStringLiteral("ClassName")),
                              item.attribute(QStringLiteral("WindowName"))});
    }
    return true;
}

bool readGameListFile(const QString &path, QList<GameRule> &rules)
{
    QByteArray bytes;
    QString why;
    if (ParserXML::readFileBytes(path, bytes, &why) != ParserXML::ReadDone) {
        // A missing file stays silent; only one that exists but cannot be read is logged.
        if (QFile::exists(path))
            qWarning("The game list: %s", qPrintable(why));
        return false;
    }
    return readGameListData(bytes, rules);
}

void GameLists::reload()
{
    readGameListFile(recorderResDir() + QStringLiteral("/GameAccepted.xml"), accepted);
    readGameListFile(recorderResDir() + QStringLiteral("/GameAbandoned.xml"), abandoned);
}
