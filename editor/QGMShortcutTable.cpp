#include "editor/QGMShortcutTable.h"

#include "editor/common/QShortcutKeyText.h"
#include "platform/system/DamagedFile.h"
#include "platform/system/ParserXML.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

QGMShortCutItem::QGMShortCutItem(QWidget *window) : QWidget(nullptr), m_window(window) {}

// The editor registers no system-wide hot keys, so there is nothing to withdraw here.
QGMShortCutItem::~QGMShortCutItem() = default;

void QGMShortCutItem::setShortcut(int key, int modifiers)
{
    m_key = key;
    m_modifiers = modifiers;
}

void QGMShortCutItem::shortcut(int &key, int &modifiers) const
{
    key = m_key;
    modifiers = m_modifiers;
}

void QGMShortCutItem::bindingShortcut(int &key, int &modifiers) const
{
    modifiers = m_modifiers;
    switch (m_key) {
    case Qt::Key_Greater: key = Qt::Key_Period; break;
    case Qt::Key_Less: key = Qt::Key_Comma; break;
    case Qt::Key_Question: key = Qt::Key_Slash; break;
    default: key = m_key; break;
    }
}

void QGMShortCutItem::setEditShortcut(int key, int modifiers)
{
    m_editKey = key;
    m_editModifiers = modifiers;
}

void QGMShortCutItem::editShortcut(int &key, int &modifiers) const
{
    key = m_editKey;
    modifiers = m_editModifiers;
}

void QGMShortCutItem::setDefaultShortcut(int key, int modifiers)
{
    m_defaultKey = key;
    m_defaultModifiers = modifiers;
}

void QGMShortCutItem::defaultShortcut(int &key, int &modifiers) const
{
    key = m_defaultKey;
    modifiers = m_defaultModifiers;
}

void QGMShortCutItem::syncShortcut(bool toApplied)
{
    if (toApplied)
        setShortcut(m_editKey, m_editModifiers);
    else
        setEditShortcut(m_key, m_modifiers);
}

bool QGMShortCutItem::isUnchanged() const { return m_key == m_editKey && m_modifiers == m_editModifiers; }

bool QGMShortCutItem::matchesShortcut(int key, int modifiers, bool edited) const
{
    return edited ? (m_editKey == key && m_editModifiers == modifiers) : (m_key == key && m_modifiers == modifiers);
}

void QGMShortCutItem::clearShortcut(bool edited)
{
    if (edited)
        setEditShortcut(Qt::Key_unknown, 0);
    else
        setShortcut(Qt::Key_unknown, 0);
}

QString QGMShortCutItem::shortcutText(bool edited) const
{
    return edited ? keySequenceText(m_editKey, m_editModifiers) : keySequenceText(m_key, m_modifiers);
}

QGMShortcutCombined::QGMShortcutCombined() : QObject(nullptr) {}

QGMShortcutCombined::~QGMShortcutCombined() { qDeleteAll(m_items); }

QGMShortCutItem *QGMShortcutCombined::createItem() { return new QGMShortCutItem(nullptr); }

void QGMShortcutCombined::append(QGMShortCutItem *item)
{
    if (item)
        m_items.append(item);
}

QGMShortCutItem *QGMShortcutCombined::itemAt(int index) const { return m_items.value(index, nullptr); }

QGMShortCutItem *QGMShortcutCombined::findById(int id) const
{
    for (QGMShortCutItem *item : m_items)
        if (item->id() == id)
            return item;
    return nullptr;
}

QGMShortCutItem *QGMShortcutCombined::findConflict(int key, int modifiers, int excludeId, bool edited) const
{
    if (isNoShortcut(key, modifiers))
        return nullptr;
    for (QGMShortCutItem *item : m_items)
        if (item->id() != excludeId && item->matchesShortcut(key, modifiers, edited))
            return item;
    return nullptr;
}

QGMShortcutCombined *QGMShortcutXmlConfig::readFile(const QString &path, bool setAsideBroken)
{
    if (!QFileInfo::exists(path))
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    auto *list = new QGMShortcutCombined;
    // Read as a stream and only so far: the table has a few dozen commands, and every entry becomes a widget,
    // so a file of hundreds of thousands of them would cost gigabytes. What lies past the bounds is left unread.
    QXmlStreamReader xml;
    XmlTokenGuard guard;
    qint64 fed = 0;
    bool broken = false;
    QString why;
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Invalid) {
            if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
                broken = true;
                why = QStringLiteral("is not a well-formed XML document (%1)").arg(xml.errorString());
                break;
            }
            if (fed >= kMaxShortcutFileBytes)
                break;
            const QByteArray chunk = file.read(std::min<qint64>(64 * 1024, kMaxShortcutFileBytes - fed));
            if (chunk.isEmpty()) {
                broken = true;
                why = QStringLiteral("ends inside its document");
                break;
            }
            fed += chunk.size();
            xml.addData(chunk);
            continue;
        }
        // As every reader of ours: no document type is followed, and no nesting too deep for the others.
        if (!guard.admit(xml, &why)) {
            broken = true;
            break;
        }
        if (token == QXmlStreamReader::StartElement && guard.depth() == 2) {
            // Every child of the root is one command, whatever its tag.
            if (list->count() >= kMaxShortcutEntries)
                break;
            const QXmlStreamAttributes attributes = xml.attributes();
            QGMShortCutItem *item = list->createItem();
            item->setId(attributes.value(QLatin1String("id")).toInt());
            int key = Qt::Key_unknown;
            int modifiers = 0;
            parseShortcutKeyText(attributes.value(QLatin1String("shortcut")).toString(), modifiers, key);
            item->setShortcut(key, modifiers);
            list->append(item);
        } else if (token == QXmlStreamReader::EndDocument) {
            break;
        }
    }
    if (broken) {
        qWarning("Warning QGMShortcutXmlConfig::readFile: %s %s", qPrintable(path), qPrintable(why));
        file.close();
        // As with a file that does not parse as a whole: its bytes are kept beside, and the program goes on
        // without its entries.
        if (setAsideBroken)
            setAsideDamagedFile(path, why);
        delete list;
        list = new QGMShortcutCombined;
    }
    return list;
}

bool QGMShortcutXmlConfig::writeFile(const QString &path, const QGMShortcutCombined *list, bool edited)
{
    if (path.isEmpty() || !list)
        return false;
    // Written as text here to keep the attributes in the file's own order; the shared writer then replaces
    // the file in one rename, so a crash leaves the old table or the new one.
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("ROOTITEM"));
    for (int i = 0; i < list->count(); ++i) {
        const QGMShortCutItem *item = list->itemAt(i);
        int key = 0;
        int modifiers = 0;
        if (edited)
            item->editShortcut(key, modifiers);
        else
            item->shortcut(key, modifiers);
        writer.writeStartElement(QStringLiteral("st_item"));
        writer.writeAttribute(QStringLiteral("id"), QString::number(item->id()));
        writer.writeAttribute(QStringLiteral("shortcut"), QStringLiteral("%1*%2").arg(modifiers).arg(key));
        writer.writeAttribute(QStringLiteral("describe"), ParserXML::xmlSafe(item->description()));
        writer.writeAttribute(QStringLiteral("keyboard"), keySequenceText(key, modifiers));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return ParserXML::writeOperateXml(path, xml);
}
