/*
 * Extends the line edit with suffix settings that take effect at paint time and are stored apart
 * from the edit's own text.
 */
#pragma once

// A value edit that paints a suffix such as "%" inside its right edge.

#include "widgets/QGMLineEdit.h"

#include <QColor>
#include <QFont>
#include <QRect>

namespace recorder {

class QGMLineEditEx : public QGMLineEdit
{
    Q_OBJECT
public:
    explicit QGMLineEditEx(QWidget *parent = nullptr);

    void setSuffixText(const QString &text);
    void setSuffixColor(const QColor &color);
    void setSuffixFont(const QFont &font);
    void setSuffixMargins(qint16 left, qint16 top, qint16 right, qint16 bottom);
    QString suffixText() const { return m_suffix; }
    // Holds the result of the last paint, so it is a null rectangle before the first one and
    // follows a margin change only after the repaint.
    QRect suffixRect() const { return m_suffixRect; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString m_suffix;
    QColor m_suffixColor = QColor(255, 0, 0, 255);
    QFont m_suffixFont;
    int m_suffixAlignment = Qt::AlignRight | Qt::AlignVCenter;
    qint16 m_left = 1, m_top = 1, m_right = 1, m_bottom = 1;
    QRect m_suffixRect;
};

} // namespace recorder
