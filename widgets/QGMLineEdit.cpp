/*
 * Splits a line edit between two bases: QLineEdit edits and draws the text, while
 * QGMBaseRectImageDraw paints the frame image and tracks the mouse. Mouse, hover, change and paint
 * events reach the image base first and Qt second. Placeholder mode recolours the palette's Text
 * role as focus comes and goes, so the normal colour is kept apart in the private data. The
 * painted hint is independent of that mode and exists in paintEvent() alone.
 */
#include "widgets/QGMLineEdit.h"

#include <QPainter>
#include <QRegExpValidator>

struct QGMLineEdit::Private
{
    QColor placeholderColor;
    QColor normalTextColor;
    bool placeholderMode = false;
    QString placeholderText;
    QString hintText;
    QColor hintColor = Qt::black;
};

QGMLineEdit::QGMLineEdit(QWidget *parent)
    : QLineEdit(parent), QGMBaseRectImageDraw(this), d(new Private)
{
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAcceptDrops(false);
    // Focus-in returns to this colour in placeholder mode, so it needs a value even when
    // setPaletteAndTextColor() is not called.
    d->normalTextColor = palette().color(QPalette::Text);
}

QGMLineEdit::~QGMLineEdit()
{
    delete d;
}

bool QGMLineEdit::setBackgroundImageFile(const QString &file)
{
    if (!QGMBaseRectImageDraw::setBackgroundImageFile(file))
        return false;
    setStyleSheet(QStringLiteral("QLineEdit {background-color:transparent;border:none; padding: 0px 0px 1px -2px}"));
    setTextMargins(3, 0, 2, 0);
    return true;
}

void QGMLineEdit::setMultiStateFrame(bool multiState)
{
    setBackgroundMultiState(multiState);
    setFocusPressed(multiState);
}

void QGMLineEdit::setPaletteAndTextColor(const QPalette &pal)
{
    setPalette(pal);
    d->normalTextColor = pal.color(QPalette::Text);
}

void QGMLineEdit::setPlaceholder(const QString &text)
{
    QLineEdit::setPlaceholderText(text);
    // Kept as a copy because focusInEvent() blanks Qt's own placeholder and focusOutEvent() has to
    // put it back.
    d->placeholderText = text;
}

// Changes the shown colour but not normalTextColor; storing it there would lose the colour that
// focus-in restores.
void QGMLineEdit::setTextColorRole(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Text, color);
    setPalette(pal);
}

void QGMLineEdit::setPlaceholderStyle(const QColor &color, bool mode)
{
    d->placeholderColor = color;
    d->placeholderMode = mode;
    if (mode && text().isEmpty()) {
        QLineEdit::setPlaceholderText(d->placeholderText);
        setTextColorRole(color);
    }
}

void QGMLineEdit::setHintText(const QString &text)
{
    d->hintText = text;
}

void QGMLineEdit::setHintColor(const QColor &color)
{
    d->hintColor = color;
}

void QGMLineEdit::mousePressEvent(QMouseEvent *event)
{
    handleMousePress(event);
    QLineEdit::mousePressEvent(event);
}

void QGMLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    handleMouseRelease(event);
    QLineEdit::mouseReleaseEvent(event);
}

void QGMLineEdit::wheelEvent(QWheelEvent *event)
{
    // Returning leaves the event accepted, so no parent scrolls; QWidget's handler ignores it and
    // lets it travel up.
    if (swallowsWheel())
        return;
    QWidget::wheelEvent(event);
}

void QGMLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (d->placeholderMode) {
        QLineEdit::setPlaceholderText(QString());
        setTextColorRole(d->normalTextColor);
    }
}

void QGMLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (d->placeholderMode && text().isEmpty()) {
        QLineEdit::setPlaceholderText(d->placeholderText);
        setTextColorRole(d->placeholderColor);
    }
}

void QGMLineEdit::enterEvent(QEvent *event)
{
    handleEnter(event);
    QWidget::enterEvent(event);
}

void QGMLineEdit::leaveEvent(QEvent *event)
{
    handleLeave(event);
    QWidget::leaveEvent(event);
}

void QGMLineEdit::paintEvent(QPaintEvent *event)
{
    paintControl(event);
    QLineEdit::paintEvent(event);
    if (hasFocus() || !text().isEmpty() || d->hintText.isEmpty())
        return;
    // Created after QLineEdit's own painting has finished, so the hint lies on top. With text
    // margins 3 and 2, a 100 pixel wide edit leaves it 95 pixels from x = 3.
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font());
    painter.setPen(d->hintColor);
    const QMargins m = textMargins();
    const QRect r = rect().adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, d->hintText);
}

void QGMLineEdit::changeEvent(QEvent *event)
{
    handleChange(event);
    QLineEdit::changeEvent(event);
}

void setPositiveIntegerValidator(QLineEdit *edit)
{
    if (!edit)
        return;
    // "007" and "10" are acceptable; "0" is only intermediate, so typing may go on from it. The
    // edit owns the validator as its parent.
    edit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[0-9]*[1-9][0-9]*$"), Qt::CaseSensitive), edit));
}
