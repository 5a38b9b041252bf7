#pragma once

// The date-time edit under a meta-object of its own, so that style sheets and
// style functions can address it apart from the plain one.

#include "widgets/QGMDateTimeEdit.h"

class QGMSSDateTimeEdit : public QGMDateTimeEdit
{
    Q_OBJECT
public:
    explicit QGMSSDateTimeEdit(QWidget *parent = nullptr) : QGMDateTimeEdit(parent) {}
};
