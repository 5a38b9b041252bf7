// The parameters of a clip's third effect (text animation, vector shape, watermark motion, text
// background) as the effect page shows them: the manager's descriptor list, reads and writes of one
// parameter, and the path undo and redo take to put a value back into a clip.
#pragma once

#include "attributes/QBaseMediaInfoController.h"
#include "engine/QThirdEffectManager.h"

#include <QList>

class QTLMediaChunk;

class QThirdEffectController : public QBaseMediaInfoController
{
    Q_OBJECT

public:
    explicit QThirdEffectController(QObject *parent = nullptr) : QBaseMediaInfoController(parent) {}

    // The manager whose parameters are edited: the current settings' one; null without changer or settings.
    virtual QThirdEffectManager *effectManager() const;
    // Undo and redo: one parameter of a clip, then the refreshes of the panel and the clip.
    virtual void setEffectParam(QTLMediaChunk *clip, int id, double *value);
    virtual bool applyManagerParam(QThirdEffectManager *manager, int id, double *value);
    virtual bool applyEffectParam(QTLMediaChunk *clip, int id, double *value);

    const QList<QEffectParamInfo> &params() const { return m_params; }
    // The name of the manager's first present effect; empty without a manager.
    QString effectName() const;

signals:
    void emitDoubleParam(int id, double value);

public slots:
    void mediaDataSettingChanged() override;
    virtual bool synchrSettingValue(int id, double value);
    void setDoubleParam(int id, double value);
    // 0 for an id the manager does not know.
    double getDoubleParam(int id);
    bool getParam(int id, QEffectParamValue &out);
    bool getDefultDoubleParam(int id, double &out);

protected:
    // Emits the changer's refreshes after a value was put into a clip by undo or redo.
    void notifyClipParamApplied(QTLMediaChunk *clip, bool applied, bool isCurrent);

    QList<QEffectParamInfo> m_params;
};
