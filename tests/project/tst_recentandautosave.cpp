// The recent-projects list as the editor loads it, and the auto-save clean-up of a normal exit.

#include "editor/SettingsStore.h"
#include "project/QAutoSaveFileMgr.h"
#include "project/RecentProjectList.h"

#include <QDir>
#include <QDomDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class tst_RecentAndAutoSave : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_DATA_HOME", m_home.filePath("data").toUtf8());
        QStandardPaths::setTestModeEnabled(false);
    }

    void loadingDropsProjectsThatAreGone()
    {
        const QString kept1 = m_home.filePath("one.qvproj"), gone = m_home.filePath("gone.qvproj"),
                      kept2 = m_home.filePath("two.qvproj");
        writeFile(kept1, "x");
        writeFile(kept2, "x");
        const QString recent = RecentProjectList::instance()->filePath();
        RecentProjectList::release();
        QVERIFY(recent.endsWith("/Quorvel Cutbench/Recent.xml"));
        writeFile(recent, QStringLiteral("<ROOTITEM><Path_item Converted_path_=\"%1\" time=\"00:00:05.000\" image=\"a.png\"/>"
                                         "<Path_item Converted_path_=\"%2\" time=\"t\" image=\"\"/>"
                                         "<Path_item Converted_path_=\"%3\" time=\"\" image=\"b.png\"/></ROOTITEM>")
                                  .arg(kept1, gone, kept2)
                                  .toUtf8());
        RecentProjectList *list = RecentProjectList::instance();
        QCOMPARE(list->paths(), (QStringList{kept1, kept2}));
        QCOMPARE(list->entries().size(), 2);
        QCOMPARE(list->entries().at(0).time, QString("00:00:05.000"));
        QCOMPARE(list->entries().at(1).image, QString("b.png"));
        RecentProjectList::release();

        // The file was written back without the missing project, in the same order.
        QDomDocument document;
        QVERIFY(openXmlDocument(recent, document));
        const QDomNodeList items = document.documentElement().elementsByTagName("Path_item");
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(1).toElement().attribute("Converted_path_"), kept2);

        // A damaged list is set aside, and the list starts empty.
        writeFile(recent, "<ROOTITEM><Path_item");
        QVERIFY(RecentProjectList::instance()->paths().isEmpty());
        RecentProjectList::release();
        QCOMPARE(QDir(QFileInfo(recent).path()).entryList({"Recent.xml.corrupt-*"}).size(), 1);
    }

    void clearAutoSaveForgetsTheBackup()
    {
        const QString backup = m_home.filePath("Untitled Project-20260101000000000.AutoSave.qvproj");
        writeFile(backup, "backup");
        QAutoSaveFileMgr manager;
        manager.setCurrentFile(backup);
        QAutoSaveFileMgr::setLastAutoSaveFile(backup);
        QCOMPARE(QAutoSaveFileMgr::lastAutoSaveFile(), backup);
        manager.clearAutoSave();
        QVERIFY(!QFileInfo::exists(backup));
        QVERIFY(manager.currentFile().isEmpty());
        QVERIFY(QAutoSaveFileMgr::lastAutoSaveFile().isEmpty());
        // Nothing held, or a backup already gone: no error, the setting stays empty.
        manager.setCurrentFile(m_home.filePath("missing.qvproj"));
        manager.clearAutoSave();
        manager.clearAutoSave();
        QVERIFY(QAutoSaveFileMgr::lastAutoSaveFile().isEmpty());
    }
};

QTEST_MAIN(tst_RecentAndAutoSave)
#include "tst_recentandautosave.moc"
