// Writing generated installation data: fixed encoder settings so a rerun gives the same bytes, and a file is
// rewritten only when its bytes change, so a rerun leaves the tree (and its time stamps) alone.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The image encoded as "png" (highest compression) or "ico"; empty on failure.
QByteArray encodeGeneratedImage(const QImage &img, const char *format);

// Writes bytes to path (folders made as needed) unless the file already holds exactly these bytes.
bool writeIfChanged(const QString &path, const QByteArray &bytes);
