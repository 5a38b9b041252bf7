#pragma once

// A skinned slider whose filled part and handle take their disabled look when the slider is disabled.

#include "widgets/QGMBaseProgress.h"

class QSliderDisabled : public QGMBaseSlider
{
    Q_OBJECT
public:
    explicit QSliderDisabled(QWidget *parent = nullptr);

public slots:
    void setEnabled(bool enabled);
};
