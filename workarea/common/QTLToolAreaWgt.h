#pragma once

// The panel in the timeline's top-left corner (above the track headers, left of the ruler): it keeps one widget,
// the add-track button, centred and draws the corner's bottom and right separator lines.

#include "widgets/QGMWidget.h"

#include <QPointer>

class QTLToolAreaWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QTLToolAreaWgt(QWidget *parent = nullptr);

    // Not owned; placed by the layout hook.
    void setCenterWidget(QWidget *widget);
    QWidget *centerWidget() const { return m_centerWidget; }

    void updateDrawLayout() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> m_centerWidget;
};
