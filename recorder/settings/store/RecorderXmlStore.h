#pragma once

// The recorder's XML settings store: free functions over small XML files in the recorder's data folder.
//
// A file holds one root element; each child of the root is a group named by its tag, and a value is a text attribute
// of its group. Every call builds the path; a read parses the whole file unless its bytes are those the last read
// parsed; writes write the whole file back. An empty file argument means "VideoDefaultSetting.xml" in the data
// folder; any other text is the full path of the file to work on. Reads never write (nor create a file); a write
// creates a missing file and group. A write holds the file's lock (XmlFileLock) for its read-modify-write, so that
// two programs writing in turns lose no value, and goes to a temporary file beside the target that replaces it only
// once complete, so a failed or interrupted write leaves the old file as it was. GUI thread only.

#include <QList>
#include <QRect>
#include <QString>

class QDomDocument;
class QDomElement;

// One size preset or one recently used region.
struct RecordAreaItem
{
    QString name;
    QRect rect;

    bool operator==(const RecordAreaItem &other) const
    {
        return name == other.name && rect.x() == other.rect.x() && rect.y() == other.rect.y()
               && rect.width() == other.rect.width() && rect.height() == other.rect.height();
    }
    bool operator!=(const RecordAreaItem &other) const { return !(*this == other); }
};

QString settingsFilePath(const QString &file = QString());
// Booleans are stored as "Y" and "N" and read as true only for "Y".
inline QString yesNoText(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}

QString readSettingValue(const QString &section, const QString &key, const QString &defaultValue,
                         const QString &file = QString());
// The same as readSettingValue.
QString peekSettingValue(const QString &section, const QString &key, const QString &defaultValue,
                         const QString &file = QString());
// False when the file could not be locked, read or written; the file is then as it was.
bool writeSettingValue(const QString &section, const QString &key, const QString &value,
                       const QString &file = QString());
// Writes the document as UTF-8 indented by four; false (with a warning on the debug output) when the file
// could not be written, and then the file on disk is unchanged.
bool writeOperateXml(const QString &path, const QDomDocument &document);

// At most this many recent regions are written and read.
constexpr int kMaxRecentRegions = 50;
void loadRecentRegions(QList<RecordAreaItem> &regions, const QString &file = QString());
bool saveRecentRegions(const QList<RecordAreaItem> &regions, const QString &file = QString());
// "x_y_w_h" of a stored region; false unless the text has exactly four parts.
bool parseRegionRect(const QString &text, QRect &rect);
// A region as read from a file: positions within +-kFarRegionCoordinate, sizes within 0..kFarRegionCoordinate.
constexpr int kFarRegionCoordinate = 1 << 24;
QRect storedRegionRect(int x, int y, int width, int height);

// Opening a store file for a change: an existing file is loaded (false when that fails); a missing one is
// created empty and the document gets the root "ROOTITEM".
bool openStoreDocument(const QString &path, QDomDocument &document);
// Opening a store file only to read it: a missing file gives a document with the root "ROOTITEM" and stays
// missing; false when an existing file cannot be read.
bool readStoreDocument(const QString &path, QDomDocument &document);
// The first child element of the parent with this tag (case-sensitive); null when none.
QDomElement firstChildNamed(const QDomElement &parent, const QString &tag);
