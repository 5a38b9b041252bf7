#include "recorder/playback/LoadXmlDocument.h"

#include <QDateTime>
#include <QDebug>
#include <QDomDocument>
#include <QFile>

namespace {

void setEmptyDocument(QDomDocument &document)
{
    document = QDomDocument();
    document.appendChild(document.createElement(QStringLiteral("ROOTITEM")));
}

} // namespace

bool loadXmlDocument(const QString &path, QDomDocument &document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray content = file.readAll();
    file.close();
    if (content.isEmpty()) {
        setEmptyDocument(document);
        return true;
    }
    QDomDocument parsed;
    if (parsed.setContent(content)) {
        document = parsed;
        return true;
    }
    // A damaged file is moved aside for the user rather than lost; the caller goes on with defaults.
    const QString aside = path + QStringLiteral(".corrupt-")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (QFile::rename(path, aside)) {
        QFile empty(path);
        empty.open(QIODevice::WriteOnly);
    } else {
        qWarning() << "loadXmlDocument: cannot move the damaged file aside" << path;
    }
    setEmptyDocument(document);
    return true;
}
