/*
 * Gives the dialog an object name, unless it already has one, with a size and a title; it creates
 * no controls.
 */
#include "recorder/app/common/QAcceptDialog.h"

#include <QCoreApplication>

QAcceptDialog::QAcceptDialog(QWidget *parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QAcceptDialog"));
    resize(400, 300);
    setWindowTitle(QCoreApplication::translate("QAcceptDialog", "Dialog"));
    QMetaObject::connectSlotsByName(this);
}
