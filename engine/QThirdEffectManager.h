// Effects that the program computes itself for a clip (text animations, titles, vector shapes,
// watermark motions, text backgrounds), one numbered parameter scheme over all of them, and the
// abstract geometry converter that settings objects use.
#pragma once

#include "engine/records/QBaseMediaInfo.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <memory>

class QMutex;
class ISubEff;
class ISubManager;
class IVectorgraphEff;
class ITextBackgoundEff;
class CWatermarkMotioner;

// Converts a setting's position to the canvas position and back: the first pair with the project's
// canvas size, the second without it. Answers are (x, y).
class QBaseAgileSettings
{
public:
    virtual ~QBaseAgileSettings() = default;
    virtual QPair<double, double> recordToTopLeft(double x, double y, double w, double h) const = 0;
    virtual QPair<double, double> topLeftToRecord(double x, double y, double w, double h) const = 0;
    virtual QPair<double, double> topLeftToCentre(double x, double y, double w, double h) const = 0;
    virtual QPair<double, double> centreToTopLeft(double x, double y, double w, double h) const = 0;
};

// Effect kind bits and parameter id selectors.
enum QThirdEffectKind {
    ThirdEffectSubtitle = 1,
    ThirdEffectVectorGraph = 2,
    ThirdEffectWatermarkMotion = 4,
    ThirdEffectTextBackground = 8,
    ThirdEffectHeadTail = 16,
};

struct QEffectParamInfo
{
    int id = 0;
    int kind = 0;
    const char *name = nullptr;
    // Non-zero: the parameter is not offered as a control (a colour kept as a number, say).
    int noControl = 0;
    QEffectParamValue minimum, maximum, defaultValue;
};

class QBaseThirdEffect
{
public:
    explicit QBaseThirdEffect(int kind) : m_kind(kind) {}
    virtual ~QBaseThirdEffect() = default;
    virtual void allParams(QList<QEffectParamInfo> &list) const = 0;
    virtual bool getParam(int index, QEffectParamValue &out) const = 0;
    virtual bool setParam(int index, const QEffectParamValue &value) = 0;
    virtual int kind() const { return m_kind; }
    virtual QString name() const = 0;

protected:
    int m_kind;
};

// A running-text animation (kind 1) or, as QHeadTailEffectInfo, an opening / closing title (16).
class QSubEffectInfo : public QBaseThirdEffect
{
public:
    explicit QSubEffectInfo(int kind = ThirdEffectSubtitle);
    ~QSubEffectInfo() override;

    void allParams(QList<QEffectParamInfo> &list) const override;
    bool getParam(int index, QEffectParamValue &out) const override;
    bool setParam(int index, const QEffectParamValue &value) override;
    QString name() const override { return m_name; }
    virtual bool isHeadTail() const { return m_kind == ThirdEffectHeadTail; }

    void loadEffect(const QString &name, const QMap<QString, QEffectParamValue> &params);
    // Timing of an opening (opening true) or closing text item inside its clip: handover flag, phase,
    // enter / exit durations and time window of the engine.
    void setItemTiming(qint64 offset, qint64 length, qint64 clipLength, bool opening);
    ISubEff *instance() const { return m_instance; }

private:
    ISubManager *registry() const;
    ISubEff *m_instance = nullptr;
    QMap<QString, QEffectParamValue> m_params;
    QString m_name;
};

class QHeadTailEffectInfo : public QSubEffectInfo
{
public:
    QHeadTailEffectInfo() : QSubEffectInfo(ThirdEffectHeadTail) {}
};

class QVectorGraphEffectInfo : public QBaseThirdEffect
{
public:
    QVectorGraphEffectInfo() : QBaseThirdEffect(ThirdEffectVectorGraph) {}
    ~QVectorGraphEffectInfo() override;

    void allParams(QList<QEffectParamInfo> &list) const override;
    bool getParam(int index, QEffectParamValue &out) const override;
    bool setParam(int index, const QEffectParamValue &value) override;
    QString name() const override { return m_name; }

