// The page of area tools: the tool's rectangle (transform in geometry-only mode), then the modules that fit
// the tool kind: tone and colour balance for the tone tool, colour balance alone for the colour balance
// tool, the area tool module's own rows for the others.
#pragma once

#include "attributes/QBaseAttributeSetWgt.h"

class QAttributeAreaTool;
class QAttributeColorBalance;
class QAttributeTone;
class QAttributeTransform;

class QAreaEffectSetWgt : public QBaseAttributeSetWgt
{
    Q_OBJECT
public:
    explicit QAreaEffectSetWgt(QWidget *parent = nullptr);

    void setDataChanger(QMediaDataChanger *changer) override;

    QAttributeTransform *transformModule() const { return m_transform; }
    QAttributeTone *toneModule() const { return m_tone; }
    QAttributeColorBalance *balanceModule() const { return m_balance; }
    QAttributeAreaTool *areaToolModule() const { return m_areaTool; }

public slots:
    void mediaSettingChanged();

private:
    QAttributeTransform *m_transform = nullptr;
    QAttributeTone *m_tone = nullptr;
    QAttributeColorBalance *m_balance = nullptr;
    QAttributeAreaTool *m_areaTool = nullptr;
};
