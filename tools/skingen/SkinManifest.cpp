/*
 * Parses the two text inputs of the skin: a line-based manifest that becomes a list of entries,
 * and a JSON style that becomes one palette per program. Both readers stop at the first problem,
 * fill in the error text and return false, while whatever was added to the output before that
 * stays there. The luminance helpers work on finished colours and are independent of the parsing.
 */
#include "SkinManifest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>

#include <cmath>

int SkinEntry::frameCount() const
{
    if (kind == QLatin1String("strip4"))
        return 4;
    if (kind == QLatin1String("check2"))
        return 2;
    return 1;
}

QSize SkinEntry::imageSize() const
{
    // Frames lie side by side, so a strip4 entry of 20x10 becomes an 80x10 image.
    return QSize(size.width() * frameCount(), size.height());
}

QString SkinEntry::installPath() const
{
    return tree == QLatin1String("recorder") ? QStringLiteral("recorder_res/") + path : path;
}

bool readSkinManifest(const QString &file, QVector<SkinEntry> *entries, QString *error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot open %1").arg(file);
        return false;
    }
    static const QRegularExpression sizeRe(QStringLiteral("^(\\d+)x(\\d+)$"));
    static const QStringList kinds = {"strip4", "check2", "check1", "frame", "slice3", "image", "ico"};
    QTextStream in(&f);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNo;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QRegularExpression(QStringLiteral("\\s+")));
        // The size is matched only when a fourth field exists; a short line gets an empty match
        // and is rejected below.
        const auto m = parts.size() >= 4 ? sizeRe.match(parts[3]) : QRegularExpressionMatch();
        if (parts.size() < 4 || (parts[0] != QLatin1String("editor") && parts[0] != QLatin1String("recorder"))
            || !kinds.contains(parts[2]) || !m.hasMatch() || parts[1].contains(QLatin1String(".."))) {
            *error = QStringLiteral("%1:%2: malformed entry").arg(file).arg(lineNo);
            return false;
        }
        SkinEntry e;
        e.tree = parts[0];
        e.path = parts[1];
        e.kind = parts[2];
        e.size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        for (int i = 4; i < parts.size(); ++i) {
            const int eq = parts[i].indexOf(QLatin1Char('='));
            // Catches both a missing equals sign (-1) and an empty key (0). An empty value passes.
            if (eq <= 0) {
                *error = QStringLiteral("%1:%2: option without value").arg(file).arg(lineNo);
                return false;
            }
            // The split is at the first equals sign, so a value may contain more of them. A
            // repeated key keeps its last value.
            e.options.insert(parts[i].left(eq), parts[i].mid(eq + 1));
        }
        // The pattern accepts zeros, so a size such as 0x20 gets this far and is refused here.
        if (e.size.isEmpty()) {
            *error = QStringLiteral("%1:%2: empty size").arg(file).arg(lineNo);
            return false;
        }
        entries->append(e);
    }
    return true;
}

static QColor colorFrom(const QJsonValue &v)
{
    // A value that is no array reads as an empty one and gives an invalid colour. Alpha is
    // optional and defaults to opaque.
    const QJsonArray a = v.toArray();
    if (a.size() < 3)
        return QColor();
    return QColor(a[0].toInt(), a[1].toInt(), a[2].toInt(), a.size() > 3 ? a[3].toInt() : 255);
}

bool readSkinStyle(const QString &file, QHash<QString, SkinPalette> *palettes, QString *error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1").arg(file);
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (!doc.isObject()) {
        *error = QStringLiteral("%1: %2").arg(file, pe.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    for (const QString &tree : QStringList{QStringLiteral("editor"), QStringLiteral("recorder")}) {
        const QJsonObject o = root.value(tree).toObject();
        if (o.isEmpty()) {
            *error = QStringLiteral("%1: no palette %2").arg(file, tree);
            return false;
        }
        SkinPalette p;
        // Radius, line and shadow sit at the root of the file, so both programs share them.
        p.radius = root.value(QStringLiteral("radius")).toInt(3);
        p.line = root.value(QStringLiteral("line")).toInt(1);
        p.shadow = root.value(QStringLiteral("shadow")).toInt(8);
        for (auto it = o.begin(); it != o.end(); ++it)
            p.colors.insert(it.key(), colorFrom(it.value()));
        palettes->insert(tree, p);
    }
    return true;
}

double relativeLuminance(const QColor &c)
{
    // Undoes the sRGB transfer curve, since luminance adds up linear light. Black gives 0 and
    // white gives 1.
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    double la = relativeLuminance(a), lb = relativeLuminance(b);
    // The lighter colour goes on top, so the order of arguments does not matter. Equal colours
    // give 1; black and white give 1.05 / 0.05 = 21.
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}
