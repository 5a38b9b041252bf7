/*
 * Creates both modules under contentWidget() and registers them with addModule(), whose call order
 * fixes their order in the column.
 */
#include "attributes/QAudioSetWgt.h"

#include "attributes/QAttributeAudio.h"
#include "attributes/QAttributeEQ.h"

QAudioSetWgt::QAudioSetWgt(QWidget *parent)
    : QBaseAttributeSetWgt(parent)
{
    m_audio = new QAttributeAudio(contentWidget());
    addModule(m_audio);
    m_eq = new QAttributeEQ(contentWidget());
    addModule(m_eq);
}
