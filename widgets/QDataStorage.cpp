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

} // namespace

void QDataStorage::setString(QByteArray key, QByteArray text)
{
    m_values.insert(key, text);
}

void QDataStorage::setInt(QByteArray key, int value)
{
    uchar bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    m_values.insert(key, QByteArray(reinterpret_cast<const char *>(bytes), 4));
}

void QDataStorage::setInt64(QByteArray key, qint64 value)
{
    uchar bytes[8];
    qToLittleEndian<qint64>(value, bytes);
    m_values.insert(key, QByteArray(reinterpret_cast<const char *>(bytes), 8));
}

void QDataStorage::setBool(QByteArray key, bool value)
{
    m_values.insert(key, QByteArray(1, value ? '\1' : '\0'));
}

void QDataStorage::setDouble(QByteArray key, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    uchar bytes[8];
    qToLittleEndian<quint64>(bits, bytes);
    m_values.insert(key, QByteArray(reinterpret_cast<const char *>(bytes), 8));
}

QByteArray QDataStorage::getString(QByteArray key) const
{
    return m_values.value(key);
}

int QDataStorage::getInt(QByteArray key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return 0;
    uchar bytes[4];
    copyPrefix(*it, bytes);
    return qFromLittleEndian<qint32>(bytes);
}

qint64 QDataStorage::getInt64(QByteArray key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return 0;
    uchar bytes[8];
    copyPrefix(*it, bytes);
    return qFromLittleEndian<qint64>(bytes);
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
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return 0.0;
    uchar bytes[8];
    copyPrefix(*it, bytes);
    const quint64 bits = qFromLittleEndian<quint64>(bytes);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
