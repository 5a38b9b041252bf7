// The motion pages: one module per motion item of the current clip, with the item's timing (start,
// cycle length, delay, loops, acceleration), a delete button and the rows of the motion's effect
// parameters. Page 64 lists the items whose shown flag is clear, page 16384 (the motion effect page)
// those whose flag is set, with the cycle length only.
#pragma once

#include "attributes/QBaseThirdEffectWgt.h"
#include "attributes/QThirdEffectController.h"

#include <QTime>

class QCheckboxCtrl;
class QDateTimeCtrl;
class QGMBaseButton;
class QMotionBlockChunk;
class QSliderCtrl;
class QVideoMotionSetWgt;
struct QMotionSettingData;

struct QMotionValueData
{
    qint64 startTime = 0;
    qint64 duration = 0;
    qint64 delay = 0;
    bool foreverLoop = true;
    qint32 loopCount = 1;
    double acceleration = 0; // percent, -100..100

    bool operator==(const QMotionValueData &o) const;
    bool operator!=(const QMotionValueData &o) const { return !(*this == o); }
};

class QMotionContrioller : public QBaseMediaInfoController
{
    Q_OBJECT
public:
    explicit QMotionContrioller(QObject *parent = nullptr) : QBaseMediaInfoController(parent) {}

    // Takes the item and re-reads its values at once.
    void setMotionChunk(QMotionBlockChunk *motion);
    QMotionBlockChunk *motionChunk() const { return m_motion; }
    const QMotionValueData &currentData() const { return m_current; }
    const QMotionValueData &defaultData() const { return m_default; }

    // The record's values in the panel's units, and the panel's values put into a record.
    static QMotionValueData recordToValues(const QMotionSettingData &record);
    static void valuesToRecord(const QMotionValueData &values, QMotionSettingData &record);
    // Writes the six values into the item's live record and hands it to the engine; false without an item
    // or settings (an unreadable record writes nothing and still answers true).
    static bool writeMotionValues(QMotionBlockChunk *motion, const QMotionValueData &values);

    // Used by undo and redo.
    virtual bool setMotionValues(QMotionBlockChunk *motion, const QMotionValueData &values);
    virtual bool applyMotionValues(QMotionBlockChunk *motion, const QMotionValueData &values);

signals:
    void emitStartTimeChange(qlonglong time);
    void emitDurationTimeChange(qlonglong time);
    void emitDelayTimeChange(qlonglong time);
    void emitOnLoopChange(bool on);
    void emitLoopCountChange(int count);
    void emitAccelerationChange(double acceleration);

public slots:
    void setStartTime(qlonglong time);
    void setDurationTime(qlonglong time);
    void setDelayTime(qlonglong time);
    void setLoopCheck(bool on);
    void setLoopCount(int count);
    void setAcceleration(double acceleration);
    void OnBtnDelete();
    void mediaDataReset() override;
    void mediaDataSettingChanged() override;

private:
    // Puts the current values into the item's live record; false when there is none to write.
    bool writeCurrent();
    void notifyMotionChanged();

    QMotionBlockChunk *m_motion = nullptr;
    QMotionValueData m_current;
    QMotionValueData m_default;
};

class QMotionThirdEffContrller : public QThirdEffectController
{
    Q_OBJECT
public:
    explicit QMotionThirdEffContrller(QObject *parent = nullptr) : QThirdEffectController(parent) {}

    void setMotionChunk(QMotionBlockChunk *motion);
    QMotionBlockChunk *motionChunk() const { return m_motion; }
    QThirdEffectManager *effectManager() const override;

public slots:
    bool synchrSettingValue(int id, double value) override;

private:
    QMotionBlockChunk *m_motion = nullptr;
};

class QAttrubuteMotion : public QBaseThirdEffectWgt
{
    Q_OBJECT
public:
    QAttrubuteMotion(bool effectPanel, QWidget *parent = nullptr);
    ~QAttrubuteMotion() override;

    void setDataChanger(QMediaDataChanger *changer) override;
    void retranslate() override;
    void updateDrawLayout() override;
    QThirdEffectController *effectController() override { return motionEffectController(); }
    QMotionThirdEffContrller *motionEffectController();
    QMotionContrioller *motionController();

    void setOwner(QVideoMotionSetWgt *panel) { m_owner = panel; }
    QVideoMotionSetWgt *owner() const { return m_owner; }
    bool isEffectPanel() const { return m_effectPanel; }

    QGMBaseButton *deleteButton() const { return m_delete; }
    QDateTimeCtrl *startTimeControl() const { return m_start; }
    QDateTimeCtrl *durationControl() const { return m_duration; }
    QDateTimeCtrl *delayControl() const { return m_delay; }
    QSliderCtrl *loopCountControl() const { return m_loopCount; }
    QCheckboxCtrl *foreverLoopControl() const { return m_forever; }
    QSliderCtrl *accelerationControl() const { return m_acceleration; }

public slots:
    void mediaAttributeRefresh() override;
    void OnChangeToDefault(QBaseMediaControl *control) override;
    void sourceChangeStartTime(qlonglong time);
    void sourceChangeDurtionTime(qlonglong time);
    void sourceChangeDelayTime(qlonglong time);
    void sourceChangeLoop(bool on);
    void sourceChangeLoopCount(int count);
    void sourceChangeAcceleration(double acceleration);
    void timeStartChanged(const QTime &time);
    void timeDurationChanged(const QTime &time);
    void timeDelayChanged(const QTime &time);
    void OnCheckLoop();
    void loopcountChanged(double value);
    void accelerationChange(double value);
    void sliderEditStarted(double value) override;
    void sliderEditFinished(double value) override;
    void timeEditStarted(const QTime &time);
    void timeEditFinished(const QTime &time);

protected:
    QBaseMediaInfoController *createController() override;

private:
    void pushMotionUndo(const QMotionValueData &before, const QMotionValueData &after, const QString &text);

    bool m_effectPanel;
    QGMBaseButton *m_delete = nullptr;
    QDateTimeCtrl *m_start = nullptr;
    QDateTimeCtrl *m_duration = nullptr;
    QDateTimeCtrl *m_delay = nullptr;
    QSliderCtrl *m_loopCount = nullptr;
    QCheckboxCtrl *m_forever = nullptr;
    QSliderCtrl *m_acceleration = nullptr;
    QVideoMotionSetWgt *m_owner = nullptr;
    QMotionThirdEffContrller *m_effectController = nullptr;
    double m_sliderStart = 0;
    QTime m_timeStart;
};

class QVideoMotionSetWgt : public QBaseAttributeSetWgt
{
    Q_OBJECT
public:
    explicit QVideoMotionSetWgt(QWidget *parent = nullptr) : QVideoMotionSetWgt(false, parent) {}

    void setDataChanger(QMediaDataChanger *changer) override;
    bool isEffectPanel() const { return m_effectPanel; }

public slots:
    // Rebuilds the modules for the current clip. The old ones are deleted later: the slot of one of
    // them (its delete button) may be what led here.
    void motionMediaSettingChanged();

protected:
    QVideoMotionSetWgt(bool effectPanel, QWidget *parent);

private:
    bool m_effectPanel;
};

class QVideoMotionEffectSetWgt : public QVideoMotionSetWgt
{
    Q_OBJECT
public:
    explicit QVideoMotionEffectSetWgt(QWidget *parent = nullptr) : QVideoMotionSetWgt(true, parent) {}
};
