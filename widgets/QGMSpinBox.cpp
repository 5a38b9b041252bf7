#include "widgets/QGMSpinBox.h"

#include <QLineEdit>
#include <QTimerEvent>

void setSpinBoxTextMargins(QAbstractSpinBox *box, int left, int top, int right, int bottom)
{
    if (!box)
        return;
    if (QLineEdit *edit = box->findChild<QLineEdit *>())
        edit->setTextMargins(left, top, right, bottom);
}

QGMSpinBox::QGMSpinBox(QWidget *parent)
    : QSpinBox(parent), QGMBaseRectImageDraw(this)
{
    setAcceptDrops(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

QGMSpinBox::~QGMSpinBox() = default;

bool QGMSpinBox::setBackgroundImageFile(const QString &file)
{
    if (!QGMBaseRectImageDraw::setBackgroundImageFile(file))
        return false;
    setStyleSheet(QStringLiteral("QGMSpinBox {background-color:transparent;border:none}"));
    return true;
}

void QGMSpinBox::pressBtn()
{
    m_steps.press(this, sender());
}

void QGMSpinBox::releseBtn()
{
    m_steps.release(this);
}

void QGMSpinBox::timerEvent(QTimerEvent *event)
{
    QAbstractSpinBox::timerEvent(event);
    const int step = m_steps.tick(event->timerId());
    if (step > 0)
        stepUp();
    else if (step < 0)
        stepDown();
}

void QGMSpinBox::wheelEvent(QWheelEvent *event)
{
    if (swallowsWheel())
        return;
    QAbstractSpinBox::wheelEvent(event);
}

void QGMSpinBox::focusInEvent(QFocusEvent *event)
{
    QAbstractSpinBox::focusInEvent(event);
    emit emitStartEditing();
}

void QGMSpinBox::paintEvent(QPaintEvent *event)
{
    paintControl(event);
    if (!m_steps.upButton)
        QAbstractSpinBox::paintEvent(event);
}

void QGMSpinBox::resizeEvent(QResizeEvent *event)
{
    QAbstractSpinBox::resizeEvent(event);
    m_steps.layout(this);
}

void QGMSpinBox::showEvent(QShowEvent *event)
{
    QAbstractSpinBox::showEvent(event);
    m_steps.layout(this);
}

QGMDoubleSpinBox::QGMDoubleSpinBox(QWidget *parent)
    : QDoubleSpinBox(parent), QGMBaseRectImageDraw(this)
{
    setAcceptDrops(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

QGMDoubleSpinBox::~QGMDoubleSpinBox() = default;

bool QGMDoubleSpinBox::setBackgroundImageFile(const QString &file)
{
    if (!QGMBaseRectImageDraw::setBackgroundImageFile(file))
        return false;
    setStyleSheet(QStringLiteral("QDoubleSpinBox {background-color:transparent;border:none}"));
    return true;
}

void QGMDoubleSpinBox::pressBtn()
{
    m_steps.press(this, sender());
}

void QGMDoubleSpinBox::releseBtn()
{
    m_steps.release(this);
}

void QGMDoubleSpinBox::timerEvent(QTimerEvent *event)
{
    QAbstractSpinBox::timerEvent(event);
    const int step = m_steps.tick(event->timerId());
    if (step > 0)
        stepUp();
    else if (step < 0)
        stepDown();
}

void QGMDoubleSpinBox::wheelEvent(QWheelEvent *event)
{
    if (swallowsWheel())
        return;
    QAbstractSpinBox::wheelEvent(event);
}

void QGMDoubleSpinBox::focusInEvent(QFocusEvent *event)
{
    QAbstractSpinBox::focusInEvent(event);
    emit emitStartEditing();
}

void QGMDoubleSpinBox::paintEvent(QPaintEvent *event)
{
    paintControl(event);
    if (!m_steps.upButton)
        QAbstractSpinBox::paintEvent(event);
}

void QGMDoubleSpinBox::resizeEvent(QResizeEvent *event)
{
    QAbstractSpinBox::resizeEvent(event);
    m_steps.layout(this);
}

void QGMDoubleSpinBox::showEvent(QShowEvent *event)
{
    QAbstractSpinBox::showEvent(event);
    m_steps.layout(this);
}
