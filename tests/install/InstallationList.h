// The list of installation files (installation_files.txt) and the check of one file through the reader the
// programs load it with. A check names, besides its own file, the files the file names (thumbnails, item pictures
// and sounds, the skin's images), so that a folder's listing can be held against the list.
#pragma once

#include "attributes/QAudioEffectManager.h"
#include "attributes/QTextStyleManager.h"
#include "editor/QGMAppShortcutManager.h"
#include "export/ProfileDatabase.h"
#include "export/QVideoSettingXml.h"
#include "library/data/QGMTMReadConfig.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/data/QGMTMTreeNodes.h"
#include "online/OnlineSettings.h"
#include "online/QGMGAManager.h"
#include "recorder/settings/store/GameLists.h"
#include "tests/library/LibraryItemFiles.h"
#include "tools/skingen/SkinManifest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QRawFont>
#include <QSet>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace install {

// One line of the list, split at blanks: "a/b.xml library 9" gives the path a/b.xml, the reader
// library and the minimum ["9"]. Since blanks separate words, a category or font family that
// contains blanks is written with underscores.
struct Entry
{
    QString path;        // below the installation folder; "skin" stands for the skin manifest's images
    QString reader;
    QStringList minimum; // the reader's words of the list line
};

inline QString listFile() { return QStringLiteral(CB_SOURCE_DIR "/tests/install/installation_files.txt"); }

// A list that cannot be opened gives the same empty vector as one without entries, so a caller has
// to treat an empty result as a failure itself.
inline QVector<Entry> readList()
{
    QVector<Entry> entries;
    QFile file(listFile());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Skipping empty parts lets the columns be aligned with several blanks. The line is
        // trimmed and not empty here, so there is at least one word for the path.
        QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        Entry entry;
        entry.path = words.takeFirst();
        // A line with nothing but a path gets an empty reader name, which check() reports as an
        // unknown reader if the file exists.
        entry.reader = words.isEmpty() ? QString() : words.takeFirst();
        entry.minimum = words;
        entries << entry;
    }
    return entries;
}

// Every file below folder, relative to it, sorted.
inline QStringList listing(const QString &folder)
{
    QStringList files;
    // Hidden and system files are asked for explicitly because QDirIterator would otherwise leave
    // them out, and a stray one would go unnoticed when the listing is held against the list.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order; sorting makes two listings comparable.
    files.sort();
    return files;
}

// The error is the first failure of a check, not a collection. The named files can hold
// duplicates, and also files that turned out to be missing, because a name is recorded before it
// is tested.
struct Result
{
    QString error;       // empty when the file loaded and holds its minimum
    QStringList named;   // files it names, relative to the folder
};

// One checker serves many entries of the same folder. check() picks a reader by the entry's word,
// and the readers report through fail() and name() into m_result, which starts empty for each
// entry. The template manager is the one thing carried from check to check.
class Checker
{
public:
    // The folder is made absolute because name() compares it as text with the paths of the named
    // files.
    explicit Checker(const QString &folder) : m_folder(QDir(folder).absolutePath()) {}

