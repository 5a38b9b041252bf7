// The transition page: the selected bridge's duration and its mode (overlap, prefix, postfix). The
// module edits no record: every change goes through the transition observer to the timeline's
// transition editing, which records the undo steps, and the module shows what the bridge reports.
#pragma once

#include "attributes/QAttributeModuleWgt.h"
#include "attributes/QBaseAttributeSetWgt.h"
#include "attributes/QBaseMediaControl.h"
#include "attributes/QBaseMediaInfoController.h"

#include <QTime>

class QGMBaseButton;

// Three buttons: prefix, overlap, postfix (left to right). The current mode's button is checked and
// disabled; the others are usable while modeEnabled is true.
class QTransModeCtrl : public QBaseMediaControl
{
    Q_OBJECT
public:
    explicit QTransModeCtrl(QWidget *parent = nullptr);

    void setMode(int mode);
    int mode() const { return m_mode; }
    void setModeEnabled(bool on) { m_modeEnabled = on; }
    bool isModeEnabled() const { return m_modeEnabled; }
    QGMBaseButton *overlapButton() const { return m_overlap; }
    QGMBaseButton *prefixButton() const { return m_prefix; }
    QGMBaseButton *postfixButton() const { return m_postfix; }
    void updateLayout() override;

signals:
    void emitClickModeChange(int mode);

public slots:
    void OnClickModeBtn();

private:
    bool m_modeEnabled = true;
    QGMBaseButton *m_overlap = nullptr;
    QGMBaseButton *m_prefix = nullptr;
    QGMBaseButton *m_postfix = nullptr;
    int m_mode = 0;
};

class QTransitionContrioller : public QBaseMediaInfoController
{
    Q_OBJECT
public:
    explicit QTransitionContrioller(QObject *parent = nullptr) : QBaseMediaInfoController(parent) {}

    // Each 0, false or empty without a changer or a current bridge.
    QString bridgeName() const;
    qint64 bridgeDuration() const;
    int bridgeMode() const;
    bool isModeChangeable() const;

signals:
    void emitTransModeChanged(int mode);
    void emitDuration(qlonglong duration);

public slots:
    void setBridgeDuration(qlonglong duration);
    bool setBridgeMode(int mode);
    virtual void transBridgeChanged();
    void mediaChangerChanged() override;
    void mediaDataReset() override {}
    void mediaDataSettingChanged() override {}
};

class QAttributeTransition : public QAttributeModuleWgt
{
    Q_OBJECT
public:
    explicit QAttributeTransition(QWidget *parent = nullptr);

    void retranslate() override;
    QTransitionContrioller *transitionController();
    QDateTimeCtrl *durationControl() const { return m_duration; }
    QTransModeCtrl *modeControl() const { return m_mode; }

public slots:
    void timeDurationChanged(const QTime &time);
    void clickModeChange(int mode);
    void sourceChangeTime(qlonglong duration);
    void sourceChangeMode(int mode);
    void sourceChangeModeEnable(bool on);
    void mediaAttributeRefresh() override;

protected:
    QBaseMediaInfoController *createController() override;

private:
    QDateTimeCtrl *m_duration = nullptr;
    QTransModeCtrl *m_mode = nullptr;
};

class QTransitionSetWgt : public QBaseAttributeSetWgt
{
    Q_OBJECT
public:
    explicit QTransitionSetWgt(QWidget *parent = nullptr);

    QAttributeTransition *transitionModule() const { return m_module; }

private:
    QAttributeTransition *m_module = nullptr;
};
