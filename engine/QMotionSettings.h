// Settings objects of a clip's motions: the enter and exit animations and the motion items placed on
// the clip. Each keeps its timing record and, through its third-effect manager, one motion preset
// instance; the clip's overlay manager makes them and hands them its lock.
#pragma once

#include "engine/QBaseMediaSettings.h"

#include <QMutex>

#include <memory>

class CWatermarkMotioner;

// Settings of effect-like objects that keep no picture, text or sound record of their own.
class QBaseExtendMediaSetting : public QBaseMediaSettings
{
public:
    explicit QBaseExtendMediaSetting(int kind, QMutex *ownerMutex = nullptr);

    int settingMask() const override { return 0; }
    bool initFromMediaInfo(const QBaseMediaInfo &info) override;
    // Sub-kind 4: the description's motion preset and its values go to the motion effect.
    bool prepareThirdEffects(const QBaseMediaInfo &info) override;
    // These objects are drawn by their clip's overlay manager and own none.
    bool usesWatermarkMotion() const override { return false; }
    virtual void applyMotion() {}
    // The group of the motion table whose row a shared name selects (0: the first row of the name).
    virtual int motionGroup() const { return 0; }

    QMutex *ownerMutex() const { return m_ownerMutex; }

protected:
    QMutex *m_ownerMutex;
};

class QVideoMotionSetting : public QBaseExtendMediaSetting
{
public:
    explicit QVideoMotionSetting(int kind, QMutex *ownerMutex = nullptr);
    ~QVideoMotionSetting() override;

    // Takes the description's motion records, when it has them, after the preset.
    bool initFromMediaInfo(const QBaseMediaInfo &info) override;
    // Hands the primary motion record to the preset instance.
    void applyMotion() override;
    // The primary (or secondary) record, made with its defaults on first use.
    virtual bool setMotionData(const QMotionSettingData &record, bool secondary = false);
    virtual bool motionData(QMotionSettingData &out, bool secondary = false);
    // The settings of the clip on the other side of a transition (not owned).
    virtual void setPartnerSettings(QBaseMediaSettings *settings);
    virtual QBaseMediaSettings *partnerSettings() const;

    CWatermarkMotioner *motionEffectInstance() const;
    // A motion item runs a motion preset.
    int motionGroup() const override { return 2; }

private:
    QMotionSettingData *record(bool secondary);
    std::unique_ptr<QMotionSettingData> m_motion, m_motion2;
    QBaseMediaSettings *m_partner = nullptr;
};

// An enter or exit animation of a clip.
class QTransitionMotionSetting : public QVideoMotionSetting
{
public:
    using QVideoMotionSetting::QVideoMotionSetting;
    int motionGroup() const override { return 1; }
};
