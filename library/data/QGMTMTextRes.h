#pragma once

#include "library/common/EffectParam.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMResourceData.h"

#include <QMap>

struct QGMTMTextSetting;
class QGMTMTextData;

// Text styles (plain with a background box, subtitle-effect and animated-effect) and opening/closing titles:
// descriptors read from the text categories and the instances that fill a text clip's setting record.

// A title's effect: its name and its parameters by key.
struct TitleEffectParams
{
    QString effectName;
    EffectParamMap params;
    bool operator==(const TitleEffectParams &o) const { return effectName == o.effectName && params == o.params; }
};

// What readHeadTailSetting fills.
struct QGMTMHeadTailDescription
{
    qint64 duration = 0; // microseconds
    QString effectName;
    EffectParamMap params;
};

// The style every text kind shares (ARGB colours).
struct QGMTMTextStyle
{
    QString fontPath;
    QString fontName; // becomes the text of the setting
    int fontSize = 28;
    quint32 textColor = 0xffffffffu;
    quint32 outlineColor = 0xffffffffu;
    quint32 shadowColor = 0xffffffffu;
    double outlineSize = 0.0;
    double shadowOffset = 0.0;
    int shadowAngle = 45;
    int outlineBlur = 0;
    int shadowBlur = 0;
    int bold = 0;
    double spacingH = 0.0;
    double spacingV = 0.0;
    bool hasEffect = true;
};

// The background box and layout of a plain style; margins in the order left, top, right, bottom.
struct QGMTMTextBox
{
    QString backgroundPath;
    double backgroundWidth() const { return m_backgroundWidth; }
    double backgroundHeight() const { return m_backgroundHeight; }
    // Whole pixels: the fraction is dropped; a negative or huge size is clamped to the 32-bit range.
    void setBackgroundWidth(double w) { m_backgroundWidth = toPixels(w); }
    void setBackgroundHeight(double h) { m_backgroundHeight = toPixels(h); }
    int backgroundType = 0;
    double textWidth = 0.0;
    double textHeight = 0.0;
    double textMargin[4] = {0, 0, 0, 0};
    double imageMargin[4] = {0, 0, 0, 0};

private:
    static quint32 toPixels(double v) { return v > 0 ? (v < 4294967295.0 ? quint32(v) : 0xffffffffu) : 0; }
    quint32 m_backgroundWidth = 0;
    quint32 m_backgroundHeight = 0;
};

// The effect of a subtitle-effect or animated-effect style.
struct QGMTMTextEffect
{
    QString effectName;
    QMap<QString, double> effectValues;
    int subEffKind = 0;
    EffectParamMap effectParams;
    void setEffectValue(const QString &key, double value) { effectValues.insert(key, value); }
};

class QGMTMBaseTextInfo : public QGMTMBaseResources, public QGMTMTextStyle
{
public:
    ~QGMTMBaseTextInfo() override;
    // Takes over a built-in motion (a behaviour-animation instance).
    void appendMotion(QGMTMIObjectData *motion);
    const QGMTMObjectDataList &motions() const { return m_motions; }

    QString unusedText1;
    QString unusedText2;

protected:
    void fillText(QGMTMTextData &data);

private:
    QGMTMObjectDataList m_motions;
};

class QGMTMCommonTextInfo : public QGMTMBaseTextInfo, public QGMTMTextBox
{
public:
    QGMTMIObjectData *createData() override;
    int resourceType() const override { return 0x2001; }
};

class QGMTMSubEffTextInfo : public QGMTMBaseTextInfo, public QGMTMTextEffect
{
public:
    QGMTMIObjectData *createData() override;
    int resourceType() const override { return 0x2002; }
};

class QGMTMPhasorTextInfo : public QGMTMSubEffTextInfo
{
public:
    QGMTMIObjectData *createData() override;
    int resourceType() const override { return 0x2004; }
};

class QGMTMTextHeadTailInfo : public QGMTMBaseResources
{
public:
    QGMTMIObjectData *createData() override;
    int resourceType() const override { return 0x2000; }

    TitleEffectParams titleEffect;
};

// The base of the three style kinds; its children are the style's built-in motions.
class QGMTMTextData : public QGMTMResourceData, public QGMTMTextStyle
{
public:
    QGMTMTextData() { resetStyle(); }
    int resourceType() const override { return 32; }
    // Font, name, colours, sizes, bold, spacing and length back to their defaults, the motions dropped; the
    // shadow angle, the blurs and the effect flag stay.
    void resetStyle();

    qint64 textDuration = 0; // microseconds

protected:
    // Step 1 of every style's setting: font, colours, sizes, spacing and length.
    void writeStyle(QGMTMTextSetting &setting) const;
    // What every style's clone takes besides its own fields.
    void copyStyleTo(QGMTMTextData &target) const;
};

class QGMTMCommonTextData : public QGMTMTextData, public QGMTMTextBox
{
public:
    int resourceType() const override { return 0x2001; }
    bool readTextSetting(QGMTMTextSetting &setting, int) override;
    QGMTMIObjectData *clone(int) const override;
};

class QGMTMSubEffTextData : public QGMTMTextData, public QGMTMTextEffect
{
public:
    int resourceType() const override { return 0x2002; }
    bool readTextSetting(QGMTMTextSetting &setting, int) override;
    QGMTMIObjectData *clone(int) const override;

protected:
    virtual int effectKind() const { return 1; }
    void copyEffectTo(QGMTMSubEffTextData &target) const;
};

class QGMTMPhasorTextData : public QGMTMSubEffTextData
{
public:
    int resourceType() const override { return 0x2004; }
    QGMTMIObjectData *clone(int) const override;

protected:
    int effectKind() const override { return 34; }
};

class QGMTMTextHeadTailData : public QGMTMResourceData
{
public:
    int resourceType() const override { return 0x2000; }
    bool readHeadTailSetting(QGMTMHeadTailDescription *out, int) override;
    QGMTMIObjectData *clone(int) const override;

    TitleEffectParams effect;
};
