#include "project/QArchiveOperate.h"

#include "platform/system/ParserXML.h"
#include "platform/system/WholeFileWriter.h"
#include "project/QMacroFileObject.h"
#include "widgets/QGMHelpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstring>

namespace {

struct ReferenceRule
{
    const char *tag; // null: any element
    const char *attribute;
    bool thumbnail;
};

const ReferenceRule referenceRules[] = {
    {nullptr, "resourcesPath", false},      {nullptr, "thumbnail", true},
    {"chunk", "m_mackFile", false},         {"chunk", "m_image", false},
    {"splitScreenData", "mackFile", false}, {"splitScreenData", "image", false},
    {"resourceInfo", "m_resourcesPath", false}, {"resourceInfo", "m_thumbnail", true},
    {"imageSetting", "image", false},       {"imageSetting", "mask_image", false},
    {"audioSetting", "path", false},        {"element", "fileName", false},
    {nullptr, "alphaFile", false},
};

const QString archivePathName = QStringLiteral("ArchivePath");
constexpr qint64 kBlockBytes = 5120;

QString nativeForm(QString path)
{
    normalizeNativePath(path);
    return path;
}

void collectFrom(const QDomElement &element, QList<ArchiveReference> &references)
{
    for (const ReferenceRule &rule : referenceRules) {
        if (rule.tag && element.tagName() != QLatin1String(rule.tag))
            continue;
        const QString attribute = QLatin1String(rule.attribute);
        if (element.hasAttribute(attribute))
            references.append({element, attribute, rule.thumbnail});
    }
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        collectFrom(child, references);
}

// The folder with a trailing separator, resolved through links, for "lies inside" checks.
QString canonicalFolder(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QString() : canonical + QLatin1Char('/');
}

// Whether the path, with every link of its existing part resolved and "." and ".." applied, lies under the folder.
bool liesInside(const QString &path, const QString &folderWithSlash)
{
    if (folderWithSlash.isEmpty())
        return false;
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    while (!QFileInfo::exists(existing)) {
        const int cut = existing.lastIndexOf(QLatin1Char('/'));
        if (cut <= 0)
            return false;
        rest.prepend(existing.mid(cut));
        existing.truncate(cut);
    }
    const QString resolved = QFileInfo(existing).canonicalFilePath() + rest;
    return resolved.startsWith(folderWithSlash);
}

} // namespace

QArchiveOperate::QArchiveOperate(QObject *parent) : QThread(parent) {}

QArchiveOperate::~QArchiveOperate() { stop(); }

bool QArchiveOperate::archive(const QString &packagePath)
{
    if (m_busy || isRunning() || !QFileInfo(packagePath).isFile())
        return false;
    m_cancel = false;
    m_source = packagePath;
    m_destination.clear();
    m_mode = Mode::Archive;
    m_totalBytes = m_copiedBytes = 0;
    m_lastProgress = 0;
    m_busy = true;
    start(QThread::InheritPriority);
    return true;
}

bool QArchiveOperate::restore(const QString &packagePath, const QString &destinationPath)
{
    if (m_busy || isRunning() || !QFileInfo(packagePath).isFile() || destinationPath.isEmpty())
        return false;
    // The cancel flag stays as it is: an object whose earlier run was stopped ends this one at once.
    m_source = packagePath;
    m_destination = destinationPath;
    m_mode = Mode::Restore;
    m_totalBytes = m_copiedBytes = 0;
    m_lastProgress = 0;
    m_busy = true;
    start(QThread::InheritPriority);
    return true;
}

void QArchiveOperate::stop()
{
    if (!isRunning())
        return;
    m_cancel = true;
    // From a slot connected directly to the worker's signals there is nothing to wait for: the run sees the flag.
    if (QThread::currentThread() != this)
        wait();
}

QList<ArchiveReference> QArchiveOperate::collectReferences(const QDomElement &root)
{
    QList<ArchiveReference> references;
    if (root.isNull())
        return references;
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        collectFrom(child, references);
    return references;
}

QString QArchiveOperate::pathDigest(const QString &storedPath)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(nativeForm(storedPath).toUtf8(), QCryptographicHash::Md5).toHex());
}

QString QArchiveOperate::relativeTarget(const QString &storedPath, bool thumbnail)
{
    const QString name = QFileInfo(nativeForm(storedPath)).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    QString relative = pathDigest(storedPath) + QLatin1Char('/') + name;
    if (thumbnail)
        relative.prepend(QStringLiteral("Thumbnail/"));
    return relative;
}

int QArchiveOperate::restoreReferences(QDomDocument &document, const QString &packageFolder)
{
    const QString inside = canonicalFolder(packageFolder);
    int changed = 0;
    for (ArchiveReference &reference : collectReferences(document.documentElement())) {
        const QString stored = reference.element.attribute(reference.attribute);
        if (stored.isEmpty())
            continue;
        const QString candidate = nativeForm(packageFolder + QLatin1Char('/') + stored);
        const QString cleaned = QDir::cleanPath(candidate);
        const QString canonical = QFileInfo(cleaned).canonicalFilePath();
        if (!canonical.isEmpty() && !inside.isEmpty() && canonical.startsWith(inside) && QFileInfo(canonical).isFile()) {
            reference.element.setAttribute(archivePathName, 0);
            reference.element.setAttribute(reference.attribute, cleaned);
            ++changed;
        } else if (QDir::isRelativePath(nativeForm(stored)) && !liesInside(cleaned, inside)) {
            // A relative reference that climbs out of the package would point at whatever lies there.
            reference.element.setAttribute(reference.attribute, QString());
            ++changed;
        }
    }
    return changed;
}

