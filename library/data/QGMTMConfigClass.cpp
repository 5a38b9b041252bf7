/*
 * Reads and writes the stock list, an XML file whose root holds data blocks of items next to
 * version, success and code. Reading turns item elements into records, drops those the program
 * cannot use and works out where pictures, package and unpacked files lie on this machine. A
 * downloaded list is matched by id with the local one: the user's own file or, when there is none,
 * the shipped list. Writing goes to the user's file, as a further data block or as a whole new
 * document.
 */
#include "library/data/QGMTMConfigClass.h"

#include "editor/common/SettingsStore.h"
#include "library/data/LibraryUserFiles.h"
#include "platform/system/ParserXML.h"
#include "widgets/QGMHelpers.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A cached picture of the service: its file is named by the digest of the item's version and address, so a new
// version gets a new file.
QString localPicturePath(const QString &baseDir, const QString &stored, const QString &cacheFolder,
                         const QString &apkver, const QString &address)
{
    // The stored path wins when it leads to a file. The isFile test matters when the stored path
    // is empty: baseDir alone, such as "/app/", exists but is a folder, so the digest-named path
    // is used instead.
    QString path = baseDir + stored;
    const QFileInfo info(path);
    if (!(info.exists() && info.isFile()))
        path = userLibraryPath() + cacheFolder + md5Hex(apkver + address);
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QGMTMConfigClass readItem(const QDomElement &element)
{
    // Elements may come in any order, and a repeated tag overwrites the earlier value. Unknown
    // tags are passed over, and a missing one leaves its field at the default, so the caller must
    // still check id and sdkver.
    QGMTMConfigClass item;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        const QString text = child.text();
        if (tag == QLatin1String("id"))
            item.id = text;
        else if (tag == QLatin1String("pid"))
            item.pid = text;
        else if (tag == QLatin1String("title"))
            item.title = text;
        else if (tag == QLatin1String("thumb"))
            item.thumb = text;
        else if (tag == QLatin1String("description"))
            item.description = text;
        else if (tag == QLatin1String("sdkver"))
            item.sdkver = text;
        else if (tag == QLatin1String("apkver"))
            item.apkver = text;
        else if (tag == QLatin1String("url"))
            item.url = text;
        else if (tag == QLatin1String("fileMd5"))
            item.fileMd5 = text;
        else if (tag == QLatin1String("animation"))
            item.animation = text;
        else if (tag == QLatin1String("type")) {
            item.type = text;
            // Split at the first slash: "A/B" gives typeMain "A" and typeSub "B", "A/B/C" gives
            // "A" and "B/C", and "A" alone leaves typeSub empty.
            const int slash = text.indexOf(QLatin1Char('/'));
            item.typeMain = slash < 0 ? text : text.left(slash);
            item.typeSub = slash < 0 ? QString() : text.mid(slash + 1);
        } else if (tag == QLatin1String("sortid")) {
            item.sortid = text;
            const int slash = text.indexOf(QLatin1Char('/'));
            if (slash >= 0)
                item.sortSub = text.mid(slash + 1);
        } else if (tag == QLatin1String("resource")) {
            for (QDomElement r = child.firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
                if (r.tagName() == QLatin1String("thumbpath"))
                    item.thumbpath = r.text();
                else if (r.tagName() == QLatin1String("anipath"))
                    item.anipath = r.text();
                else if (r.tagName() == QLatin1String("bdownload"))
                    item.bdownload = r.text().toInt() != 0;
            }
        }
    }
    return item;
}

// Fills the local paths; false when the item's type does not name a safe unpack folder.
bool deriveLocalPaths(QGMTMConfigClass &item, const QString &baseDir)
{
    // Without an address in thumb or animation the stored path stays as it was read. An item
    // without a url has nothing to unpack, so its type is not checked and it is kept.
    const QString library = userLibraryPath();
    if (!item.thumb.isEmpty())
        item.thumbpath =
            localPicturePath(baseDir, item.thumbpath, QStringLiteral("/Stock/Thumbnail/"), item.apkver, item.thumb);
    if (!item.animation.isEmpty())
        item.anipath = localPicturePath(baseDir, item.anipath, QStringLiteral("/Stock/Animation/"), item.apkver,
                                        item.animation);
    if (!item.url.isEmpty()) {
        item.unzipPath = stockUnpackFolder(library, item.type);
        if (item.unzipPath.isEmpty())
            return false;
        item.packageSavePath = library + QStringLiteral("/Temp/") + md5Hex(item.apkver + item.url);
    }
    return true;
}

