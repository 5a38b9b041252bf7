// The installation folder as a whole: the layout step run afresh into two folders gives the same bytes, which
// are those of the build's folder; its listing is the list's files and what they name, nothing left over; no
// generated file is tracked by git; the install rules give the same layout under a prefix.

#include "InstallationList.h"
#include "tests/editor/XSession.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QProcess>
#include <QtTest>

namespace {

const QString kInstall = QStringLiteral(CB_INSTALL_DIR);
const QStringList kPrograms{QStringLiteral("Cutbench"), QStringLiteral("Recorder")};

QProcess *startLayout(const QString &folder)
{
    auto *p = new QProcess;
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QStringLiteral(CMAKE_PROGRAM),
             {"-DSOURCE=" CB_SOURCE_DIR, "-DSKINGEN=" SKINGEN, "-DCURSORGEN=" CURSORGEN, "-DLIBRARYGEN=" LIBRARYGEN,
              "-DTEXTEFFECTGEN=" TEXTEFFECTGEN, "-DTEXTSTYLEGEN=" TEXTSTYLEGEN, "-DFFMPEG=" FFMPEG_PROGRAM,
              "-DDST=" + folder, "-P", LAYOUT_SCRIPT});
    return p;
}

QByteArray digest(const QString &path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    return f.open(QIODevice::ReadOnly) && hash.addData(&f) ? hash.result() : QByteArray();
}

// Relative paths whose bytes differ between the two folders (both holding them).
QStringList differing(const QString &a, const QString &b, const QStringList &files)
{
    QStringList out;
    for (const QString &rel : files)
        if (digest(a + "/" + rel) != digest(b + "/" + rel) || digest(a + "/" + rel).isEmpty())
            out << rel;
    return out;
}

QString setDifference(const QStringList &a, const QStringList &b)
{
    QSet<QString> d(a.begin(), a.end());
    for (const QString &s : b)
        d.remove(s);
    QStringList sorted(d.begin(), d.end());
    sorted.sort();
    return sorted.join(QLatin1Char(' '));
}

} // namespace

class TestInstallFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Two fresh layouts side by side, as two clean builds would make them.
        QVERIFY(m_first.isValid() && m_second.isValid());
        m_a = m_first.path() + "/a";
        m_b = m_second.path() + "/b";
        std::unique_ptr<QProcess> one(startLayout(m_a)), two(startLayout(m_b));
        for (QProcess *p : {one.get(), two.get()}) {
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, p->readAll().constData());
        }
    }

    // The list's files and the files they name, no more and no fewer.
    void listingIsTheList()
    {
        QStringList expected;
        install::Checker checker(m_a);
        for (const install::Entry &entry : install::readList()) {
            if (entry.reader == QLatin1String("program"))
                continue; // the layout step makes no program
            const install::Result result = checker.check(entry);
            QVERIFY2(result.error.isEmpty(), qPrintable(entry.path + ": " + result.error));
            if (entry.reader != QLatin1String("skin"))
                expected << entry.path;
            expected << result.named;
        }
        const QStringList present = install::listing(m_a);
        QVERIFY2(setDifference(present, expected).isEmpty(), qPrintable("left over: " + setDifference(present, expected)));
        QVERIFY2(setDifference(expected, present).isEmpty(), qPrintable("missing: " + setDifference(expected, present)));
    }

    void secondRunGivesTheSameBytes()
    {
        const QStringList files = install::listing(m_a);
        QCOMPARE(install::listing(m_b), files);
        QCOMPARE(differing(m_a, m_b, files), QStringList());
    }

    // The build's folder is a fresh layout and the two programs: nothing a run or a test left behind.
    void buildFolderIsAFreshLayout()
    {
        const QStringList files = install::listing(m_a);
        QStringList withPrograms = files + kPrograms;
        withPrograms.sort();
        QCOMPARE(install::listing(kInstall), withPrograms);
        QCOMPARE(differing(m_a, kInstall, files), QStringList());
    }

    // Hand-written files are the ones under resources/; everything else the layout makes is generated and must
    // not be committed anywhere in resources/.
    void noGeneratedFileIsTracked()
    {
        QProcess git;
        git.start(QStringLiteral("git"), {"-C", CB_SOURCE_DIR, "ls-files", "resources"});
        if (!git.waitForFinished(20000) || git.exitCode() != 0)
            QSKIP("the sources are not a git checkout");
        const QStringList tracked = QString::fromUtf8(git.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QStringList generated;
        for (const QString &rel : install::listing(m_a)) {
            const QString source = QStringLiteral(CB_SOURCE_DIR "/resources/") + rel;
            if (!QFileInfo::exists(source))
                generated << rel;
            else if (digest(source) != digest(m_a + "/" + rel))
                QFAIL(qPrintable(rel + " differs from its source"));
        }
        QVERIFY(generated.size() > 500); // pictures, thumbnails, item files, sounds, fonts
        for (const QString &rel : generated)
            QVERIFY2(!tracked.contains("resources/" + rel), qPrintable(rel));
        // Nor anything that only a generator or a package makes, wherever it would be put.
        const QRegularExpression binary(QStringLiteral("\\.(png|jpg|bmp|ico|wav|mp3|ttf)$"));
        for (const QString &file : tracked)
            QVERIFY2(!binary.match(file).hasMatch(), qPrintable(file));
    }

    // cmake --install gives the build's folder under the prefix, with the engine's libraries and the suite's own in
    // lib/, and the programs find all of them there.
    void installRulesGiveTheSameLayout()
    {
        QTemporaryDir prefix;
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(CMAKE_PROGRAM), {"--install", CB_BINARY_DIR, "--prefix", prefix.path()});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
        const QStringList built = install::listing(kInstall);
        QStringList installed = install::listing(prefix.path());
        QStringList ours;
        for (const QString &file : installed)
            if (file.startsWith("lib/libcb_") && file.endsWith(".so"))
                ours << file;
        QVERIFY(ours.contains("lib/libcb_widgets.so"));
        QStringList expected = built + ours;
        expected << "lib/libtintvane.so" << "lib/libvidloom.so";
        expected.sort();
        QCOMPARE(installed, expected);
        QStringList data = built;
        for (const QString &program : kPrograms)
            data.removeAll(program);
        QCOMPARE(differing(kInstall, prefix.path(), data), QStringList());
        for (const QString &program : kPrograms) {
            QProcess ldd;
            // What the program links, not what the test's environment preloads (a sanitizer run's).
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove("LD_PRELOAD");
            ldd.setProcessEnvironment(env);
            ldd.start(QStringLiteral("ldd"), {prefix.path() + "/" + program});
            QVERIFY(ldd.waitForFinished(20000));
            const QString out = QString::fromUtf8(ldd.readAllStandardOutput());
            QVERIFY2(!out.contains("not found"), qPrintable(out));
            QVERIFY2(out.contains(prefix.path() + "/lib/libvidloom.so"), qPrintable(out));
            QVERIFY2(out.contains(prefix.path() + "/lib/libcb_widgets.so"), qPrintable(out));
            // None of the suite's libraries is taken from the build tree.
            QVERIFY2(!out.contains(CB_BINARY_DIR), qPrintable(out));
        }
    }

private:
    QTemporaryDir m_first, m_second;
    QString m_a, m_b;
};

int main(int argc, char **argv)
{
    QTemporaryDir home;
    usePrivateHome(home);
    QApplication app(argc, argv);
    TestInstallFolder test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_install_folder.moc"
