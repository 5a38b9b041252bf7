/*
 * Turns preset XML files into QTextStyleChunk objects and writes a chunk back out as a new preset
 * folder. Loading empties the manager's list, gathers matching paths from the folder tree and
 * passes each one to readTextStyle(), whose results the manager then owns. Reader and writer share
 * readDocument() and a matching pair of colour helpers, so a tag or attribute renamed on one side
 * must be renamed on the other.
 */
#include "attributes/QTextStyleManager.h"

#include "platform/system/ParserXML.h"
#include "widgets/QGMHelpers.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace {

// Depth-first, in listing order.
void collectStyleFiles(const QString &folder, const QString &filter, QStringList &out)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    // Unsorted leaves the order to the file system, so the presets have no guaranteed sequence
    // here.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        // A link to a folder above would never end.
        if (entry.isSymLink() && entry.isDir())
            continue;
        // Folders are entered whether or not they match. The filter is a plain, case-sensitive
        // piece of the absolute path, so a folder name can satisfy it as well as a file name.
        if (entry.isDir())
            collectStyleFiles(entry.absoluteFilePath(), filter, out);
        else if (entry.absoluteFilePath().contains(filter))
            out << entry.absoluteFilePath();
    }
}

QColor readColour(const QDomElement &e)
{
    const QString text = e.attribute(QStringLiteral("color"));
    // Takes hex after a '#' or plain decimal: "#FF8000" and "16744448" both give 255, 128, 0. Text
    // that is not a number converts to 0, which is black.
    const uint v = text.startsWith(QLatin1Char('#')) ? text.mid(1).toUInt(nullptr, 16) : text.toUInt();
    QColor c;
    // A missing alpha attribute converts to 0, fully transparent. The clamp matters because QColor
    // turns invalid when a component lies outside 0..255.
    c.setRgb(int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255), qBound(0, e.attribute(QStringLiteral("alpha")).toInt(), 255));
    return c;
}

void writeColour(QDomElement &e, const QColor &c)
{
    const uint rgb = uint(c.red()) << 16 | uint(c.green()) << 8 | uint(c.blue());
    // Padded to six digits so that a small red part keeps its place: 0, 128, 255 becomes
    // "#0080ff".
    e.setAttribute(QStringLiteral("color"), QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')));
    e.setAttribute(QStringLiteral("alpha"), c.alpha());
}

// Parses a file without touching it: installation files are not ours to repair. False when it cannot
// be opened; a file that does not parse leaves the document empty.
bool readDocument(const QString &path, QDomDocument &document)
{
    QByteArray bytes;
    QString error;
    if (ParserXML::readFileBytes(path, bytes, &error) == ParserXML::NotOpened)
        return false;
    // A read error skips the parse. Both failures only log a warning and still return true, so
    // callers have to cope with a null root element.
    if (!error.isEmpty() || !ParserXML::parseXml(bytes, document, &error))
        qWarning("%s %s", qPrintable(path), qPrintable(error));
    return true;
}

} // namespace

QTextStyleManager *QTextStyleManager::instance()
{
    // The static pointer is set once, and the object lives on the heap, so program exit does not
    // run the destructor by itself.
    static QTextStyleManager *manager = new QTextStyleManager;
    return manager;
}

QTextStyleManager::~QTextStyleManager()
{
    clear();
}

void QTextStyleManager::clear()
{
    // Pointers taken from styleList() dangle after this, although the list itself keeps its
    // address. No signal is sent, so holders of items must let go of them beforehand.
    qDeleteAll(m_styles);
    m_styles.clear();
}

void QTextStyleManager::loadStyles(const QString &folder, const QString &filter)
{
    clear();
    QStringList files;
    collectStyleFiles(folder, filter, files);
    // A null result is skipped, but an unparsable file still adds its empty preset to the list.
    for (const QString &path : qAsConst(files)) {
        if (QTextStyleChunk *style = readTextStyle(path))
            m_styles.append(style);
    }
}

