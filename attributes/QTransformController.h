// The transform values of a visual clip (flips, opacity, rotation, scale, position) between the attribute
// module and the clip's video record: single fields written through the data changer, whole value sets
// applied by undo and redo, and changes made on the canvas followed.
#pragma once

#include "attributes/QBaseMediaInfoController.h"

#include <QtGlobal>

class QMediaBlockChunk;
struct QVideoSettingData;

// The values the transform and keyframing controllers keep, copied whole into their undo commands.
struct QTransformValueData
{
    bool horFlip = false;  // video record mirror
    bool verFlip = false;  // video record vFlip
    qint32 opacity = 0;    // percent 0..100
    qint32 rotate = 0;     // degrees
    qint32 x = 0;          // canvas position in tenths of a pixel
    qint32 y = 0;
    qint32 scaleW = 0;     // percent, integer part of scale_x
    qint32 scaleH = 0;
    double blur = 0;       // keyframes only
    double width = 0;      // canvas fractions
    double height = 0;
    double baseWidth = 0;  // pixel size of the clip's own content
    double baseHeight = 0;
};

class QTransformController : public QBaseMediaInfoController
{
    Q_OBJECT
public:
    explicit QTransformController(QObject *parent = nullptr);

    // The uniform scale percent of the current size for the canvas.
    virtual double scaleValue() const;
    virtual void notifyScaleChange();
    // The size differs from the default size.
    virtual bool isScaleChanged() const;
    virtual void setGeometryOnly(bool on) { m_geometryOnly = on; }
    virtual bool geometryOnly() const { return m_geometryOnly; }
    virtual void setInFilterPanel(bool on) { m_inFilterPanel = on; }
    virtual bool inFilterPanel() const { return m_inFilterPanel; }
    // Applies the values to the clip and, when it is the edited clip, takes them over and refreshes the
    // module. True whenever a data changer is set.
    virtual bool setTransformData(QMediaBlockChunk *clip, const QTransformValueData &data);
    // Writes the values of the controller's mode into the clip's video record; false without one.
    virtual bool applyTransformData(QMediaBlockChunk *clip, const QTransformValueData &data);

    const QTransformValueData &currentData() const { return m_current; }
    const QTransformValueData &defaultData() const { return m_default; }

    // Record and value conversions.
    static int alphaToOpacity(int alpha);
    static int opacityToAlpha(int opacity);
    static int recordAngleToRotate(int angle);
    static void recordToValues(const QVideoSettingData &record, QTransformValueData &values);

signals:
    void emitHorFilp(bool on);
    void emitVerFilp(bool on);
    void emitPosX(int x);
    void emitPosY(int y);
    void emitAplha(int opacity);
    void emitRotate(int rotate);
    void emitScalcW(int percent);
    void emitScalcH(int percent);
    void emitScalcWH(double percent);
    void emitScaleChange(bool changed);

public slots:
    void mediaChangerChanged() override;
    void mediaDataReset() override;
    void mediaDataSettingChanged() override;

    virtual void setHorFilp(bool on);
    virtual void setVerFilp(bool on);
    virtual void setPosX(int x);
    virtual void setPosY(int y);
    virtual void setAplha(int opacity);
    virtual void setRotate(int rotate);
    virtual void setScalcW(int percent);
    virtual void setScalcH(int percent);
    virtual void setScaleWH(double percent);
    virtual void resetScaleValue();

    void updataGeometry();
    void updataRotate(int rotate);
    void updataMirrorFlip();

protected:
    // The current clip's live video record; false without one.
    bool currentRecord(QVideoSettingData &record) const;
    template <typename T>
    void writeVideo(int position, T value);

    QTransformValueData m_current;
    QTransformValueData m_default;

private:
    bool m_geometryOnly = false;
    bool m_inFilterPanel = false;
};
