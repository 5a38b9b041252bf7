/*
 * Keeps the look of a suffix, asks for a repaint when it is set, and draws it over the line edit
 * in the paint event.
 */
#include "recorder/watermark/QGMLineEditEx.h"

#include <QPainter>

namespace recorder {

QGMLineEditEx::QGMLineEditEx(QWidget *parent) : QGMLineEdit(parent)
{
    m_suffixFont.setFamily(QStringLiteral("Tahoma"));
    m_suffixFont.setPixelSize(11);
}

void QGMLineEditEx::setSuffixText(const QString &text)
{
    m_suffix = text;
    update();
}

void QGMLineEditEx::setSuffixColor(const QColor &color)
{
    m_suffixColor = color;
    update();
}

void QGMLineEditEx::setSuffixFont(const QFont &font)
{
    m_suffixFont = font;
    update();
}

void QGMLineEditEx::setSuffixMargins(qint16 left, qint16 top, qint16 right, qint16 bottom)
{
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
    update();
}

void QGMLineEditEx::paintEvent(QPaintEvent *event)
{
    // The base class paints first, so that the suffix ends up on top of what it draws.
    QGMLineEdit::paintEvent(event);
    // Recomputed on every paint, even with no suffix, so it follows resizing: width 60 with side
    // margins of 1 gives a rectangle 58 wide.
    m_suffixRect = QRect(m_left, m_top, width() - m_right - m_left, height() - m_bottom - m_top);
    if (m_suffix.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(m_suffixFont);
    painter.setPen(QPen(m_suffixColor, 1, Qt::SolidLine));
    painter.drawText(m_suffixRect, m_suffixAlignment, m_suffix);
}

void QGMLineEditEx::showEvent(QShowEvent *event)
{
    QGMLineEdit::showEvent(event);
    update();
}

} // namespace recorder
