// Archiving a project with copies of its files, and restoring the package somewhere else.

#include "platform/system/ParserXML.h"
#include "project/QArchiveOperate.h"
#include "project/QMacroFileObject.h"

#include <QDir>
#include <QDomDocument>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Runs QArchiveOperate on small projects built in temporary folders and compares what it leaves on
// disk. Archiving copies each file a project refers to into a folder named after a digest of its
// path, beside the package, and rewrites the reference relative to the package; restoring turns
// such references back into absolute paths in a new project file. A run is started by archive() or
// restore(), which only say whether it began, and runToEnd then waits for its outcome: 1 is done,
// 2 stopped, 3 failed. The helper functions make the input files and read the packages back, and
// the tests cover naming, whole runs, stops, odd sources and refused packages.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders as well, since QFile::open makes none. It has to return void because
// QVERIFY leaves the function by a plain return; a failure is recorded for the running test, but
// control still comes back to the caller. The bytes reach the disk when the local QFile closes at
// the end.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// One pixel at (3, 5) differs from the fill, so the picture is not a single flat colour. PNG loses
// nothing, so an image saved, copied and loaded again can be compared with the one in memory.
QImage picture(QRgb colour, int width = 64)
{
    QImage image(width, 48, QImage::Format_RGB32);
    image.fill(colour);
    image.setPixel(3, 5, qRgb(1, 2, 3));
    return image;
}

// Runs to the end and gives the result and the progress values sent.
int runToEnd(QArchiveOperate &worker, QList<int> *progress = nullptr)
{
    QSignalSpy finished(&worker, &QArchiveOperate::emitFinish);
    QSignalSpy values(&worker, &QArchiveOperate::emitArchiveProgress);
    // -1 is none of the outcomes the tests expect, so a run that does not report within 60 seconds
    // fails the caller's comparison instead of hanging the test.
    if (!finished.wait(60000))
        return -1;
    // The finish signal is sent from within the run, so this second wait lets the run itself end.
    // Callers rely on it: they check isBusy() or start another run on the same object right
    // afterwards.
    worker.wait();
    if (progress)
        for (const QList<QVariant> &call : values)
            progress->append(call.at(0).toInt());
    return finished.at(0).at(0).toInt();
}

// Every reference of a document as "attribute=value[ArchivePath]".
QStringList referencesOf(const QString &path)
{
    QDomDocument document;
    // An unreadable package gives one telltale line; an empty list would look like a document that
    // has no references.
    if (!ParserXML::readXmlFile(path, document))
        return {"<unreadable>"};
    QStringList lines;
    // An element without ArchivePath shows empty brackets, so "[]" marks a reference that
    // archiving left alone, and "[1]" one that now names a copy.
    for (const ArchiveReference &reference : QArchiveOperate::collectReferences(document.documentElement()))
        lines << reference.attribute + '=' + reference.element.attribute(reference.attribute) + '['
                     + reference.element.attribute("ArchivePath") + ']';
    return lines;
}

} // namespace

// Tests that touch the disk each make their own QTemporaryDir, so they share no files and do not
// depend on the order they run in. A slot ending in _data supplies the rows for the slot of the
// same name, which then runs once per row.
class tst_Archive : public QObject
{
    Q_OBJECT

private slots:
    void naming()
    {
        // The digest is taken from the path as text, not from the file's contents, so the file
        // need not exist here. Two files of the same name in different folders therefore get
        // different folders in the package.
        const QString digest = QArchiveOperate::pathDigest("/media/one/a.png");
        QCOMPARE(digest, QString(QCryptographicHash::hash("/media/one/a.png", QCryptographicHash::Md5).toHex()));
        // A path stored with backslashes is the same file.
        QCOMPARE(QArchiveOperate::pathDigest("\\media\\one\\a.png"), digest);
        QCOMPARE(QArchiveOperate::relativeTarget("/media/one/a.png", false), digest + "/a.png");
        QCOMPARE(QArchiveOperate::relativeTarget("/media/one/a.png", true), "Thumbnail/" + digest + "/a.png");
        // A last part of ".." is no file name: digest + "/.." would be the package folder itself.
        // The empty answer means that there is no target to copy to, as for an empty path.
        QVERIFY(QArchiveOperate::relativeTarget("/media/one/..", false).isEmpty());
        QVERIFY(QArchiveOperate::relativeTarget("", false).isEmpty());
    }

