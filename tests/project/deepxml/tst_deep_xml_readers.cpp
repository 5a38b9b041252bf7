// Every reader of the programs' XML files over a file nested 100,000 deep: none crashes (the DOM parser recurses
// once per level), each says why it refuses the file and goes on with its defaults. A settings file refused so is
// set aside with its bytes, and the recent-projects list rebuilt after it stays small.

#include "../../library/LibraryTestEnv.h"

#include "attributes/QAudioEffectManager.h"
#include "editor/QGMShortcutTable.h"
#include "editor/common/SettingsStore.h"
#include "export/QVideoSettingXml.h"
#include "library/data/LibraryUserFiles.h"
#include "library/data/QGMTMConfigClass.h"
#include "library/data/QGMTMReadConfig.h"
#include "online/QGMGAManager.h"
#include "platform/system/ParserXML.h"
#include "project/QMacroFileObject.h"
#include "project/RecentProjectList.h"
#include "recorder/app/common/HistoryRecord.h"
#include "recorder/settings/store/GameLists.h"
#include "recorder/settings/store/RecorderHistoryFile.h"
#include "recorder/settings/store/RecorderXmlStore.h"

#include <QDomDocument>
#include <QtTest>

using namespace librarytest;

namespace {

QByteArray nested(int levels, const QByteArray &tag = "a")
{
    return "<" + tag + ">" + QByteArray("<a>").repeated(levels - 1) + QByteArray("</a>").repeated(levels - 1) + "</"
           + tag + ">";
}

QStringList g_messages;

void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

QStringList corruptCopies(const QString &path)
{
    return QDir(QFileInfo(path).path()).entryList({QFileInfo(path).fileName() + ".corrupt-*"}, QDir::Files);
}

} // namespace

