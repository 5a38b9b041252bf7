#pragma once

#include <QByteArray>

#include <vector>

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

    bool contains(const QByteArray &key) const { return find(key) != nullptr; }
    int keyCount() const { return int(m_values.size()); }

private:
    // A record holds a handful of keys and is read on every walk over many
    // records: a short list in one block, numbers kept in the entry itself,
    // touches one or two cache lines and allocates nothing per number.
    struct Entry
    {
        QByteArray key;
        QByteArray text; // a value written as text
        unsigned char bytes[8];
        signed char size = -1; // bytes used of a number; -1: the value is in text
        QByteArray value() const;
    };
    const Entry *find(const QByteArray &key) const;
    Entry &slot(const QByteArray &key);
    void setBytes(const QByteArray &key, const unsigned char *bytes, int size);
    template <class T>
    T readLittleEndian(const QByteArray &key) const;

    std::vector<Entry> m_values;
};
