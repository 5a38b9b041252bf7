// The skin images in the installation folder: every path the programs' sources name exists with the geometry of
// the manifest, sizes fit what their callers fix, the states of a strip read as states, texts stay legible on
// their faces, and the generator gives the same bytes on every run.
#include "tools/skingen/SkinManifest.h"

#include <QDirIterator>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// Checks the installed skin pictures against the manifest, against the sizes and text colours
// their callers use, and against a fresh run of the generator. initTestCase() fills the entry list
// and the palettes from the source tree, and the tests only read them, so they do not depend on
// each other's order. A test looks up an entry by tree and path or walks the list, decodes the
// installed file and measures its pixels. Tones and contrasts are taken after laying a pixel on
// the window colour of its tree.
const QString kInstall = QStringLiteral(CB_INSTALL_DIR);

// Source-over blending of a straight-alpha pixel on an opaque colour. Adding 0.5 turns the
// truncating int() into rounding: red 255 at alpha 128 over red 36 is 128 + 36 x 127 / 255 =
// 145.9, which gives 146.
QColor over(QRgb px, const QColor &bg)
{
    const double a = qAlpha(px) / 255.0;
    return QColor(int(qRed(px) * a + bg.red() * (1 - a) + 0.5), int(qGreen(px) * a + bg.green() * (1 - a) + 0.5),
                  int(qBlue(px) * a + bg.blue() * (1 - a) + 0.5));
}

// Mean luminance and luminance range of one frame laid on the window colour.
struct FrameTone {
    double mean = 0, range = 0;
};

// An empty frame leaves n at 0 and makes the mean NaN, for which both < and > are false. A strip
// that did not load therefore fails the first tone check in stripFramesReadAsStates().
FrameTone tone(const QImage &img, const QRect &frame, const QColor &window)
{
    double sum = 0, lo = 1, hi = 0;
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=
    // here.
    for (int y = frame.top(); y <= frame.bottom(); ++y)
        for (int x = frame.left(); x <= frame.right(); ++x) {
            const double l = relativeLuminance(over(img.pixel(x, y), window));
            sum += l;
            lo = std::min(lo, l);
            hi = std::max(hi, l);
            ++n;
        }
    return {sum / n, hi - lo};
}

} // namespace

class TestSkinImages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyManifestImageIsInstalledWithItsGeometry();
    void everySkinPathInTheSourcesIsInstalled();
    void sizesFitWhatTheCallersFix_data();
    void sizesFitWhatTheCallersFix();
    void ninePartImagesHoldThreeCorners();
    void stripFramesReadAsStates();
    void textsAreLegibleOnTheirFaces_data();
    void textsAreLegibleOnTheirFaces();
    void checkerboardTilesWithoutSeams();
    void iconsLeaveTheirButtonTextClear_data();
    void iconsLeaveTheirButtonTextClear();
    void twoRunsGiveIdenticalFiles();

private:
    const SkinEntry *find(const QString &tree, const QString &path) const;
    QImage load(const SkinEntry &e) const;

    // find() hands out pointers into this vector, so nothing may add or remove entries after
    // initTestCase().
    QVector<SkinEntry> m_entries;
    QHash<QString, SkinPalette> m_palettes;
};

// If a check fails here, QtTest runs none of the tests, so they can count on both containers being
// loaded.
void TestSkinImages::initTestCase()
{
    QString error;
    QVERIFY2(readSkinManifest(QStringLiteral(CB_SOURCE_DIR "/resources/skin/manifest.txt"), &m_entries, &error),
             qPrintable(error));
    QVERIFY2(readSkinStyle(QStringLiteral(CB_SOURCE_DIR "/resources/skin/style.json"), &m_palettes, &error),
             qPrintable(error));
    // Several tests loop over the entries and would pass on an empty list; the lower bound makes a
    // manifest that was barely read fail here.
    QVERIFY(m_entries.size() > 300);
}

