// Denoise, sharpness, blur and blend mode of a picture clip between the compositing module and the
// clip's video record.
#pragma once

#include "attributes/QBaseMediaInfoController.h"

#include <QtGlobal>

class QMediaBlockChunk;
struct QVideoSettingData;

struct QCompositingValueData
{
    qint32 denoise = 0;       // 0..100
    qint32 secondDenoise = 0; // kept equal to denoise
    qint32 sharpen = 0;       // 0..1000
    double blur = 0;          // 0..50
    quint32 mixMode = 0;      // 0 normal, 1 lighten, 2 multiply

    bool operator==(const QCompositingValueData &o) const
    {
        return denoise == o.denoise && secondDenoise == o.secondDenoise && sharpen == o.sharpen && blur == o.blur &&
               mixMode == o.mixMode;
    }
    bool operator!=(const QCompositingValueData &o) const { return !(*this == o); }
};

class QImageCommonController : public QBaseMediaInfoController
{
    Q_OBJECT
public:
    explicit QImageCommonController(QObject *parent = nullptr) : QBaseMediaInfoController(parent) {}

    static double denoiseToRecord(int denoise);
    static double sharpenToRecord(int sharpen);
    static QCompositingValueData recordToValues(const QVideoSettingData &record);

    const QCompositingValueData &currentData() const { return m_current; }
    const QCompositingValueData &defaultData() const { return m_default; }

    // Used by undo and redo: writes all five fields into the clip's record and, when it is the edited
    // clip, takes the values over and refreshes the module.
    virtual bool setCompositingValues(QMediaBlockChunk *clip, const QCompositingValueData &values);
    virtual bool applyCompositingValues(QMediaBlockChunk *clip, const QCompositingValueData &values);

signals:
    void emitMixMode(uint mode);
    void emitSharpen(int sharpen);
    void emitDenoise(int denoise);
    void emitGaussianBlur(double blur);

public slots:
    void mediaDataReset() override;
    void mediaDataSettingChanged() override;
    void setMixMode(uint mode);
    void setSharpen(int sharpen);
    void setDenoise(int denoise);
    void setGaussianBlur(double blur);

private:
    QCompositingValueData m_current;
    QCompositingValueData m_default;
};