    void loadShape(const QString &name, const QMap<QString, QEffectParamValue> &params);
    IVectorgraphEff *shape() const { return m_shape; }

private:
    IVectorgraphEff *m_shape = nullptr;
    QMap<QString, QEffectParamValue> m_params;
    QString m_name;
};

// A motion preset of the motion preset engine with its parameter values (kind 4).
class QWatermarkMotionEffect : public QBaseThirdEffect
{
public:
    QWatermarkMotionEffect() : QBaseThirdEffect(ThirdEffectWatermarkMotion) {}
    ~QWatermarkMotionEffect() override;

    void allParams(QList<QEffectParamInfo> &list) const override;
    bool getParam(int index, QEffectParamValue &out) const override;
    bool setParam(int index, const QEffectParamValue &value) override;
    QString name() const override { return m_name; }

    // The motion of that name; group 1 or 2 picks that group's row where two rows share a name.
    void setMotion(const QString &name, const QMap<QString, QEffectParamValue> &params, int group = 0);
    CWatermarkMotioner *instance() const { return m_instance; }

private:
    CWatermarkMotioner *m_instance = nullptr;
    QString m_name;
    QMap<QString, QEffectParamValue> m_params;
};

// A background picture behind a text (kind 8); no adjustable parameters.
class QTextBgEffectInfo : public QBaseThirdEffect
{
public:
    QTextBgEffectInfo() : QBaseThirdEffect(ThirdEffectTextBackground) {}
    ~QTextBgEffectInfo() override;

    void allParams(QList<QEffectParamInfo> &) const override {}
    bool getParam(int, QEffectParamValue &) const override { return true; }
    bool setParam(int, const QEffectParamValue &) override { return true; }
    QString name() const override { return m_name; }

    void setEffect(const QString &name, const QMap<QString, QEffectParamValue> &params);
    ITextBackgoundEff *effect() const { return m_effect; }

private:
    ITextBackgoundEff *m_effect = nullptr;
    QString m_name;
    QMap<QString, QEffectParamValue> m_params;
};

class QThirdEffectManager
{
public:
    QThirdEffectManager();
    virtual ~QThirdEffectManager();

    int kind() const { return m_kind; }
    void setKind(int bits) { m_kind = bits; }
    // The motion table group the watermark motion is looked up in first (0: none).
    void setMotionGroup(int group) { m_motionGroup = group; }

    // Null while the kind's bit is clear; otherwise made on first request.
    QSubEffectInfo *subtitleEffect();
    QHeadTailEffectInfo *headTailEffect();
    QVectorGraphEffectInfo *vectorGraphEffect();
    QWatermarkMotionEffect *watermarkMotionEffect();
    QTextBgEffectInfo *textBgEffect();

    bool getParam(int id, QEffectParamValue &out);
    bool setParam(int id, const QEffectParamValue &value);
    void effectName(QString &out);
    void allParams(QList<QEffectParamInfo> &list);
    void loadEffects(const QBaseMediaInfo &info);
    bool keepsAlignment();
    bool composeSubtitle(QTextSettingData &record);
    bool composeImage(QVideoSettingData &record);

    // The moment (microseconds from the text's start) at which a still picture shows the last
    // composed text best.
    qint64 referenceTime() const { return m_referenceTime; }

    bool changed() const { return m_changed; }
    void setChanged(bool on) { m_changed = on; }
    void setMutex(QMutex *mutex) { m_mutex = mutex; }

private:
    // The effect that answers a parameter id, or null.
    QBaseThirdEffect *effectForId(int id);

    int m_kind = 0;
    int m_motionGroup = 0;
    std::unique_ptr<QSubEffectInfo> m_subtitle;
    std::unique_ptr<QHeadTailEffectInfo> m_headTail;
    std::unique_ptr<QVectorGraphEffectInfo> m_vector;
    std::unique_ptr<QWatermarkMotionEffect> m_motion;
    std::unique_ptr<QTextBgEffectInfo> m_textBg;
    bool m_changed = false;
    QMutex *m_mutex = nullptr;
    qint64 m_referenceTime = 0;
};
