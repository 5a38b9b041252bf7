// Modules that show the numeric parameters of a third effect as one slider row per parameter,
// built at run time from the effect's descriptors, and the effect page that holds one of them.
#pragma once

#include "attributes/QAttributeModuleWgt.h"
#include "attributes/QBaseAttributeSetWgt.h"

class QThirdEffectController;

class QBaseThirdEffectWgt : public QAttributeModuleWgt
{
    Q_OBJECT
public:
    explicit QBaseThirdEffectWgt(QWidget *parent = nullptr) : QAttributeModuleWgt(parent) {}

    // The key that tells parameter rows apart from a derived module's own rows.
    static QString paramKey() { return QStringLiteral("ThirdEffect"); }

    virtual QThirdEffectController *effectController() = 0;
    // Deletes the parameter rows; other rows stay.
    virtual void clearEffectRows();
    virtual void pushEffectUndo(int id, double *oldValue, double *newValue, const QString &text);

public slots:
    virtual void refreshThirdEffect();
    virtual bool OnChangeParamToDefault(QBaseMediaControl *control);
    virtual void sourceChangeParam(int id, double value);
    virtual void sliderChangeParam(double value);
    virtual void sliderEditStarted(double value);
    virtual void sliderEditFinished(double value);
    void undoRefrshMediaToUi();

protected:
    // The parameter row of an id, null when there is none.
    QBaseMediaControl *paramControl(int id) const;
    static int paramId(const QBaseMediaControl *control);

    double m_paramStartValue = 0;
};

// The effect page's module: the current clip's effect, titled with the effect's name.
class QThirdEffectSublt : public QBaseThirdEffectWgt
{
    Q_OBJECT
public:
    explicit QThirdEffectSublt(QWidget *parent = nullptr);

    QThirdEffectController *effectController() override;

public slots:
    void mediaAttributeRefresh() override;
    void OnChangeToDefault(QBaseMediaControl *control) override;

protected:
    QBaseMediaInfoController *createController() override;
};

class QThirdEffectSetWgt : public QBaseAttributeSetWgt
{
    Q_OBJECT
public:
    explicit QThirdEffectSetWgt(QWidget *parent = nullptr);

    QThirdEffectSublt *effectModule() const { return m_module; }

private:
    QThirdEffectSublt *m_module = nullptr;
};
