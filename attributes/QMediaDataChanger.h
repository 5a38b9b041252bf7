// What the attribute panel edits: the current clip and its settings. Every edit of a record field
// goes through the writers here.
#pragma once

#include <QObject>

class QBaseMediaSettings;
class QMediaBlockChunk;

class QMediaDataChanger : public QObject
{
    Q_OBJECT

public:
    explicit QMediaDataChanger(QObject *parent = nullptr) : QObject(parent) {}

    void setEditBlock(QMediaBlockChunk *clip);
    QMediaBlockChunk *editBlock() const { return m_clip; }
    void setSettings(QBaseMediaSettings *settings);
    QBaseMediaSettings *settings() const { return m_settings; }

    // Writes one number or flag field of the current clip's record (category mask 0x20000000 video,
    // 0x40000000 audio, 0x80000000 text) at a byte position, when its bytes differ. A range that is
    // not exactly one such field is refused and reported. True when the record was written.
    bool writeSettingField(quint32 category, int position, int length, const void *value);

signals:
    void emitSettingChangedRefresh();
    void emitMediaSettingChanged();

private:
    QMediaBlockChunk *m_clip = nullptr;
    QBaseMediaSettings *m_settings = nullptr;
};
