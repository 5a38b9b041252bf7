#pragma once

#include <QColor>
#include <QWidget>

// The plain panel in a timeline's corner (above the track headers) that holds a few tool buttons.
class QTLToolAreaWgt : public QWidget
{
    Q_OBJECT
public:
    explicit QTLToolAreaWgt(QWidget *parent = nullptr);

    void setBackgroundColor(const QColor &colour);
    QColor backgroundColor() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background{36, 36, 36};
};
