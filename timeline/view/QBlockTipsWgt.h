#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QGraphicsDropShadowEffect;

// The small floating label next to the mouse while clips are moved or
// trimmed: rounded, shadowed, sized to its word-wrapped text; a click hides it.
class QBlockTipsWgt : public QWidget
{
    Q_OBJECT
public:
    explicit QBlockTipsWgt(QWidget *parent = nullptr);
    ~QBlockTipsWgt() override;

    void setTipText(const QString &text);
    QString tipText() const;
    // The text as painted, wrapped lines joined with "\n".
    QString shownText() const;
    QSize layoutText(const QString &text);
    void setShadow(const QColor &colour, int blurRadius);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString wrapLine(const QString &line) const;

    struct Private;
    Private *d;
};
