#pragma once

// A colour swatch button: a rounded frame with the colour inset; its tool tip is the colour's name.

#include <QColor>
#include <QPushButton>

class QColorButton : public QPushButton
{
    Q_OBJECT
public:
    explicit QColorButton(QWidget *parent = nullptr);

    void setColor(const QColor &color, bool repaint = true);
    QColor color() const { return m_color; }
    void setFrameColor(const QColor &color, bool repaint = true);
    QColor frameColor() const { return m_frameColor; }
    void setInset(int inset);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor m_frameColor{72, 72, 72};
    QColor m_color{Qt::black};
    int m_inset = 4;
};
