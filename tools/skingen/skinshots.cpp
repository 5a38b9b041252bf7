// skinshots: pictures of the skin for a look by eye. Writes a contact sheet of every skin group in both
// palettes and grabs the windows that exist (the message box of both programs) into OUT_DIR.
// Usage: skinshots INSTALL_DIR OUT_DIR   (run under a display; scripts/screenshots.sh starts one)
//        skinshots --grab FILE          (the whole screen, for windows of other programs)
#include "SkinGlyph.h"
#include "SkinManifest.h"
#include "widgets/QGMMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QMap>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {

// Set once in main before anything is drawn. Paths are joined with a leading slash, so it works
// without a trailing one.
QString g_install;
// The creation hook gets only the resource to fill, so the program whose look is wanted reaches it
// through this variable. It must be set before a message box is built.
QString g_tree;

// The look each program gives its message boxes.
void messageBoxLook(QGMMessageBoxResource &r)
{
    // Every tree name other than "recorder" gets the editor's look.
    const bool recorder = g_tree == QLatin1String("recorder");
    const QColor text = recorder ? QColor(255, 255, 255) : QColor(240, 240, 240);
    const QColor disabled = recorder ? QColor(119, 115, 115) : QColor(102, 97, 108);
    const QColor pressed = recorder ? QColor(255, 255, 255) : QColor(145, 138, 151);
    const QColor accentText = recorder ? QColor(24, 24, 24) : QColor(24, 18, 29);
    r.buttonTextColors[0] = text;
    r.buttonTextColors[1] = QColor(255, 255, 255);
    r.buttonTextColors[2] = pressed;
    r.buttonTextColors[3] = disabled;
    // The first three states share one colour per program; the disabled state is set apart below
    // so that it stays dim on a highlighted button too.
    for (int i = 0; i < 3; ++i)
        r.highlightedTextColors[i] = recorder ? accentText : text;
    r.highlightedTextColors[3] = disabled;
    r.imageFolder = g_install + (recorder ? "/recorder_res/pic/" : "/pic/");
    // Only the recorder replaces this image; for the editor the field keeps the value it came
    // with.
    if (recorder)
        r.highlightedImage = r.imageFolder + "btn_prominent.png";
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(recorder ? 12 : 13);
    r.buttonFont = r.titleFont = r.messageFont = f;
    r.palette.setColor(QPalette::WindowText, text);
    r.palette.setColor(QPalette::Text, text);
    r.marginLeft = r.marginTop = r.marginRight = r.marginBottom = 8;
    r.titleBarHeight = 30;
    r.buttonBarHeight = 50;
}

// Draws the installed images of one tree, grouped by folder, with a heading per group and a name
// under each image. Frames and images wider than 400 px are left out.
QImage contactSheet(const QVector<SkinEntry> &entries, const QString &tree, const SkinPalette &pal)
{
    // Sorted by folder, so the sheet's order is stable from run to run. The pointers lead into
    // entries, which must not change while the groups are in use.
    QMap<QString, QVector<const SkinEntry *>> groups;
    for (const SkinEntry &e : entries)
        if (e.tree == tree && e.kind != QLatin1String("frame") && e.imageSize().width() <= 400)
            groups[e.path.section('/', 0, -2)].append(&e);
    const int width = 1400;
    QFont label(QStringLiteral("Tahoma"));
    label.setPixelSize(11);
    QFont heading(QStringLiteral("Tahoma"));
    heading.setPixelSize(14);
    heading.setBold(true);
    // Lay out once to know the height, then draw.
    auto layout = [&](QPainter *p) {
        int y = 10;
        for (auto it = groups.begin(); it != groups.end(); ++it) {
            if (p) {
                p->setFont(heading);
                p->setPen(pal.color("accent"));
                p->drawText(10, y + 14, it.key());
            }
            y += 22;
            int x = 10, rowH = 0;
            for (const SkinEntry *e : it.value()) {
                const QImage img(g_install + '/' + e->installPath());
                // Narrow images still get 90 px so their label has room: a 30 px image takes a
                // cell of 102. A file that fails to load has width 0 and leaves a labelled gap of
                // the same size.
                const int cellW = std::max(img.width(), 90) + 12;
                // With cells of 102 px the thirteenth starts at 1234 and ends at 1336; a
                // fourteenth would end at 1438, past 1390, and so opens a new row.
                if (x + cellW > width - 10) {
                    x = 10;
                    y += rowH + 8;
                    rowH = 0;
                }
                if (p) {
                    p->drawImage(x, y, img);
                    p->setFont(label);
                    p->setPen(pal.color("textDisabled").lighter(140));
                    p->drawText(QRect(x, y + img.height() + 2, cellW - 4, 14), Qt::AlignLeft,
                                e->path.section('/', -1).section('.', 0, 0));
                }
                // The 16 px are the 2 px gap and the 14 px label under the image.
                rowH = std::max(rowH, img.height() + 16);
                x += cellW;
            }
            y += rowH + 14;
        }
        return y;
    };
    QImage sheet(width, layout(nullptr), QImage::Format_ARGB32);
    sheet.fill(pal.color("window"));
    QPainter p(&sheet);
    layout(&p);
    return sheet;
}

