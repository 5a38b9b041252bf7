/*
 * Builds the list of equaliser presets from the configuration files found under one folder. A load
 * empties the list, collects the file paths recursively, then parses each path into a preset and
 * appends it, so a preset's index follows from the order of the paths. The manager owns the
 * presets through raw pointers: loading again or destroying the manager deletes them, and pointers
 * handed out earlier must not be used after that.
 */
#include "attributes/QAudioEffectManager.h"

#include "platform/system/ParserXML.h"
#include "widgets/QGMHelpers.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

QAudioEffectManager::QAudioEffectManager(QObject *parent, const QString &folder)
    : QObject(parent), m_folder(folder)
{
    loadEffects();
}

QAudioEffectManager::~QAudioEffectManager()
{
    clearEffects();
}

void QAudioEffectManager::clearEffects()
{
    qDeleteAll(m_effects);
    m_effects.clear();
}

QAudioEffectData *QAudioEffectManager::effectAt(int index) const
{
    if (index < 0 || index >= m_effects.size())
        return nullptr;
    return m_effects.at(index);
}

QString QAudioEffectManager::audioEffectsFolder() const
{
    if (!m_folder.isEmpty())
        return m_folder;
    return appFilePath(QString()) + QStringLiteral("/AudioEffects");
}

void QAudioEffectManager::scanEffectFolder(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    // Projects keep the chosen preset by its index: the entries are taken by name so that the index means the
    // same preset on every machine, whatever order the file system lists them in.
    QFileInfoList sorted = dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    // Names are compared by character code, so the order depends on no locale and capitals come
    // before small letters: "Rock" precedes "jazz".
    std::sort(sorted.begin(), sorted.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.fileName() < b.fileName();
    });
    for (const QFileInfo &entry : sorted) {
        if (entry.isDir())
            scanEffectFolder(entry.absoluteFilePath());
        else if (entry.absoluteFilePath().contains(QLatin1String("config.xml")))
            m_paths.append(entry.absoluteFilePath());
    }
}

void QAudioEffectManager::loadEffects()
{
    clearEffects();
    m_paths.clear();
    scanEffectFolder(audioEffectsFolder());
    for (const QString &path : qAsConst(m_paths)) {
        QAudioEffectData *effect = parseEffectConfig(path);
        // Only a path that is not a file is dropped here. A damaged file still takes its place
        // with default values: with three files and the second damaged, the third keeps index 2.
        if (!effect)
            continue;
        QString stored = path;
        stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // With the separators unified, the last slash ends the folder:
        // "C:/AudioEffects/Pop/config.xml" gives "C:/AudioEffects/Pop".
        effect->folder = stored.left(stored.lastIndexOf(QLatin1Char('/')));
        m_effects.append(effect);
    }
}

QAudioEffectData *QAudioEffectManager::parseEffectConfig(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return nullptr;
    // The caller owns the returned preset; loadEffects passes it on to the list.
    auto *effect = new QAudioEffectData;
    QDomDocument document;
    // A file that does not parse (or cannot be read) keeps the defaults; the shipped file stays as it is.
    QString error;
    if (!ParserXML::readXmlFile(path, document, &error)) {
        qWarning("%s", qPrintable(error));
        return effect;
    }
    const QDomElement root = document.documentElement();
    effect->appMinVersion = root.attribute(QStringLiteral("APPMinVersion")).toInt();
    effect->version = root.attribute(QStringLiteral("Version")).toInt();
    effect->thumbnail = root.attribute(QStringLiteral("Thumbnail"));
    effect->name = root.attribute(QStringLiteral("Name"));

    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        const QString tag = element.tagName();
        // Comments and text between the elements convert to a null element, whose tag name is
        // empty.
        if (tag.isEmpty())
            continue;
        if (tag == QLatin1String("FrameInfo")) {
            effect->frameInfoName = element.attribute(QStringLiteral("Name"));
            QList<QAudioEffectFrame> frames;
            for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
                QAudioEffectFrame frame;
                frame.fileName = child.attribute(QStringLiteral("FileName"));
                frame.height = child.attribute(QStringLiteral("Height")).toInt();
                frame.width = child.attribute(QStringLiteral("Width")).toInt();
                frame.type = child.attribute(QStringLiteral("Type")).toInt();
                frames.append(frame);
            }
            // A later FrameInfo element replaces the frames of an earlier one, whereas the points
            // of several EQ elements gather in one curve.
            effect->frames = frames;
        } else if (tag == QLatin1String("EQ")) {
            for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
                const double db = child.attribute(QStringLiteral("db")).toDouble();
                const double hz = child.attribute(QStringLiteral("hz")).toDouble();
                // The map sorts by frequency, so the points may stand in any order in the file; of
                // two with the same hz, the later gain wins.
                effect->eqCurve.insert(hz, db);
            }
        } else if (tag == QLatin1String("Rate")) {
            const QString value = element.attribute(QStringLiteral("Value"));
            // Without a value the rate keeps its default of 100.
            if (!value.isEmpty())
                effect->rate = value.toInt();
        }
    }
    return effect;
}
