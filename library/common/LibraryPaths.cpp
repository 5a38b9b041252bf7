#include "library/common/LibraryPaths.h"

#include "widgets/QGMHelpers.h"

#include <QFileInfo>
#include <QStringList>

namespace {
bool managerMode = false;
}

QString resolveLibraryPath(const QString &storedPath, const QString &marker)
{
    QString path = storedPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The marker is looked for in the stored text as it was written, so a marker with '/' also matches paths
    // whose separators were backslashes only after they are turned.
    const int at = path.indexOf(marker);
    if (marker.isEmpty() || at < 0 || QFileInfo::exists(storedPath) || QFileInfo::exists(path))
        return path;
    QString base = appFilePath();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + marker + path.mid(at + marker.size());
}

QColor colorFromText(const QString &text)
{
    if (text.isEmpty())
        return QColor();
    QString inner = text;
    inner.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    const QStringList parts = inner.split(QLatin1Char(','));
    if (parts.size() != 3)
        return QColor();
    // Parts beyond 0..255 are clamped so that the colour stays valid, as it is in the stored form.
    auto part = [](const QString &p) { return qBound(0, p.toInt(nullptr, 10), 255); };
    return QColor(part(parts.at(0)), part(parts.at(1)), part(parts.at(2)), 255);
}

bool libraryManagerMode()
{
    return managerMode;
}

void setLibraryManagerMode(bool on)
{
    managerMode = on;
}