// Every glyph at the sizes the skin uses (12, 16, 32 and 48 px), in the program's normal ink, so that stroke
// weight, corners and optical sizes can be compared side by side.
QImage glyphSheet(const QString &glyphDir, const SkinPalette &pal)
{
    const QStringList names = QDir(glyphDir).entryList({"*.svg"}, QDir::Files, QDir::Name);
    const int cellW = 150, cellH = 64, cols = 9;
    // The division rounds up so that a partly filled last row counts: 10 names give (10 + 8) / 9 =
    // 2 rows and a height of 148.
    QImage sheet(cols * cellW + 20, ((names.size() + cols - 1) / cols) * cellH + 20, QImage::Format_ARGB32);
    sheet.fill(pal.color("window"));
    QPainter p(&sheet);
    QFont label(QStringLiteral("Tahoma"));
    label.setPixelSize(10);
    p.setFont(label);
    const QColor ink = pal.color("text");
    for (int i = 0; i < names.size(); ++i) {
        const int x = 10 + (i % cols) * cellW, y = 10 + (i / cols) * cellH;
        const QByteArray svg = readGlyph(glyphDir, names[i].chopped(4));
        const QSize box = glyphViewBox(svg);
        int gx = x;
        const bool grid = box == QSize(16, 16);
        for (int side : {12, 16, 32, 48}) {
            // Glyphs off the 16 x 16 grid keep their proportions and grow by whole factors 1, 2
            // and 3. For side 12 the integer division gives 0, hence the skip below before the
            // size is used.
            const QSize sz = grid ? QSize(side, side) : box * (side / 16);
            if (!grid && side < 16)
                continue;
            p.drawImage(gx, y, renderGlyph(svg, sz, ink, pal.color("accent")));
            gx += sz.width() + 4;
        }
        p.setPen(pal.color("textDisabled").lighter(150));
        // The label starts below the 48 px size and ends at y + 62, inside the 64 px cell.
        p.drawText(QRect(x, y + 50, cellW - 4, 12), Qt::AlignLeft, names[i].chopped(4));
    }
    return sheet;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Tested before the normal usage, which also accepts two arguments and would take "--grab" for
    // the installation folder.
    if (argc == 3 && qstrcmp(argv[1], "--grab") == 0)
        return QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc < 3) {
        std::fprintf(stderr, "usage: skinshots INSTALL_DIR OUT_DIR\n");
        return 2;
    }
    g_install = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    // Saving an image does not create missing folders.
    QDir().mkpath(out);
    for (const char *font : {"/recorder_res/TDefault.dat", "/recorder_res/TBDefault.dat"})
        QFontDatabase::addApplicationFont(g_install + font);

    QString error;
    QVector<SkinEntry> entries;
    QHash<QString, SkinPalette> palettes;
    // The manifest and palettes come from the source tree fixed at build time, while the sheets
    // load their images from INSTALL_DIR.
    const QString skin = QStringLiteral(CB_SOURCE_DIR "/resources/skin/");
    if (!readSkinManifest(skin + "manifest.txt", &entries, &error) || !readSkinStyle(skin + "style.json", &palettes, &error)) {
        std::fprintf(stderr, "skinshots: %s\n", qPrintable(error));
        return 1;
    }
    int failures = 0;
    for (const QString &tree : QStringList{QStringLiteral("editor"), QStringLiteral("recorder")}) {
        // A failed save adds one and the run goes on, so the other pictures are still written and
        // the exit code tells of the failure.
        failures += !contactSheet(entries, tree, palettes.value(tree)).save(out + "/sheet_" + tree + ".png");
        failures += !glyphSheet(skin + "glyphs", palettes.value(tree)).save(out + "/glyphs_" + tree + ".png");
        // Window frames on their own sheet, at their size.
        g_tree = tree;
        QGMMessageBox::setCreationHook(messageBoxLook);
        QGMMessageBox box;
        box.setTitle(tree == QLatin1String("recorder") ? "Quorvel Recorder" : "Quorvel Cutbench");
        box.setText("Do you want to save the changes to the project before closing?\nUnsaved changes are lost.");
        box.setIconType(QGMMessageBox::WarningIcon);
        box.setButtons(QGMMessageBox::YesNoSet | QGMMessageBox::HighlightFirst);
        box.show();
        // The event loop has to run for the window to appear and paint; the timer ends it after
        // 400 ms, and the box stays visible for the grab.
        QTimer::singleShot(400, &app, &QCoreApplication::quit);
        app.exec();
        // Grab the screen where the window lies, so translucency shows over the desktop as it would.
        const QRect g = box.frameGeometry().adjusted(-12, -12, 12, 12);
        QPixmap shot = box.screen()->grabWindow(0, g.x(), g.y(), g.width(), g.height());
        // Where the screen cannot be grabbed, the widget draws itself instead, without the desktop
        // behind it or the 12 px margin.
        if (shot.isNull() || shot.size().isEmpty())
            shot = box.grab();
        failures += !shot.save(out + "/messagebox_" + tree + ".png");
        box.hide();
    }
    return failures ? 1 : 0;
}
