#include "platform/system/ParserXML.h"

#include "platform/system/DamagedFile.h"
#include "platform/system/WholeFileWriter.h"

#include <QByteArray>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QVector>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtDebug>

#include <algorithm>

namespace {

// The layout QXmlStreamWriter's auto-formatting gives (a line and 4 spaces a level before an element, comment or
// instruction, none next to text), written here so that the indent stops growing at kMaxIndentLevels: the writer's
// own would make a file nested n deep take n squared bytes.
class IndentedWriter
{
public:
    explicit IndentedWriter(QXmlStreamWriter &out) : m_out(out) {}

    void write(const QDomNode &node)
    {
        switch (node.nodeType()) {
        case QDomNode::ElementNode:
            writeElement(node.toElement());
            break;
        case QDomNode::TextNode:
            m_out.writeCharacters(ParserXML::xmlSafe(node.nodeValue()));
            wroteText();
            break;
        case QDomNode::CDATASectionNode:
            m_out.writeCDATA(ParserXML::xmlSafe(node.nodeValue()));
            wroteText();
            break;
        case QDomNode::CommentNode:
            beforeMarkup();
            m_out.writeComment(ParserXML::xmlSafe(node.nodeValue()).replace(QLatin1String("--"), QLatin1String("- -")));
            m_lastWasStart = false;
            break;
        case QDomNode::ProcessingInstructionNode: {
            const QDomProcessingInstruction instruction = node.toProcessingInstruction();
            beforeMarkup();
            // Unlike a comment, an instruction leaves the parent closing on the instruction's line.
            m_out.writeProcessingInstruction(instruction.target(), ParserXML::xmlSafe(instruction.data()));
            break;
        }
        default:
            break;
        }
    }

private:
    // QDom writes attributes in the order of its hash, which changes from one process to the next; the same
    // document must give the same bytes whoever saves it, so attributes go out sorted by name. Every text passes
    // xmlSafe: one control character in a name or path would otherwise make the whole file unreadable.
    void writeElement(const QDomElement &element)
    {
        beforeMarkup();
        m_out.writeStartElement(element.tagName());
        const QDomNamedNodeMap map = element.attributes();
        QVector<QDomAttr> attributes;
        attributes.reserve(map.count());
        for (int i = 0; i < map.count(); ++i)
            attributes << map.item(i).toAttr();
        std::sort(attributes.begin(), attributes.end(),
                  [](const QDomAttr &a, const QDomAttr &b) { return a.name() < b.name(); });
        for (const QDomAttr &attribute : qAsConst(attributes))
            m_out.writeAttribute(attribute.name(), ParserXML::xmlSafe(attribute.value()));
        ++m_depth;
        m_lastWasStart = true;
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
            write(child);
        --m_depth;
        // An element that got nothing closes as "<a/>"; one whose last child was markup closes on a line of its own.
        if (!m_wroteText && !m_lastWasStart)
            indent(m_depth);
        m_wroteText = false;
        m_lastWasStart = false;
        m_out.writeEndElement();
    }

    void beforeMarkup()
    {
        if (!m_wroteText)
            indent(m_depth);
        m_wroteText = false;
    }

    void wroteText() { m_wroteText = true; }

    void indent(int level)
    {
        m_out.writeCharacters(QLatin1Char('\n') + QString(4 * qMin(level, ParserXML::kMaxIndentLevels), QLatin1Char(' ')));
    }

    QXmlStreamWriter &m_out;
    int m_depth = 0;
    bool m_wroteText = false;
    bool m_lastWasStart = false;
};

} // namespace

bool ParserXML::checkXml(const QByteArray &bytes, QString *why)
{
    return scanXml(bytes, why, true);
}

bool ParserXML::checkNesting(const QByteArray &bytes, QString *why)
{
    return scanXml(bytes, why, false);
}

bool XmlTokenGuard::admit(const QXmlStreamReader &reader, QString *why)
{
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    switch (reader.tokenType()) {
    case QXmlStreamReader::DTD:
        return refuse(QStringLiteral("declares a document type, which our files never do"));
    case QXmlStreamReader::StartElement:
        if (++m_depth > ParserXML::kMaxNesting)
            return refuse(QStringLiteral("nests its elements more than %1 levels deep").arg(ParserXML::kMaxNesting));
        return true;
    case QXmlStreamReader::EndElement:
        --m_depth;
        return true;
    default:
        return true;
    }
}

bool ParserXML::scanXml(const QByteArray &bytes, QString *why, bool wellFormed)
{
    // The stream reader keeps its own stack, so it meets any depth safely; the DOM parser recurses once per level
    // and is only handed what passed here. No namespace processing: the DOM reads our files without it, and an
    // undeclared prefix must not make a file unreadable.
    QXmlStreamReader scan(bytes);
    scan.setNamespaceProcessing(false);
    XmlTokenGuard guard;
    while (!scan.atEnd()) {
        const QXmlStreamReader::TokenType token = scan.readNext();
        if (!guard.admit(scan, why))
            return false;
        // A document this reader cannot follow is not handed to a second parser that might read it otherwise.
        if (token == QXmlStreamReader::Invalid && !wellFormed)
            return true;
        if (token == QXmlStreamReader::Invalid) {
            if (why)
                *why = QStringLiteral("is not a well-formed XML document (%1 at line %2, column %3)")
                           .arg(scan.errorString())
                           .arg(scan.lineNumber())
                           .arg(scan.columnNumber());
            return false;
        }
    }
    return true;
}

