// Brightness, saturation, contrast and hue of a visual clip between the tone module (-100..100 around a
// neutral 0) and the clip's video record (percent around 100, hue in degrees).
#pragma once

#include "attributes/QBaseMediaInfoController.h"

#include <QString>
#include <QtGlobal>

class QMediaBlockChunk;
struct QVideoSettingData;

struct QToneValueData
{
    qint32 brightness = 0;
    qint32 saturation = 0;
    qint32 contrast = 0;
    qint32 hue = 0;

    bool operator==(const QToneValueData &o) const
    {
        return brightness == o.brightness && saturation == o.saturation && contrast == o.contrast && hue == o.hue;
    }
    bool operator!=(const QToneValueData &o) const { return !(*this == o); }
};

class QToneController : public QBaseMediaInfoController
{
    Q_OBJECT
public:
    explicit QToneController(QObject *parent = nullptr) : QBaseMediaInfoController(parent) {}

    // -100..100 to the record's 0..400 with 0 at 100, and back. A stored value outside 0..400 (a project
    // written elsewhere) is taken as the nearest end.
    static qint32 panelToRecord(int value);
    static int recordToPanel(qint32 record);
    static double hueToRecord(int value);
    static int recordToHue(double degrees);
    static QToneValueData recordToValues(const QVideoSettingData &record);

    const QToneValueData &currentData() const { return m_current; }
    const QToneValueData &defaultData() const { return m_default; }

    // The raw record values and the colour balance's chroma offsets, one "name:value" line each; empty
    // without a record.
    QString showValueText() const;

    // Used by undo and redo: writes the four values into the clip's record and, when it is the edited
    // clip, takes them over and refreshes the module.
    virtual bool setToneData(QMediaBlockChunk *clip, int brightness, int saturation, int contrast, int hue);
    virtual bool applyToneData(QMediaBlockChunk *clip, int brightness, int saturation, int contrast, int hue);

signals:
    void emitBrightness(int value);
    void emitSaturation(int value);
    void emitContrast(int value);
    void emitHue(int value);

public slots:
    void mediaDataReset() override;
    void mediaDataSettingChanged() override;
    void setBrightness(int value);
    void setSaturation(int value);
    void setContrast(int value);
    void setHue(int value);

private:
    QToneValueData m_current;
    QToneValueData m_default;
};