    void referencesInTableOrder()
    {
        QDomDocument document;
        // The attribute on the root itself is not collected. Names such as image, path and
        // fileName count only on particular elements, so the three on "other" are left out, while
        // the empty image of splitScreenData is still listed. That leaves 3 + 2 + 2 + 2 + 2 + 1 +
        // 1 = 13 entries.
        QVERIFY(document.setContent(QByteArray(
            "<root resourcesPath='not the root'><a resourcesPath='1' thumbnail='2' alphaFile='3'/>"
            "<chunk m_mackFile='4' m_image='5'><resourceInfo m_resourcesPath='6' m_thumbnail='7'/></chunk>"
            "<splitScreenData mackFile='8' image=''/><imageSetting image='9' mask_image='10'/>"
            "<audioSetting path='11'/><element fileName='12'/><other image='x' fileName='y' path='z'/></root>")));
        QStringList seen;
        for (const ArchiveReference &reference : QArchiveOperate::collectReferences(document.documentElement()))
            seen << reference.attribute + (reference.thumbnail ? "*" : "");
        // The star marks the thumbnail kind. The two "image" entries in a row come from
        // splitScreenData and imageSetting.
        QCOMPARE(seen, (QStringList{"resourcesPath", "thumbnail*", "alphaFile", "m_mackFile", "m_image",
                                    "m_resourcesPath", "m_thumbnail*", "mackFile", "image", "image", "mask_image",
                                    "path", "fileName"}));
    }

