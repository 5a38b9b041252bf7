/*
 * A small key/value store that keeps each value as raw bytes in a linear list. All setters go
 * through slot(), which finds or appends the entry, so a key occurs once and a later write
 * replaces the earlier one. Numbers are turned into little-endian bytes inside the entry, while
 * text is held in a byte array; the sign of the entry's size tells which of the two is valid.
 * Getters look the key up again and answer with zero, false or an empty array when it is missing.
 */
#include "widgets/QDataStorage.h"
#include "widgets/QWriteCount.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// The value's bytes, least significant first.
template <class T>
void littleEndianBytes(T value, unsigned char (&bytes)[sizeof(T)])
{
    qToLittleEndian<T>(value, bytes);
}

} // namespace

// For a number this yields its raw bytes, not its digits: setInt(key, 258) reads back as the four
// bytes 2, 1, 0, 0.
QByteArray QDataStorage::Entry::value() const
{
    return size < 0 ? text : QByteArray(reinterpret_cast<const char *>(bytes), size);
}

const QDataStorage::Entry *QDataStorage::find(const QByteArray &key) const
{
    for (const Entry &e : m_values) {
        if (e.key.size() == key.size() && std::memcmp(e.key.constData(), key.constData(), size_t(key.size())) == 0)
            return &e;
    }
    return nullptr;
}

// The returned reference points into the vector, so it must not be kept across another call that
// may append an entry.
QDataStorage::Entry &QDataStorage::slot(const QByteArray &key)
{
    // Every write to the store comes here.
    modelwrites::note();
    if (const Entry *e = find(key))
        return const_cast<Entry &>(*e);
    if (m_values.empty())
        m_values.reserve(4);
    m_values.emplace_back();
    m_values.back().key = key;
    return m_values.back();
}

// The caller must pass at most 8 bytes, the capacity of the entry's buffer. Clearing the text
// drops what an earlier setString() left under the key.
void QDataStorage::setBytes(const QByteArray &key, const unsigned char *bytes, int size)
{
    Entry &e = slot(key);
    e.text.clear();
    std::memcpy(e.bytes, bytes, size_t(size));
    e.size = static_cast<signed char>(size);
}

// A number stored under key; zero when the key is missing. A shorter value is
// padded with zero bytes rather than read past its end.
template <class T>
T QDataStorage::readLittleEndian(const QByteArray &key) const
{
    const Entry *e = find(key);
    if (!e)
        return T(0);
    uchar bytes[sizeof(T)];
    // Zeroing first supplies the padding, which is not a sign extension: -1 written with setInt()
    // reads as 4294967295 through getInt64().
    std::memset(bytes, 0, sizeof bytes);
    if (e->size >= 0)
        std::memcpy(bytes, e->bytes, std::min<size_t>(sizeof bytes, size_t(e->size)));
    else
        std::memcpy(bytes, e->text.constData(), std::min<size_t>(sizeof bytes, size_t(e->text.size())));
    return qFromLittleEndian<T>(bytes);
}

void QDataStorage::setString(QByteArray key, QByteArray text)
{
    Entry &e = slot(key);
    e.text = text;
    // Marks the text as the valid value; number bytes from an earlier write stay in the buffer but
    // are no longer read.
    e.size = -1;
}

void QDataStorage::setInt(QByteArray key, int value)
{
    unsigned char bytes[sizeof(qint32)];
    littleEndianBytes<qint32>(value, bytes);
    setBytes(key, bytes, sizeof bytes);
}

void QDataStorage::setInt64(QByteArray key, qint64 value)
{
    unsigned char bytes[sizeof(qint64)];
    littleEndianBytes<qint64>(value, bytes);
    setBytes(key, bytes, sizeof bytes);
}

void QDataStorage::setBool(QByteArray key, bool value)
{
    const unsigned char byte = value ? 1 : 0;
    setBytes(key, &byte, 1);
}

void QDataStorage::setDouble(QByteArray key, double value)
{
    // The bit pattern is copied rather than converted, so the double comes back exactly.
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[sizeof(quint64)];
    littleEndianBytes<quint64>(bits, bytes);
    setBytes(key, bytes, sizeof bytes);
}

// A missing key and a stored empty text both give an empty array; contains() tells them apart.
QByteArray QDataStorage::getString(QByteArray key) const
{
    const Entry *e = find(key);
    return e ? e->value() : QByteArray();
}

int QDataStorage::getInt(QByteArray key) const
{
    return readLittleEndian<qint32>(key);
}

qint64 QDataStorage::getInt64(QByteArray key) const
{
    return readLittleEndian<qint64>(key);
}

bool QDataStorage::getBool(QByteArray key) const
{
    const Entry *e = find(key);
    if (!e)
        return false;
    // Only the first byte counts, so an int of 256, stored as 0, 1, 0, 0, would read as false.
    if (e->size >= 0)
        return e->size > 0 && e->bytes[0] != 0;
    return !e->text.isEmpty() && e->text.at(0) != 0;
}

double QDataStorage::getDouble(QByteArray key) const
{
    // A missing key reads as all-zero bits, which is 0.0.
    const quint64 bits = readLittleEndian<quint64>(key);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
