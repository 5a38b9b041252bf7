/*
 * Declares a two-button control whose layout and painting wait for setMode(1), while loading and
 * recording requests leave through the base class.
 */
#pragma once

// The media bin's Import and Record buttons, side by side in mode 1 (the only mode drawn).

#include "library/views/QGMTMBaseMediaControl.h"

class QGMBaseButton;

class QGMMediaControl : public QGMTMBaseMediaControl
{
    Q_OBJECT
public:
    explicit QGMMediaControl(QWidget *parent = nullptr);
    ~QGMMediaControl() override;

    void setMode(int mode);
    int mode() const { return m_mode; }
    void retranslate() override;
    QRect importButtonRect(QWidget *widget = nullptr) const override;

    QGMBaseButton *importButton() const { return m_btnImport; }
    QGMBaseButton *recordButton() const { return m_btnRecord; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QGMBaseButton *makeButton(const QString &text, const QString &icon);
    void layoutButtons();

    // Both buttons are children of this control and are made in the constructor, so they exist
    // before any mode is set.
    QGMBaseButton *m_btnImport = nullptr;
    QGMBaseButton *m_btnRecord = nullptr;
    // Starts at 0, which layoutButtons and paintEvent treat as nothing to place or draw.
    int m_mode = 0;
};
