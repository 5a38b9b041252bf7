#include "recorder/playback/LoadXmlDocument.h"

#include "library/common/ParserXML.h"
#include "widgets/XmlFileLock.h"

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
    QString error;
    if (ParserXML::parseXml(content, parsed, &error) && !parsed.documentElement().isNull()) {
        document = parsed;
        return true;
    }
    qWarning().noquote() << "loadXmlDocument:" << path << error;
    // A damaged file is moved aside for the user rather than lost; the caller goes on with defaults.
    if (!setAsideDamagedFile(path)) {
        // Never written over: the caller gets its defaults and the file stays for the user.
        qWarning() << "loadXmlDocument: cannot move the damaged file aside" << path;
        return false;
    }
    // No file takes its place: the next start reads the defaults, and the caller's save writes a whole new file.
    setEmptyDocument(document);
    return true;
}
