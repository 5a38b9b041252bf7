/*
 * Keeps typed properties as raw byte strings in one map, without recording their type. The setters
 * end in setRaw; the number and bool getters go through readRaw, which cuts or zero-pads to the
 * size asked for, while getString returns the whole stored value.
 */
#include "recorder/history/QFormatChunk.h"

#include <QString>

#include <cstring>

namespace recorder {

const char *const QFormatChunk::CategoryKey = "Categories";
const char *const QFormatChunk::ExtensionKey = "KEY_Exten";

QFormatChunk::QFormatChunk()
    : IBaseChunk(false)
{
}

QFormatChunk::~QFormatChunk() = default;

QString QFormatChunk::category() const
{
    return QString::fromUtf8(getString(CategoryKey));
}

// The size is passed explicitly because the bytes may contain zeros: the int 1 is stored as 1, 0,
// 0, 0 and must keep all four. An existing key is overwritten, whatever type it held.
void QFormatChunk::setRaw(const QByteArray &key, const void *bytes, size_t size)
{
    m_properties[key.toStdString()] = std::string(static_cast<const char *>(bytes), size);
}

// out is cleared before the lookup, so the getters can pass an uninitialised variable and ignore
// the result. The text "12" read as an int puts 0x31 and 0x32 into the cleared value and gives
// 0x3231, which is 12849.
bool QFormatChunk::readRaw(const QByteArray &key, void *out, size_t size) const
{
    std::memset(out, 0, size);
    const auto it = m_properties.find(key.toStdString());
    if (it == m_properties.end())
        return false;
    // A shorter value (a text read as a number) must not be read past its end.
    std::memcpy(out, it->second.data(), std::min(size, it->second.size()));
    return true;
}

void QFormatChunk::setString(QByteArray key, QByteArray text)
{
    setRaw(key, text.constData(), size_t(text.size()));
}

// The numbers are kept in the machine's byte order, which is little-endian on every target of the program.
void QFormatChunk::setInt(QByteArray key, int value)
{
    setRaw(key, &value, sizeof value);
}

void QFormatChunk::setInt64(QByteArray key, qint64 value)
{
    setRaw(key, &value, sizeof value);
}

void QFormatChunk::setBool(QByteArray key, bool value)
{
    // One byte is written whatever the size of bool, to match the single byte getBool reads.
    const char byte = value ? 1 : 0;
    setRaw(key, &byte, 1);
}

void QFormatChunk::setDouble(QByteArray key, double value)
{
    setRaw(key, &value, sizeof value);
}

QByteArray QFormatChunk::getString(QByteArray key) const
{
    const auto it = m_properties.find(key.toStdString());
    if (it == m_properties.end())
        return QByteArray();
    return QByteArray(it->second.data(), int(it->second.size()));
}

int QFormatChunk::getInt(QByteArray key) const
{
    int value;
    readRaw(key, &value, sizeof value);
    return value;
}

qint64 QFormatChunk::getInt64(QByteArray key) const
{
    qint64 value;
    readRaw(key, &value, sizeof value);
    return value;
}

bool QFormatChunk::getBool(QByteArray key) const
{
    char byte;
    readRaw(key, &byte, 1);
    return byte != 0;
}

double QFormatChunk::getDouble(QByteArray key) const
{
    double value;
    readRaw(key, &value, sizeof value);
    return value;
}

} // namespace recorder
