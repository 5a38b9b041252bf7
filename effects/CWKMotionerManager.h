// The motion preset engine: named presets (transitions, sticker and text motions) that rework an
// overlay's state frame by frame, created by name from the descriptor table.
#pragma once

#include "effects/OverlayState.h"
#include "engine/records/QBaseMediaInfo.h"

class CWatermarkMotioner;

// Runs a family's behaviour for the given descriptor row.
using MotionFrameFunction = void (*)(CWatermarkMotioner &motioner, int row);

struct MotionParamDescriptor
{
    const char *name;
    int kind;
    double minimum, maximum, def;
};

struct MotionDescriptor
{
    int group;       // 1 transition-style, 2 motion preset, 0 terminator
    const char *name;
    bool paintsMask;
    MotionFrameFunction frameFunction; // null: the frame passes unchanged
    int functionRow;                   // the row whose behaviour the function runs
    int paramCount;
    MotionParamDescriptor params[10];
};

enum MotionGroup { MotionGroupEnd = 0, MotionGroupTransition = 1, MotionGroupPreset = 2 };

// Row indexes of the descriptor table.
enum MotionRow {
    MotionNormal = 0,
    MotionAlpha = 1,
    MotionPushLeft = 2,
    MotionPushRight = 3,
    MotionPushUp = 4,
    MotionPushDown = 5,
    MotionPullDown = 6,
    MotionColSplit = 7,
    MotionColMerge = 8,
    MotionRowSplit = 9,
    MotionRowMerge = 10,
    MotionGridZoomIn = 11,
    MotionGridZoomOut = 12,
    MotionHorizontalShutter = 13,
    MotionVerticalShutter = 14,
    MotionEraseLeft = 15,
    MotionEraseRight = 16,
    MotionEraseUp = 17,
    MotionEraseDown = 18,
    MotionLinearWipe = 19,
    MotionInsert = 20,
    MotionRoundZoomIn = 21,
    MotionRoundZoomOut = 22,
    MotionSweep = 23,
    MotionRotateSwitch = 24,
    MotionStorage = 25,
    MotionZoom = 26,
    MotionInsertCenter = 27,
    MotionObliqueRowSplit = 28,
    MotionFade = 29,
    MotionInsertLeft = 30,
    MotionInsertRight = 31,
    MotionInsertUp = 32,
    MotionInsertDown = 33,
    MotionTriangleErase = 34,
    MotionRowThrough = 35,
    MotionColThrough = 36,
    MotionCrossSplit = 37,
    MotionCrossMerge = 38,
    MotionXCrossSplit = 39,
    MotionFadeRotate = 40,
    MotionStaircase = 41,
    MotionPileUp = 42,
    MotionDiamondOut = 43,
    MotionDiamondIn = 44,
    MotionSectorClockwise = 45,
    MotionSectorAntiClockwise = 46,
    MotionCrossGrating = 47,
    MotionEraseLeft1 = 48,
    MotionEraseRight1 = 49,
    MotionEraseUp1 = 50,
    MotionEraseDown1 = 51,
    MotionScan = 52,
    MotionScanClockwise = 53,
    MotionBlockRandomAppear = 54,
    MotionBlockRandomZoomIn = 55,
    MotionBlockRandomZoomOut = 56,
    MotionBlockSlopeAppear = 57,
    MotionBlockSlopeZoomIn = 58,
    MotionBlockSlopeZoomOut = 59,
    MotionPress = 60,
    MotionLInsertUpREraseRight = 61,
    MotionFlipHorizontally = 62,
    MotionFlipVertically = 63,
    MotionArroundZoomIn = 64,
    MotionFadeGray = 65,
    MotionBlockSlopeAppear1 = 66,
    MotionBlockSlopeZoomIn1 = 67,
    MotionBlockSlopeZoomOut1 = 68,
    MotionTwirl = 69,
    MotionInsertCenter1 = 70,
    MotionEvaporate = 71,
    MotionHeart = 72,
    MotionTest = 73,
    MotionTest1 = 74,
    MotionTest2 = 75,
    MotionRipple = 76,
    MotionFlipRoll1 = 77,
    MotionFlipRoll2 = 78,
    MotionFlipRoll3 = 79,
    MotionFlipRoll4 = 80,
    MotionBlurryRoll1 = 81,
    MotionBlurryRoll2 = 82,
    MotionBlurryCross1 = 83,
    MotionWarp = 84,
    MotionWarpZoom = 85,
    MotionTestTransformFilter = 86,
    MotionTestTransformFilterGroup = 87,
    MotionRotate = 88,
    MotionEnlarged = 89,
    MotionClockwiseRotateZoomIn = 90,
    MotionDown1 = 91,
    MotionDown2 = 92,
    MotionExpansion = 93,
    MotionFadePreset = 94,
    MotionSwing = 95,
    MotionBreath = 96,
    MotionFlicker = 97,
    MotionJump = 98,
    MotionRollLeft = 99,
    MotionRollRight = 100,
    MotionRollUp = 101,
    MotionRollDown = 102,
    MotionRadar = 103,
    MotionBounce = 104,
    MotionTestMotion = 105,
    MotionDownUp1Enter = 106,
    MotionDownUp1Exit = 107,
    MotionUpDown1Enter = 108,
    MotionUpDown1Exit = 109,
    MotionToRight1Enter = 110,
    MotionToRight1Exit = 111,
    MotionToLeft1Enter = 112,
    MotionToLeft1Exit = 113,
    MotionDownUp2Enter = 114,
    MotionDownUp2Exit = 115,
    MotionUpDown2Enter = 116,
    MotionUpDown2Exit = 117,
    MotionToRight2Enter = 118,
    MotionToRight2Exit = 119,
    MotionToLeft2Enter = 120,
    MotionToLeft2Exit = 121,
    MotionRichTickEnter = 122,
    MotionRichTickExit = 123,
    MotionRollClockwiseEnter = 124,
    MotionRollClockwiseExit = 125,
    MotionPinwheelEnter = 126,
    MotionPinwheelExit = 127,
    MotionSkewSplitEnter = 128,
    MotionSkewSplitExit = 129,
    MotionDropEnter = 130,
    MotionDropExit = 131,
    MotionRoundZoomInEnter = 132,
    MotionRoundZoomInExit = 133,
    MotionEvaporateEnter = 134,
    MotionEvaporateExit = 135,
    MotionTestTextMotionEnter = 136,
    MotionTestTextMotionExit = 137,
};

