// Thumbnail paths read from a project: which of them are only read, where a missing one is made (the program's
// own cache, never a path the file names), and which files are decoded at all (regular files of a sane size: a
// FIFO would block the reader for ever, a small PNG may announce 20000 x 20000 pixels).

#include "library/views/QGMTMThumbnailFile.h"
#include "platform/vidloom/vidloom.h"
#include "tests/support/HostileFiles.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

class tst_ThumbnailPaths : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_picture;

    QString at(const QString &name) const { return m_home.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_DATA_HOME", at("data").toUtf8());
        vlEngineInit(0);
        m_picture = at("picture.png");
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(m_picture));
        QVERIFY(hostile::makeFifo(at("fifo")));
        QVERIFY(hostile::makePictureBomb(at("bomb.png")));
        QVERIFY(QDir().mkpath(at("cwd")));
        QVERIFY(QDir::setCurrent(at("cwd")));
    }

    void decodedOnlyWhenSafe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("picture") << "picture.png" << QSize(64, 48);
        QTest::newRow("FIFO") << "fifo" << QSize();
        QTest::newRow("20000 x 20000 bomb") << "bomb.png" << QSize();
        QTest::newRow("folder") << "cwd" << QSize();
        QTest::newRow("missing") << "none.png" << QSize();
    }

    void decodedOnlyWhenSafe()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QImage image = readThumbnailPicture(at(name));
        QCOMPARE(image.isNull() ? QSize() : image.size(), size);
    }

    void storedPathsAreOnlyRead_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("existing picture") << at("picture.png") << true;
        QTest::newRow("relative") << "evil/thumb.png" << false;
        QTest::newRow("climbing out") << "../../../evil-thumb.png" << false;
        QTest::newRow("foreign folder") << at("autostart/evil.desktop") << false;
        QTest::newRow("FIFO") << at("fifo") << false;
        QTest::newRow("empty") << "" << false;
    }

    void storedPathsAreOnlyRead()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        const QString used = thumbnailForStored(stored, m_picture);
        QCOMPARE(used, kept ? stored : thumbnailCachePath(m_picture));
        QVERIFY(!readThumbnailPicture(used).isNull());
        // Nothing where the file pointed, nothing beside the working folder.
        QVERIFY(!QFileInfo::exists(at("autostart")));
        QVERIFY(QDir(at("cwd")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        if (QDir::isRelativePath(stored))
            QVERIFY(!QFileInfo::exists(stored));
        // The media is no FIFO either: nothing is made, nothing blocks.
        QCOMPARE(thumbnailForStored(QString(), at("fifo")), QString());
    }
};

QTEST_MAIN(tst_ThumbnailPaths)
#include "tst_thumbnail_paths.moc"
