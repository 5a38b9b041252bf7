/*
 * Reports key presses as shortcut candidates while mouse and focus handling keep the text selected
 * as a whole.
 */
#include "recorder/app/common/QKeyListenerLineEdit.h"

#include <QDebug>
#include <QKeyEvent>

QKeyListenerLineEdit::QKeyListenerLineEdit(QWidget *parent)
    : QGMLineEdit(parent)
{
}

void QKeyListenerLineEdit::mousePressEvent(QMouseEvent *event)
{
    // No base handling: a click never places the cursor.
    Q_UNUSED(event);
    m_mousePressed = true;
    selectAll();
}

void QKeyListenerLineEdit::mouseMoveEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    if (m_mousePressed)
        selectAll();
}

void QKeyListenerLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    m_mousePressed = false;
}

void QKeyListenerLineEdit::focusInEvent(QFocusEvent *event)
{
    QGMLineEdit::focusInEvent(event);
    selectAll();
    emit emitFocusState(false);
}

void QKeyListenerLineEdit::focusOutEvent(QFocusEvent *event)
{
    QGMLineEdit::focusOutEvent(event);
    deselect();
    emit emitFocusState(true);
}

void QKeyListenerLineEdit::keyPressEvent(QKeyEvent *event)
{
    // The base edit handles the key first, so a directly connected slot that sets the text in
    // answer to the signal has the last word.
    QGMLineEdit::keyPressEvent(event);
    const int key = event->key();
    // Shift, Control, Meta and Alt have consecutive Qt key codes, so one range covers them; a
    // modifier pressed alone waits for the key it is held with.
    if (key == Qt::Key_unknown || (key >= Qt::Key_Shift && key <= Qt::Key_Alt))
        return;
    qDebug() << "Hot-key capture:" << event->text() << key << event->modifiers();
    emit eimtShortcutChange(Qt::Key(key), event->modifiers());
    if (event->modifiers() == Qt::NoModifier)
        event->accept();
}
