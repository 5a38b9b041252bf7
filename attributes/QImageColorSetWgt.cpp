/*
 * Builds the colour page: each module is created on contentWidget() and then registered through
 * addModule() in display order.
 */
#include "attributes/QImageColorSetWgt.h"

#include "attributes/QAttributeColorBalance.h"
#include "attributes/QAttributeTone.h"

QImageColorSetWgt::QImageColorSetWgt(QWidget *parent)
    : QBaseAttributeSetWgt(parent)
{
    m_tone = new QAttributeTone(contentWidget());
    addModule(m_tone);
    m_balance = new QAttributeColorBalance(contentWidget());
    addModule(m_balance);
}
