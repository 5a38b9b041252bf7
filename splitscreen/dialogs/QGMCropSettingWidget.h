/*
 * Declares the crop form, which edits a crop record through a QGMCropPlayerSetting and follows
 * that object's changes.
 */
#pragma once

#include "QGMVCCropSettings.h"

#include <QWidget>

class QGMComboBox;
class QGMCropPlayerSetting;
class QGMLineEdit;
class QLabel;

// The form under the crop preview: the crop size in picture pixels and the aspect preset.
class QGMCropSettingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QGMCropSettingWidget(QWidget *parent = nullptr);
    ~QGMCropSettingWidget() override;

    void setCropPlayerSetting(QGMCropPlayerSetting *setting);
    bool isLoaded() const { return m_loaded; }

    QLabel *m_lblAspectRatio = nullptr;
    QGMComboBox *m_cbbAspectRatio = nullptr;
    QLabel *m_lblCropAreaSize = nullptr;
    QGMLineEdit *m_leCropArea_W = nullptr;
    QGMLineEdit *m_leCropArea_H = nullptr;
    QLabel *m_lblX = nullptr;
    QLabel *m_lblOriginalSize = nullptr;
    QLabel *m_lblOriginalSizeValue = nullptr;

public slots:
    void aspectRatioChanged(int index);
    void aspectRatioActivatChanged(int index);
    void cropAreaChangedW();
    void cropAreaChangedH();
    void cropAreaChange(QGMVCCropSettings settings);
    void reset();
    void loadingSetting();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Selects a preset without applying it, and links later changes of the box to
    // aspectRatioChanged.
    void selectPreset(int index);
    // mode 1: the width was typed, 2: the height.
    void applyTyped(int mode);

    // Not owned: the destructor leaves it alone, and the slots that need it do nothing while it is
    // null.
    QGMCropPlayerSetting *m_setting = nullptr;
    // Set at the first show, so that later shows do not load the crop again.
    bool m_loaded = false;
};
