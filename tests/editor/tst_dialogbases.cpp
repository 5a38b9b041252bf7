// Dialog bases (close-button placement) and the language tables.

#include "editor/common/LanguageTables.h"
#include "editor/common/QGMStandardDialog.h"
#include "widgets/QGMAppInfo.h"
#include "widgets/QGMBaseButton.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// Checks where the buttons of two dialog classes land and how language names become numbers, codes
// and files. The first slot puts a content margin into the shared QGMAppInfo instance and saves
// the button picture, and the placement rows rely on both. The language table checks run as one
// sequence, because each setter leaves a value behind that the next getter reads. The list rows
// are independent of that, each reading an XML file from its own temporary folder.
class tst_DialogBases : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_strip; // a four-state strip of 30 x 20 frames

private slots:
    void initTestCase()
    {
        QGMAppInfo::instance()->setContentMargins(8);
        m_strip = m_dir.filePath("btn_close.png");
        QImage image(120, 20, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(m_strip));
    }

    void closeButtonPlacement_data()
    {
        QTest::addColumn<bool>("standard");
        QTest::addColumn<bool>("useMargins");
        QTest::addColumn<QPoint>("expected");
        // The dialog is 400 wide and a frame 30: with the margin of 8 the button sits at x = 400 -
        // 30 - 8 = 362, y = 8. Without it one pixel stays free, so x = 400 - 30 - 1 = 369, y = 1.
        QTest::newRow("ex, margins") << false << true << QPoint(362, 8);
        QTest::newRow("ex, no margins") << false << false << QPoint(369, 1);
        QTest::newRow("standard, margins") << true << true << QPoint(362, 8);
        QTest::newRow("standard, no margins") << true << false << QPoint(369, 1);
    }

    void closeButtonPlacement()
    {
        QFETCH(bool, standard);
        QFETCH(bool, useMargins);
        QFETCH(QPoint, expected);
        // Owns the dialog, so a check that fails and returns early still deletes it. The button
        // pointer below only borrows a child of that dialog.
        QScopedPointer<QWidget> dialog;
        QGMBaseButton *close = nullptr;
        if (standard) {
            auto *d = new QGMStandardDialog;
            d->initCloseButton(m_strip, true);
            d->initCloseButton(m_strip, false); // a second call replaces the first button
            d->setUseContentMargins(useMargins);
            close = d->closeButton();
            dialog.reset(d);
        } else {
            auto *d = new QGMDialogEx;
            d->initCloseButton(m_strip, false);
            d->setUseContentMargins(useMargins);
            d->setMaximizeButton(m_strip, true);
            d->setRestoreButton(m_strip, false);
            close = d->closeButton();
            dialog.reset(d);
        }
        dialog->resize(400, 300);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
        // One button for the standard dialog proves that the replaced one is no longer a child.
        // The other dialog has three: close, maximize and restore.
        QCOMPARE(dialog->findChildren<QGMBaseButton *>().size(), standard ? 1 : 3);
        QCOMPARE(close->size(), QSize(30, 20));
        QVERIFY(close->isHidden()); // created hidden, still placed
        QCOMPARE(close->pos(), expected);
        QCOMPARE(close->toolTip(), QString("Close"));
        if (auto *ex = qobject_cast<QGMDialogEx *>(dialog.data())) {
            // QRect::right() is the last column inside the rectangle, hence the + 1: with close at
            // 362, the maximize button ends in column 361.
            QCOMPARE(ex->maximizeButton()->geometry().right() + 1, close->x());
            QCOMPARE(ex->restoreButton()->pos(), ex->maximizeButton()->pos());
        }
    }

    void dialogWithoutCloseButton()
    {
        QGMStandardDialog dialog;
        dialog.resize(200, 100);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.closeButton());
        QCOMPARE(dialog.resizeFlags(), 0);
    }

    void languageTables()
    {
        setLanguageType("German");
        QCOMPARE(languageType(), 2);
        QCOMPARE(languageCode(languageType()), QString("DE"));
        // An unknown name must reset the type to 0, not leave the 2 set by German.
        setLanguageType("Klingon");
        QCOMPARE(languageType(), 0);
        QCOMPARE(languageCode(9), QString("English"));
        QCOMPARE(languageCode(-1), QString("English"));
        // Index and type are numbered separately: Spanish reads back as index 0 here but as type 5
        // below.
        setLanguageIndex("Spanish");
        QCOMPARE(languageIndex(), 0);
        setLanguageIndex("Japanese");
        QCOMPARE(languageIndex(), 4);
        setLanguageType("Spanish");
        QCOMPARE(languageType(), 5);
    }

    void languageList_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("type");
        const QByteArray two = "<Languages><L Language_Name=\"German\" Language_File=\"de1.qm\" Language_Type=\"German\"/>"
                               "<L Language_Name=\"German\" Language_File=\"de2.qm\" Language_Type=\"German\"/></Languages>";
        // Both entries carry the same name and type, so only the file name tells which one was
        // taken.
        QTest::newRow("later entry wins") << two << "German" << "de2.qm" << "German";
        QTest::newRow("unknown name") << two << "French" << "" << "";
        QTest::newRow("damaged list") << QByteArray("<Languages><L") << "German" << "" << "";
        QTest::newRow("no list") << QByteArray() << "German" << "" << "";
    }

    void languageList()
    {
        QFETCH(QByteArray, list);
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(QString, type);
        QTemporaryDir dir;
        const QString path = dir.filePath("Language.xml");
        // An empty list writes no file, so that row reads a path that does not exist. Otherwise
        // the end of this block closes the file, which flushes the text before it is read.
        if (!list.isEmpty()) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(list);
        }
        const LanguageEntry entry = readLanguageEntry(path, name);
        QCOMPARE(entry.file, file);
        QCOMPARE(entry.type, type);
    }
};

QTEST_MAIN(tst_DialogBases)
#include "tst_dialogbases.moc"
