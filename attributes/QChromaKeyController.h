// The chroma key of a picture clip: one colour made transparent, with its tolerance and edge width, kept as
// they are in the video record.
#pragma once

#include "attributes/QBaseMediaInfoController.h"

#include <QtGlobal>

class QMediaBlockChunk;
struct QVideoSettingData;

struct QChromaKeyValueData
{
    bool enable = false;
    bool automatic = false;
    qint32 keyColor = 0;   // ARGB
    qint32 threshold = 0;  // 0..100
    qint32 alphaRange = 0; // 0..100
    bool alphaChannel = false;

    bool operator==(const QChromaKeyValueData &o) const
    {
        return enable == o.enable && automatic == o.automatic && keyColor == o.keyColor &&
               threshold == o.threshold && alphaRange == o.alphaRange && alphaChannel == o.alphaChannel;
    }
    bool operator!=(const QChromaKeyValueData &o) const { return !(*this == o); }
};

class QChromaKeyController : public QBaseMediaInfoController
{
    Q_OBJECT
public:
    explicit QChromaKeyController(QObject *parent = nullptr) : QBaseMediaInfoController(parent) {}

    static QChromaKeyValueData recordToValues(const QVideoSettingData &record);

    const QChromaKeyValueData &currentData() const { return m_current; }
    const QChromaKeyValueData &defaultData() const { return m_default; }

    // Used by undo and redo: writes the six fields into the clip's record and, when it is the edited clip,
    // takes them over and refreshes the module.
    virtual bool setChromaKeyValues(QMediaBlockChunk *clip, const QChromaKeyValueData &values);
    virtual bool applyChromaKeyValues(QMediaBlockChunk *clip, const QChromaKeyValueData &values);

signals:
    void emitChromaEnable(bool on);
    void emitChromaAuto(bool on);
    void emitChromaColor(int argb);
    void emitChromaThreshold(int threshold);
    void emitChromaAlphaRange(int range);
    void emitAlphaChannel(bool on);

public slots:
    void setChromaEnable(bool on);
    // Writes the record's switch only: the key is off while a colour is picked from the preview.
    void setTempChromaEnable(bool on);
    void setChromaAuto(bool on);
    void setChromaColor(int argb);
    void setChromaThreshold(int threshold);
    void setChromaAlphaRange(int range);
    void setChromaAlphaChannel(bool on);
    void mediaDataReset() override;
    void mediaDataSettingChanged() override;

private:
    QChromaKeyValueData m_current;
    QChromaKeyValueData m_default;
};
