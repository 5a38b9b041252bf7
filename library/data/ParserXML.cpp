#include "library/data/ParserXML.h"

#include <QByteArray>
#include <QDomDocument>
#include <QSaveFile>
#include <QTextStream>
#include <QtDebug>

bool ParserXML::writeOperateXml(const QString &path, const QDomDocument &document)
{
    QByteArray xml;
    {
        QTextStream stream(&xml, QIODevice::WriteOnly);
        stream.setCodec("UTF-8");
        // No declaration is added; one that the document holds names the stream's encoding, UTF-8.
        const bool declared = document.firstChild().isProcessingInstruction()
                              && document.firstChild().nodeName() == QLatin1String("xml");
        document.save(stream, 4, declared ? QDomNode::EncodingFromTextStream : QDomNode::EncodingFromDocument);
        stream.flush();
    }
    return writeOperateXml(path, xml);
}

bool ParserXML::writeOperateXml(const QString &path, const QByteArray &xml)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug("error::ParserXML->writeOperateXml->file.open\n");
        return false;
    }
    if (file.write(xml) != xml.size())
        file.cancelWriting();
    // commit() syncs the new file to disk before it replaces the old one.
    if (!file.commit()) {
        qDebug("error::ParserXML->writeOperateXml->commit %s\n", qPrintable(file.errorString()));
        return false;
    }
    return true;
}
