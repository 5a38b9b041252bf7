#pragma once

// The line edit a hot-key page captures a new combination with: a click selects the whole text, focus
// tells whether hot keys may act (false while it has focus), and each key press other than a lone
// modifier reports the key with the held modifiers.

#include "widgets/QGMLineEdit.h"

class QKeyListenerLineEdit : public QGMLineEdit
{
    Q_OBJECT
public:
    explicit QKeyListenerLineEdit(QWidget *parent = nullptr);

signals:
    void emitFocusState(bool hotKeysEnabled);
    void eimtShortcutChange(Qt::Key key, Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_mousePressed = false;
};
