#pragma once

#include "library/views/QGMTMWidget.h"

// Common base of the library pages and the category panels.
class QGMTMPreviewWidget : public QGMTMWidget
{
    Q_OBJECT
public:
    explicit QGMTMPreviewWidget(QWidget *parent = nullptr) : QGMTMWidget(parent) {}
};
