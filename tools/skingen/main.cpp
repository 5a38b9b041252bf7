// skingen: draws every skin image of both programs into the installation folder.
// Usage: skingen STYLE.json MANIFEST.txt INSTALL_DIR [GLYPH_DIR]
// A file is rewritten only when its bytes change, so a rerun leaves the tree (and its time stamps) alone.
#include "GeneratedFile.h"
#include "SkinManifest.h"
#include "SkinPainter.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: skingen STYLE.json MANIFEST.txt INSTALL_DIR [GLYPH_DIR]\n");
        return 2;
    }
    QString error;
    QHash<QString, SkinPalette> palettes;
    QVector<SkinEntry> entries;
    if (!readSkinStyle(args[1], &palettes, &error) || !readSkinManifest(args[2], &entries, &error)) {
        std::fprintf(stderr, "skingen: %s\n", qPrintable(error));
        return 1;
    }
    loadSkinFonts();
    const QString out = args[3];
    const QString glyphs = args.size() > 4 ? args[4] : QString();
    int written = 0;
    for (const SkinEntry &e : entries) {
        const QImage img = drawSkinEntry(e, palettes.value(e.tree), glyphs);
        const bool ico = e.kind == QLatin1String("ico");
        const QByteArray bytes = encodeGeneratedImage(img, ico ? "ico" : "png");
        if (bytes.isEmpty() || !writeIfChanged(out + QLatin1Char('/') + e.installPath(), bytes)) {
            std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(e.installPath()));
            return 1;
        }
        ++written;
    }
    std::printf("skingen: %d skin images\n", written);
    return 0;
}
