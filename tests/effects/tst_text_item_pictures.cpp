// The generator of the shipped text styles' and titles' pictures: run again into fresh folders it gives the
// same bytes as the build's installation folder, and every thumbnail an item file names shows its text.

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QMap<QString, QByteArray> filesUnder(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            files.insert(QDir(root).relativeFilePath(f.fileName()), f.readAll());
    }
    return files;
}

QStringList thumbnailsOf(const QString &config, const QString &idPrefix)
{
    QFile file(config);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return {};
    QStringList thumbs;
    for (QDomElement e = document.documentElement().firstChildElement("item"); !e.isNull();
         e = e.nextSiblingElement("item"))
        if (e.firstChildElement("id").text().startsWith(idPrefix))
            thumbs << e.firstChildElement("thumb").text();
    return thumbs;
}

} // namespace

class TestTextItemPictures : public QObject
{
    Q_OBJECT

private slots:
    void sameBytesOnEveryRun()
    {
        QTemporaryDir first, second;
        for (const QTemporaryDir *dir : {&first, &second}) {
            QProcess gen;
            gen.start(TEXTEFFECTGEN_PATH, {CB_SOURCE_DIR "/resources/library", dir->path()});
            QVERIFY(gen.waitForFinished(120000));
            QCOMPARE(gen.exitCode(), 0);
        }
        const QMap<QString, QByteArray> a = filesUnder(first.path()), b = filesUnder(second.path());
        QCOMPARE(a.size(), 104);
        QCOMPARE(a.keys(), b.keys());
        for (auto it = a.cbegin(); it != a.cend(); ++it) {
            QVERIFY2(it.value() == b.value(it.key()), qPrintable(it.key()));
            QFile installed(CB_INSTALL_DIR "/" + it.key());
            QVERIFY2(installed.open(QIODevice::ReadOnly), qPrintable(it.key()));
            QVERIFY2(installed.readAll() == it.value(), qPrintable(it.key()));
        }
    }

    // Every named thumbnail is there, at the list's size, with light text pixels on its dark ground; the
    // background pictures are clear outside their shape.
    void thumbnailsShowTheirText()
    {
        const QString library = CB_INSTALL_DIR "/library/";
        QStringList thumbs;
        for (const QString &t : thumbnailsOf(CB_SOURCE_DIR "/resources/library/Text/config.xml", "text.effect."))
            thumbs << library + "Text/" + t;
        for (const QString &t : thumbnailsOf(CB_SOURCE_DIR "/resources/library/TextHeadTail/config.xml", "title."))
            thumbs << library + "TextHeadTail/" + t;
        QCOMPARE(thumbs.size(), 53 + 42);
        for (const QString &path : thumbs) {
            const QImage img(path);
            QCOMPARE(img.size(), QSize(120, 68));
            int light = 0;
            for (int y = 20; y < 48; ++y)
                for (int x = 0; x < 120; ++x)
                    light += qMax(qRed(img.pixel(x, y)), qMax(qGreen(img.pixel(x, y)), qBlue(img.pixel(x, y)))) > 150;
            QVERIFY2(light > 20, qPrintable(path + ": " + QString::number(light)));
            QVERIFY2(qMax(qRed(img.pixel(2, 2)), qBlue(img.pixel(2, 2))) < 110, qPrintable(path)); // the ground
        }
        for (const char *name : {"banner.png", "speech.png", "box.png"}) {
            const QImage bg(library + "Text/" + name);
            QCOMPARE(bg.width(), 400);
            QCOMPARE(qAlpha(bg.pixel(0, 0)), 0);
            QVERIFY(qAlpha(bg.pixel(200, 50)) > 150);
        }
    }

    // The plain styles show their names in their own look: letters, with a dark outline, a shadow or a box.
    void plainStylesShowTheirLook()
    {
        const QString text = CB_INSTALL_DIR "/library/Text/";
        const QStringList thumbs = thumbnailsOf(CB_SOURCE_DIR "/resources/library/Text/config.xml", "text.basic.");
        QCOMPARE(thumbs, QStringList({"default_t.png", "outline_t.png", "shadow_t.png", "box_t.png"}));
        // Letters: some row of the text crosses many separate strokes (three bars would give three). Dark: pixels
        // far darker than the ground beside them, an outline, shadow or box.
        auto look = [&](const QString &name, int *strokes, int *dark) {
            const QImage img(text + name);
            QCOMPARE(img.size(), QSize(120, 68));
            *strokes = *dark = 0;
            for (int y = 20; y < 48; ++y) {
                int runs = 0;
                bool inStroke = false;
                for (int x = 0; x < 120; ++x) {
                    const QRgb c = img.pixel(x, y), ground = img.pixel(0, y);
                    const bool light = qMax(qRed(c), qMax(qGreen(c), qBlue(c))) > 220;
                    runs += light && !inStroke;
                    inStroke = light;
                    *dark += qGray(c) < qGray(ground) - 40;
                }
                *strokes = qMax(*strokes, runs);
            }
        };
        int strokes = 0, plainDark = 0;
        look("default_t.png", &strokes, &plainDark);
        QVERIFY2(strokes >= 6, qPrintable(QString::number(strokes)));
        QCOMPARE(plainDark, 0);
        for (const char *name : {"outline_t.png", "shadow_t.png", "box_t.png"}) {
            int dark = 0;
            look(name, &strokes, &dark);
            QVERIFY2(strokes >= 5, qPrintable(name + QString(": ") + QString::number(strokes)));
            QVERIFY2(dark > 15, qPrintable(name + QString(": ") + QString::number(dark)));
        }
    }
};

QTEST_MAIN(TestTextItemPictures)
#include "tst_text_item_pictures.moc"