    // A project with media from several folders (two called a.png), split-screen cells, a filter and a frame is
    // archived, the package folder moved and the old files removed, and the package restored elsewhere.
    void archiveMoveRestore()
    {
        QTemporaryDir root;
        const QString media1 = root.filePath("media/one"), media2 = root.filePath("media/two");
        // The two pictures called a.png differ in width as well as colour (64 and 80), so a mix-up
        // of their copies shows in the comparisons at the end.
        const QImage red = picture(qRgb(200, 0, 0)), blue = picture(qRgb(0, 0, 200), 80), mask = picture(qRgb(9, 9, 9));
        QDir().mkpath(media1);
        QDir().mkpath(media2);
        QVERIFY(red.save(media1 + "/a.png"));
        QVERIFY(blue.save(media2 + "/a.png"));
        QVERIFY(mask.save(media2 + "/mask.png"));
        QVERIFY(picture(qRgb(0, 90, 0)).save(media1 + "/filter.png"));
        QVERIFY(picture(qRgb(90, 90, 0)).save(media1 + "/frame.png"));
        writeBytes(media2 + "/sound.wav", QByteArray(30000, 'w'));
        const QString package = root.filePath("out/p.qvpkg");
        // The first reference is written with backslashes, as older versions stored them.
        QString a1 = media1 + "/a.png";
        a1.replace('/', '\\');
        // %1 is the backslash form of the first a.png, %2 the first media folder and %3 the
        // second. The text holds 14 references, of which only gone.png names a file that was never
        // made. The three-argument arg() below fills all places in one pass, so a percent sign
        // inside a path is not taken for a place.
        writeBytes(package, QString("<root AppVersion=\"4\"><Project><Library>"
                                    "<item resourcesPath=\"%1\" thumbnail=\"%2/a.png\"/></Library><TimelineFile>"
                                    "<Track><Block><MediaSource resourcesType=\"64\">"
                                    "<splitScreenData mackFile=\"%3/mask.png\" image=\"%3/a.png\">"
                                    "<chunk m_mackFile=\"%3/mask.png\" m_image=\"%2/a.png\"/>"
                                    "<resourceInfo m_resourcesPath=\"%3/a.png\" m_thumbnail=\"%3/a.png\"/>"
                                    "<imageSetting image=\"%3/a.png\" mask_image=\"%3/mask.png\"/>"
                                    "<audioSetting path=\"%3/sound.wav\"/></splitScreenData></MediaSource></Block>"
                                    "<Block><MediaSource resourcesType=\"8\"><element fileName=\"%2/filter.png\"/>"
                                    "</MediaSource></Block><Block><MediaSource resourcesType=\"16\">"
                                    "<element fileName=\"%2/frame.png\"/><element fileName=\"%2/gone.png\"/>"
                                    "</MediaSource></Block></Track></TimelineFile></Project></root>")
                                .arg(a1, media1, media2)
                                .toUtf8());

        QArchiveOperate worker;
        QVERIFY(worker.archive(package));
        QVERIFY(!worker.archive(package)); // one run at a time
        QList<int> progress;
        QCOMPARE(runToEnd(worker, &progress), 1);
        QCOMPARE(worker.result(), 1);
        QVERIFY(!worker.isBusy());
        QCOMPARE(progress.last(), 100000);
        // Progress may repeat a value but never falls, and it closes on 100000, the full scale.
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));

        // Both digests are computed from paths with forward slashes, so the next checks also show
        // that the reference stored with backslashes ended up in the same folder as the plain one.
        const QString d1 = QArchiveOperate::pathDigest(media1 + "/a.png"), d2 = QArchiveOperate::pathDigest(media2 + "/a.png");
        QVERIFY(d1 != d2);
        const QStringList archived = referencesOf(package);
        QCOMPARE(archived.first(), "resourcesPath=" + d1 + "/a.png[1]");
        QCOMPARE(archived.at(1), "thumbnail=Thumbnail/" + d1 + "/a.png[1]");
        // The missing file keeps its path.
        QCOMPARE(archived.last(), QString("fileName=%1/gone.png[]").arg(media1));
        // One copy per distinct file and kind: a.png twice (two folders) plus the thumbnail, mask, sound, filter, frame.
        QDir out(root.filePath("out"));
        QCOMPARE(out.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 6 + 1);
        // The library item and resourceInfo each name a thumbnail, one in either media folder.
        // They have the same digests as the full-size copies, and only the Thumbnail folder keeps
        // the two kinds apart.
        QCOMPARE(QDir(out.filePath("Thumbnail")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);

        // Moved elsewhere, the originals gone.
        QVERIFY(QDir().rename(root.filePath("out"), root.filePath("moved")));
        // With the originals deleted, a restored path that still pointed at them would fail the
        // isFile() check below.
        QVERIFY(QDir(root.filePath("media")).removeRecursively());
        const QString restored = root.filePath("restored/p.qvproj");
        QDir().mkpath(root.filePath("restored"));
        QArchiveOperate restorer;
        QVERIFY(restorer.restore(root.filePath("moved/p.qvpkg"), restored));
        QCOMPARE(runToEnd(restorer), 1);
        QCOMPARE(QMacroFileObject().readAppVersion(restored), 4);
        // Restored paths are built on the folder's real path, which differs from the temporary
        // path if that leads through a link. The closing slash keeps a sibling such as "moved2"
        // from passing as inside.
        const QString moved = QFileInfo(root.filePath("moved")).canonicalFilePath() + '/';
        QDomDocument document;
        QVERIFY(ParserXML::readXmlFile(restored, document));
        int inside = 0;
        for (const ArchiveReference &reference : QArchiveOperate::collectReferences(document.documentElement())) {
            const QString path = reference.element.attribute(reference.attribute);
            if (path.endsWith("gone.png"))
                continue;
            QVERIFY2(path.startsWith(moved) && QFileInfo(path).isFile(), qPrintable(path));
            QCOMPARE(reference.element.attribute("ArchivePath"), QString("0"));
            ++inside;
        }
        // Library item 2, splitScreenData 2, chunk 2, resourceInfo 2, imageSetting 2, audioSetting
        // 1, filter and frame 2: 13, with gone.png skipped. The count guards against a loop that
        // passes because it saw too few references.
        QCOMPARE(inside, 13);
        // The pictures are the ones the project used, each from its own folder.
        const QDomElement library = document.documentElement().firstChildElement("Project").firstChildElement("Library");
        QCOMPARE(QImage(library.firstChildElement().attribute("resourcesPath")), red);
        const QDomElement cell = document.elementsByTagName("imageSetting").at(0).toElement();
        QCOMPARE(QImage(cell.attribute("image")), blue);
        QCOMPARE(QImage(cell.attribute("mask_image")), mask);
    }

    void archiveWithoutCopies_data()
    {
        QTest::addColumn<QByteArray>("project");
        QTest::newRow("no reference") << QByteArray("<root><Project><Library/></Project></root>");
        // A path to a file that does not exist and an empty one: neither gives anything to copy,
        // and neither makes the run fail.
        QTest::newRow("all missing") << QByteArray("<root><a resourcesPath='/no/such/x.png'/><element fileName=''/></root>");
    }
    void archiveWithoutCopies()
    {
        QFETCH(QByteArray, project);
        QTemporaryDir root;
        writeBytes(root.filePath("p.qvpkg"), project);
        QArchiveOperate worker;
        QVERIFY(worker.archive(root.filePath("p.qvpkg")));
        QList<int> progress;
        QCOMPARE(runToEnd(worker, &progress), 1);
        QCOMPARE(progress, QList<int>{100000});
        // The package must not even be written again: QDom would turn the single quotes of the
        // second row into double ones, so equal bytes show that the file was left alone.
        QCOMPARE(fileBytes(root.filePath("p.qvpkg")), project);
        QCOMPARE(QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"p.qvpkg"});
    }

    void relativeReferencesStayAsTheyAre()
    {
        // Archiving an archived package again: its relative references name copies beside it, never a file of
        // the same name in the working folder.
        QTemporaryDir root, elsewhere;
        // This decoy has the very name the references use. A lookup relative to the working folder
        // would find it and copy it into the package.
        writeBytes(elsewhere.filePath("in/a.png"), "not the project's");
        const QByteArray project("<root><a resourcesPath='in/a.png'/><b thumbnail='in\\a.png'/></root>");
        writeBytes(root.filePath("p.qvpkg"), project);
        const QString working = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        QArchiveOperate worker;
        QVERIFY(worker.archive(root.filePath("p.qvpkg")));
        // The result is kept and compared only after the folder is changed back. The working
        // folder belongs to the whole process, and a failing QCOMPARE returns at once, which would
        // leave later tests in a deleted folder.
        const int result = runToEnd(worker);
        QVERIFY(QDir::setCurrent(working));
        QCOMPARE(result, 1);
        QCOMPARE(fileBytes(root.filePath("p.qvpkg")), project);
        QCOMPARE(QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"p.qvpkg"});
    }

    void sourceGrowingDuringTheCopy_data()
    {
        QTest::addColumn<bool>("stopInTail");
        QTest::newRow("copied whole") << false;
        QTest::newRow("a stop after the counted blocks still ends it") << true;
    }
    void sourceGrowingDuringTheCopy()
    {
        QFETCH(bool, stopInTail);
        QTemporaryDir root;
        const QString source = root.filePath("grows.bin"), target = root.filePath("copy/grows.bin");
        writeBytes(source, QByteArray(7000, 'a'));
        bool grown = false;
        const bool copied = QArchiveOperate::copyFileChunked(source, target, [&](qint64 length) {
            // Appends once only, at the first call: 7000 bytes become 27000 after the copy has
            // begun. Without the flag each call would add another 20000 and the source could keep
            // ahead of the copy.
            if (!grown) { // another program appends while we copy
                QFile file(source);
                grown = file.open(QIODevice::Append) && file.write(QByteArray(20000, 'b')) == 20000;
            }
            // Returning false asks for a stop. Here it happens only at a call with length 0, so
            // the second row passes only if copyFileChunked makes such a call and heeds its
            // answer.
            return !(stopInTail && length == 0);
        });
        QVERIFY(grown);
        QCOMPARE(copied, !stopInTail);
        if (stopInTail)
            QVERIFY(QDir(root.filePath("copy")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        else
            QCOMPARE(fileBytes(target), fileBytes(source));
    }

    void cancelMidCopyLeavesNoPartialFile()
    {
        QTemporaryDir root;
        const QString big = root.filePath("media/big.bin");
        writeBytes(big, QByteArray(8 * 1024 * 1024, 'b'));
        // Both elements name the same file, so a stop at the first progress leaves the whole
        // project text to be compared unchanged.
        const QByteArray project = QString("<root><a resourcesPath='%1'/><b resourcesPath='%1'/></root>").arg(big).toUtf8();
        writeBytes(root.filePath("pkg/p.qvpkg"), project);
        QArchiveOperate worker;
        // Stopped from a slot the worker calls directly, at its first progress.
        connect(&worker, &QArchiveOperate::emitArchiveProgress, &worker,
                [&worker](int value) {
                    // Leaves out the closing 100000, which a stopped run sends too.
                    if (value < 100000)
                        worker.stop();
                },
                Qt::DirectConnection);
        QVERIFY(worker.archive(root.filePath("pkg/p.qvpkg")));
        QList<int> progress;
        QCOMPARE(runToEnd(worker, &progress), 2);
        QCOMPARE(progress.last(), 100000);
        const QString digestFolder = root.filePath("pkg/" + QArchiveOperate::pathDigest(big));
        // The folder itself may remain. Hidden files are listed as well, so a temporary file under
        // a dotted name would also be found.
        QVERIFY(QDir(digestFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QCOMPARE(fileBytes(root.filePath("pkg/p.qvpkg")), project);
        // A later restore on the stopped object ends at once as cancelled.
        QVERIFY(worker.restore(root.filePath("pkg/p.qvpkg"), root.filePath("r.qvproj")));
        QCOMPARE(runToEnd(worker), 2);
        QVERIFY(!QFileInfo::exists(root.filePath("r.qvproj")));
    }

    // A sparse media file (a preallocated recording) is archived as a sparse copy: 32 MiB of holes must not become
    // 32 MiB of disk. Its bytes are the same.
    void sparseMediaStaysSparse()
    {
        QTemporaryDir root;
        const QString media = root.filePath("media/sparse.bin");
        // Written empty first only to create the media folder, which the QFile below would not do.
        writeBytes(media, QByteArray());
        {
            QFile file(media);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.write(QByteArray(10000, 'h')) == 10000);
            // Seeking past the end and writing there leaves a hole: data at 0 to 10000, a hole up
            // to 16 MiB, 7000 bytes, then a second hole made by resize() up to 32 MiB. No data
            // follows that last hole, so the copy's length must be set apart from writing its
            // data. The enclosing block closes the file before the worker reads it.
            QVERIFY(file.seek(16 * 1024 * 1024));
            QVERIFY(file.write(QByteArray(7000, 'm')) == 7000);
            QVERIFY(file.resize(32 * 1024 * 1024));
        }
        writeBytes(root.filePath("pkg/p.qvpkg"), QString("<root><a resourcesPath='%1'/></root>").arg(media).toUtf8());
        QArchiveOperate worker;
        QVERIFY(worker.archive(root.filePath("pkg/p.qvpkg")));
        QCOMPARE(runToEnd(worker), 1);
        const QString copy = root.filePath("pkg/" + QArchiveOperate::pathDigest(media) + "/sparse.bin");
        const auto blocks = [](const QString &path) {
            struct stat info;
            // st_blocks counts units of 512 bytes whatever the block size of the file system. The
            // -1 for a failed stat is why both checks below also ask for >= 0; it would otherwise
            // pass as a very small file.
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_blocks) * 512 : qint64(-1);
        };
        // Checks the premise first: if the file system stored the holes as real blocks, the
        // comparison with the copy would prove nothing.
        QVERIFY2(blocks(media) >= 0 && blocks(media) < 1024 * 1024, qPrintable(QString::number(blocks(media))));
        // 64 KiB of slack, because the copy's blocks need not be laid out exactly like those of
        // the source.
        QVERIFY2(blocks(copy) >= 0 && blocks(copy) <= blocks(media) + 64 * 1024,
                 qPrintable(QString("%1 bytes on disk for %2").arg(blocks(copy)).arg(blocks(media))));
        QCOMPARE(QFileInfo(copy).size(), qint64(32 * 1024 * 1024));
        QVERIFY(fileBytes(copy) == fileBytes(media));
    }

    // The work area stops a worker that is still busy when its progress dialog closes; the dialog closes on
    // emitComplete, which can arrive before the worker has cleared its busy flag.
    void stopAfterTheEndKeepsTheResult()
    {
        QTemporaryDir root;
        const QString media = root.filePath("media/clip.bin");
        writeBytes(media, QByteArray(300000, 'c'));
        writeBytes(root.filePath("pkg/p.qvpkg"), QString("<root><a resourcesPath='%1'/></root>").arg(media).toUtf8());
        QArchiveOperate worker;
        // The direct connection calls stop() inside the emission, while the run has not yet
        // returned. A queued call could come after the run and miss that moment.
        connect(&worker, &QArchiveOperate::emitComplete, &worker, [&worker] { worker.stop(); }, Qt::DirectConnection);
        QVERIFY(worker.archive(root.filePath("pkg/p.qvpkg")));
        QCOMPARE(runToEnd(worker), 1);
        QCOMPARE(worker.result(), 1);
        const QString digest = QArchiveOperate::pathDigest(media);
        QCOMPARE(fileBytes(root.filePath("pkg/" + digest + "/clip.bin")), fileBytes(media));
        QCOMPARE(referencesOf(root.filePath("pkg/p.qvpkg")), QStringList{"resourcesPath=" + digest + "/clip.bin[1]"});
    }

    // Restore's rewriting of one stored reference in a package folder holding in/a.png, with a file outside it.
    void restoreRewriting_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected"); // "@" is the package folder's real path
        QTest::newRow("relative, present") << "in/a.png" << "@/in/a.png";
        QTest::newRow("backslashes") << "in\\a.png" << "@/in/a.png";
        QTest::newRow("relative, missing: kept") << "in/b.png" << "in/b.png";
        // The file does exist, one level above the package. A path leading out is emptied, unlike
        // a missing one inside, which is kept.
        QTest::newRow("climbs out with ..") << "../outside.png" << "";
        QTest::newRow("climbs out and back in") << "in/../in/a.png" << "@/in/a.png";
        QTest::newRow("deep climb, backslashes") << "in\\..\\..\\..\\..\\etc\\passwd" << "";
        // As text this path stays inside the package; only following the link shows that it ends
        // outside.
        QTest::newRow("through a link out") << "link/outside.png" << "";
        QTest::newRow("absolute elsewhere: kept") << "/etc/passwd" << "/etc/passwd";
    }
    void restoreRewriting()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const QString package = root.filePath("pkg");
        writeBytes(package + "/in/a.png", "a");
        writeBytes(root.filePath("outside.png"), "secret");
        // The link points at the parent of the package folder, so link/outside.png reaches the
        // file written just above.
        QVERIFY(QFile::link(root.path(), package + "/link"));
        QDomDocument document;
        QDomElement top = document.createElement("root");
        QDomElement item = document.createElement("item");
        item.setAttribute("resourcesPath", stored);
        top.appendChild(item);
        document.appendChild(top);
        // Rewrites the document in place. A QDomElement is a handle to a shared node, so item
        // shows the new value without being looked up again.
        QArchiveOperate::restoreReferences(document, package);
        expected.replace('@', QFileInfo(package).canonicalFilePath());
        QCOMPARE(item.attribute("resourcesPath"), expected);
    }

    void failedRestoreKeepsDestination_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::newRow("not XML") << QByteArray("<root><item");
        QTest::newRow("no root") << QByteArray("<?xml version='1.0'?>");
        // Well-formed XML, yet refused for its document type declaration, with the same result as
        // broken text.
        QTest::newRow("document type") << QByteArray("<!DOCTYPE r [<!ENTITY e 'x'>]><root a='&e;'/>");
    }
    void failedRestoreKeepsDestination()
    {
        QFETCH(QByteArray, package);
        QTemporaryDir root;
        writeBytes(root.filePath("p.qvpkg"), package);
        writeBytes(root.filePath("mine.qvproj"), "<root AppVersion=\"4\"/>");
        QArchiveOperate worker;
        // A missing package is turned down before any run begins, so the same worker is free for
        // the next call. Unreadable contents are found only during the run and come back as result
        // 3.
        QVERIFY(!worker.restore(root.filePath("missing.qvpkg"), root.filePath("mine.qvproj")));
        QVERIFY(worker.restore(root.filePath("p.qvpkg"), root.filePath("mine.qvproj")));
        QCOMPARE(runToEnd(worker), 3);
        QCOMPARE(fileBytes(root.filePath("mine.qvproj")), QByteArray("<root AppVersion=\"4\"/>"));
        // Just the package and the old project: a failed restore leaves no temporary file, hidden
        // or not.
        QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
};

// A QCoreApplication is enough: it gives QSignalSpy::wait its event loop, and QImage needs no GUI
// application.
QTEST_GUILESS_MAIN(tst_Archive)
#include "tst_archive.moc"
