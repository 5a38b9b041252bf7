/*
 * Formats times and fits text for display. Wrapping is done by two functions that call each other:
 * wrapTextToWidth() splits the text at spaces, wrapWords() fills one line and hands the remainder
 * back. Each round uses up at least one character, so the recursion ends.
 */
#include "timeline/model/QTLTimelineInfo.h"

#include <QFontMetrics>
#include <QStringList>

namespace {

const int kToolTipLineWidth = 200;

int textWidth(const QFontMetrics &fm, const QString &text)
{
    const QRect r = fm.boundingRect(QRect(0, 0, 0, 0), Qt::TextSingleLine, text);
    // QRect::right() is left + width - 1, hence the + 1.
    return r.right() - r.left() + 1;
}

bool fits(const QFontMetrics &fm, const QString &text)
{
    return textWidth(fm, text) <= kToolTipLineWidth;
}

QString wrapWords(const QStringList &words, const QFontMetrics &fm, const QFont &font);

} // namespace

QString formatTimeText(qint64 t)
{
    if (t < 0)
        t = 0;
    // Microseconds to milliseconds: 3723004000 becomes 3723004 and prints as 01:02:03.004.
    const int ms = static_cast<int>(t / 1000.0);
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg((ms / 60000) % 60, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString elideText(const QString &text, int maxLines)
{
    const QStringList parts = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    if (parts.size() <= maxLines)
        return text;
    QString out;
    for (int i = 0; i < maxLines && i < parts.size(); ++i) {
        out += parts.at(i);
        out += QLatin1Char('\n');
    }
    // The dots get a line of their own: 5 lines cut to 3 come out as 4.
    out += QStringLiteral("...");
    return out;
}

namespace {

QString wrapWords(const QStringList &words, const QFontMetrics &fm, const QFont &font)
{
    const QString &first = words.first();
    if (!fits(fm, first)) {
        // Longest prefix of the first word that still fits, at least one character.
        int len = 0;
        for (int n = 1; n <= first.size(); ++n) {
            if (!fits(fm, first.left(n)))
                break;
            len = n;
        }
        // A character wider than the limit still gets a line; taking none would repeat the same
        // call forever.
        if (len == 0 && !first.isEmpty())
            len = 1;
        QString rest = first.mid(len);
        for (int i = 1; i < words.size(); ++i) {
            // No space goes in when the first word was used up whole, so the next line doesn't
            // start with a blank.
            if (!(rest.isEmpty() && i == 1))
                rest += QLatin1Char(' ');
            rest += words.at(i);
        }
        return first.left(len) + QLatin1Char('\n') + wrapTextToWidth(rest, font);
    }
    QString line = first;
    int taken = 1;
    while (taken < words.size()) {
        // If words measure 90 px and spaces 5 px, two words make 185 and fit, while a third would
        // make 280 and starts the next line.
        const QString longer = line + QLatin1Char(' ') + words.at(taken);
        if (!fits(fm, longer))
            break;
        line = longer;
        ++taken;
    }
    if (taken == words.size())
        return line;
    const QString rest = words.mid(taken).join(QLatin1Char(' '));
    return line + QLatin1Char('\n') + wrapTextToWidth(rest, font);
}

} // namespace

QString wrapTextToWidth(const QString &text, const QFont &font)
{
    const QFontMetrics fm(font);
    return wrapWords(text.split(QLatin1Char(' '), Qt::KeepEmptyParts), fm, font);
}
