// Vector shapes drawn behind or around a text box: the shape table with its seven style parameters, the
// process-wide manager that lists shapes and creates them by name, and the shape effect that turns a box and
// its parameter values into a transparent 32-bit BMP file in memory.
#pragma once

#include <QRectF>

#include <cstdint>

class IVectorgraphEff
{
public:
    virtual ~IVectorgraphEff() = default;
    // The box in output pixels.
    virtual bool setRect(double x, double y, double width, double height) = 0;
    // The picture's rectangle from the last render, in the box's coordinates.
    virtual bool getImageRect(double *x, double *y, double *width, double *height) = 0;
    // False when the shape has no such parameter; values are stored as given.
    virtual bool setParam(const char *name, double value) = 0;
    // The BMP bytes of the picture for the current box and values; null when there is no picture. Valid until
    // the next render or the effect's release.
    virtual const char *render() = 0;
    virtual int imageSize() = 0;
    virtual double param(const char *name) = 0;
};

class IVectorgraphManager
{
public:
    virtual int shapeCount() = 0;
    virtual const char *shapeName(int index) = 0;
    virtual IVectorgraphEff *createEffect(const char *name) = 0;
    virtual void releaseEffect(IVectorgraphEff *effect) = 0;
    virtual int paramCount(const char *shape) = 0;
    virtual int paramId(const char *shape, int index) = 0;
    virtual const char *paramName(const char *shape, int index) = 0;
    virtual double paramMin(const char *shape, int index) = 0;
    virtual double paramMax(const char *shape, int index) = 0;
    virtual double paramDefault(const char *shape, int index) = 0;
    virtual bool setParamMin(const char *shape, int index, double value) = 0;
    virtual bool setParamMax(const char *shape, int index, double value) = 0;
    virtual bool setParamDefault(const char *shape, int index, double value) = 0;

protected:
    ~IVectorgraphManager() = default;
};

class QVectorgrapEffect;

struct VectorShapeParam
{
    const char *name;
    int id;
    double minimum, maximum, defaultValue;
};

struct VectorShapeRow
{
    int id; // 0 ends the table
    const char *name;
    void (QVectorgrapEffect::*render)();
    int paramCount;
    VectorShapeParam params[10];
};

// The shape table, filled before main runs; the manager's setters write into it.
extern VectorShapeRow g_vectorShapeTable[];

class QVectorgrapEffect : public IVectorgraphEff
{
public:
    explicit QVectorgrapEffect(int shapeId);
    ~QVectorgrapEffect() override;
    QVectorgrapEffect(const QVectorgrapEffect &) = delete;
    QVectorgrapEffect &operator=(const QVectorgrapEffect &) = delete;

    bool setRect(double x, double y, double width, double height) override;
    bool getImageRect(double *x, double *y, double *width, double *height) override;
    bool setParam(const char *name, double value) override;
    const char *render() override;
    int imageSize() override { return m_bitmapLength; }
    double param(const char *name) override;

    // One drawing routine per table row; Offsets name what the outline and fill passes hand the painter.
    enum Offset { OffsetZero, OffsetHalf, OffsetPen };
    template <class Painter, Offset OutlineOffset, Offset FillOffset>
    void renderShape();

private:
    int paramIndex(const char *name) const;
    double valueOf(const char *name) const; // 0 for a parameter the shape lacks
    bool unchanged() const;
    void freeBitmap();
    // Builds the BMP buffer from the image; false (no buffer) when its size is not representable.
    void storeBitmap(const class QImage &image);

    QRectF m_box, m_previousBox, m_imageRect;
    char *m_bitmap = nullptr;
    int32_t m_bitmapLength = 0;
    int m_shapeId = 0;
    const VectorShapeRow *m_row = nullptr;
    double m_values[10] = {};
    double m_previousValues[10] = {};
};

// Stateless apart from the table and the cached row count.
class CVectorgrapManager : public IVectorgraphManager
{
public:
    static CVectorgrapManager *instance();

    int shapeCount() override;
    const char *shapeName(int index) override;
    IVectorgraphEff *createEffect(const char *name) override;
    void releaseEffect(IVectorgraphEff *effect) override;
    int paramCount(const char *shape) override;
    int paramId(const char *shape, int index) override;
    const char *paramName(const char *shape, int index) override;
    double paramMin(const char *shape, int index) override;
    double paramMax(const char *shape, int index) override;
    double paramDefault(const char *shape, int index) override;
    bool setParamMin(const char *shape, int index, double value) override;
    bool setParamMax(const char *shape, int index, double value) override;
    bool setParamDefault(const char *shape, int index, double value) override;
    // Every shape parameter is a plain adjustable number, colours included (codes as fractions).
    int paramNoControl(const char *, int) const { return 0; }

private:
    VectorShapeParam *paramAt(const char *shape, int index);
    int m_count = 0;
};

// The largest side of a picture the effects hand to the engine.
constexpr int64_t kMaxEffectPictureSide = 16384;
