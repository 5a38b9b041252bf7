#pragma once

// Library nodes and pictures for the view tests: nodes with the keys the views read, a plain-colour
// background item, thumbnails as files, and four-frame button strips (skins ship separately).

#include "library/data/QGMTMBaseManager.h"
#include "library/data/QGMTMItemInfo.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMTreeNodes.h"
#include "widgets/QGMStyleButton.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

struct ViewTestNodes
{
    QTemporaryDir folder;
    std::vector<std::unique_ptr<QGMTMDataNode>> owned;
    QGMTMDataNodeList nodes;

    // A picture descriptor (an element) with a thumbnail of one colour.
    QGMTMDataNode *add(const QString &name, const QColor &thumbnail = QColor(30, 60, 200))
    {
        auto *node = new QGMTMDataNode;
        auto *info = new QGMTMElementInfo;
        info->setTitle(name);
        node->setResourceInfo(info);
        node->setName(name.toUtf8());
        if (thumbnail.isValid()) {
            const QString path = folder.filePath(QStringLiteral("%1.png").arg(owned.size()));
            QImage image(80, 60, QImage::Format_ARGB32);
            image.fill(thumbnail);
            image.save(path);
            node->setStringKey(LibraryKeys::ImagePath, path);
        }
        owned.emplace_back(node);
        nodes.append(node);
        return node;
    }

    // A background item; plain colour (kind 1) with an ARGB colour, or a picture (kind 0).
    QGMTMDataNode *addBackground(const QString &name, bool plainColour, quint32 argb = 0xff00c000)
    {
        auto *node = new QGMTMDataNode;
        auto *info = new QGMTMBackgroundInfo;
        info->setTitle(name);
        info->kind = plainColour ? QGMTMBackgroundInfo::PlainColour : QGMTMBackgroundInfo::Picture;
        info->colour = int(argb);
        node->setResourceInfo(info);
        node->setName(name.toUtf8());
        owned.emplace_back(node);
        nodes.append(node);
        return node;
    }

    static void setDownload(QGMTMDataNode *node, bool need, int state, double progress = 0)
    {
        node->setBool(LibraryKeys::NeedDownload, need);
        node->setInt(LibraryKeys::DownloadState, state);
        node->setDouble(LibraryKeys::DownloadProgress, progress);
    }
};

// A four-frame state strip (normal, hover, pressed, disabled) of frames w x h in one colour each.
inline QImage testStrip(int w, int h, const QColor &color)
{
    QImage strip(4 * w, h, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < 4; ++i)
        p.fillRect(i * w, 0, w, h, color.darker(100 + 20 * i));
    return strip;
}

inline void giveStrip(QGMStyleButton *button, int w, int h, const QColor &color)
{
    const QImage strip = testStrip(w, h, color);
    button->setStateImages(strip, strip, false);
}

// The library's node for a media file, or null.
inline QGMTMDataNode *nodeOfFile(QGMTMIManager *manager, const QString &path)
{
    for (QGMTMDataNode *node : manager->nodes())
        if (auto *media = dynamic_cast<QGMTMMediaBaseInfo *>(node->resourceInfo()))
            if (media->filePath == path)
                return node;
    return nullptr;
}
