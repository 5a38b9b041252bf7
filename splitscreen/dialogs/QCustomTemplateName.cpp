/*
 * Checks custom template names as text and as paths, and finds one that is not yet in use.
 * folderInside runs the text check itself, then compares the parent of the cleaned path with the
 * resolved base. freeName looks at the disk alone, so an unchecked name has to go through
 * isAcceptableName or folderInside too.
 */
#include "QCustomTemplateName.h"

#include <QDir>
#include <QFileInfo>

namespace customtemplate {

namespace {
bool taken(const QString &path)
{
    // exists() follows links and is false for a dangling one, hence the second test.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}
} // namespace

bool isAcceptableName(const QString &name)
{
    if (name.trimmed().isEmpty() || name.startsWith(QLatin1Char('.')))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString freeName(const QString &base, const QString &name)
{
    const QString stem = base + QLatin1Char('/');
    if (!taken(stem + name))
        return name;
    for (int n = 1;; ++n) {
        const QString candidate = name + QString::number(n);
        if (!taken(stem + candidate))
            return candidate;
    }
}

QString folderInside(const QString &base, const QString &name)
{
    const QString root = QFileInfo(base).canonicalFilePath();
    if (root.isEmpty() || !isAcceptableName(name))
        return QString();
    const QString folder = QDir::cleanPath(root + QLatin1Char('/') + name);
    if (QFileInfo(folder).path() != root)
        return QString();
    return folder;
}

bool liesInside(const QString &base, const QString &path)
{
    const QString root = QFileInfo(base).canonicalFilePath();
    const QString resolved = QFileInfo(path).canonicalFilePath();
    // The added slash keeps /a/bc from counting as inside /a/b, and base itself does not count
    // either.
    return !root.isEmpty() && !resolved.isEmpty() && resolved.startsWith(root + QLatin1Char('/'));
}

} // namespace customtemplate
