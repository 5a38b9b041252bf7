#pragma once

#include "QGMVCCropSettings.h"
#include "platform/vidloom/vidloom.h"
#include "widgets/QGMWidget.h"

class QGMCropPlayControl;
class QGMCropPlayerSetting;
class QGMCropPlayerWidget;
class QGMCropSettingWidget;

// The body of the crop dialog: the two-pane player, its play bar and the crop form, wired to one crop
// controller; keeps the settings it was loaded with so that a cancel can show them again.
class QGMCropOperationWidget : public QGMWidget
{
    Q_OBJECT
public:
    explicit QGMCropOperationWidget(QWidget *parent = nullptr);
    ~QGMCropOperationWidget() override;

    bool openMedia(const QString &path, int width, int height, double displayAspect);
    void setHandleImage(const QString &path);
    void setCropSettings(const QGMVCCropSettings &settings);
    void restoreCropSettings();
    void cropSettings(QGMVCCropSettings &out) const;
    vl_handle engineHandle() const;
    QGMCropPlayerWidget *playerWidget() const { return m_player; }
    QGMCropPlayControl *playControl() const { return m_control; }
    QGMCropPlayerSetting *cropController() const { return m_setting; }
    QGMCropSettingWidget *settingWidget() const { return m_form; }
    // Puts the crop overlay back over the right pane (after a move of this widget or its window).
    void placeOverlay();

protected:
    void updateDrawLayout() override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    QGMCropPlayerWidget *m_player = nullptr;
    QGMCropPlayControl *m_control = nullptr;
    QGMCropPlayerSetting *m_setting = nullptr;
    QGMCropSettingWidget *m_form = nullptr;
    QGMVCCropSettings m_initial;
};
