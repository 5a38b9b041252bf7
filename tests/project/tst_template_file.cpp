// Template documents: what a saved one holds, and saves and opens that fail.

#include "project/QTLVideoTemplateFile.h"

#include <QDomDocument>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class tst_TemplateFile : public QObject
{
    Q_OBJECT

private slots:
    void saveAndOpen()
    {
        QTemporaryDir dir;
        QTLVideoTemplateFile file;
        QTemplateRuleFile rule;
        file.root()->addChild(&rule);
        file.setFilePath(dir.filePath("stored.tpl"));
        // An empty path writes nothing, not even to the stored path.
        QVERIFY(!file.save(QString()));
        QVERIFY(!QFile::exists(dir.filePath("stored.tpl")));

        const QString path = dir.filePath("a.tpl");
        QVERIFY(file.save(path));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QDomDocument document;
        QVERIFY(document.setContent(&saved));
        const QDomElement root = document.documentElement();
        QCOMPARE(root.tagName(), QString("root"));
        QVERIFY(root.hasAttribute("AppVersion"));
        QCOMPARE(root.childNodes().size(), 1);
        QCOMPARE(root.firstChildElement().tagName(), QString("VideoTemplate"));
        QVERIFY(!root.firstChildElement().hasChildNodes());

        // Opening reports its end whether or not there was a file.
        QSignalSpy finished(&file, &QTLVideoTemplateFile::emitAnalysisFinish);
        file.setFilePath(path);
        QVERIFY(file.open());
        file.setFilePath(dir.filePath("missing.tpl"));
        QVERIFY(file.open());
        QCOMPARE(finished.size(), 2);
    }

    void saveToUnwritablePlaceFails()
    {
        QTemporaryDir dir;
        QTLVideoTemplateFile file;
        QTemplateRuleFile rule;
        file.root()->addChild(&rule);
        QVERIFY(!file.save(dir.filePath("no/such/folder/a.tpl")));
        // A "folder" that is a file cannot be written into, whatever the rights of the user.
        QFile blocker(dir.filePath("plain"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!file.save(dir.filePath("plain/a.tpl")));
    }
};

QTEST_GUILESS_MAIN(tst_TemplateFile)
#include "tst_template_file.moc"
