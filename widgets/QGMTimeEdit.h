#pragma once

// The image-drawn date-time edit showing a time of day only ("hh:mm:ss"), for durations and clock times.

#include "widgets/QGMDateTimeEdit.h"

class QGMTimeEdit : public QGMDateTimeEdit
{
    Q_OBJECT
public:
    explicit QGMTimeEdit(QWidget *parent = nullptr);
    ~QGMTimeEdit() override;
};