void appendText(QDomDocument &document, QDomElement &parent, const QString &tag, const QString &text)
{
    QDomElement element = document.createElement(tag);
    element.appendChild(document.createTextNode(text));
    parent.appendChild(element);
}

void appendIfSet(QDomDocument &document, QDomElement &parent, const QString &tag, const QString &text)
{
    if (!text.isEmpty())
        appendText(document, parent, tag, text);
}

} // namespace

QString localConfigListPath()
{
    return userLibraryPath() + QStringLiteral("/Stock/res_config.xml");
}

QString defaultConfigListPath()
{
    return appFilePath(QString()) + QStringLiteral("/Stock/res_config.xml");
}

bool isSdkVersionSupported(const QString &sdkVersion, const QString &itemSdkVersion)
{
    // toInt gives 0 for empty or non-numeric text, and item > 0 then rejects it. With program
    // version "4", items of "1" to "4" pass, while "5" and "" do not.
    const int item = itemSdkVersion.toInt();
    return !sdkVersion.isEmpty() && sdkVersion.toInt() >= item && item > 0;
}

QString stockUnpackFolder(const QString &libraryFolder, const QString &type)
{
    // The pattern admits no dot, backslash or colon, so ".." and drive prefixes cannot get in. A
    // part needs at least one character, so "A//B" and "/A" are refused too.
    static const QRegularExpression segment(QStringLiteral("^[A-Za-z0-9 _-]+$"));
    if (type.isEmpty() || libraryFolder.isEmpty())
        return QString();
    for (const QString &part : type.split(QLatin1Char('/')))
        if (!segment.match(part).hasMatch())
            return QString();
    // cleanPath drops a trailing slash, so adding one gives a whole-folder prefix: for the base
    // "/lib", "/lib/A" passes and "/lib2/A" would not.
    const QString base = QDir::cleanPath(libraryFolder);
    const QString folder = QDir::cleanPath(base + QLatin1Char('/') + type);
    if (!folder.startsWith(base + QLatin1Char('/')))
        return QString();
    return folder;
}

QGMTMConfigClassList readConfigList(const QString &path, const QString &sdkVersion, const QString &baseDir)
{
    QGMTMConfigClassList list;
    QDomDocument document;
    if (!QFileInfo::exists(path) || !ParserXML::readOwnXmlFile(path, document))
        return list;
    // The file was read, so a list without success or code elements counts as 0. When the file is
    // missing or does not parse, both keep the -1 of a new QGMTMConfigClassList, which tells that
    // case from a list that is merely empty.
    list.success = 0;
    list.code = 0;
    // A file may hold several data blocks, since writeConfigList adds one with each write. Their
    // items are gathered in file order, duplicates included, while the last version, success and
    // code elements win.
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == QLatin1String("data")) {
            for (QDomElement i = e.firstChildElement(); !i.isNull(); i = i.nextSiblingElement()) {
                QGMTMConfigClass item = readItem(i);
                if (item.id.isEmpty() || !isSdkVersionSupported(sdkVersion, item.sdkver))
                    continue;
                // An item whose type would unpack outside the library is dropped like an unsupported one.
                if (!deriveLocalPaths(item, baseDir)) {
                    qWarning("stock item %s dropped: its type does not name a library folder", qPrintable(item.id));
                    continue;
                }
                list.items.append(item);
            }
        } else if (tag == QLatin1String("version")) {
            list.version = e.text();
        } else if (tag == QLatin1String("success")) {
            list.success = e.text().toInt();
        } else if (tag == QLatin1String("code")) {
            list.code = e.text().toInt();
        }
    }
    return list;
}

QGMTMConfigClassList readLocalConfigList(const QString &sdkVersion)
{
    const QString local = localConfigListPath();
    // The user's file is chosen by its existence alone: if it does not parse, the result is an
    // empty list, not the shipped one. Its picture paths are used as stored, while those of the
    // shipped list are relative to the installation folder.
    if (QFileInfo::exists(local))
        return readConfigList(local, sdkVersion, QString());
    const QString installation = appFilePath(QString());
    return readConfigList(installation + QStringLiteral("/Stock/res_config.xml"), sdkVersion,
                          installation + QLatin1Char('/'));
}

QGMTMConfigClassList readDownloadedConfigList(const QString &path, const QString &sdkVersion)
{
    QGMTMConfigClassList list = readConfigList(path, sdkVersion, QString());
    const QGMTMConfigClassList local = readLocalConfigList(sdkVersion);
    // The first local item of the same id gives the paths; an id unknown there keeps those
    // readConfigList worked out. Other fields, bdownload included, stay as downloaded.
    for (QGMTMConfigClass &item : list.items) {
        for (const QGMTMConfigClass &known : local.items) {
            if (known.id == item.id) {
                item.thumbpath = known.thumbpath;
                item.anipath = known.anipath;
                break;
            }
        }
    }
    return list;
}

