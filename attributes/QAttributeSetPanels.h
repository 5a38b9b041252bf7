// The set panels that consist of modules of the attribute areas.
#pragma once

#include "attributes/QBaseAttributeSetWgt.h"

class QAttributeTransform;

// The picture page of video clips and still images.
class QImageWaterSetWgt : public QBaseAttributeSetWgt
{
    Q_OBJECT
public:
    explicit QImageWaterSetWgt(QWidget *parent = nullptr);

    QAttributeTransform *transformModule() const { return m_transform; }

private:
    QAttributeTransform *m_transform = nullptr;
};

// The page of picture-filter images: scale and position, then the filter's strength as an opacity row.
class QImageWaterFilterSetWgt : public QBaseAttributeSetWgt
{
    Q_OBJECT
public:
    explicit QImageWaterFilterSetWgt(QWidget *parent = nullptr);

    void retranslate() override;
    QAttributeTransform *geometryModule() const { return m_geometry; }
    QAttributeTransform *strengthModule() const { return m_strength; }

private:
    QAttributeTransform *m_geometry = nullptr;
    QAttributeTransform *m_strength = nullptr;
};