bool ParserXML::parseXml(const QByteArray &bytes, QDomDocument &document, QString *why)
{
    document.clear();
    if (!checkXml(bytes, why))
        return false;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(bytes, false, &message, &line, &column)) {
        document.clear();
        if (why)
            *why = QStringLiteral("is not a well-formed XML document (%1 at line %2, column %3)").arg(message).arg(line).arg(column);
        return false;
    }
    return true;
}

ParserXML::FileRead ParserXML::readCapped(const QString &path, QByteArray &bytes, QString *why)
{
    const auto refuse = [why, &bytes](FileRead result, const QString &reason) {
        bytes.clear();
        if (why)
            *why = reason;
        return result;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(NotOpened, QStringLiteral("cannot be opened: %1").arg(file.errorString()));
    if (file.size() > kMaxFileBytes)
        return refuse(TooLarge, QStringLiteral("is %1 bytes long, more than the %2 bytes a file of ours may have")
                             .arg(file.size())
                             .arg(kMaxFileBytes));
    // Asked for by its size (a read of the whole cap at once would reserve that much memory every time), then on
    // to one byte beyond the cap, so that a file that grows meanwhile or tells no size is caught too.
    bytes = file.read(file.size() + 1);
    while (bytes.size() <= kMaxFileBytes) {
        const QByteArray more = file.read(qMin<qint64>(kMaxFileBytes + 1 - bytes.size(), 1 << 20));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    if (bytes.size() > kMaxFileBytes)
        return refuse(TooLarge, QStringLiteral("is larger than the %1 bytes a file of ours may have").arg(kMaxFileBytes));
    return ReadDone;
}

ParserXML::FileRead ParserXML::readFileBytes(const QString &path, QByteArray &bytes, QString *why)
{
    QString reason;
    const FileRead read = readCapped(path, bytes, &reason);
    if (read != ReadDone && why)
        *why = QStringLiteral("The file %1 %2.").arg(path, reason);
    return read;
}

bool ParserXML::readXmlFile(const QString &path, QDomDocument &document, QString *why)
{
    QByteArray bytes;
    QString reason;
    if (readCapped(path, bytes, &reason) == ReadDone && parseXml(bytes, document, &reason))
        return true;
    document.clear();
    if (why)
        *why = QStringLiteral("The file %1 %2.").arg(path, reason);
    return false;
}

bool ParserXML::readOwnXmlFile(const QString &path, QDomDocument &document)
{
    const auto emptyDocument = [&document] {
        document = QDomDocument();
        document.appendChild(document.createElement(QStringLiteral("ROOTITEM")));
    };
    QByteArray bytes;
    QString reason;
    const FileRead read = readCapped(path, bytes, &reason);
    if (read == NotOpened) {
        // A file there that cannot be read is left as it is, and the user is told that it is not used.
        if (QFileInfo::exists(path))
            addFileNotice({path, reason, QString()});
        return false;
    }
    QDomDocument parsed;
    if (read == ReadDone && bytes.trimmed().isEmpty()) {
        emptyDocument();
        return true;
    }
    if (read == ReadDone && parseXml(bytes, parsed, &reason)) {
        if (!parsed.documentElement().isNull()) {
            document = parsed;
            return true;
        }
        reason = QStringLiteral("holds no element");
    }
    qWarning("The file %s %s.", qPrintable(path), qPrintable(reason));
    // The damaged bytes are kept beside for the user rather than lost; the caller goes on with defaults, and its
    // next save writes a whole new file.
    if (!setAsideDamagedFile(path, reason)) {
        qWarning("%s cannot be set aside; it is only read, never written over", qPrintable(path));
        return false;
    }
    emptyDocument();
    return true;
}

bool ParserXML::writeOperateXml(const QString &path, const QDomDocument &document, QString *why)
{
    return writeOperateXml(path, xmlText(document), why);
}

QByteArray ParserXML::xmlText(const QDomDocument &document)
{
    QByteArray xml;
    {
        QXmlStreamWriter out(&xml);
        out.setCodec("UTF-8");
        IndentedWriter layout(out);
        QDomNode node = document.firstChild();
        // The declaration goes first and as the writer spells it: the layout would put a line break before it if it
        // were written as just another instruction. None is added to a document without one.
        if (node.isProcessingInstruction() && node.nodeName() == QLatin1String("xml")) {
            out.writeStartDocument();
            node = node.nextSibling();
        }
        for (; !node.isNull(); node = node.nextSibling())
            layout.write(node);
        out.writeEndDocument();
    }
    // Without a declaration the layout starts with a line break.
    if (xml.startsWith('\n'))
        xml.remove(0, 1);
    if (!xml.endsWith('\n'))
        xml.append('\n');
    return xml;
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

bool ParserXML::writeOperateXml(const QString &path, const QByteArray &xml, QString *why)
{
    QString error;
    // A file the readers refuse would lose everything in it at the next read: the old file stays instead.
    if (xml.size() > kMaxFileBytes)
        error = QStringLiteral("Cannot write %1: it would be %2 bytes long, more than the %3 bytes a file of ours may "
                               "have")
                    .arg(path)
                    .arg(xml.size())
                    .arg(kMaxFileBytes);
    // Not QSaveFile: its buffer meets a full disk only in commit(), which then still renames the short file over
    // the user's one and reports success.
    else if (WholeFileWriter::writeWhole(path, xml, &error))
        return true;
    qDebug("error::ParserXML->writeOperateXml %s", qPrintable(error));
    if (why)
        *why = error;
    return false;
}