// The tree is part of the key because both trees can hold the same path, as with
// image/common/bg_1.png. An unknown pair gives null, which each caller checks before use.
const SkinEntry *TestSkinImages::find(const QString &tree, const QString &path) const
{
    for (const SkinEntry &e : m_entries)
        if (e.tree == tree && e.path == path)
            return &e;
    return nullptr;
}

QImage TestSkinImages::load(const SkinEntry &e) const
{
    // One pixel format lets the tests read alpha and compare pixels alike for opaque and
    // translucent files. An unreadable file gives a null image of size 0 x 0, which the source
    // scan reports as missing.
    return QImage(kInstall + QLatin1Char('/') + e.installPath()).convertToFormat(QImage::Format_ARGB32);
}

void TestSkinImages::everyManifestImageIsInstalledWithItsGeometry()
{
    QSet<QString> seen;
    for (const SkinEntry &e : m_entries) {
        QVERIFY2(!seen.contains(e.installPath()), qPrintable("listed twice: " + e.installPath()));
        seen.insert(e.installPath());
        QImageReader reader(kInstall + QLatin1Char('/') + e.installPath());
        // format() goes by content as well as by name, so a PNG saved with an .ico ending fails
        // here. A missing file has an empty format and fails here too, before the null check.
        QCOMPARE(reader.format(), QByteArray(e.kind == QLatin1String("ico") ? "ico" : "png"));
        const QImage img = reader.read();
        QVERIFY2(!img.isNull(), qPrintable(e.installPath()));
        QCOMPARE(img.size(), e.imageSize());
        // Nothing is left blank: even a pictogram still to come shows its frame.
        bool drawn = false;
        // Testing drawn in both loop conditions ends the scan at the first pixel with any alpha.
        for (int y = 0; y < img.height() && !drawn; ++y)
            for (int x = 0; x < img.width() && !drawn; ++x)
                drawn = qAlpha(img.pixel(x, y)) > 0;
        QVERIFY2(drawn, qPrintable("empty image " + e.installPath()));
    }
}

