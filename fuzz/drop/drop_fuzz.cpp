// The block drop's acceptance over any MIME data: the first input byte picks the format name from a short list
// (or takes the next bytes as one), the rest is the data. Only the one token this process handed out, carried
// under the block type by a drag of this process, may be accepted; nothing else, and nothing crashes.

#include "widgets/QGMDragTokenRegistry.h"

#include <QMimeData>
#include <QObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString blockType = QStringLiteral("image/x-timeLine-block");
    static QObject source;
    static QGMDragToken token(QVariant(QStringLiteral("library items")));
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), int(size - 1));
    QString format;
    QByteArray bytes = input;
    switch (data[0] % 4) {
    case 0: format = blockType; break;
    case 1: format = QStringLiteral("text/uri-list"); break;
    case 2: format = QStringLiteral("text/plain"); break;
    default: {
        const int cut = input.indexOf('\0');
        format = QString::fromLatin1(input.left(cut < 0 ? input.size() : cut));
        bytes = cut < 0 ? QByteArray() : input.mid(cut + 1);
        break;
    }
    }
    QMimeData mime;
    mime.setData(format, bytes);
    QGMDragTokenRegistry &registry = QGMDragTokenRegistry::instance();
    const bool accepted = registry.resolve(&mime, blockType, &source).isValid();
    const bool expected = format == blockType && bytes == QGMDragTokenRegistry::encode(token.token());
    if (accepted != expected)
        std::abort();
    // From another program (no source in this process) nothing is ever accepted.
    if (registry.resolve(&mime, blockType, nullptr).isValid())
        std::abort();
    return 0;
}
