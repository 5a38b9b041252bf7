#pragma once

// The game recording tips: a small frameless dialog telling that a game recording ends with its window, with
// a "Don't remind me" box that turns the reminder setting off at once.

#include "widgets/QGMWidget.h"

class QGMBaseButton;
class QGMCheckBox;
class QLabel;

class QGameTipsDlg : public QGMDialog
{
    Q_OBJECT
public:
    explicit QGameTipsDlg(QWidget *parent = nullptr);
    ~QGameTipsDlg() override;

    QGMCheckBox *remindBox() const { return m_chkRemind; }
    QGMBaseButton *okButton() const { return m_btnOK; }
    QLabel *tipLabel() const { return m_labTip; }
    QLabel *textLabel() const { return m_labText; }

    void updateDrawLayout() override;

public slots:
    void OnDontRemind(bool checked);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setupUi();

    QLabel *m_labTip = nullptr;
    QGMCheckBox *m_chkRemind = nullptr;
    QGMBaseButton *m_btnOK = nullptr;
    QLabel *m_labText = nullptr;
};
