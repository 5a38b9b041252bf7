/*
 * Defaults for a plain control strip: nothing to retranslate and a null import rectangle, until a
 * subclass overrides them.
 */
#include "library/views/QGMTMBaseMediaControl.h"

QGMTMBaseMediaControl::QGMTMBaseMediaControl(QWidget *parent) : QWidget(parent)
{
    resize(width(), 38);
}

QGMTMBaseMediaControl::~QGMTMBaseMediaControl() = default;

void QGMTMBaseMediaControl::retranslate() {}

QRect QGMTMBaseMediaControl::importButtonRect(QWidget *) const
{
    return QRect();
}
