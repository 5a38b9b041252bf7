/*
 * Stacks four modules in one panel and, on a settings change, shows those that fit the tool kind
 * of the current media. The constructor fixes the order of the modules, setDataChanger() links the
 * panel to its changer, and mediaSettingChanged() then switches modules on or off without creating
 * or removing them.
 */
#include "attributes/QAreaEffectSetWgt.h"

#include "attributes/QAttributeAreaTool.h"
#include "attributes/QAttributeColorBalance.h"
#include "attributes/QAttributeTone.h"
#include "attributes/QAttributeTransform.h"
#include "attributes/QVideoRecordAccess.h"
#include "engine/QMediaSettingClasses.h"

QAreaEffectSetWgt::QAreaEffectSetWgt(QWidget *parent)
    : QBaseAttributeSetWgt(parent)
{
    m_transform = new QAttributeTransform(contentWidget(), true);
    addModule(m_transform);
    m_tone = new QAttributeTone(contentWidget());
    addModule(m_tone);
    m_balance = new QAttributeColorBalance(contentWidget());
    addModule(m_balance);
    m_areaTool = new QAttributeAreaTool(contentWidget());
    addModule(m_areaTool);
}

void QAreaEffectSetWgt::setDataChanger(QMediaDataChanger *changer)
{
    // Connected before the modules follow the changer: their refreshes must see this panel's choice.
    if (changer)
        connect(changer, &QMediaDataChanger::emitMediaSettingChanged, this, &QAreaEffectSetWgt::mediaSettingChanged,
                Qt::UniqueConnection);
    QBaseAttributeSetWgt::setDataChanger(changer);
}

void QAreaEffectSetWgt::mediaSettingChanged()
{
    QMediaDataChanger *changer = dataChanger();
    // For media that is not a tool, the modules keep their last visibility.
    if (!currentIsToolMedia(changer))
        return;
    auto *tool = dynamic_cast<QToolMediaSetting *>(changer->mediaSettings());
    // A failed cast gives kind 0, which leads to the area tool module.
    const int kind = tool ? tool->toolKind() : 0;
    const bool tone = kind == 7;
    const bool balance = kind == 7 || kind == 10;
    m_tone->setToneActive(tone);
    m_tone->setVisible(tone);
    m_balance->setBalanceActive(balance);
    m_balance->setVisible(balance);
    m_areaTool->setVisible(!balance);
    // The transform also stays visible when no record can be read.
    QVideoSettingData record;
    // showTransform: the flag after hasVideo.
    m_transform->setVisible(!currentVideoRecord(changer, record) || record.aux_flag_3);
}