// The table: 138 rows and a terminator, filled before main runs.
extern MotionDescriptor g_motionDescriptors[];

class IWatermarkMotioner
{
public:
    virtual ~IWatermarkMotioner() = default;
    virtual bool evaluate(MotionFrame *frame) = 0;
    virtual bool paintsMask() const = 0;
    virtual void setSettings(QMotionSettingData settings) = 0;
    virtual QMotionSettingData *settings(QMotionSettingData *out) const = 0;
    virtual bool setValue(const char *paramName, double v) = 0;
    virtual double value(const char *paramName) const = 0;
};

class CWatermarkMotioner : public IWatermarkMotioner
{
public:
    explicit CWatermarkMotioner(const MotionDescriptor *row);

    // Runs the preset on the frame: the frame function sees it in in() and out() and writes
    // out().running only. Always true.
    bool evaluate(MotionFrame *frame) override;
    bool paintsMask() const override { return m_row->paintsMask; }
    void setSettings(QMotionSettingData settings) override { m_settings = settings; }
    QMotionSettingData *settings(QMotionSettingData *out) const override;
    // False (0.0) for a name the preset has no parameter of.
    bool setValue(const char *paramName, double v) override;
    double value(const char *paramName) const override;

    // For the frame functions.
    const MotionFrame &in() const { return m_in; }
    MotionFrame &out() { return m_out; }
    const QMotionSettingData &timing() const { return m_settings; }
    float frameRate() const { return m_frameRate; }
    const char *name() const { return m_row->name; }
    int row() const;

private:
    int paramIndex(const char *paramName) const;

    MotionFrame m_in, m_out;
    QMotionSettingData m_settings;
    const MotionDescriptor *m_row;
    double m_values[10] = {};
    float m_frameRate = 25.0f;
};

class IWKMotionerManager
{
public:
    virtual int motionCount() = 0;
    virtual const char *motionName(int i) = 0;
    virtual IWatermarkMotioner *createMotioner(const char *name) = 0;
    virtual void releaseMotioner(IWatermarkMotioner *motioner) = 0;
    virtual int paramCount(const char *name) const = 0;
    virtual int paramKind(const char *name, int i) const = 0;
    virtual const char *paramName(const char *name, int i) const = 0;
    virtual double paramMin(const char *name, int i) const = 0;
    virtual double paramMax(const char *name, int i) const = 0;
    virtual double paramDefault(const char *name, int i) const = 0;
    virtual bool setParamMin(const char *name, int i, double v) = 0;
    virtual bool setParamMax(const char *name, int i, double v) = 0;
    virtual bool setParamDefault(const char *name, int i, double v) = 0;

protected:
    ~IWKMotionerManager() = default;
};

class CWKMotionerManager : public IWKMotionerManager
{
public:
    // The one manager of the process; never null.
    static CWKMotionerManager *instance();

    int motionCount() override;
    // Null outside 0..motionCount()-1.
    const char *motionName(int i) override;
    // A new motioner bound to the first row of that exact name; null for none or a null name.
    CWatermarkMotioner *createMotioner(const char *name) override;
    // The same, preferring a row of the group (1 transition-style, 2 motion preset) when several rows share the
    // name: a motion item reaches the preset "Fade", an enter or exit animation the transition of that name.
    CWatermarkMotioner *createMotioner(const char *name, int group);
    // Nothing for null.
    void releaseMotioner(IWatermarkMotioner *motioner) override;
    // The same release for the other engine factories' objects (subtitle engines, shapes): through
    // their virtual destructors.
    template <typename T>
    void releaseMotioner(T *object)
    {
        delete object;
    }

    int paramCount(const char *name) const override;
    int paramKind(const char *name, int i) const override;
    const char *paramName(const char *name, int i) const override;
    double paramMin(const char *name, int i) const override;
    double paramMax(const char *name, int i) const override;
    double paramDefault(const char *name, int i) const override;
    // Every motion parameter is adjustable.
    int paramNoControl(const char *, int) const { return 0; }
    bool setParamMin(const char *name, int i, double v) override;
    bool setParamMax(const char *name, int i, double v) override;
    bool setParamDefault(const char *name, int i, double v) override;

    // The first row of that exact name, or null.
    static MotionDescriptor *findDescriptor(const char *name);
    // The first row of that name in the group, else the first row of that name; group 0 prefers none.
    static MotionDescriptor *findDescriptor(const char *name, int group);

private:
    int m_count = 0;
};
