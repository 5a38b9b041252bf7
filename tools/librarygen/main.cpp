// librarygen: draws the pictures and masks of the installed resource library into the installation folder.
// Usage: librarygen INSTALL_DIR GLYPH_DIR
// A file is rewritten only when its bytes change, so a rerun leaves the tree (and its time stamps) alone.
#include "LibraryMotions.h"
#include "LibraryPictures.h"
#include "tools/skingen/GeneratedFile.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: librarygen INSTALL_DIR GLYPH_DIR\n");
        return 2;
    }
    QVector<LibraryPicture> pictures = drawLibraryPictures(args[2]);
    pictures += motionPictures();
    for (const LibraryPicture &picture : pictures) {
        const QByteArray bytes = encodeGeneratedImage(picture.image, "png");
        if (bytes.isEmpty() || !writeIfChanged(args[1] + QLatin1Char('/') + picture.path, bytes)) {
            std::fprintf(stderr, "librarygen: cannot write %s\n", qPrintable(picture.path));
            return 1;
        }
    }
    const QVector<LibraryFile> items = motionItemFiles();
    for (const LibraryFile &file : items) {
        if (!writeIfChanged(args[1] + QLatin1Char('/') + file.path, file.bytes)) {
            std::fprintf(stderr, "librarygen: cannot write %s\n", qPrintable(file.path));
            return 1;
        }
    }
    std::printf("librarygen: %d library pictures, %d item files\n", int(pictures.size()), int(items.size()));
    return 0;
}
