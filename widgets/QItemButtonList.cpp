/*
 * Keeps a running sum of button widths; after a button is resized the sum stays as it was until
 * updateWidth() runs.
 */
#include "widgets/QItemButtonList.h"

#include <QWidget>

QItemButtonList::QItemButtonList(int column)
    : m_column(column)
{
}

QItemButtonList::~QItemButtonList() = default;

bool QItemButtonList::addWidget(QWidget *widget)
{
    m_buttons.append(widget);
    if (widget)
        m_totalWidth += widget->width();
    return true;
}

void QItemButtonList::updateWidth()
{
    m_totalWidth = 0;
    for (QWidget *w : qAsConst(m_buttons))
        if (w)
            m_totalWidth += w->width();
}
