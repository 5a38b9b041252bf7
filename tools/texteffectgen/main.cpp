// texteffectgen: the background pictures of the shipped text styles and the thumbnails of the shipped text
// styles and opening and closing titles, rendered by our engine into the installation folder.
// Usage: texteffectgen LIBRARY_SOURCE_FOLDER INSTALL_DIR
// A file is rewritten only when its bytes change, so a rerun leaves the tree (and its time stamps) alone.
#include "TextItemPictures.h"
#include "tools/skingen/GeneratedFile.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

bool writeAll(const QString &installFolder, const QVector<TextItemPicture> &pictures)
{
    for (const TextItemPicture &picture : pictures) {
        const QByteArray bytes = encodeGeneratedImage(picture.image, "png");
        if (bytes.isEmpty() || !writeIfChanged(installFolder + QLatin1Char('/') + picture.path, bytes)) {
            std::fprintf(stderr, "texteffectgen: cannot write %s\n", qPrintable(picture.path));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: texteffectgen LIBRARY_SOURCE_FOLDER INSTALL_DIR\n");
        return 2;
    }
    const QVector<TextItemPicture> backgrounds = drawTextBackgrounds();
    if (!writeAll(args[2], backgrounds))
        return 1;
    QVector<TextItemPicture> thumbnails;
    QString error;
    if (!renderTextThumbnails(args[1], args[2], thumbnails, &error)) {
        std::fprintf(stderr, "texteffectgen: %s\n", qPrintable(error));
        return 1;
    }
    if (!writeAll(args[2], thumbnails))
        return 1;
    std::printf("texteffectgen: %d background pictures, %d thumbnails\n", int(backgrounds.size()), int(thumbnails.size()));
    return 0;
}
