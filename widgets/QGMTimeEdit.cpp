/*
 * Sets the inherited editor's display format once, during construction.
 */
#include "widgets/QGMTimeEdit.h"

QGMTimeEdit::QGMTimeEdit(QWidget *parent)
    : QGMDateTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("hh:mm:ss"));
}

QGMTimeEdit::~QGMTimeEdit() = default;
