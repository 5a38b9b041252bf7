// textstylegen: draws the list picture of every text style preset.
// Usage: textstylegen PRESET_FOLDER OUTPUT_FOLDER
// Each preset sub-folder's config.xml names its thumbnail; the picture is written under the same sub-folder
// of the output folder, only when its bytes change.
#include "TextStyleThumbnail.h"
#include "tools/skingen/GeneratedFile.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: textstylegen PRESET_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir presets(args[1]);
    const QStringList folders = presets.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    int drawn = 0;
    for (const QString &folder : folders) {
        const QString config = presets.filePath(folder + QStringLiteral("/config.xml"));
        if (!QFile::exists(config))
            continue;
        TextStyleLook look;
        if (!readTextStyleLook(config, look)) {
            std::fprintf(stderr, "textstylegen: cannot read %s\n", qPrintable(config));
            return 1;
        }
        const QByteArray bytes = encodeGeneratedImage(drawTextStyleThumbnail(look), "png");
        const QString target = args[2] + QLatin1Char('/') + folder + QLatin1Char('/') + look.thumbnail;
        if (bytes.isEmpty() || !writeIfChanged(target, bytes)) {
            std::fprintf(stderr, "textstylegen: cannot write %s\n", qPrintable(target));
            return 1;
        }
        ++drawn;
    }
    std::printf("textstylegen: %d text style thumbnails\n", drawn);
    return 0;
}
