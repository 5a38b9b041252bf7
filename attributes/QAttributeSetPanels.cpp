#include "attributes/QAttributeSetPanels.h"

#include "attributes/QAttributeTransform.h"
#include "attributes/QBaseMediaControl.h"

QImageWaterSetWgt::QImageWaterSetWgt(QWidget *parent)
    : QBaseAttributeSetWgt(parent)
{
    m_transform = new QAttributeTransform(contentWidget(), false);
    addModule(m_transform);
}

QImageWaterFilterSetWgt::QImageWaterFilterSetWgt(QWidget *parent)
    : QBaseAttributeSetWgt(parent)
{
    m_geometry = new QAttributeTransform(contentWidget(), true);
    addModule(m_geometry);

    m_strength = new QAttributeTransform(contentWidget(), false);
    if (QTransformController *c = m_strength->transformController())
        c->setInFilterPanel(true);
    m_strength->clearRows(false);
    m_strength->flipControl()->hide();
    m_strength->rotateControl()->hide();
    m_strength->scaleControl()->hide();
    m_strength->pointControl()->hide();
    m_strength->addControlRow(m_strength->opacityControl());
    m_strength->adjustHeight();
    addModule(m_strength);
    retranslate();
}

void QImageWaterFilterSetWgt::retranslate()
{
    QBaseAttributeSetWgt::retranslate();
    m_strength->setTitle(tr("Effect"));
    m_strength->opacityControl()->setLabelText(tr("Strength:"));
}
