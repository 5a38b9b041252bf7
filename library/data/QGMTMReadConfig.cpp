/*
 * Builds the tree of library categories from XML bytes, with the records held by value under one
 * root. The bytes are first checked for nesting depth, then walked token by token, where the last
 * opened tag decides which field a text goes to. An item joins its parent's children only at its
 * end tag, so inner categories are finished before outer ones. Each parse replaces the former
 * tree, and the install folder has to be set beforehand because the paths are joined during the
 * walk.
 */
#include "library/data/QGMTMReadConfig.h"

#include "platform/system/ParserXML.h"
#include "widgets/QGMHelpers.h"

#include <QFile>
#include <QXmlStreamReader>

// Leaves parent untouched; the reader sets and nulls that link itself.
void QGMTMNodeData::clear()
{
    name.clear();
    thumbnailPath.clear();
    categoryId.clear();
    typeCode = 0;
    resourceFolder.clear();
    customFolder.clear();
    visible = 0;
    description.clear();
    listMode = 0;
    names.clear();
    descriptions.clear();
    children.clear();
}

// When the file cannot be read, the tree of an earlier read stays as it was. True says only that
// the bytes arrived: a file refused for its nesting also returns true, with an empty tree.
bool QGMTMReadConfig::readConfig(const QString &path)
{
    QByteArray bytes;
    QString why;
    if (ParserXML::readFileBytes(path, bytes, &why) != ParserXML::ReadDone) {
        qWarning("%s", qPrintable(why));
        return false;
    }
    readConfigData(bytes);
    return true;
}

void QGMTMReadConfig::readConfigData(const QByteArray &bytes)
{
    // Categories nest as values inside values: a file nested thousands deep would overflow the stack when they are
    // copied or freed, so it gives no category at all.
    QString why;
    if (!ParserXML::checkNesting(bytes, &why)) {
        qWarning("The library categories %s", qPrintable(why));
        m_root.clear();
        return;
    }
    QXmlStreamReader reader(bytes);
    readFrom(reader);
}

void QGMTMReadConfig::readFrom(QXmlStreamReader &reader)
{
    m_root.clear();
    m_root.parent = nullptr;
    const QString install = m_installFolder.isEmpty() ? appFilePath(QString()) : m_installFolder;

    // Records still open are owned here and dropped when the file ends inside them.
    QList<QGMTMNodeData *> open;
    // The record that receives texts. It stays null until Root opens, so items and values before
    // that are ignored.
    QGMTMNodeData *current = nullptr;
    bool inLanguage = false;
    QString last;

    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // Damaged XML ends the walk here, and what is already attached to the root stays.
        if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument)
            break;
        if (token == QXmlStreamReader::StartElement) {
            const QString tag = reader.name().toString();
            if (tag == QLatin1String("Root")) {
                current = &m_root;
            } else if (tag == QLatin1String("Item") && current) {
                // Lives on the heap until its end tag, linked to the enclosing record so that the
                // walk can step back out.
                auto *record = new QGMTMNodeData;
                record->parent = current;
                open.append(record);
                current = record;
            } else if (tag == QLatin1String("Language")) {
                inLanguage = true;
            }
            last = tag;
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringRef tag = reader.name();
            if (tag == QLatin1String("Root"))
                break;
            if (tag == QLatin1String("Item") && current && current != &m_root) {
                QGMTMNodeData *parent = current->parent;
                // Copies the finished record together with its own children. The copy's link is
                // nulled because the enclosing record may itself be a temporary that is deleted at
                // its end tag.
                parent->children.append(*current);
                parent->children.last().parent = nullptr;
                open.removeOne(current);
                delete current;
                current = parent;
            } else if (tag == QLatin1String("Language")) {
                inLanguage = false;
            }
            // Without this, the line breaks and indents that follow an end tag would overwrite the
            // value just read.
            last.clear();
        } else if (token == QXmlStreamReader::Characters && current) {
            const QString text = reader.text().toString();
            // For example, TemplateName-en splits into TemplateName and en, so its text is stored
            // in names under en. Plain tags inside Language end in this branch too and cannot
            // change the untranslated fields.
            if (inLanguage && !last.isEmpty() && last != QLatin1String("Language")) {
                const QStringList parts = last.split(QLatin1Char('-'));
                if (parts.size() == 2) {
                    if (parts[0] == QLatin1String("TemplateName"))
                        current->names.insert(parts[1], text);
                    else if (parts[0] == QLatin1String("Description"))
                        current->descriptions.insert(parts[1], text);
                }
            } else if (last == QLatin1String("TemplateName")) {
                current->name = text;
            } else if (last == QLatin1String("CategoryId")) {
                current->categoryId = text;
            } else if (last == QLatin1String("TemplateType")) {
                current->typeCode = templateTypeCode(text);
            } else if (last == QLatin1String("ThumbFileName")) {
                current->thumbnailPath = install + QStringLiteral("/image/library/") + text;
            } else if (last == QLatin1String("ResourceDir")) {
                current->resourceFolder = install + QStringLiteral("/library/") + text;
                normalizeNativePath(current->resourceFolder);
                current->customFolder = userDocumentsPath(QString(), QString()) + QStringLiteral("/Custom/library/") + text;
                normalizeNativePath(current->customFolder);
            } else if (last == QLatin1String("Visible")) {
                // A text that is not a number counts as 0, so the category is not visible.
                current->visible = text.toInt() != 0;
            } else if (last == QLatin1String("Description")) {
                current->description = text;
            } else if (last == QLatin1String("ListMode")) {
                current->listMode = text.toInt();
            }
        }
    }
    // These records never reached their parent, so the sub-categories they had gathered go with
    // them.
    qDeleteAll(open);
}
