/*
 * Maps random tokens to payloads held in this process, so that a drag carries eight bytes and no
 * address. add() stores a payload, encode() writes its token for the MIME data, resolve() leads
 * back to the payload, and release() ends the token's life. One mutex guards the map.
 */
#include "widgets/QGMDragTokenRegistry.h"

#include <QDataStream>
#include <QMimeData>
#include <QMutexLocker>
#include <QRandomGenerator>

QGMDragTokenRegistry &QGMDragTokenRegistry::instance()
{
    static QGMDragTokenRegistry registry;
    return registry;
}

quint64 QGMDragTokenRegistry::add(const QVariant &payload)
{
    QMutexLocker lock(&m_mutex);
    quint64 token = 0;
    // Zero is kept free to mean no token, and a number already in use is drawn again.
    while (token == 0 || m_payloads.contains(token))
        token = QRandomGenerator::system()->generate64();
    m_payloads.insert(token, payload);
    return token;
}

void QGMDragTokenRegistry::release(quint64 token)
{
    QMutexLocker lock(&m_mutex);
    m_payloads.remove(token);
}

bool QGMDragTokenRegistry::contains(quint64 token) const
{
    QMutexLocker lock(&m_mutex);
    return token != 0 && m_payloads.contains(token);
}

QVariant QGMDragTokenRegistry::payload(quint64 token) const
{
    QMutexLocker lock(&m_mutex);
    return m_payloads.value(token);
}

QByteArray QGMDragTokenRegistry::encode(quint64 token)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint64(token);
    return bytes;
}

bool QGMDragTokenRegistry::decode(const QByteArray &bytes, quint64 *token)
{
    // The exact size is required first, so that trailing bytes are refused as well as missing
    // ones.
    if (bytes.size() != int(sizeof(qint64)))
        return false;
    QDataStream in(bytes);
    qint64 value = 0;
    in >> value;
    if (in.status() != QDataStream::Ok)
        return false;
    *token = quint64(value);
    return true;
}

QVariant QGMDragTokenRegistry::resolve(const QMimeData *data, const QString &type, const QObject *source) const
{
    quint64 token = 0;
    if (!data || !source || type.isEmpty() || !data->hasFormat(type) || !decode(data->data(type), &token))
        return QVariant();
    // payload() takes the mutex itself; it is not recursive, so it must not be held here.
    return payload(token);
}
