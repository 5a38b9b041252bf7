#pragma once

#include <QByteArray>
#include <QMap>

// A bag of named raw values. The store keeps no type tag: a value must be read
// with the width it was written with. Integers and doubles are kept
// little-endian so the bytes are the same on every machine.
class QDataStorage
{
public:
    QDataStorage() = default;
    virtual ~QDataStorage() = default;

    virtual void setString(QByteArray key, QByteArray text);
    virtual void setInt(QByteArray key, int value);
    virtual void setInt64(QByteArray key, qint64 value);
    virtual void setBool(QByteArray key, bool value);
    virtual void setDouble(QByteArray key, double value);

    virtual QByteArray getString(QByteArray key) const;
    virtual int getInt(QByteArray key) const;
    virtual qint64 getInt64(QByteArray key) const;
    virtual bool getBool(QByteArray key) const;
    virtual double getDouble(QByteArray key) const;

    bool contains(const QByteArray &key) const { return m_values.contains(key); }
    int keyCount() const { return m_values.size(); }

private:
    QMap<QByteArray, QByteArray> m_values;
};
