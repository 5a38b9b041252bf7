// The values of an area tool (mosaic, magnify, inverted channels, blur, sharpen, smooth, colour and effect
// filters) between the area tool module and the clip's video record. Each value belongs to one tool kind and
// is only written while the clip is a tool of that kind.
#pragma once

#include "attributes/QBaseMediaInfoController.h"

#include <QString>
#include <QtGlobal>

class QMediaBlockChunk;
struct QVideoSettingData;

struct QAreaToolValueData
{
    qint32 mosaic = 0;       // 0..100
    qint32 magnify = 0;      // percent 100..800
    bool invertY = false;
    bool invertU = false;
    bool invertV = false;
    double blur = 0;         // 0..50
    qint32 sharpen = 0;      // 0..1000
    qint32 smooth = 0;       // 0..1000
    qint32 filterColor = 0;  // 0..100
    qint32 filterEffect = 0; // 0..100

    bool operator==(const QAreaToolValueData &o) const
    {
        return mosaic == o.mosaic && magnify == o.magnify && invertY == o.invertY && invertU == o.invertU &&
               invertV == o.invertV && blur == o.blur && sharpen == o.sharpen && smooth == o.smooth &&
               filterColor == o.filterColor && filterEffect == o.filterEffect;
    }
    bool operator!=(const QAreaToolValueData &o) const { return !(*this == o); }
};

class QAreaToolController : public QBaseMediaInfoController
{
    Q_OBJECT
public:
    // Tool bits: which value a tool kind edits.
    enum ToolBit {
        MosaicBit = 1, MagnifyBit = 2, InvertBit = 4, BlurBit = 8, SharpenBit = 16, SmoothBit = 32,
        FilterColorBit = 64, FilterEffectBit = 128
    };
    static constexpr qint32 InvertedOffset = 0x7fffffff;

    explicit QAreaToolController(QObject *parent = nullptr) : QBaseMediaInfoController(parent) {}

    static int toolBitOfKind(int toolKind);
    static QAreaToolValueData recordToValues(const QVideoSettingData &record);

    // The tool bit of the current clip's kind; 0 without a clip, for the tone and colour balance tools and
    // for kinds this panel does not know.
    int toolMask() const;
    bool isToolMedia() const;
    QString toolName() const;

    const QAreaToolValueData &currentData() const { return m_current; }
    const QAreaToolValueData &defaultData() const { return m_default; }

    // Used by undo and redo: writes every value into the clip's record and, when it is the edited clip,
    // takes them over and refreshes the module.
    virtual bool setAreaToolValues(QMediaBlockChunk *clip, const QAreaToolValueData &values);
    virtual bool applyAreaToolValues(QMediaBlockChunk *clip, const QAreaToolValueData &values);

signals:
    void emitMosaic(int value);
    void emitMagnify(int percent);
    void emitInvertY(bool on);
    void emitInvertU(bool on);
    void emitInvertV(bool on);
    void emitInvertUV(bool on);
    void emitBlur(double value);
    void emitSharpen(int value);
    void emitSmooth(int value);
    void emitFliterColor(int value);
    void emitFliterEffect(int value);

public slots:
    void setMosaic(int value);
    void setMagnify(int percent);
    void setInvertY(bool on);
    void setInvertU(bool on);
    void setInvertV(bool on);
    void setInvertUV(bool on);
    void setBlur(double value);
    void setSharpen(int value);
    void setSmooth(int value);
    void setFliterColor(int value);
    void setFliterEffect(int value);
    void mediaDataSettingChanged() override;

private:
    bool editsTool(int bit) const { return toolMask() == bit; }

    QAreaToolValueData m_current;
    QAreaToolValueData m_default;
};