namespace {

bool saveConfigList(const QGMTMConfigClassList &list, bool append)
{
    const QString path = localConfigListPath();
    QDomDocument document;
    // When an existing file cannot be parsed, the write stops here and the file stays untouched,
    // so the items recorded in it are not replaced by a shorter list.
    if (append && QFileInfo::exists(path)) {
        if (!ParserXML::readOwnXmlFile(path, document))
            return false;
    }
    if (document.documentElement().isNull()) {
        document.clear();
        document.appendChild(document.createElement(QStringLiteral("root")));
    }
    QDomElement root = document.documentElement();
    QDomElement data = document.createElement(QStringLiteral("data"));
    root.appendChild(data);
    for (const QGMTMConfigClass &item : list.items) {
        QDomElement element = document.createElement(QStringLiteral("item"));
        appendIfSet(document, element, QStringLiteral("id"), item.id);
        appendIfSet(document, element, QStringLiteral("sdkver"), item.sdkver);
        appendIfSet(document, element, QStringLiteral("apkver"), item.apkver);
        appendIfSet(document, element, QStringLiteral("type"), item.type);
        appendIfSet(document, element, QStringLiteral("title"), item.title);
        appendIfSet(document, element, QStringLiteral("thumb"), item.thumb);
        appendIfSet(document, element, QStringLiteral("animation"), item.animation);
        appendIfSet(document, element, QStringLiteral("url"), item.url);
        appendIfSet(document, element, QStringLiteral("fileMd5"), item.fileMd5);
        appendIfSet(document, element, QStringLiteral("sortid"), item.sortid);
        // anipath and thumbpath are stored, but packageSavePath and unzipPath are not:
        // deriveLocalPaths works these out again from type, apkver and url at each read.
        QDomElement resource = document.createElement(QStringLiteral("resource"));
        appendText(document, resource, QStringLiteral("bdownload"), item.bdownload ? "1" : "0");
        appendIfSet(document, resource, QStringLiteral("anipath"), item.anipath);
        appendIfSet(document, resource, QStringLiteral("thumbpath"), item.thumbpath);
        element.appendChild(resource);
        data.appendChild(element);
    }
    // These go behind the elements of earlier writes, which stay in the file. readConfigList keeps
    // the last value it meets, so the newest write decides.
    appendText(document, root, QStringLiteral("version"), list.version);
    appendText(document, root, QStringLiteral("success"), QString::number(list.success));
    appendText(document, root, QStringLiteral("code"), QString::number(list.code));
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    return ParserXML::writeOperateXml(path, document);
}

} // namespace

bool writeConfigList(const QGMTMConfigClassList &list)
{
    return saveConfigList(list, true);
}

bool replaceConfigList(const QGMTMConfigClassList &list)
{
    return saveConfigList(list, false);
}

bool setStockItemDownloaded(const QString &id, bool downloaded)
{
    const QString path = localConfigListPath();
    QDomDocument document;
    if (!QFileInfo::exists(path) || !ParserXML::readOwnXmlFile(path, document))
        return false;
    bool found = false;
    // Both loops also test found, so the search ends at the first item with this id; a later
    // duplicate keeps its flag.
    for (QDomElement data = document.documentElement().firstChildElement(QStringLiteral("data"));
         !data.isNull() && !found; data = data.nextSiblingElement(QStringLiteral("data"))) {
        for (QDomElement item = data.firstChildElement(); !item.isNull() && !found;
             item = item.nextSiblingElement()) {
            bool matches = false;
            for (QDomElement e = item.firstChildElement(QStringLiteral("id")); !e.isNull() && !matches;
                 e = e.nextSiblingElement(QStringLiteral("id")))
                matches = e.text() == id;
            if (!matches)
                continue;
            found = true;
            QDomElement flag = item.firstChildElement(QStringLiteral("resource"))
                                   .firstChildElement(QStringLiteral("bdownload"));
            if (flag.isNull())
                break;
            // The old text must go first, because text nodes add up when read: "1" followed by a
            // new "0" would read as "10", which readItem takes as downloaded. flag refers to the
            // node inside the document, so the change is part of what is written below.
            while (flag.hasChildNodes())
                flag.removeChild(flag.firstChild());
            flag.appendChild(document.createTextNode(downloaded ? QStringLiteral("1") : QStringLiteral("0")));
        }
    }
    ParserXML::writeOperateXml(path, document);
    return found;
}

bool removeConfigFile(const QString &path)
{
    return !QFileInfo::exists(path) || QFile::remove(path);
}
