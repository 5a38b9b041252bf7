#pragma once

#include "QBaseSettingDlg.h"
#include "QGMVCCropSettings.h"

class QGMBaseButton;
class QGMCropOperationWidget;

// "Crop Edit": cuts a rectangle out of a picture, background, video or element clip over a two-pane preview.
class QVideoCropEditDlg : public QBaseSettingDlg
{
    Q_OBJECT
public:
    QVideoCropEditDlg(const QMediaFormatInfo &format, QWidget *parent = nullptr);
    ~QVideoCropEditDlg() override;

    void applyPlayerSettings(vl_handle player) override;
    QBasePlayWidget *playerWidget() const override;
    QGMCropOperationWidget *operationWidget() const { return m_operation; }
    QGMBaseButton *okButton() const { return m_btnOk; }
    QGMBaseButton *cancelButton() const { return m_btnCancel; }

    // The display aspect R and the open size (l, h) of a clip's box; R is 0 and (l, h) empty when the record
    // gives no usable aspect, so that the player opens at the coded size.
    static double displayAspect(const QMediaFormatInfo &format, double boxWidth, double boxHeight, double scaleX,
                                double scaleY);
    static QSize openSize(double aspect, double frameWidth, double frameHeight);

public slots:
    void mediaDataChanged() override;
    void mediaDataApply() override;
    void mediaDataRestore() override;

protected:
    void updateDrawLayout() override;
    void moveEvent(QMoveEvent *event) override;

private:
    QGMCropOperationWidget *m_operation = nullptr;
    QGMBaseButton *m_btnOk = nullptr;
    QGMBaseButton *m_btnCancel = nullptr;
};

// The crop record a resource instance keeps (pictures and backgrounds, or videos and elements); false for kinds
// without one.
bool readResourceCrop(class QGMTMIObjectData *resource, QGMTMCropSetting &out);
bool writeResourceCrop(class QGMTMIObjectData *resource, const QGMTMCropSetting &in);