class tst_DeepXmlReaders : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void init()
    {
        g_messages.clear();
        qInstallMessageHandler(keepMessage);
    }

    void cleanup() { qInstallMessageHandler(nullptr); }

    // Each row puts the deep text where its reader looks and reads; the reader's answer must be its default, and
    // the reason must have been said.
    void refusedWithAMessage_data()
    {
        QTest::addColumn<QString>("reader");
        for (const char *reader : {"project file", "editor settings", "shortcut table", "recorder settings",
                                   "recorder history", "game list", "library categories", "library list types",
                                   "stock list", "event list", "audio effect", "video format settings",
                                   "shared parser"})
            QTest::newRow(reader) << QString(reader);
    }

    void refusedWithAMessage()
    {
        QFETCH(QString, reader);
        const QByteArray deep = nested(100000, reader == "library categories" ? "Root" : "ROOTITEM");
        const auto put = [&](const QString &path) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile::remove(path);
            return writeFile(path, deep);
        };
        const QString file = m_dir.filePath("deep.xml");
        QVERIFY(put(file));
        bool defaults = false;
        QString settingsFile;
        if (reader == "project file") {
            QDomDocument document;
            QString why;
            defaults = !ParserXML::readXmlFile(file, document, &why) && document.documentElement().isNull();
            g_messages << why;
        } else if (reader == "editor settings") {
            // Both programs' stores name their file settingsFilePath: the editor's takes no argument.
            settingsFile = static_cast<QString (*)()>(&settingsFilePath)();
            QVERIFY(put(settingsFile));
            defaults = readSetting("REMIND_ITEM", "isShowRemind", "Y") == "Y";
        } else if (reader == "shortcut table") {
            std::unique_ptr<QGMShortcutCombined> list(QGMShortcutXmlConfig::readFile(file, true));
            defaults = list && list->count() == 0;
            settingsFile = file;
        } else if (reader == "recorder settings") {
            settingsFile = settingsFilePath(QString());
            QVERIFY(put(settingsFile));
            defaults = readSettingValue("CURSOR_OPTION", "Size", "500") == "500";
        } else if (reader == "recorder history") {
            settingsFile = historyFilePath();
            QVERIFY(put(settingsFile));
            QList<HistoryRecord *> records;
            readAllHistory(records);
            defaults = records.isEmpty();
            qDeleteAll(records);
        } else if (reader == "game list") {
            QList<GameRule> rules;
            defaults = !readGameListData(deep, rules) && rules.isEmpty();
        } else if (reader == "library categories") {
            QGMTMReadConfig categories;
            defaults = categories.readConfig(file) && categories.rootData()->children.isEmpty();
        } else if (reader == "library list types") {
            settingsFile = listTypeFilePath();
            QVERIFY(put(settingsFile));
            defaults = readListTypes().isEmpty();
        } else if (reader == "stock list") {
            settingsFile = file;
            defaults = readDownloadedConfigList(file, "1").items.isEmpty();
        } else if (reader == "event list") {
            QDomDocument document;
            defaults = QGMGAManager::instance()->isValidFile(file, document)
                       && !document.documentElement().hasChildNodes();
        } else if (reader == "audio effect") {
            std::unique_ptr<QAudioEffectData> effect(QAudioEffectManager::parseEffectConfig(file));
            defaults = effect && effect->name.isEmpty();
        } else if (reader == "video format settings") {
            settingsFile = QVideoSettingXml::settingsFilePath();
            QVERIFY(put(settingsFile));
            defaults = QVideoSettingXml::GetDefaultFormat("4000") == nullptr;
        } else {
            QDomDocument document;
            QString why;
            defaults = !ParserXML::parseXml(deep, document, &why) && document.isNull();
            g_messages << why;
        }
        QVERIFY(defaults);
        const QString reason = QString("more than %1 levels deep").arg(ParserXML::kMaxNesting);
        QVERIFY2(g_messages.filter(reason).size() >= 1, qPrintable(g_messages.join('\n')));
        // A settings file the program owns is set aside whole, and nothing empty takes its place.
        if (!settingsFile.isEmpty()) {
            const QStringList aside = corruptCopies(settingsFile);
            QCOMPARE(aside.size(), 1);
            QCOMPARE(readFile(QFileInfo(settingsFile).path() + "/" + aside.first()), deep);
            QFile::remove(QFileInfo(settingsFile).path() + "/" + aside.first());
            QVERIFY(!QFileInfo::exists(settingsFile) || QFileInfo(settingsFile).size() > 0);
        }
    }

    // Our own files stay far below the limit and read as before, right up to it.
    void readsUpToTheLimit()
    {
        QDomDocument document;
        QString why;
        QVERIFY2(ParserXML::parseXml(nested(ParserXML::kMaxNesting), document, &why), qPrintable(why));
        QVERIFY(!ParserXML::parseXml(nested(ParserXML::kMaxNesting + 1), document, &why));
        // Prefixes nobody declared are no reason to refuse a file: our readers never process namespaces.
        QVERIFY2(ParserXML::parseXml("<ROOTITEM><x:a/></ROOTITEM>", document, &why), qPrintable(why));
        QCOMPARE(document.documentElement().firstChildElement().tagName(), QString("x:a"));
    }

    // A recent-projects list nested 20,000 deep once made a 1.6 GB file when one project was added: now it is set
    // aside and the new list holds the one project.
    void deepRecentListIsRefusedWithoutALargeWrite()
    {
        RecentProjectList::release();
        const QString list = RecentProjectList::instance()->filePath();
        RecentProjectList::release();
        const QByteArray deep = nested(20000, "ROOTITEM");
        QDir().mkpath(QFileInfo(list).absolutePath());
        QVERIFY(writeFile(list, deep));
        const QString project = m_dir.filePath("one.qvproj");
        QVERIFY(writeFile(project, "<QProjectFile/>"));
        RecentProjectList::instance()->add(project);
        QCOMPARE(RecentProjectList::instance()->paths().size(), 1);
        RecentProjectList::release();
        QVERIFY2(QFileInfo(list).size() < 4096, qPrintable(QString::number(QFileInfo(list).size())));
        const QStringList aside = corruptCopies(list);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(QFileInfo(list).path() + "/" + aside.first()), deep);
        // Nothing else lies beside it.
        QCOMPARE(QDir(QFileInfo(list).path()).entryList({"Recent.xml*"}, QDir::Files).size(), 2);
    }
};

LIBRARY_TEST_MAIN(tst_DeepXmlReaders)
#include "tst_deep_xml_readers.moc"
