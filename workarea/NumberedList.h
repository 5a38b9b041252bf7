#pragma once

#include <QCoreApplication>
#include <QStringList>

// Every item named, numbered one a line; past a screenful the rest follow in one wrapped paragraph. For the
// messages that list clips (missing media at open and before and after an export).
inline QString numberedList(const QStringList &items)
{
    constexpr int kOwnLines = 12;
    QString text;
    for (int i = 0; i < items.size() && i < kOwnLines; ++i)
        text += QStringLiteral("\n%1. %2").arg(i + 1).arg(items.at(i));
    if (items.size() > kOwnLines)
        text += QLatin1Char('\n') + QCoreApplication::translate("QMainWorkWgt", "And %1 more: %2")
                                        .arg(items.size() - kOwnLines)
                                        .arg(items.mid(kOwnLines).join(QStringLiteral("; ")));
    return text;
}
