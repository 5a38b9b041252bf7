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

// The media item menu as it reads for one item without sound (a picture), one with sound, and several items.
inline QString mediaMenuOfOne()
{
    return QStringLiteral("Preview|Delete|Delete All|Rename|-|Add to Timeline|-|Open File|-|File Details");
}

inline QString mediaMenuOfOneWithSound()
{
    return QStringLiteral("Preview|Delete|Delete All|Rename|-|Add to Timeline|Add to Timeline (Silence Detection)|-|"
                          "Open File|-|File Details");
}

inline QString mediaMenuOfSeveral()
{
    return QStringLiteral("Delete|Delete All|-|Add to Timeline");
}
