#pragma once

// The webcam panel's pop-up: a nine-cell grid for the position of the webcam preview and a "Settings"
// button. The chosen cell goes into the webcam settings and is announced; the pop-up hides itself when it
// loses activation. Compact, it shows only the button.

#include "recorder/capture/devices/pickers/QNineGridsAlignmentWgt.h"
#include "widgets/QGMWidget.h"

class QGMBaseButton;

class QCameraAlignWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QCameraAlignWgt(QWidget *parent = nullptr);
    ~QCameraAlignWgt() override;

    void setCompact(bool on);
    bool isCompact() const { return m_compact; }
    QNineGridsAlignmentWgt *alignWidget() const { return m_wgtAlign; }
    QGMBaseButton *settingButton() const { return m_btnSetting; }

    void updateDrawLayout() override;

signals:
    void emitCameraPreviewAlignmentChanged();
    void emitOpenCameraSetting();

public slots:
    // Stores the cell (anything outside 0 to 8 as -1) as the webcam preview's position, then announces it.
    void OnAlignment(NineGridsAlignment cell);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setupUi();

    QGMBaseButton *m_btnSetting = nullptr;
    QNineGridsAlignmentWgt *m_wgtAlign = nullptr;
    bool m_compact = false;
};
