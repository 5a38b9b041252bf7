/*
 * Paints a check box and a radio button from skin images, and hands over to Qt's own painting
 * while no image is set. The radio button works in one of two modes, which setImageFiles chooses
 * and m_buttonMode holds. In box mode it only paints through the box base. In button mode its
 * mouse, hover and change events also go to the button base before a repaint.
 */
#include "widgets/QGMCheckBox.h"

#include <QEvent>

QGMCheckBox::QGMCheckBox(QWidget *parent)
    : QCheckBox(parent), QGMBaseBoxDraw(this, CheckBoxKind)
{
}

QGMCheckBox::~QGMCheckBox() = default;

void QGMCheckBox::setBoxImageFiles(const QString &checked, const QString &unchecked, const QString &partlyChecked,
                                   bool twoFrames)
{
    // The qualified name is needed: a plain call would find this same method again and recurse
    // without end.
    QGMBaseBoxDraw::setBoxImageFiles(checked, unchecked, partlyChecked, twoFrames);
}

void QGMCheckBox::adjustToText()
{
    if (hasBoxImage())
        layoutToText();
    else
        QWidget::adjustSize();
}

void QGMCheckBox::paintEvent(QPaintEvent *event)
{
    if (hasBoxImage())
        paintBox();
    else
        QCheckBox::paintEvent(event);
}

bool QGMCheckBox::hitButton(const QPoint &) const
{
    return true;
}

QGMRadioButton::QGMRadioButton(QWidget *parent)
    : QRadioButton(parent), QGMBaseBoxDraw(this, RadioButtonKind), QGMBaseButtonDraw(this)
{
}

QGMRadioButton::~QGMRadioButton() = default;

void QGMRadioButton::setImageFiles(const QString &first, const QString &second, bool buttonMode, bool twoFrames)
{
    m_buttonMode = buttonMode;
    if (buttonMode)
        setStateImageFile(first, 1);
    else
        setBoxImageFiles(first, second, QString(), twoFrames);
    update();
}

void QGMRadioButton::setTextRect(int left, int top, int right, int bottom)
{
    if (m_buttonMode)
        QGMBaseButtonDraw::setTextRect(left, top, right, bottom);
    else
        setBoxTextRect(left, top, right, bottom);
}

bool QGMRadioButton::isButtonMode() const
{
    return m_buttonMode;
}

void QGMRadioButton::focusInHook(QFocusEvent *)
{
}

void QGMRadioButton::focusOutHook(QFocusEvent *)
{
}

void QGMRadioButton::paintEvent(QPaintEvent *event)
{
    // Mode and image must agree. If the current mode has no image, Qt paints the control.
    if (!m_buttonMode && hasBoxImage())
        paintBox();
    else if (m_buttonMode && hasStateImage())
        paintButton(event);
    else
        QRadioButton::paintEvent(event);
}

void QGMRadioButton::mousePressEvent(QMouseEvent *event)
{
    if (m_buttonMode) {
        handleMousePress(event);
        // The check changes on press, where Qt would wait for the release. In an exclusive set
        // with other buttons Qt refuses to uncheck the checked one, so the click that follows on
        // release does not toggle it back.
        setChecked(!isChecked());
    }
    QAbstractButton::mousePressEvent(event);
}

void QGMRadioButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_buttonMode)
        handleMouseRelease(event);
    QAbstractButton::mouseReleaseEvent(event);
}

void QGMRadioButton::enterEvent(QEvent *event)
{
    if (m_buttonMode)
        handleEnter(event);
    QAbstractButton::enterEvent(event);
}

void QGMRadioButton::leaveEvent(QEvent *event)
{
    if (m_buttonMode)
        handleLeave(event);
    QAbstractButton::leaveEvent(event);
}

void QGMRadioButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (m_buttonMode)
        handleChange(event);
    update();
}

void QGMRadioButton::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    focusInHook(event);
}

void QGMRadioButton::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    focusOutHook(event);
}
