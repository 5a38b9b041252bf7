// Vector shapes drawn behind a text: a registry that creates shapes by name and describes their
// parameters; a shape draws itself as an encoded picture for a rectangle of the canvas.
#pragma once

#include "effects/EffectParamInfo.h"

#include <QByteArray>
#include <QRectF>

class CVectorShape
{
public:
    explicit CVectorShape(const EffectParamList &params) : m_values(params) {}

    bool setParam(const char *name, double value); // false for an unknown name
    double param(const char *name) const { return m_values.get(name); } // -65535 for an unknown name
    // Rectangle in canvas pixels; the shape grows it by its padding on every side.
    void setRect(double x, double y, double w, double h);
    QRectF adjustedRect() const { return m_adjusted; }
    // The shape as PNG bytes of the adjusted rectangle's size; empty before a rectangle is set.
    const char *pictureData() const { return m_picture.constData(); }
    int pictureLength() const { return m_picture.size(); }

private:
    void draw();
    EffectParamValues m_values;
    QRectF m_adjusted;
    QByteArray m_picture;
};

class CVectorgrapManager : public EffectParamQueries<CVectorgrapManager>
{
public:
    static CVectorgrapManager *instance();

    CVectorShape *create(const char *name); // null for an unknown name
    void release(CVectorShape *shape);
    const EffectParamList *paramsOf(const char *name) const;
};
