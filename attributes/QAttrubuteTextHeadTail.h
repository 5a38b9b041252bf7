// The page of a clip's opening or closing text item: one effect-parameter module whose parameters come
// from the selected item's own effect rather than from the current clip.
#pragma once

#include "attributes/QBaseThirdEffectWgt.h"
#include "attributes/QThirdEffectController.h"

class QEffectHeadTailChunk;

// Follows the selected opening or closing item; a settings change of the current clip alone does not
// refresh the module.
class QTextHeadTailController : public QBaseMediaInfoController
{
    Q_OBJECT
public:
    explicit QTextHeadTailController(QObject *parent = nullptr) : QBaseMediaInfoController(parent) {}

    void setDataChanger(QMediaDataChanger *changer) override;

public slots:
    void mediaChangerChanged() override;
    void textHeadTailChange();
    void mediaDataSettingChanged() override {}
};

class QHeadTailThirdEffContrller : public QThirdEffectController
{
    Q_OBJECT
public:
    explicit QHeadTailThirdEffContrller(QObject *parent = nullptr) : QThirdEffectController(parent) {}

    void setDataChanger(QMediaDataChanger *changer) override;
    // The selected item's manager; null when any link is missing.
    QThirdEffectManager *effectManager() const override;
    // Undo and redo: one parameter of an item found again, then the refreshes of its clip and the panel.
    virtual bool setHeadTailEffectParam(QEffectHeadTailChunk *item, int id, double *value);

public slots:
    void mediaChangerChanged() override;
    bool synchrSettingValue(int id, double value) override;
    void textHeadTailChange();
};

class QAttrubuteTextHeadTail : public QBaseThirdEffectWgt
{
    Q_OBJECT
public:
    explicit QAttrubuteTextHeadTail(QWidget *parent = nullptr);
    ~QAttrubuteTextHeadTail() override;

    void setDataChanger(QMediaDataChanger *changer) override;
    QThirdEffectController *effectController() override { return headTailEffectController(); }
    QHeadTailThirdEffContrller *headTailEffectController();
    void pushEffectUndo(int id, double *oldValue, double *newValue, const QString &text) override;

public slots:
    void mediaAttributeRefresh() override;
    void undoEffectRefrshMediaToUi();
    void OnChangeToDefault(QBaseMediaControl *control) override;

protected:
    QBaseMediaInfoController *createController() override;

private:
    QHeadTailThirdEffContrller *m_effectController = nullptr;
};

class QTextHeadTailSetWgt : public QBaseAttributeSetWgt
{
    Q_OBJECT
public:
    explicit QTextHeadTailSetWgt(QWidget *parent = nullptr);

    QAttrubuteTextHeadTail *headTailModule() const { return m_module; }

private:
    QAttrubuteTextHeadTail *m_module = nullptr;
};
