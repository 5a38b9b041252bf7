/*
 * Builds the two attribute pages of text clips: one registers four modules on the scrolling
 * content widget, the other lays a single style module over the whole page.
 */
#include "attributes/QTextSetPanels.h"

#include "attributes/QAttributeTextDecoration.h"
#include "attributes/QAttributeTextFont.h"
#include "attributes/QAttributeTextStyle.h"
#include "attributes/QAttributeTextTransform.h"

QTextSetWgt::QTextSetWgt(QWidget *parent)
    : QBaseAttributeSetWgt(parent)
{
    m_font = new QAttributeTextFont(contentWidget());
    addModule(m_font);
    m_transform = new QAttributeTextTransform(contentWidget());
    addModule(m_transform);
    m_outline = new QAttributeTextOutline(contentWidget());
    addModule(m_outline);
    m_shadow = new QAttributeTextShadow(contentWidget());
    addModule(m_shadow);
}

QTextStyleSetWgt::QTextStyleSetWgt(QWidget *parent)
    : QBaseAttributeSetWgt(parent)
{
    // Over the scrolling column, not in it: the list scrolls itself.
    m_style = new QAttributeTextStyle(this);
    // Joins the module list without addModule(), since updateDrawLayout() sizes it by hand.
    m_modules.append(m_style);
}

void QTextStyleSetWgt::updateDrawLayout()
{
    // The base layout runs first, so the full-page geometry set next has the last word.
    QBaseAttributeSetWgt::updateDrawLayout();
    m_style->setGeometry(0, 0, width(), height());
}