    Result check(const Entry &entry)
    {
        m_result = Result();
        const QString path = file(entry.path);
        // Existence is tested once here, so the readers can assume a regular file. "skin" is
        // exempt, as its path stands for a set of images and not for a file.
        if (entry.reader != QLatin1String("skin") && !QFileInfo(path).isFile())
            fail(QStringLiteral("missing"));
        else if (entry.reader == QLatin1String("program"))
            program(path);
        else if (entry.reader == QLatin1String("catalogue"))
            catalogue(path, entry.minimum);
        else if (entry.reader == QLatin1String("languages"))
            languages(path, entry.minimum);
        else if (entry.reader == QLatin1String("shortcuts"))
            shortcuts(path, entry.minimum.value(0).toInt());
        else if (entry.reader == QLatin1String("events"))
            events(path, entry.minimum);
        else if (entry.reader == QLatin1String("online"))
            online(path, entry.minimum);
        else if (entry.reader == QLatin1String("audioeffect"))
            audioEffect(path, entry.minimum.value(0));
        else if (entry.reader == QLatin1String("textstyle"))
            textStyle(path);
        else if (entry.reader == QLatin1String("gamelist"))
            gameList(path);
        else if (entry.reader == QLatin1String("library"))
            library(path, entry.minimum.value(0).toInt());
        else if (entry.reader == QLatin1String("items"))
            items(path);
        else if (entry.reader == QLatin1String("font"))
            font(path, entry.minimum);
        else if (entry.reader == QLatin1String("notice"))
            notice(path, entry.minimum.value(0));
        else if (entry.reader == QLatin1String("picture"))
            picture(path);
        else if (entry.reader == QLatin1String("skin"))
            skin();
        else
            fail(QStringLiteral("no reader \"%1\"").arg(entry.reader));
        return m_result;
    }

private:
    QString file(const QString &relative) const { return m_folder + QLatin1Char('/') + relative; }
    // Keeps the first reason and ignores later ones. It does not stop the reader, so a check can
    // go on collecting named files after a failure; readers that cannot continue return
    // themselves.
    void fail(const QString &why)
    {
        if (m_result.error.isEmpty())
            m_result.error = why;
    }
    // A file the checked file names: it must exist and, for a picture, load.
    void name(const QString &path, bool isPicture)
    {
        // Cleaning resolves ".." in the text, so folder/items/../a.png is recorded as a.png, the
        // form listing() uses. The slash added to the prefix keeps a neighbour such as
        // folder2/a.png from counting as inside folder.
        const QString clean = QDir::cleanPath(path);
        if (!clean.startsWith(m_folder + QLatin1Char('/'))) {
            fail(QStringLiteral("names %1 outside the folder").arg(path));
            return;
        }
        // Recorded before the tests below, so a missing or broken file still shows up among the
        // named ones.
        m_result.named << clean.mid(m_folder.size() + 1);
        if (!QFileInfo(clean).isFile() || QFileInfo(clean).size() == 0)
            fail(QStringLiteral("names the missing %1").arg(path));
        else if (isPicture && QImage(clean).isNull())
            fail(QStringLiteral("names %1, which does not load").arg(path));
    }

    void program(const QString &path)
    {
        if (!QFileInfo(path).isExecutable())
            fail(QStringLiteral("not executable"));
    }

    // category=id pairs that must be in the catalogue; tabs=N: at most N categories, each name fitting the
    // recorder's 95 by 25 tab in its 12-pixel Tahoma.
    void catalogue(const QString &path, const QStringList &minimum)
    {
        // The database reports a file it rejects by throwing; the catch turns that into an
        // ordinary failure, so the run can go on with the next entry.
        try {
            ProfileDatabase db(path.toStdString());
            const std::vector<std::string> categories = db.categories();
            for (const QString &word : minimum) {
                // "tabs=8" splits into tabs and 8, "Old_Phones=4000" into Old_Phones and 4000. The
                // value is everything after the first "=".
                const QString key = word.section(QLatin1Char('='), 0, 0);
                const QString value = word.section(QLatin1Char('='), 1);
                if (key == QLatin1String("tabs")) {
                    if (int(categories.size()) > value.toInt())
                        fail(QStringLiteral("%1 categories, more than %2 tabs").arg(categories.size()).arg(value));
                    // The font is registered just for the measurement and removed again below, so
                    // that it does not stay available to later font checks.
                    const int face = QFontDatabase::addApplicationFont(file(QStringLiteral("recorder_res/TDefault.dat")));
                    QFont tabFont(QFontDatabase::applicationFontFamilies(face).value(0));
                    tabFont.setPixelSize(12);
                    for (const std::string &category : categories)
                        if (QFontMetrics(tabFont).horizontalAdvance(QString::fromStdString(category)) > 95)
                            fail(QStringLiteral("\"%1\" is wider than its tab").arg(QString::fromStdString(category)));
                    QFontDatabase::removeApplicationFont(face);
                    continue;
                }
                // Underscores become blanks, so Old_Phones=4000 looks for the id 4000 in the
                // category "Old Phones".
                const std::string category = QString(key).replace(QLatin1Char('_'), QLatin1Char(' ')).toStdString();
                const std::vector<FormatBaseInfo> *formats = db.formatsOfCategory(category);
                bool found = false;
                // The formats pointer is null when there is no such category; the loop then does
                // not run, and the failure reads the same as for a missing id.
                for (size_t i = 0; formats && i < formats->size(); ++i)
                    found = found || formats->at(i).id == value.toStdString();
                if (!found)
                    fail(QStringLiteral("no format %1 in \"%2\"").arg(value, QString::fromStdString(category)));
            }
        } catch (const std::exception &e) {
            fail(QStringLiteral("rejected: %1").arg(QString::fromUtf8(e.what())));
        }
    }

