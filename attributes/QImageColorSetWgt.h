// The colour page of video clips and still images: tone, then colour balance.
#pragma once

#include "attributes/QBaseAttributeSetWgt.h"

class QAttributeColorBalance;
class QAttributeTone;

class QImageColorSetWgt : public QBaseAttributeSetWgt
{
    Q_OBJECT
public:
    explicit QImageColorSetWgt(QWidget *parent = nullptr);

    QAttributeTone *toneModule() const { return m_tone; }
    QAttributeColorBalance *balanceModule() const { return m_balance; }

private:
    QAttributeTone *m_tone = nullptr;
    QAttributeColorBalance *m_balance = nullptr;
};
