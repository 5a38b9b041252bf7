#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QVariant>

class QMimeData;
class QObject;

// Payloads of drags inside this process. A drag puts a random 64-bit token
// on its MIME data instead of an address; the receiving widget resolves the
// token while the drag runs. Any program can offer any MIME type, so a token
// counts only when this registry handed it out and the drag came from a
// widget of this process (QDropEvent::source() is null for drags from other
// programs).
class QGMDragTokenRegistry
{
public:
    static QGMDragTokenRegistry &instance();

    // A new nonzero token for the payload; it stays known until released.
    quint64 add(const QVariant &payload);
    void release(quint64 token);
    bool contains(quint64 token) const;
    // Null QVariant for an unknown token.
    QVariant payload(quint64 token) const;

    // The token as the MIME data carries it: one qint64 written with QDataStream.
    static QByteArray encode(quint64 token);
    // False unless the bytes hold exactly one token.
    static bool decode(const QByteArray &bytes, quint64 *token);
    // The payload behind the MIME data's type, when the drag came from this process (source not
    // null) and carries a token this registry knows; a null QVariant otherwise.
    QVariant resolve(const QMimeData *data, const QString &type, const QObject *source) const;

private:
    QGMDragTokenRegistry() = default;
    mutable QMutex m_mutex;
    QHash<quint64, QVariant> m_payloads;
};

// Keeps a token known for as long as the guard lives (the drag's exec).
class QGMDragToken
{
public:
    explicit QGMDragToken(const QVariant &payload) : m_token(QGMDragTokenRegistry::instance().add(payload)) {}
    ~QGMDragToken() { QGMDragTokenRegistry::instance().release(m_token); }
    QGMDragToken(const QGMDragToken &) = delete;
    QGMDragToken &operator=(const QGMDragToken &) = delete;
    quint64 token() const { return m_token; }

private:
    quint64 m_token;
};