    void languages(const QString &path, const QStringList &minimum)
    {
        const QStringList names = QVideoSettingXml::GetLanguageNames(path);
        for (const QString &language : minimum)
            if (!names.contains(language))
                fail(QStringLiteral("no \"%1\" among %2").arg(language, names.join(QLatin1Char(','))));
    }

    // Commands 1..count, each with its own key.
    void shortcuts(const QString &path, int count)
    {
        QTemporaryDir user;
        QGMAppShortcutManager manager;
        // The first path lies in a fresh temporary folder where no file exists, so the commands
        // come from the checked file and not from anybody's own settings.
        manager.load(user.filePath(QStringLiteral("shortcut.xml")), path);
        QGMShortcutCombined *table = manager.currentShortcuts();
        // The exact count together with the loop over 1..count leaves no room for gaps: a table
        // numbered 1, 2, 4 has three commands but fails at 3.
        if (!table || table->count() != count) {
            fail(QStringLiteral("%1 commands, not %2").arg(table ? table->count() : 0).arg(count));
            return;
        }
        for (int id = 1; id <= count; ++id) {
            QGMShortCutItem *item = table->findById(id);
            int key = 0, modifiers = 0;
            if (item)
                item->shortcut(key, modifiers);
            if (!item || isNoShortcut(key, modifiers))
                fail(QStringLiteral("command %1 has no key").arg(id));
            else if (manager.commandForShortcut(key, modifiers) != id)
                fail(QStringLiteral("the key of command %1 is taken").arg(id));
        }
    }

    // Ids and ranges ("38-40") of events that must be listed, enabled and named.
    void events(const QString &path, const QStringList &minimum)
    {
        // The manager is a shared instance. It is released before loading, so that events read
        // earlier cannot satisfy this check, and again at the end, so that later users do not see
        // this file's events.
        QGMGAManager::release();
        QGMGAManager *manager = QGMGAManager::instance();
        manager->loadConfig(path);
        for (const QString &word : minimum) {
            const int first = word.section(QLatin1Char('-'), 0, 0).toInt();
            // "38-40" runs from 38 to 40; a single "12" has no dash and uses 12 for both ends.
            const int last = word.contains(QLatin1Char('-')) ? word.section(QLatin1Char('-'), 1).toInt() : first;
            for (int id = first; id <= last; ++id) {
                const GAEventInfo event = manager->events().value(id);
                // value() gives a default event for an unlisted id, so contains() is needed to
                // tell a missing event from a listed one.
                if (!manager->events().contains(id) || !event.enable || event.name.isEmpty())
                    fail(QStringLiteral("event %1 is not listed, enabled and named").arg(id));
            }
        }
        QGMGAManager::release();
    }

    void online(const QString &path, const QStringList &minimum)
    {
        // The settings are global and are read again on reload(), so the file has to be set first.
        // The end of the check puts the empty path back and reloads, or later checks would still
        // run on this file's settings.
        OnlineSettings::setShippedFile(path);
        OnlineSettings::reload();
        const OnlineSettings &settings = OnlineSettings::instance();
        // The first word of the list line is the brand and the second the product id; both must
        // match exactly.
        if (settings.brand != minimum.value(0) || settings.productId != minimum.value(1))
            fail(QStringLiteral("brand \"%1\", product \"%2\"").arg(settings.brand, settings.productId));
        if (settings.editorName.isEmpty() || settings.recorderName.isEmpty())
            fail(QStringLiteral("product names missing"));
        if (settings.signatureOrder.size() != 32)
            fail(QStringLiteral("no signature order"));
        OnlineSettings::setShippedFile(QString());
        OnlineSettings::reload();
    }