bool QArchiveOperate::copyFileChunked(const QString &sourcePath, const QString &targetPath,
                                      const std::function<bool(qint64)> &receiver)
{
    const QString source = nativeForm(sourcePath), target = nativeForm(targetPath);
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo targetInfo(target);
    if (!QDir().mkpath(targetInfo.absolutePath()))
        return false;
    // Written beside the target and renamed at the end, so that neither a stop, a full disk nor a crash leaves a
    // partial copy under the name a later run trusts.
    WholeFileWriter out(target);
    if (!out.open())
        return false;
    const qint64 rounds = in.size() / kBlockBytes + 1;
    QByteArray block(int(kBlockBytes), '\0');
    // Blocks of zeros become holes: a sparse media file (a preallocated recording) keeps taking only the room of
    // its data, where a written-out copy could fill the disk.
    const auto put = [&out](const char *data, qint64 length) {
        const bool zeros = length > 0 && data[0] == 0 && std::memcmp(data, data + 1, size_t(length - 1)) == 0;
        return zeros ? out.skip(length) : out.write(data, length);
    };
    for (qint64 round = 0; round < rounds; ++round) {
        const qint64 read = in.read(block.data(), kBlockBytes);
        if (read < 0 || !put(block.constData(), read) || (receiver && !receiver(read)))
            return false;
    }
    // A file that grew while it was copied: the rest, without further progress but still open to a stop (a file
    // that keeps growing would otherwise hold the run for ever).
    for (;;) {
        const qint64 read = in.read(block.data(), kBlockBytes);
        if (read < 0)
            return false;
        if (read == 0)
            break;
        if (!put(block.constData(), read) || (receiver && !receiver(0)))
            return false;
    }
    if (!out.commit()) {
        qWarning("archive: %s", qPrintable(out.errorString()));
        return false;
    }
    return true;
}

bool QArchiveOperate::blockCopied(qint64 length)
{
    if (m_cancel)
        return false;
    if (m_totalBytes == 0)
        return true;
    m_copiedBytes += length;
    const int progress = int(double(m_copiedBytes) / double(m_totalBytes) * 100000.0);
    if (progress != m_lastProgress) {
        m_lastProgress = progress;
        emit emitArchiveProgress(progress);
    }
    return true;
}

void QArchiveOperate::finishRun(bool failed)
{
    // Decided before the end is announced: the work area stops a worker still busy once its dialog has closed,
    // and that stop must not turn a finished archive into a cancelled one (whose folder it then deletes).
    const int result = m_cancel ? 2 : failed ? 3 : 1;
    emit emitArchiveProgress(100000);
    emit emitComplete();
    m_result = result;
    emit emitFinish(m_result);
    m_busy = false;
}

void QArchiveOperate::run()
{
    m_busy = true;
    const QString folder = QFileInfo(m_source).absolutePath();
    QDomDocument document;
    if (!ParserXML::readXmlFile(m_source, document) || document.documentElement().isNull())
        return finishRun(true);

    if (m_mode == Mode::Restore) {
        if (m_cancel)
            return finishRun(false);
        restoreReferences(document, folder);
        // Replaces the destination in one step only now that the whole result is at hand.
        if (!writeXmlFile(m_destination, document))
            return finishRun(true);
        return finishRun(false);
    }

    QList<ArchiveReference> references = collectReferences(document.documentElement());
    if (references.isEmpty())
        return finishRun(false);

    // Counted per copy to be made: a file used both as a picture and as a thumbnail is copied twice, and counting
    // it once would drive the progress past its end.
    QSet<QString> counted;
    for (const ArchiveReference &reference : qAsConst(references)) {
        const QString path = nativeForm(reference.element.attribute(reference.attribute));
        const QString target = relativeTarget(path, reference.thumbnail);
        const QFileInfo info(path);
        if (path.isEmpty() || QDir::isRelativePath(path) || target.isEmpty() || counted.contains(target) || !info.isFile())
            continue;
        counted.insert(target);
        m_totalBytes += info.size();
    }

    const QString inside = canonicalFolder(folder);
    bool rewritten = false;
    for (ArchiveReference &reference : references) {
        if (m_cancel)
            break;
        const QString stored = nativeForm(reference.element.attribute(reference.attribute));
        const QString relative = relativeTarget(stored, reference.thumbnail);
        // A relative reference is one archived before (it names a copy beside the package); read against the
        // working folder it would name some unrelated file.
        if (stored.isEmpty() || QDir::isRelativePath(stored) || relative.isEmpty() || !QFileInfo(stored).isFile())
            continue;
        const QString target = nativeForm(folder + QLatin1Char('/') + relative);
        if (!liesInside(target, inside))
            continue;
        const bool present = QFileInfo(target).isFile();
        if (!present && !copyFileChunked(stored, target, [this](qint64 length) { return blockCopied(length); })) {
            // A package without one of its files is no package: the run fails (or ends as stopped).
            if (m_cancel)
                break;
            return finishRun(true);
        }
        reference.element.setAttribute(archivePathName, 1);
        reference.element.setAttribute(reference.attribute, relative);
        rewritten = true;
    }
    if (rewritten && !writeXmlFile(m_source, document))
        return finishRun(true);
    finishRun(false);
}
