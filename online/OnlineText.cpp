/*
 * Converts between 8-bit text, UTF-8 and QString, and derives MD5 and percent-encoded forms from
 * the UTF-8 bytes. toWideText() makes the choice of encoding, with isUtf8() as its first test and
 * the configured code page as a late resort; utf8ToWide() wraps it.
 */
#include "online/OnlineText.h"

#include "online/MD5Digest.h"
#include "online/OnlineSettings.h"
#include "widgets/Utf8Text.h"

#include <QTextCodec>
#include <QUrl>

#include <cstring>

bool isUtf8(const char *bytes)
{
    if (!bytes)
        return false;
    return utf8text::isValidUtf8(reinterpret_cast<const uint8_t *>(bytes), std::strlen(bytes));
}

int toWideText(const char *bytes, QString *out)
{
    if (!bytes || !out)
        return 0;
    const QByteArray raw(bytes);
    if (isUtf8(bytes)) {
        *out = QString::fromUtf8(raw);
    } else {
        bool onlySigns = true;
        for (char c : raw) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x80 && byte != 169 && byte != 174) {
                onlySigns = false;
                break;
            }
        }
        QByteArray codePage = "Windows-1252";
        if (!onlySigns && !OnlineSettings::instance().ansiCodePage.isEmpty())
            codePage = OnlineSettings::instance().ansiCodePage.toLatin1();
        QTextCodec *codec = QTextCodec::codecForName(codePage);
        if (!codec)
            codec = QTextCodec::codecForName("Windows-1252");
        *out = codec->toUnicode(raw);
    }
    return out->size() + 1;
}

int utf8ToWide(const char *bytes, QString &out)
{
    QString wide;
    const int count = toWideText(bytes, &wide);
    if (count)
        out = wide;
    return count;
}

int wideToUtf8(const QString &text, char *buffer)
{
    const QByteArray utf8 = text.toUtf8();
    // The buffer needs room for the returned count, so callers ask with null first: "é" takes 2
    // bytes and returns 3.
    if (buffer)
        std::memcpy(buffer, utf8.constData(), size_t(utf8.size()) + 1);
    return utf8.size() + 1;
}

void md5HexOfWide(const QString &text, QString &out)
{
    const QByteArray utf8 = text.toUtf8();
    const std::string hex = MD5Digest(utf8.constData(), size_t(utf8.size())).toHexString();
    if (!hex.empty())
        out = QString::fromStdString(hex);
}

void md5HexOfBytes(const std::string &bytes, std::string &out)
{
    out = MD5Digest(bytes).toHexString();
}

QString percentEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
