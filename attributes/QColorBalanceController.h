// The colour balance of a visual clip: three opposing colour axes kept as they are in the video record.
#pragma once

#include "attributes/QBaseMediaInfoController.h"

#include <QtGlobal>

class QMediaBlockChunk;

struct QColorBalanceValueData
{
    qint32 red = 0;   // cyan-red
    qint32 blue = 0;  // yellow-blue
    qint32 green = 0; // purple-green

    bool operator==(const QColorBalanceValueData &o) const
    {
        return red == o.red && blue == o.blue && green == o.green;
    }
    bool operator!=(const QColorBalanceValueData &o) const { return !(*this == o); }
};

class QColorBalanceController : public QBaseMediaInfoController
{
    Q_OBJECT
public:
    explicit QColorBalanceController(QObject *parent = nullptr) : QBaseMediaInfoController(parent) {}

    const QColorBalanceValueData &currentData() const { return m_current; }
    const QColorBalanceValueData &defaultData() const { return m_default; }

    // Used by undo and redo: writes the values into the clip's record and, when it is the edited clip,
    // takes them over and refreshes the module.
    virtual bool setColorBalanceValues(QMediaBlockChunk *clip, const QColorBalanceValueData &values);
    virtual bool applyColorBalanceValues(QMediaBlockChunk *clip, const QColorBalanceValueData &values);

signals:
    void emitBalanceRed(int value);
    void emitBalanceBlue(int value);
    void emitBalanceGreen(int value);

public slots:
    void mediaDataReset() override;
    void mediaDataSettingChanged() override;
    void setBalanceRed(int value);
    void setBalanceBlue(int value);
    void setBalanceGreen(int value);

private:
    QColorBalanceValueData m_current;
    QColorBalanceValueData m_default;
};
