#include "library/common/ParserXML.h"

#include "platform/system/WholeFileWriter.h"

#include <QByteArray>
#include <QDomDocument>
#include <QVector>
#include <QXmlStreamWriter>
#include <QtDebug>

#include <algorithm>

namespace {

// QDom writes attributes in the order of its hash, which changes from one process to the next; the same document
// must give the same bytes whoever saves it, so attributes go out sorted by name. Every text passes xmlSafe: one
// control character in a name or path would otherwise make the whole file unreadable.
void writeNode(QXmlStreamWriter &out, const QDomNode &node)
{
    switch (node.nodeType()) {
    case QDomNode::ElementNode: {
        const QDomElement element = node.toElement();
        out.writeStartElement(element.tagName());
        const QDomNamedNodeMap map = element.attributes();
        QVector<QDomAttr> attributes;
        attributes.reserve(map.count());
        for (int i = 0; i < map.count(); ++i)
            attributes << map.item(i).toAttr();
        std::sort(attributes.begin(), attributes.end(),
                  [](const QDomAttr &a, const QDomAttr &b) { return a.name() < b.name(); });
        for (const QDomAttr &attribute : qAsConst(attributes))
            out.writeAttribute(attribute.name(), ParserXML::xmlSafe(attribute.value()));
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
            writeNode(out, child);
        out.writeEndElement();
        break;
    }
    case QDomNode::TextNode:
        out.writeCharacters(ParserXML::xmlSafe(node.nodeValue()));
        break;
    case QDomNode::CDATASectionNode:
        out.writeCDATA(ParserXML::xmlSafe(node.nodeValue()));
        break;
    case QDomNode::CommentNode:
        out.writeComment(ParserXML::xmlSafe(node.nodeValue()).replace(QLatin1String("--"), QLatin1String("- -")));
        break;
    case QDomNode::ProcessingInstructionNode: {
        const QDomProcessingInstruction instruction = node.toProcessingInstruction();
        out.writeProcessingInstruction(instruction.target(), ParserXML::xmlSafe(instruction.data()));
        break;
    }
    default:
        break;
    }
}

} // namespace

bool ParserXML::writeOperateXml(const QString &path, const QDomDocument &document)
{
    QByteArray xml;
    {
        QXmlStreamWriter out(&xml);
        out.setCodec("UTF-8");
        out.setAutoFormatting(true);
        out.setAutoFormattingIndent(4);
        QDomNode node = document.firstChild();
        // The declaration goes first and as the writer spells it: the writer's layout would put a line break before
        // it if it were written as just another instruction. None is added to a document without one.
        if (node.isProcessingInstruction() && node.nodeName() == QLatin1String("xml")) {
            out.writeStartDocument();
            node = node.nextSibling();
        }
        for (; !node.isNull(); node = node.nextSibling())
            writeNode(out, node);
        out.writeEndDocument();
    }
    // Without a declaration the writer's layout starts with a line break.
    if (xml.startsWith('\n'))
        xml.remove(0, 1);
    if (!xml.endsWith('\n'))
        xml.append('\n');
    return writeOperateXml(path, xml);
}

QString ParserXML::xmlSafe(const QString &text)
{
    auto allowed = [](ushort c) { return c >= 0x20 ? c < 0xFFFE : (c == 0x9 || c == 0xA || c == 0xD); };
    bool clean = true;
    for (int i = 0; i < text.size() && clean; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate() || !allowed(c.unicode()))
            clean = false;
    }
    if (clean)
        return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (!c.isSurrogate() && allowed(c.unicode())) {
            out += c;
        }
    }
    return out;
}

bool ParserXML::writeOperateXml(const QString &path, const QByteArray &xml)
{
    // Not QSaveFile: its buffer meets a full disk only in commit(), which then still renames the short file over
    // the user's one and reports success.
    QString error;
    if (!WholeFileWriter::writeWhole(path, xml, &error)) {
        qDebug("error::ParserXML->writeOperateXml %s", qPrintable(error));
        return false;
    }
    return true;
}