QTextStyleChunk *readTextStyle(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return nullptr;
    QDomDocument document;
    if (!readDocument(path, document))
        return nullptr;
    const QDomElement root = document.documentElement();
    // Attributes of a null element read as empty strings, so these lines need no check for a
    // failed parse.
    const QString name = root.attribute(QStringLiteral("Name"));
    const QString thumbnail = root.attribute(QStringLiteral("Thumbnail"));
    const QString sortId = root.attribute(QStringLiteral("sortid"));
    QString thumbnailPath;
    // Without this check an unparsed file would get its own folder as thumbnail path instead of an
    // empty one.
    if (!root.isNull()) {
        thumbnailPath = QFileInfo(path).absolutePath() + QLatin1Char('/') + thumbnail;
        normalizeNativePath(thumbnailPath);
    }

    auto *style = new QTextStyleChunk;
    // A new chunk starts with all three flags on. They are lowered here so that a flag ends up set
    // only when its element is found.
    style->setHasText(false);
    style->setHasShadow(false);
    style->setHasOutline(false);
    style->setShadowAngle(-45);
    // Unknown tags are passed over, and when a tag is repeated the later element overwrites the
    // earlier values.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == QLatin1String("text")) {
            style->setTextColor(readColour(e));
            style->setHasText(true);
        } else if (tag == QLatin1String("shadow")) {
            style->setHasShadow(true);
            style->setShadowColor(readColour(e));
            style->setShadowOffset(e.attribute(QStringLiteral("offset")).toDouble());
            // The check keeps the -45 set above; converting an absent attribute would give 0
            // instead.
            if (e.hasAttribute(QStringLiteral("shadow_angle")))
                style->setShadowAngle(e.attribute(QStringLiteral("shadow_angle")).toInt());
            if (e.hasAttribute(QStringLiteral("shadow_blur")))
                style->setShadowBlur(int(e.attribute(QStringLiteral("shadow_blur")).toUInt()));
        } else if (tag == QLatin1String("outline")) {
            style->setHasOutline(true);
            style->setOutlineColor(readColour(e));
            style->setOutlineSize(e.attribute(QStringLiteral("outline_size")).toDouble());
            if (e.hasAttribute(QStringLiteral("outline_blur")))
                style->setOutlineBlur(int(e.attribute(QStringLiteral("outline_blur")).toUInt()));
        }
    }
    style->setName(name.toUtf8());
    style->setTextA(thumbnailPath.toUtf8());
    style->setString(TEXT_STYLE_SORT_ID, sortId.toUtf8());
    return style;
}

bool writeTextStyle(const QString &folder, const QTextStyleChunk *style)
{
    if (!style)
        return false;
    QDir().mkpath(folder);
    QString presetFolder = folder + QStringLiteral("/Style");
    // Counts up to the first free name: with "Style" and "Style1" present, n reaches 2 and
    // "Style2" is used.
    for (int n = 1; QFileInfo::exists(presetFolder); ++n)
        presetFolder = folder + QStringLiteral("/Style") + QString::number(n);
    if (!QDir().mkpath(presetFolder))
        return false;
    QString path = presetFolder + QStringLiteral("/config.xml");
    normalizeNativePath(path);

    QDomDocument document;
    QDomElement root;
    if (QFileInfo::exists(path)) {
        if (!readDocument(path, document))
            return false;
        root = document.documentElement();
    }
    if (root.isNull()) {
        document.clear();
        document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"),
                                                                  QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
        root = document.createElement(QStringLiteral("TextPreset"));
        document.appendChild(root);
    }
    root.setAttribute(QStringLiteral("Name"), style->nameText());
    // Only the bare file name is stored, because readTextStyle() puts the folder in front of it.
    // The picture itself is not created here.
    root.setAttribute(QStringLiteral("Thumbnail"), QStringLiteral("thumbnail.png"));

    QDomElement text = document.createElement(QStringLiteral("text"));
    writeColour(text, style->textColor());
    root.appendChild(text);
    QDomElement shadow = document.createElement(QStringLiteral("shadow"));
    writeColour(shadow, style->shadowColor());
    shadow.setAttribute(QStringLiteral("offset"), style->shadowOffset());
    shadow.setAttribute(QStringLiteral("shadow_angle"), style->shadowAngle());
    // Mirrors the unsigned read in readTextStyle(): -1 is written as 4294967295 and comes back as
    // -1.
    shadow.setAttribute(QStringLiteral("shadow_blur"), uint(style->shadowBlur()));
    root.appendChild(shadow);
    QDomElement outline = document.createElement(QStringLiteral("outline"));
    writeColour(outline, style->outlineColor());
    outline.setAttribute(QStringLiteral("outline_size"), style->outlineSize());
    outline.setAttribute(QStringLiteral("outline_blur"), uint(style->outlineBlur()));
    root.appendChild(outline);

    // The writer replaces the file through a temporary one and reports a failed write.
    return ParserXML::writeOperateXml(path, document);
}
