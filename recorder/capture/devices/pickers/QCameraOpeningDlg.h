#pragma once

// The small frameless, always-on-top box with a spinning indicator and "Camera loading..." shown while a
// camera opens. Its corners are transparent: a rounded, half-transparent black box.

#include "widgets/QGMWidget.h"

class QLabel;
class QProgressIndicator;

class QCameraOpeningDlg : public QGMDialog
{
    Q_OBJECT
public:
    explicit QCameraOpeningDlg(QWidget *parent = nullptr);
    ~QCameraOpeningDlg() override;

    QProgressIndicator *indicator() const { return m_wgtIndicator; }
    QLabel *textLabel() const { return m_labText; }

    void updateDrawLayout() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setupUi();

    QProgressIndicator *m_wgtIndicator = nullptr;
    QLabel *m_labText = nullptr;
};
