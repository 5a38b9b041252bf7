#pragma once

#include <QAction>
#include <QLatin1Char>
#include <QMenu>
#include <QString>
#include <QStringList>

// A menu's entries as one line to compare: action texts, "-" for a separator; "null" for no menu.
inline QString menuEntries(const QMenu *menu)
{
    if (!menu)
        return QStringLiteral("null");
    QStringList out;
    for (const QAction *action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out.join(QLatin1Char('|'));
}
