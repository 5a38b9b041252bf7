// Every file of the installation list loads through the reader the programs use and holds its minimum; a copy of
// the folder with one file broken fails that file's row; preset folders list in the order they are meant to.

#include "InstallationList.h"
#include "tests/editor/XSession.h"

#include <QApplication>
#include <QtTest>

#include <unistd.h>

using install::Checker;
using install::Entry;

namespace {

// Tests the installation folder of the build against the list from install::readList(), with
// install::Checker judging one entry at a time. Intact entries are checked in place, while a
// deliberate change is made only in a temporary FolderCopy. The copy shares its file data with the
// real folder, so changing it depends on unlinking first. A broken row goes through a fixed order:
// the copy passes, one file is changed, the copy fails, the real folder still passes.
const QString kInstall = QStringLiteral(CB_INSTALL_DIR);

// A path that is not in the list gives a default Entry instead of an error, so a caller with a
// hand-written path has to compare the returned path with the one it asked for, as
// aBrokenFileFailsItsRow does.
Entry entryFor(const QString &path)
{
    for (const Entry &entry : install::readList())
        if (entry.path == path)
            return entry;
    return Entry();
}

// The installation folder as hard links in a folder of the build tree; a file is broken by replacing its link,
// never by writing through it.
class FolderCopy
{
public:
    // The copy lies in the build tree because a hard link cannot cross file systems. Where linking
    // fails, the file is copied instead, which costs time and space but gives the same content.
    FolderCopy() : m_dir(QStringLiteral(CB_BINARY_DIR "/tests/install/copy-XXXXXX"))
    {
        for (const QString &rel : install::listing(kInstall)) {
            const QString to = path(rel);
            // link() creates no directories, so the parent folder has to exist first.
            QDir().mkpath(QFileInfo(to).path());
            if (::link(QFile::encodeName(kInstall + "/" + rel).constData(), QFile::encodeName(to).constData()) != 0)
                QFile::copy(kInstall + "/" + rel, to);
        }
    }
    QString folder() const { return m_dir.path(); }
    QString path(const QString &rel) const { return m_dir.filePath(rel); }
    // A file that cannot be opened reads as empty, which the caller then notices because the text
    // it looks for is not found.
    QByteArray read(const QString &rel) const
    {
        QFile f(path(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void replace(const QString &rel, const QByteArray &bytes) const
    {
        // Removing the name first detaches the copy from the shared data. Opening the existing
        // link with WriteOnly would truncate the file of the real installation folder as well.
        QFile::remove(path(rel));
        QFile f(path(rel));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

private:
    // Deletes the copy on destruction. That removes only the links, and the originals keep their
    // data under their own names.
    QTemporaryDir m_dir;
};

// Drops each line holding the marker and keeps the others, including a final newline, which split
// turns into an empty last element. The marker must not be empty, as every line contains an empty
// string.
QByteArray withoutLine(const QByteArray &bytes, const QByteArray &marker)
{
    QList<QByteArray> lines = bytes.split('\n');
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(marker))
            lines.removeAt(i--);
    return lines.join('\n');
}

} // namespace

class TestInstallFiles : public QObject
{
    Q_OBJECT

private slots:
    // An empty list would give the loading test no rows and so nothing to fail on. A failure here
    // stops the other tests from running.
    void initTestCase() { QVERIFY2(!install::readList().isEmpty(), qPrintable(install::listFile())); }

    void everyFileLoadsWithItsMinimum_data()
    {
        QTest::addColumn<QString>("path");
        for (const Entry &entry : install::readList())
            QTest::newRow(qPrintable(entry.path)) << entry.path;
    }

    void everyFileLoadsWithItsMinimum()
    {
        QFETCH(QString, path);
        const install::Result result = m_checker.check(entryFor(path));
        QVERIFY2(result.error.isEmpty(), qPrintable(path + ": " + result.error));
    }

    // Each fault a shipped file could carry fails the row of that file.
    void aBrokenFileFailsItsRow_data()
    {
        // The entry whose check must fail. It differs from the changed file where an entry answers
        // for files it names: removing thumbnail.png has to fail the row of the style's
        // config.xml.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("from"); // replaced in the file; empty: the file is removed
        QTest::addColumn<QByteArray>("to");   // the replacement; "-line": the lines holding from are dropped

        QTest::newRow("shortcut table missing")
            << "keyboard/shortcutDefault.xml" << "keyboard/shortcutDefault.xml" << QByteArray() << QByteArray();
        QTest::newRow("old shortcut table without command 14")
            << "keyboard/shortcutOld.xml" << "keyboard/shortcutOld.xml" << QByteArray("id=\"14\"") << QByteArray("-line");
        QTest::newRow("two commands on one key")
            << "keyboard/shortcutDefault.xml" << "keyboard/shortcutDefault.xml" << QByteArray("67108864*79")
            << QByteArray("67108864*78");
        QTest::newRow("language list without English")
            << "Language/Language.xml" << "Language/Language.xml" << QByteArray("\"English\"") << QByteArray("\"Englisch\"");
        QTest::newRow("catalogue without the audio default")
            << "profile/profiles_win.plist" << "profile/profiles_win.plist"
            << QByteArray("<key>id</key>\n\t\t\t\t<string>5000</string>")
            << QByteArray("<key>id</key>\n\t\t\t\t<string>5999</string>");
        QTest::newRow("recorder catalogue cut short")
            << "recorder_res/profile/profiles_win.plist" << "recorder_res/profile/profiles_win.plist"
            << QByteArray("</plist>") << QByteArray("<dict>");
        QTest::newRow("recorder catalogue with seven tabs")
            << "recorder_res/profile/profiles_win.plist" << "recorder_res/profile/profiles_win.plist"
            << QByteArray("<string>Devices</string>\n")
            << QByteArray("<string>Devices</string>\n<string>Phones</string>\n<string>Tablets</string>\n");
        QTest::newRow("recorder tab name wider than its tab")
            << "recorder_res/profile/profiles_win.plist" << "recorder_res/profile/profiles_win.plist"
            << QByteArray("<string>Devices</string>\n") << QByteArray("<string>Devices for the living room</string>\n");
        QTest::newRow("recorder events without 16")
            << "recorder_res/GAConfigure.dat" << "recorder_res/GAConfigure.dat" << QByteArray("id=\"16\"") << QByteArray("-line");
        QTest::newRow("editor events not XML")
            << "GAConfigure.dat" << "GAConfigure.dat" << QByteArray("</ROOTITEM>") << QByteArray("<ROOTITEM>");
        QTest::newRow("default preset not flat")
            << "AudioEffects/00_Default/config.xml" << "AudioEffects/00_Default/config.xml"
            << QByteArray("<Rate") << QByteArray("<EQ><Point hz=\"1000\" db=\"3\"/></EQ><Rate");
        QTest::newRow("Custom with a raised band")
            << "AudioEffects/07_Custom/config.xml" << "AudioEffects/07_Custom/config.xml"
            << QByteArray("hz=\"60\" db=\"0\"") << QByteArray("hz=\"60\" db=\"2\"");
        QTest::newRow("Custom with nine bands")
            << "AudioEffects/07_Custom/config.xml" << "AudioEffects/07_Custom/config.xml"
            << QByteArray("hz=\"16000\"") << QByteArray("-line");
        QTest::newRow("text style without its thumbnail")
            << "TextStyles/06_Fire/config.xml" << "TextStyles/06_Fire/thumbnail.png" << QByteArray() << QByteArray();
        QTest::newRow("game list not XML")
            << "recorder_res/GameAccepted.xml" << "recorder_res/GameAccepted.xml" << QByteArray("/>") << QByteArray(">");
        QTest::newRow("library category kind dropped")
            << "library/template_module_config.xml" << "library/template_module_config.xml"
            << QByteArray("<TemplateType>Regional</TemplateType>") << QByteArray("<TemplateType>Motion</TemplateType>");
        QTest::newRow("library category icon missing")
            << "library/template_module_config.xml" << "image/library/transition.png" << QByteArray() << QByteArray();
        QTest::newRow("library picture missing")
            << "library/Element/config.xml" << "library/Element/star.png" << QByteArray() << QByteArray();
        QTest::newRow("library sound missing")
            << "library/Audio/config.xml" << "library/Audio/beep.wav" << QByteArray() << QByteArray();
        QTest::newRow("transition alpha map missing")
            << "library/Transition/config.xml" << "library/Transition/heart_alpha.png" << QByteArray() << QByteArray();
        // The length is given because QByteArray("\0") would be empty, and an empty from means
        // removing the file.
        QTest::newRow("font not a font")
            << "TDefault.dat" << "TDefault.dat" << QByteArray("\0", 1) << QByteArray("x");
        // The replacement has the same length, so all other bytes stay in place and only the name
        // of the PNG chunks holding the pixels is lost.
        QTest::newRow("cursor picture cut")
            << "recorder_res/Cursor/Click/3.png" << "recorder_res/Cursor/Click/3.png" << QByteArray("IDAT")
            << QByteArray("IDAx");
        QTest::newRow("skin image missing") << "skin" << "image/btn_close.png" << QByteArray() << QByteArray();
    }

    void aBrokenFileFailsItsRow()
    {
        QFETCH(QString, row);
        QFETCH(QString, file);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        const Entry entry = entryFor(row);
        // Catches a row name that is no longer in the list, for which entryFor returns a default
        // Entry.
        QCOMPARE(entry.path, row);
        FolderCopy copy;
        // Shows that the copy passes before the change, so the later failure comes from that one
        // change.
        QVERIFY2(Checker(copy.folder()).check(entry).error.isEmpty(), "the unbroken copy fails");
        if (from.isEmpty()) {
            QVERIFY(QFile::remove(copy.path(file)));
        } else {
            const QByteArray bytes = copy.read(file);
            // If the text were absent, the replacement would change nothing and the row would test
            // an unbroken file.
            QVERIFY2(bytes.contains(from), from.constData());
            // QByteArray::replace works in place and changes every occurrence, hence the temporary
            // copy of the const bytes.
            copy.replace(file, to == "-line" ? withoutLine(bytes, from) : QByteArray(bytes).replace(from, to));
        }
        // A new Checker keeps anything the first one may hold out of this result.
        const install::Result result = Checker(copy.folder()).check(entry);
        QVERIFY2(!result.error.isEmpty(), "the broken file passed");
        qInfo("%s: %s", qPrintable(row), qPrintable(result.error));
        // The installation folder itself is untouched.
        QVERIFY(m_checker.check(entry).error.isEmpty());
    }

    // Linux lists a folder unsorted; preset folders are named so that name order is the order meant: the flat
    // audio default first, the text styles by their sort ids.
    void presetFoldersInNameOrder()
    {
        QStringList effects = QDir(kInstall + "/AudioEffects").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        // Also protects first() below, which must not be called on an empty list.
        QVERIFY(effects.size() >= 2);
        QCOMPARE(effects.first(), QStringLiteral("00_Default"));

        const QStringList styles = QDir(kInstall + "/TextStyles").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QList<int> sortIds;
        for (const QString &style : styles) {
            std::unique_ptr<QTextStyleChunk> chunk(readTextStyle(kInstall + "/TextStyles/" + style + "/config.xml"));
            // Leaves the test on a null chunk before sortId() is called on it.
            QVERIFY(chunk);
            sortIds << chunk->sortId().toInt();
        }
        QList<int> sorted = sortIds;
        std::sort(sorted.begin(), sorted.end());
        // Ids read in folder order as 1, 3, 2 would sort to 1, 2, 3 and fail here, while equal
        // neighbouring ids pass.
        QCOMPARE(sortIds, sorted);
    }

private:
    Checker m_checker{kInstall};
};

int main(int argc, char **argv)
{
    // Declared before the application so that it is destroyed after it, and set as home before
    // QApplication starts and can look there.
    QTemporaryDir home;
    usePrivateHome(home);
    QApplication app(argc, argv);
    TestInstallFiles test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_install_files.moc"
