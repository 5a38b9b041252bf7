// The equaliser of a clip's sound: the band curve, the rate and the chosen preset's index, between the
// equaliser module and the clip's audio record.
#pragma once

#include "attributes/QBaseMediaInfoController.h"

#include <QtGlobal>

#include <memory>
#include <vector>

class QMediaBlockChunk;
struct QAudioSettingData;

// An equaliser state. The band arrays are the state's own: copies never share them.
struct QAudioEQData
{
    // Replaces both arrays with count values each; null arrays or a count of 0 leave both empty.
    void setBands(const double *hz, const double *db, uint count);
    const double *frequencies() const { return m_hz.empty() ? nullptr : m_hz.data(); }
    const double *gains() const { return m_db.empty() ? nullptr : m_db.data(); }
    uint count() const { return uint(m_hz.size()); }

    void fromRecord(const QAudioSettingData &record);
    void toRecord(QAudioSettingData &record) const;

    bool operator==(const QAudioEQData &o) const
    {
        return m_hz == o.m_hz && m_db == o.m_db && rate == o.rate && index == o.index;
    }
    bool operator!=(const QAudioEQData &o) const { return !(*this == o); }

    uint rate = 100;
    qint32 index = 0;

private:
    std::vector<double> m_hz;
    std::vector<double> m_db;
};

class QAudioEQController : public QBaseMediaInfoController
{
    Q_OBJECT
public:
    explicit QAudioEQController(QObject *parent = nullptr);
    ~QAudioEQController() override;

    const QAudioEQData &currentData() const { return m_current; }
    const QAudioEQData &defaultData() const { return m_default; }
    // The user's own curve, null until a "Custom" refresh or customisation.
    const QAudioEQData *customData() const { return m_custom.get(); }

    // Used by undo and redo: writes the state into the clip's record and, when it is the edited clip, takes it
    // over and refreshes the module.
    virtual bool setEqData(QMediaBlockChunk *clip, const QAudioEQData &data);
    virtual bool applyEqData(QMediaBlockChunk *clip, const QAudioEQData &data);

signals:
    void emitEqIndex(int index);

public slots:
    void mediaDataSettingChanged() override;
    void saveCustomedValue();
    void setCustomedInfo(int index, const QAudioEQData &data);
    // Keeps the index; the record gets it with the next curve.
    void setEqIndex(uint index);
    void refreshEqData(const double *hz, const double *db, uint count, uint rate);
    void upEqData();

private:
    QAudioEQData m_current;
    QAudioEQData m_default;
    std::unique_ptr<QAudioEQData> m_custom;
};
