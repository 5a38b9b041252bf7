// The sound page: the audio module, then the equaliser.
#pragma once

#include "attributes/QBaseAttributeSetWgt.h"

class QAttributeAudio;
class QAttributeEQ;

class QAudioSetWgt : public QBaseAttributeSetWgt
{
    Q_OBJECT
public:
    explicit QAudioSetWgt(QWidget *parent = nullptr);

    QAttributeAudio *audioModule() const { return m_audio; }
    QAttributeEQ *eqModule() const { return m_eq; }

private:
    QAttributeAudio *m_audio = nullptr;
    QAttributeEQ *m_eq = nullptr;
};