    // flat-first: the preset the folder's manager lists first, flat (no band raised or lowered); Custom: that
    // name, ten bands at 0 dB.
    void audioEffect(const QString &path, const QString &minimum)
    {
        // parseEffectConfig() hands over the object it returns; the unique_ptr frees it on the
        // early return as well.
        std::unique_ptr<QAudioEffectData> effect(QAudioEffectManager::parseEffectConfig(path));
        if (!effect || effect->name.isEmpty()) {
            fail(QStringLiteral("rejected: no name"));
            return;
        }
        // A curve without bands counts as flat too, which is why the named case below also asks
        // for ten bands.
        const auto flat = [&] {
            for (double gain : effect->eqCurve)
                if (gain != 0)
                    return false;
            return true;
        };
        if (minimum == QLatin1String("flat-first")) {
            // The manager is given the folder above the preset's own, written with "/..". The
            // paths it lists may therefore be spelled differently from this one, so they are
            // compared as QFileInfo and not as text.
            QAudioEffectManager folder(nullptr, QFileInfo(path).dir().absolutePath() + QStringLiteral("/.."));
            if (folder.configPaths().isEmpty() || QFileInfo(folder.configPaths().first()) != QFileInfo(path))
                fail(QStringLiteral("not listed first"));
            if (!flat())
                fail(QStringLiteral("not flat"));
        } else if (!minimum.isEmpty()) {
            if (effect->name != minimum)
                fail(QStringLiteral("named \"%1\", not \"%2\"").arg(effect->name, minimum));
            if (effect->eqCurve.size() != 10 || !flat())
                fail(QStringLiteral("%1 bands, not ten at 0 dB").arg(effect->eqCurve.size()));
        }
    }

    void textStyle(const QString &path)
    {
        std::unique_ptr<QTextStyleChunk> style(readTextStyle(path));
        // Set by toInt() when the sort id is a whole number; it stays false when the style could
        // not be read, so both cases end in the same rejection.
        bool sorted = false;
        if (style)
            style->sortId().toInt(&sorted);
        if (!style || style->nameText().isEmpty() || !sorted || style->thumbnailFile().isEmpty()) {
            fail(QStringLiteral("rejected: no name, sort id or thumbnail"));
            return;
        }
        name(style->thumbnailFile(), true);
    }

    void gameList(const QString &path)
    {
        QList<GameRule> rules;
        if (!readGameListFile(path, rules))
            fail(QStringLiteral("rejected"));
        // The loop also runs after a rejection, over whatever rules were filled in. A readable
        // list without rules passes.
        for (const GameRule &rule : rules)
            if (rule.appName.isEmpty() && rule.className.isEmpty() && rule.windowName.isEmpty())
                fail(QStringLiteral("a rule of three empty texts"));
    }

    // Built on first use and then kept, since library() and items() both need the loaded
    // categories; either may come first in the list. The install folder is set before the
    // configuration is read. Files changed after that first call are not read again by this
    // checker.
    QGMTMTemplateManager *templates()
    {
        if (!m_templates) {
            m_templates = std::make_unique<QGMTMTemplateManager>();
            m_templates->setInstallFolder(m_folder);
            m_templates->readDataNode(file(QStringLiteral("library/template_module_config.xml")));
        }
        return m_templates.get();
    }

    // Walks the tree once for two results: the distinct type codes other than 0, and the number of
    // visible records without children. A visible category with one visible and one hidden child
    // adds one leaf. Hidden records still add their type code, and their children are walked too.
    static void collectKinds(const QGMTMNodeData &record, QSet<int> &kinds, int &leaves)
    {
        if (record.typeCode)
            kinds.insert(record.typeCode);
        if (record.children.isEmpty() && record.visible)
            ++leaves;
        for (const QGMTMNodeData &child : record.children)
            collectKinds(child, kinds, leaves);
    }

    // The category file: every kind of category, a manager for each leaf, each category's icon.
    void library(const QString &path, int kinds)
    {
        QGMTMReadConfig reader;
        reader.setInstallFolder(m_folder);
        if (!reader.readConfig(path)) {
            fail(QStringLiteral("rejected"));
            return;
        }
        QSet<int> found;
        int leaves = 0;
        // Starts at the root's children, so the root record itself adds neither a kind nor a leaf.
        for (const QGMTMNodeData &record : reader.rootData()->children)
            collectKinds(record, found, leaves);
        if (found.size() != kinds)
            fail(QStringLiteral("%1 kinds of category, not %2").arg(found.size()).arg(kinds));
        QGMTMTemplateManager *manager = templates();
        // The leaves come from the category file as read here, the managers from the template
        // manager's own reading. Unequal numbers mean that a visible category got no manager or
        // that a manager has no such category.
        if (manager->managers().size() != leaves)
            fail(QStringLiteral("%1 managers for %2 categories").arg(manager->managers().size()).arg(leaves));
        for (QGMTMBaseNode *node : manager->categoryNodes())
            name(QString::fromUtf8(node->iconPath()), true);
    }

