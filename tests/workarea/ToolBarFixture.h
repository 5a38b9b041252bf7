#pragma once

// Installation data for the tool-bar tests: every tool-bar image drawn as a four-state strip whose normal frame
// has a colour of its own, and shortcut tables written as the editor's shortcut files.

#include "widgets/QGMHelpers.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QTextStream>

namespace toolbarfixture {

// Relative image path -> colour of its normal frame.
inline QMap<QString, QColor> imageColours()
{
    const char *names[] = {"btn_undo", "btn_redo", "btn_shear", "btn_copy", "btn_paste", "btn_delete",
                           "btn_split", "btn_speed", "btn_reverse", "btn_keyframing", "btn_crop", "btn_adEdit",
                           "btn_audioRecord", "btn_marker", "btn_zoomFit", "btn_setting", "btn_add", "btn_reduce"};
    QMap<QString, QColor> colours;
    int i = 0;
    for (const char *name : names) {
        colours.insert(QStringLiteral("/image/toolbar/%1.png").arg(QLatin1String(name)),
                       QColor(60 + 10 * i, 250 - 9 * i, (37 * i) % 200 + 40));
        ++i;
    }
    return colours;
}

// A strip of four frameSize frames: the given colour, then hover, pressed and disabled greys.
inline bool drawStrip(const QString &relative, const QColor &normal, int frameSize)
{
    const QString path = appFilePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QImage strip(4 * frameSize, frameSize, QImage::Format_ARGB32);
    QPainter painter(&strip);
    const QColor frames[4] = {normal, QColor(200, 200, 200), QColor(150, 150, 150), QColor(100, 100, 100)};
    for (int i = 0; i < 4; ++i)
        painter.fillRect(i * frameSize, 0, frameSize, frameSize, frames[i]);
    painter.end();
    return strip.save(path);
}

inline bool installImages()
{
    const QMap<QString, QColor> colours = imageColours();
    for (auto it = colours.cbegin(); it != colours.cend(); ++it)
        if (!drawStrip(it.key(), it.value(), 28))
            return false;
    return true;
}

// A shortcut file: id -> "modifiers*key".
inline bool writeShortcutFile(const QString &path, const QList<QPair<int, QString>> &items)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOTITEM>\n";
    for (const auto &item : items)
        out << "    <st_item id=\"" << item.first << "\" shortcut=\"" << item.second << "\" describe=\"\" keyboard=\"\"/>\n";
    out << "</ROOTITEM>\n";
    return true;
}

} // namespace toolbarfixture
