#pragma once

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

// The messages that list clips (media at open, before and after an export). A box names a few, each cut to its
// start and end, and then how many more: a project of thousands of clips gives a box that still fits the screen.
// The program's log gets every one (fullNumberedList).

namespace numberedlist {
constexpr int kNamedInBox = 5;
constexpr int kItemChars = 250;
} // namespace numberedlist

// The text by its start and end when longer than chars: most of it the start, where a clip's name and what
// became of its file stand.
inline QString shortenedItem(const QString &item, int chars)
{
    if (item.size() <= chars)
        return item;
    const int head = chars * 3 / 4;
    return item.left(head) + QChar(0x2026) + item.right(chars - head - 1);
}

inline QString numberedList(const QStringList &items)
{
    using namespace numberedlist;
    QString text;
    for (int i = 0; i < items.size() && i < kNamedInBox; ++i)
        text += QStringLiteral("\n%1. %2").arg(i + 1).arg(shortenedItem(items.at(i), kItemChars));
    if (items.size() > kNamedInBox)
        text += QLatin1Char('\n') + QCoreApplication::translate("QMainWorkWgt", "And %1 more.")
                                        .arg(QLocale().toString(items.size() - kNamedInBox));
    return text;
}

// Every item, numbered one a line.
inline QString fullNumberedList(const QStringList &items)
{
    QString text;
    for (int i = 0; i < items.size(); ++i)
        text += QStringLiteral("\n%1. %2").arg(i + 1).arg(items.at(i));
    return text;
}
