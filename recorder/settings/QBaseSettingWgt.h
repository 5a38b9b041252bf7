#pragma once

// Base of every page of the recorder's Preferences dialog: a title label with a separator line, a "Reset" button
// in the bottom-right corner, and the operations through which the dialog drives the page.

#include "widgets/QGMWidget.h"

class QGMBaseButton;
class QLabel;

class QBaseSettingWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QBaseSettingWgt(QWidget *parent = nullptr);
    ~QBaseSettingWgt() override;

    virtual void retranslate();
    // Writes the page's controls into the settings object.
    virtual void apply() = 0;
    virtual QString title() const = 0;
    // Re-reads live state from the settings object (the dialog's Cancel); nothing by default.
    virtual void load();

    void setTitle(const QString &text);
    QGMBaseButton *resetButton() const { return m_btnReset; }
    QLabel *titleLabel() const { return m_labTitle; }

    void updateDrawLayout() override;

public slots:
    // Puts the page's controls back to their defaults; nothing by default.
    virtual void ResetDefault();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QGMBaseButton *m_btnReset;
    QLabel *m_labTitle;
};