    // A category's item file: its items, loaded by their category's manager, with every file they name.
    void items(const QString &path)
    {
        int count = 0;
        for (QGMTMIManager *manager : templates()->managers()) {
            auto *category = dynamic_cast<QGMTMBaseManager *>(manager);
            if (!category)
                continue;
            for (QGMTMDataNode *node : category->nodes()) {
                const QGMTMBaseResources *d = node->resourceInfo();
                if (!d || QFileInfo(d->configPath()) != QFileInfo(path))
                    continue;
                ++count;
                if (d->title().isEmpty())
                    fail(QStringLiteral("%1 has no title").arg(d->id()));
                name(d->thumbnailPath(), true);
                QStringList sounds;
                // One call collects both kinds of file: pictures are returned and sounds are put
                // into the list passed in. Pictures must load as images, while sounds need only
                // exist and not be empty.
                for (const QString &picture : librarytest::itemPictureFiles(d, &sounds))
                    name(picture, true);
                for (const QString &sound : sounds)
                    name(sound, false);
            }
        }
        // An item file that no category loads ends here, even if the file itself is well formed.
        if (count == 0)
            fail(QStringLiteral("no item loaded"));
    }

    // Family (blanks as "_") and normal or bold.
    void font(const QString &path, const QStringList &minimum)
    {
        // addApplicationFont() gives -1 for a file it cannot use. QFontDatabase needs a
        // QGuiApplication, so a program running this check or the catalogue's tab check has to
        // create one first.
        const int id = QFontDatabase::addApplicationFont(path);
        // value() returns a copy, so replacing the underscores leaves the entry's own words as
        // they were.
        const QString family = minimum.value(0).replace(QLatin1Char('_'), QLatin1Char(' '));
        if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(family))
            fail(QStringLiteral("not the font \"%1\"").arg(family));
        QFontDatabase::removeApplicationFont(id);
        // The weight is read from the file itself, so another installed font of the same family
        // cannot answer in its place. The size of 12 has no bearing on it. A second word other
        // than "bold" means that the font must not be bold.
        const bool bold = QRawFont(path, 12).weight() >= QFont::Bold;
        if (bold != (minimum.value(1) == QLatin1String("bold")))
            fail(QStringLiteral("not of weight %1").arg(minimum.value(1)));
    }

    void notice(const QString &path, const QString &word)
    {
        QFile text(path);
        // A plain search for the UTF-8 bytes of the word, with case counting. An unreadable notice
        // fails with the same message.
        if (!text.open(QIODevice::ReadOnly) || !text.readAll().contains(word.toUtf8()))
            fail(QStringLiteral("does not name %1").arg(word));
    }

    void picture(const QString &path)
    {
        if (QImage(path).isNull())
            fail(QStringLiteral("does not load"));
    }

    void skin()
    {
        QVector<SkinEntry> entries;
        QString error;
        // The manifest is read from the source tree, while the images it lists are looked up in
        // the checked folder.
        if (!readSkinManifest(QStringLiteral(CB_SOURCE_DIR "/resources/skin/manifest.txt"), &entries, &error)) {
            fail(error);
            return;
        }
        for (const SkinEntry &entry : entries) {
            const QString path = file(entry.installPath());
            // Passed as a plain file because the image is loaded just below. A missing image is
            // reported here, and the existence test below keeps it from being read as well.
            name(path, false);
            QImageReader reader(path);
            if (QFileInfo::exists(path) && reader.read().isNull())
                fail(QStringLiteral("%1 does not load").arg(entry.installPath()));
        }
    }

    QString m_folder;
    Result m_result;
    // Null until templates() is first called.
    std::unique_ptr<QGMTMTemplateManager> m_templates;
};

} // namespace install
