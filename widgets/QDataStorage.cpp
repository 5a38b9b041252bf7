#include "widgets/QDataStorage.h"

#include <QtEndian>

#include <cstring>

namespace {

// Copies the first N bytes of a stored value; a shorter value is padded with
// zero bytes rather than read past its end.
template <int N>
void copyPrefix(const QByteArray &stored, uchar (&out)[N])
{
    std::memset(out, 0, N);
    std::memcpy(out, stored.constData(), qMin(N, stored.size()));
}

// The value's bytes, least significant first.
template <class T>
QByteArray littleEndianBytes(T value)
{
    uchar bytes[sizeof(T)];
    qToLittleEndian<T>(value, bytes);
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof(T));
}

// A number stored under key; zero when the key is missing.
template <class T>
T readLittleEndian(const QMap<QByteArray, QByteArray> &values, const QByteArray &key)
{
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        return T(0);
    uchar bytes[sizeof(T)];
    copyPrefix(*it, bytes);
    return qFromLittleEndian<T>(bytes);
}

} // namespace

void QDataStorage::setString(QByteArray key, QByteArray text)
{
    m_values.insert(key, text);
}

void QDataStorage::setInt(QByteArray key, int value)
{
    m_values.insert(key, littleEndianBytes<qint32>(value));
}

void QDataStorage::setInt64(QByteArray key, qint64 value)
{
    m_values.insert(key, littleEndianBytes<qint64>(value));
}

void QDataStorage::setBool(QByteArray key, bool value)
{
    m_values.insert(key, QByteArray(1, value ? '\1' : '\0'));
}

void QDataStorage::setDouble(QByteArray key, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    m_values.insert(key, littleEndianBytes<quint64>(bits));
}

QByteArray QDataStorage::getString(QByteArray key) const
{
    return m_values.value(key);
}

int QDataStorage::getInt(QByteArray key) const
{
    return readLittleEndian<qint32>(m_values, key);
}

qint64 QDataStorage::getInt64(QByteArray key) const
{
    return readLittleEndian<qint64>(m_values, key);
}

bool QDataStorage::getBool(QByteArray key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || it->isEmpty())
        return false;
    return it->at(0) != 0;
}

double QDataStorage::getDouble(QByteArray key) const
{
    // A missing key reads as all-zero bits, which is 0.0.
    const quint64 bits = readLittleEndian<quint64>(m_values, key);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
