// Vector shapes drawn behind a text: a registry that creates shapes by name and describes their
// parameters; a shape draws itself as an encoded picture for a rectangle of the canvas.
#pragma once

#include <QByteArray>
#include <QRectF>

#include <map>
#include <string>
#include <vector>

class CVectorShape
{
public:
    struct Param
    {
        const char *name;
        double min, max, def;
    };

    explicit CVectorShape(const std::vector<Param> &params);

    bool setParam(const char *name, double value); // false for an unknown name
    double param(const char *name) const;          // -65535 for an unknown name
    // Rectangle in canvas pixels; the shape grows it by its padding on every side.
    void setRect(double x, double y, double w, double h);
    QRectF adjustedRect() const { return m_adjusted; }
    // The shape as PNG bytes of the adjusted rectangle's size; empty before a rectangle is set.
    const char *pictureData() const { return m_picture.constData(); }
    int pictureLength() const { return m_picture.size(); }

private:
    void draw();
    std::map<std::string, double> m_values;
    QRectF m_adjusted;
    QByteArray m_picture;
};

class CVectorgrapManager
{
public:
    static CVectorgrapManager *instance();

    CVectorShape *create(const char *name); // null for an unknown name
    void release(CVectorShape *shape);
    int paramCount(const char *name) const;
    const char *paramName(const char *name, int index) const; // null outside 0..count-1
    double paramMin(const char *name, int index) const;
    double paramMax(const char *name, int index) const;
    double paramDefault(const char *name, int index) const;

private:
    const std::vector<CVectorShape::Param> *paramsOf(const char *name) const;
};
