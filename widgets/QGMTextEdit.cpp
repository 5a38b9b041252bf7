/*
 * Combines a text editor that signals focus changes and draws a hint with a frame widget that
 * draws the background image. The frame keeps the editor inside its margins, applying them on each
 * show and resize, and it forwards each text change as a plain string.
 */
#include "widgets/QGMTextEdit.h"

#include <QPainter>

QGMBaseTextEdit::QGMBaseTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
}

void QGMBaseTextEdit::setPlaceholder(const QString &text)
{
    m_placeholder = text;
    // The hint is painted on the viewport, so it is the viewport that needs the repaint.
    viewport()->update();
}

void QGMBaseTextEdit::setPlaceholderColor(const QColor &color)
{
    m_placeholderColor = color;
    viewport()->update();
}

void QGMBaseTextEdit::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    emit emitStartEditing();
}

void QGMBaseTextEdit::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    emit editingFinished();
}

void QGMBaseTextEdit::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    // The base class has painted already; the hint goes on top only if there is no text and no
    // focus.
    if (hasFocus() || !toPlainText().isEmpty() || m_placeholder.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font());
    painter.setPen(m_placeholderColor);
    painter.drawText(rect().adjusted(3, 3, -3, -3), Qt::TextWrapAnywhere, m_placeholder);
}

QGMTextEdit::QGMTextEdit(QWidget *parent)
    : QWidget(parent)
    , QGMBaseRectImageDraw(this)
{
    setAcceptDrops(false);
    m_edit = new QGMBaseTextEdit(this);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setAcceptDrops(false);
    connect(m_edit, &QTextEdit::textChanged, this, &QGMTextEdit::textEditChange);
}

QGMTextEdit::~QGMTextEdit() = default;

bool QGMTextEdit::setBackgroundImageFile(const QString &file)
{
    if (!QGMBaseRectImageDraw::setBackgroundImageFile(file))
        return false;
    m_edit->setStyleSheet(QStringLiteral("QTextEdit {background-color:transparent;border:none}"));
    return true;
}

void QGMTextEdit::setTextMargins(qint16 left, qint16 top, qint16 right, qint16 bottom)
{
    m_margins[0] = left;
    m_margins[1] = top;
    m_margins[2] = right;
    m_margins[3] = bottom;
    update();
    updateGeometry();
}

bool QGMTextEdit::controlHasFocus() const
{
    // Typing puts the focus on the inner editor, so the frame has to count that as its own.
    return hasFocus() || m_edit->hasFocus();
}

void QGMTextEdit::textEditChange()
{
    emit textChanged(m_edit->toPlainText());
}

void QGMTextEdit::placeEdit()
{
    // QRect includes its second corner, hence the -1: at width 200 and right margin 10 the last
    // column is 189, leaving 190 to 199 free.
    m_edit->setGeometry(QRect(QPoint(m_margins[0], m_margins[1]),
                              QPoint(width() - 1 - m_margins[2], height() - 1 - m_margins[3])));
}

void QGMTextEdit::paintEvent(QPaintEvent *event)
{
    paintControl(event);
}

void QGMTextEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeEdit();
}

void QGMTextEdit::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeEdit();
}
