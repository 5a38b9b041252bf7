// Opacity, rotation, scale and position of a text clip between the text transform module and the clip's
// text record, following the moves and turns made on the preview canvas.
#pragma once

#include "attributes/QBaseMediaInfoController.h"

#include <QtGlobal>

class QMediaBlockChunk;
struct QTextSettingData;

// The values the text transform module shows, copied whole into its undo commands.
struct QTextTransformValueData
{
    qint32 opacity = 0;         // percent 0..100
    qint32 rotation = 0;        // degrees
    qint32 x = 0;               // canvas position in tenths of a pixel
    qint32 y = 0;
    double scaleX = 100.0;      // percent per axis
    double scaleY = 100.0;
    double renderedWidth = 0;   // size of the text at 100 %, canvas fractions
    double renderedHeight = 0;
    double uniformScale = 100.0;
};

class QTextTransformController : public QBaseMediaInfoController
{
    Q_OBJECT
public:
    explicit QTextTransformController(QObject *parent = nullptr);

    // The larger of the two axis scales.
    virtual double scaleValue() const;
    // The scale pair returns to the default pair.
    virtual void resetScale();
    virtual bool setTextTransformData(QMediaBlockChunk *clip, const QTextTransformValueData &data);
    virtual bool applyTextTransformData(QMediaBlockChunk *clip, const QTextTransformValueData &data);
    void notifyScaleChange();

    // The scale pair of the values at another uniform scale; false (pair untouched) without a canvas.
    bool rescaledPair(const QTextTransformValueData &data, double from, double to, double &sx, double &sy) const;

    const QTextTransformValueData &currentData() const { return m_current; }
    const QTextTransformValueData &defaultData() const { return m_default; }

    static void recordToValues(const QTextSettingData &record, QTextTransformValueData &data, bool asStored);

signals:
    void emitPosX(int x);
    void emitPosY(int y);
    void emitScaleWh(double percent);
    void emitScaleChange(bool changed);
    void emitRotate(int rotate);
    void emitAplha(int opacity);

public slots:
    void mediaChangerChanged() override;
    virtual void setPosX(int x);
    virtual void setPosY(int y);
    virtual void setScaleWh(double percent);
    virtual void setRotate(int rotate);
    virtual void setAplha(int opacity);
    void updataGeometry();
    void updataRotate(int rotate);
    void mediaDataReset() override;
    void mediaDataSettingChanged() override;

private:
    QTextTransformValueData m_current;
    QTextTransformValueData m_default;
};

// Where the work area leaves its play manager for the canvas's text geometry; the panel does not read it.
class QTextMediaGeometryDelegate : public QObject
{
    Q_OBJECT
public:
    static QTextMediaGeometryDelegate *instance();
    void setObject(QObject *object) { m_object = object; }
    QObject *object() const { return m_object; }

private:
    QTextMediaGeometryDelegate() = default;
    QObject *m_object = nullptr;
};
