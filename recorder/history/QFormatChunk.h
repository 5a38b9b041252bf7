#pragma once

// One tile of the recorder's format grid: a catalogue format with its title as name, its id as number, its icon
// file as image path and the properties "Categories" and "KEY_Exten". The typed properties live in the record's
// own map, each as the raw bytes it was written with; a getter reads the first bytes of whatever is stored, so
// a value must be read back with the type it was written with.

#include "widgets/IBaseChunk.h"

#include <map>
#include <string>

namespace recorder {

class QFormatChunk : public IBaseChunk
{
public:
    QFormatChunk();
    ~QFormatChunk() override;

    void setString(QByteArray key, QByteArray text) override;
    void setInt(QByteArray key, int value) override;
    void setInt64(QByteArray key, qint64 value) override;
    void setBool(QByteArray key, bool value) override;
    void setDouble(QByteArray key, double value) override;

    // A missing key gives empty text, 0, false or 0.0; a stored value shorter than the type reads as if padded
    // with zero bytes.
    QByteArray getString(QByteArray key) const override;
    int getInt(QByteArray key) const override;
    qint64 getInt64(QByteArray key) const override;
    bool getBool(QByteArray key) const override;
    double getDouble(QByteArray key) const override;

    // The format's id (the record's number) and its category.
    void setFormatId(int id) { setNumber(id); }
    int formatId() const { return number(); }
    QString category() const;

    static const char *const CategoryKey;  // "Categories"
    static const char *const ExtensionKey; // "KEY_Exten"

private:
    void setRaw(const QByteArray &key, const void *bytes, size_t size);
    // Copies the first size bytes of the stored value (zero-padded); false when the key is missing.
    bool readRaw(const QByteArray &key, void *out, size_t size) const;

    std::map<std::string, std::string> m_properties;
};

} // namespace recorder
