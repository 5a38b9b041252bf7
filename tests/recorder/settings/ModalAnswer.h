#pragma once

// Answers the message boxes a test's code opens modally: clicks the button with the given text (ticking the
// "Don't remind me" box first when asked) and remembers what was shown.

#include "recorder/app/common/QAskTipDlg.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"

#include <QApplication>
#include <QTimer>

class ModalAnswer : public QObject
{
public:
    explicit ModalAnswer(const QString &buttonText, bool tickDontRemind = false)
        : m_button(buttonText), m_tick(tickDontRemind)
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswer::answer);
        m_timer.start(20);
    }
    int seen = 0;

private:
    void answer()
    {
        auto *box = qobject_cast<QGMMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == m_last)
            return;
        m_last = box;
        ++seen;
        if (auto *ask = qobject_cast<QAskTipDlg *>(box); ask && m_tick)
            ask->checkBox()->click();
        for (QGMBaseButton *button : box->buttons()) {
            if (button->text() == m_button) {
                button->click();
                return;
            }
        }
        box->close();
    }

    QString m_button;
    bool m_tick;
    QTimer m_timer;
    QGMMessageBox *m_last = nullptr;
};
