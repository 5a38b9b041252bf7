#pragma once

#include "widgets/QGMWidget.h"

#include <QColor>

// The base of the library's widgets: a program-drawn widget with a plain background colour over everything the
// draw mix-in paints, and a hook that sets the translated texts.
class QGMTMWidget : public QGMWidget
{
    Q_OBJECT
public:
    explicit QGMTMWidget(QWidget *parent = nullptr);

    virtual void retranslate() {}

    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background{255, 255, 255};
};
