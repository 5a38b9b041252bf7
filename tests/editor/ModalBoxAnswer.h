#pragma once

// Answers the message boxes that the code under test opens modally: clicks the button with the given text (or
// closes the box when there is none) and keeps the texts it was shown.

#include "widgets/QGMBaseButton.h"
#include "widgets/QGMMessageBox.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class ModalBoxAnswer : public QObject
{
public:
    explicit ModalBoxAnswer(const QString &buttonText = QString()) : m_button(buttonText)
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalBoxAnswer::answer);
        m_timer.start(20);
    }
    void setButton(const QString &text) { m_button = text; }
    QStringList texts;
    QList<QStringList> buttons;

private:
    void answer()
    {
        auto *box = qobject_cast<QGMMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == m_last)
            return;
        m_last = box;
        texts << box->wrappedText().simplified();
        QStringList names;
        for (QGMBaseButton *button : box->buttons())
            names << button->text();
        buttons << names;
        for (QGMBaseButton *button : box->buttons()) {
            if (!m_button.isEmpty() && button->text() == m_button) {
                button->click();
                return;
            }
        }
        box->close();
    }

    QString m_button;
    QTimer m_timer;
    QPointer<QGMMessageBox> m_last;
};