void TestSkinImages::everySkinPathInTheSourcesIsInstalled()
{
    // String literals naming a skin file; the tree follows the folder of the source.
    static const QRegularExpression literal(
        QStringLiteral("\"/?((?:image|pic|VEditSource)/[A-Za-z0-9_./-]+\\.(?:png|ico))\""));
    const QStringList roots = {"widgets", "editor", "workarea", "timeline", "player", "library", "project", "export",
                               "attributes", "effects", "splitscreen", "online", "engine", "recorder"};
    int found = 0;
    QStringList missing;
    for (const QString &root : roots) {
        QDirIterator it(QStringLiteral(CB_SOURCE_DIR "/") + root, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            // Files in widgets are looked up in both trees, so a path named there needs an entry
            // in each. The recorder folder uses its own tree, the other folders the editor's.
            const QStringList trees = root == QLatin1String("widgets") ? QStringList{"editor", "recorder"}
                                    : root == QLatin1String("recorder") ? QStringList{"recorder"} : QStringList{"editor"};
            auto m = literal.globalMatch(text);
            while (m.hasNext()) {
                // Group 1 leaves out the quotes and a leading slash, so "/image/common/bg_1.png"
                // becomes image/common/bg_1.png, the form the manifest uses. The pattern needs the
                // whole path in one literal; a path joined at run time is not matched.
                const QString path = m.next().captured(1);
                for (const QString &tree : trees) {
                    ++found;
                    const SkinEntry *e = find(tree, path);
                    // Failures are gathered instead of stopping at the first, so one run lists
                    // them all. mid() drops the source folder and its slash from the file name.
                    if (!e || load(*e).size() != e->imageSize())
                        missing << tree + ": " + path + " (" + file.mid(int(strlen(CB_SOURCE_DIR)) + 1) + ")";
                }
            }
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
    qInfo("%d skin paths named in the sources", found);
}

void TestSkinImages::sizesFitWhatTheCallersFix_data()
{
    // What the callers fix: a button's frame, a window's size, or a container an image must fit in.
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("expected"); // one frame (strips, two-frame pictures) or the whole image
    QTest::addColumn<bool>("exact");     // else the image must fit inside
    auto row = [](const char *tag, const char *tree, const char *path, QSize s, bool exact) {
        QTest::newRow(tag) << QString(tree) << QString(path) << s << exact;
    };
    row("recorder main window", "recorder", "image/background.png", {900, 251}, true);
    row("recording bar", "recorder", "image/record_tool_dlg/backgroud_recording.png", {600, 44}, true);
    row("name tip", "recorder", "image/common/rect.png", {280, 30}, true);
    row("settings tab", "recorder", "image/SettingDlg/btn_scrolltab.png", {164, 40}, true);
    row("settings reset", "recorder", "image/SettingDlg/btn_reset.png", {60, 22}, true);
    row("editor reset", "editor", "image/Editor/btn_reset.png", {20, 20}, true);
    row("chroma key check", "editor", "image/Editor/check.png", {15, 15}, true);
    row("window thumbnail", "recorder", "image/WindowListWgt/DefaultThumb.png", {142, 82}, true);
    row("feedback window", "editor", "image/Feedback/bg.png", {514, 546}, true);
    row("menu check", "editor", "image/common/menu_check.png", {14, 14}, false);
    row("menu arrow rect", "recorder", "image/common/btn_arrow.png", {10, 6}, false);
    row("volume pop-up handle", "editor", "image/PlayerImage/slider_btn.png", {20, 80}, false);
    row("volume pop-up groove", "editor", "image/PlayerImage/slider_bottom.png", {20, 80}, false);
    row("search field icon", "editor", "image/common/search_ico.png", {26, 26}, false);
    row("spin arrow in 22 px", "recorder", "image/common/spinbox_arrow_up.png", {22, 7}, false);
    // The watermark preview draws the whole checkerboard once into its 530 x 309 picture.
    row("watermark checkerboard", "recorder", "image/WatermarkDlg/bg_transparent.png", {530, 309}, true);
    row("mode icon at (8, 7) in a 28 px entry", "recorder", "image/icon_video.png", {14, 14}, true);
    // The recorder's check boxes and radios draw the whole picture as the box; the preferences' mouse preview
    // is 100 x 100 and scales its background to that.
    row("recorder check box", "recorder", "image/common/btn_check_on.png", {14, 14}, true);
    row("recorder radio", "recorder", "image/common/Edit_selections_yes.png", {14, 14}, true);
    row("mouse preview", "recorder", "image/SettingDlg/bg_mouse.png", {100, 100}, true);
    row("conflict mark beside a 24 px key edit", "recorder", "image/conflicting.png", {24, 24}, false);
    // The library's type filter is a 130 px drop-down face with its text on it, drawn unscaled.
    row("library type filter", "editor", "image/library/btn_datastyle.png", {130, 24}, true);
    // The expected size is read from the installed picture instead of written as numbers, so the
    // splash has to follow its frame when that changes.
    row("splash same as its frame", "editor", "image/loader/bg_load.png",
        QImage(kInstall + "/image/common/bg_2.png").size(), true);
}

void TestSkinImages::sizesFitWhatTheCallersFix()
{
    QFETCH(QString, tree);
    QFETCH(QString, path);
    QFETCH(QSize, expected);
    QFETCH(bool, exact);
    const SkinEntry *e = find(tree, path);
    QVERIFY2(e, qPrintable(path));
    const QImage img = load(*e);
    // The division below drops a remainder, so this comes first: four frames in 240 px measure 60
    // each, but 242 px would also give 60 and hide two extra columns.
    QCOMPARE(img.width() % e->frameCount(), 0);
    const QSize frame(img.width() / e->frameCount(), img.height());
    if (exact)
        QCOMPARE(frame, expected);
    else
        QVERIFY2(frame.width() <= expected.width() && frame.height() <= expected.height(),
                 qPrintable(QString("%1x%2").arg(frame.width()).arg(frame.height())));
}

void TestSkinImages::ninePartImagesHoldThreeCorners()
{
    // Corners the callers set (largest per image); the frames must hold three of them along each side so that the
    // stretched edges and centre are plain, and the title band must lie inside the top corners.
    const QHash<QString, QSize> callerCorners = {
        {"editor|pic/bg_msg.png", {58, 58}},          {"recorder|pic/bg_msg.png", {58, 58}},
        {"editor|image/common/bg_1.png", {65, 65}},   {"editor|image/common/bg_2.png", {80, 80}},
        {"editor|image/PlayerImage/play_dlg.png", {50, 55}}, {"recorder|image/background.png", {38, 38}},
        {"recorder|image/common/bg_1.png", {80, 80}}, {"recorder|image/common/bg_4.png", {50, 60}},
        {"recorder|image/common/bg_5.png", {50, 60}}, {"recorder|image/history_dlg/bg_history.png", {50, 50}},
    };
    int checked = 0;
    for (const SkinEntry &e : m_entries) {
        if (e.kind != QLatin1String("frame"))
            continue;
        const QImage img = load(e);
        // Images without a caller's corner get a third of their size, rounded down: 100 px gives
        // 33, and 3 x 33 = 99 still fits. For them only a larger corner in the manifest can fail
        // the size check.
        QSize corner = callerCorners.value(e.tree + '|' + e.path, QSize(img.width() / 3, img.height() / 3));
        // expandedTo() takes the larger value per side: a caller's 50 x 55 with a manifest corner
        // of 52 becomes 52 x 55.
        if (e.options.contains("corner"))
            corner = corner.expandedTo(QSize(e.intOption("corner", 0), e.intOption("corner", 0)));
        QVERIFY2(img.width() >= 3 * corner.width() && img.height() >= 3 * corner.height(), qPrintable(e.path));
        // Nine-part drawing keeps the height of the top corners, so a band within them is not
        // stretched vertically. An entry without a band counts as 0 and passes.
        QVERIFY2(e.intOption("band", 0) <= corner.height(), qPrintable(e.path));
        // The middle row and column are uniform, so stretching them shows no seam.
        const int cy = img.height() / 2, cx = img.width() / 2;
        for (int x = corner.width(); x < img.width() - corner.width(); ++x)
            QVERIFY2(img.pixel(x, cy) == img.pixel(cx, cy), qPrintable(e.path));
        ++checked;
    }
    // Without this, a change to the kind names would leave the loop with nothing to check and the
    // test would still pass.
    QVERIFY(checked >= 10);
    for (const SkinEntry &e : m_entries)
        if (e.kind == QLatin1String("check2"))
            QCOMPARE(load(e).width() % 2, 0);
}

// Frames lie left to right as normal, hover, pressed and disabled, and each of the last three is
// judged against the normal one. The comparisons are strict, so a frame that merely repeats the
// normal one fails.
void TestSkinImages::stripFramesReadAsStates()
{
    int checked = 0;
    for (const SkinEntry &e : m_entries) {
        if (e.kind != QLatin1String("strip4"))
            continue;
        const QImage img = load(e);
        QCOMPARE(img.width() % 4, 0);
        const int w = img.width() / 4;
        const QColor window = m_palettes.value(e.tree).color("window");
        FrameTone t[4];
        for (int i = 0; i < 4; ++i)
            t[i] = tone(img, QRect(i * w, 0, w, img.height()), window);
        const QString where = e.tree + ": " + e.path;
        QVERIFY2(t[1].mean > t[0].mean, qPrintable("hover not lighter: " + where));
        QVERIFY2(t[2].mean < t[0].mean, qPrintable("pressed not darker: " + where));
        // Disabled is judged by range because a faded frame may be lighter or darker overall. A
        // mark of luminance 0.80 on a face of 0.02 has range 0.78; faded to 0.30 it has 0.28 and
        // passes.
        QVERIFY2(t[3].range < t[0].range, qPrintable("disabled not lower in contrast: " + where));
        ++checked;
    }
    QVERIFY(checked > 200);
}

void TestSkinImages::textsAreLegibleOnTheirFaces_data()
{
    // Text colours the skin functions give the buttons that wear these strips (disabled texts excepted).
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("text");
    const QColor e240(240, 240, 240), white(255, 255, 255);
    // The position in the list is the frame number, so colours must come in the order normal,
    // hover, pressed. Three colours give states 0 to 2, and frame 3, disabled, gets no row.
    auto states = [](const char *tag, const char *tree, const char *path, QList<QColor> colours) {
        for (int s = 0; s < colours.size(); ++s)
            QTest::newRow(qPrintable(QString("%1 %2").arg(tag).arg(s))) << QString(tree) << QString(path) << s << colours[s];
    };
    states("editor common", "editor", "image/common/btn_common.png", {e240, white, QColor(145, 138, 151)});
    states("editor common1", "editor", "image/common/btn_common1.png", {e240, white, QColor(145, 138, 151)});
    states("editor common3", "editor", "image/common/btn_common3.png", {e240, white, QColor(145, 138, 151)});
    // Text this dark can reach the required contrast only on a lighter face, here and in the
    // recorder's colour and prominent rows.
    states("editor common2", "editor", "image/common/btn_common2.png", {QColor(24, 18, 29), QColor(24, 18, 29), QColor(24, 18, 29)});
    states("editor tab", "editor", "image/common/btn_tab.png", {e240, e240, QColor(255, 203, 45)});
    states("editor scroll tab", "editor", "image/common/btn_scrolltab.png", {e240, e240, QColor(247, 199, 64)});
    states("editor message box", "editor", "pic/btn_common.png", {e240, white, QColor(145, 138, 151)});
    states("recorder common", "recorder", "image/common/btn_common.png", {white, white, white});
    states("recorder alt", "recorder", "image/common/btn_common1.png", {white, white, white});
    states("recorder colour", "recorder", "image/common/btn_common_color.png", {QColor(24, 24, 24), QColor(24, 24, 24), QColor(24, 24, 24)});
    states("recorder prominent", "recorder", "pic/btn_prominent.png", {QColor(24, 24, 24), QColor(24, 24, 24), QColor(24, 24, 24)});
    states("recorder reset all", "recorder", "image/common/btn_reset_all.png", {white, white, white});
    states("recorder settings tab", "recorder", "image/SettingDlg/btn_scrolltab.png", {white, white, white});
    states("recorder menu button", "recorder", "image/cmb_main.png", {white, white, white});
    states("recorder combo", "recorder", "image/common/cmb_common.png", {white, white, white});
    states("editor combo", "editor", "image/common/cmb_common.png", {e240, e240, e240});
}

void TestSkinImages::textsAreLegibleOnTheirFaces()
{
    QFETCH(QString, tree);
    QFETCH(QString, path);
    QFETCH(int, state);
    QFETCH(QColor, text);
    const SkinEntry *e = find(tree, path);
    QVERIFY2(e, qPrintable(path));
    const QImage img = load(*e);
    const int w = img.width() / 4;
    // One pixel at the middle of the state's frame stands for the face: in a strip 240 px wide,
    // state 2 is read at x = 2 x 60 + 30 = 150. A strip listed above must therefore have no symbol
    // at that point.
    const QColor face = over(img.pixel(state * w + w / 2, img.height() / 2), m_palettes.value(tree).color("window"));
    const double ratio = contrastRatio(text, face);
    // 4.5 to 1 is the WCAG level AA minimum for text of normal size.
    QVERIFY2(ratio >= 4.5, qPrintable(QString("contrast %1 on %2").arg(ratio).arg(face.name())));
}

void TestSkinImages::iconsLeaveTheirButtonTextClear_data()
{
    // Buttons that draw their text beside the strip's symbol: the columns of the text rectangle the caller sets.
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("textLeft");
    // 28 is the first column of the text, so the symbol may use columns 0 to 27 of its frame.
    QTest::newRow("window picker refresh") << "recorder" << "image/WindowListWgt/btn_refresh.png" << 28;
}

void TestSkinImages::iconsLeaveTheirButtonTextClear()
{
    QFETCH(QString, tree);
    QFETCH(QString, path);
    QFETCH(int, textLeft);
    const SkinEntry *e = find(tree, path);
    QVERIFY2(e, qPrintable(path));
    const QImage img = load(*e).convertToFormat(QImage::Format_ARGB32);
    const int w = img.width() / e->frameCount();
    // The normal and disabled frames have a transparent face: only the symbol draws there.
    for (int frame : {0, 3}) {
        // Counting the ink makes a frame without a symbol fail below; the column check alone would
        // let it pass.
        int inked = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < w; ++x) {
                if (qAlpha(img.pixel(frame * w + x, y)) == 0)
                    continue;
                ++inked;
                QVERIFY2(x < textLeft, qPrintable(QString("frame %1: ink at %2, %3").arg(frame).arg(x).arg(y)));
            }
        }
        QVERIFY(inked > 0);
    }
}

