#pragma once

#include <QImage>
#include <QString>

// Decoded skin pictures shared by every widget of the process. The same button, frame and menu pictures are
// set on many widgets; each file is decoded once and handed out as an implicitly shared copy. An entry is used
// again only while the file on disk is the same one (same inode, size and modification time). Safe from any
// thread.
namespace QGMImageCache {

// The picture in the file, or a null image when the file is missing or cannot be decoded.
QImage image(const QString &path);

// Drops every entry (tests; nothing else needs it).
void clear();

} // namespace QGMImageCache