void TestSkinImages::checkerboardTilesWithoutSeams()
{
    // Full screen repeats the top-left 528 x 304 of the checkerboard; the picture itself shows past the tile's edges,
    // so a repeated tile must continue the pattern exactly.
    const SkinEntry *e = find("recorder", "image/WatermarkDlg/bg_transparent.png");
    QVERIFY(e);
    const QImage img = load(*e);
    // With squares of 8 px the pattern repeats every 16, and 528 = 33 x 16 and 304 = 19 x 16, so
    // the tile ends on a full period.
    const QImage tile = img.copy(0, 0, 528, 304);
    // At 530 x 309, columns 528 and 529 are compared with 0 and 1, and rows 304 to 308 with 0 to
    // 4. Inside the tile each pixel meets its own copy.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            QVERIFY2(img.pixel(x, y) == tile.pixel(x % 528, y % 304), qPrintable(QString("seam at %1,%2").arg(x).arg(y)));
    // A plain picture would tile without seams too, so two pixels 8 apart must differ.
    QVERIFY(img.pixel(0, 0) != img.pixel(8, 0));
}

// The installed tree has to come from the style, manifest and glyphs now in the source tree. After
// editing them, rebuild before running this, or the bytes can differ for that reason alone.
void TestSkinImages::twoRunsGiveIdenticalFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess gen;
    gen.start(QStringLiteral(SKINGEN_PATH),
              {CB_SOURCE_DIR "/resources/skin/style.json", CB_SOURCE_DIR "/resources/skin/manifest.txt", dir.path(),
               CB_SOURCE_DIR "/resources/skin/glyphs"});
    // False when the generator does not start or needs more than two minutes; the exit code means
    // something only after this.
    QVERIFY(gen.waitForFinished(120000));
    QCOMPARE(gen.exitCode(), 0);
    // The build made the installed tree in an earlier run: the bytes must match file for file.
    for (const SkinEntry &e : m_entries) {
        QFile a(dir.filePath(e.installPath())), b(kInstall + QLatin1Char('/') + e.installPath());
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QVERIFY2(a.readAll() == b.readAll(), qPrintable(e.installPath()));
    }
}

// Only a core application is created, so the tests need no display. QImage works that way; QPixmap
// would not.
QTEST_GUILESS_MAIN(TestSkinImages)
#include "tst_skinimages.moc"
