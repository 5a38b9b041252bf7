#pragma once

// The options page's picture watermark dialog: one image with its position, margins, transparency and
// scale, edited on a copy of the stored record with a live preview.

#include "editor/common/QGMStandardDialog.h"
#include "recorder/settings/store/QRecordAreaInfo.h"

#include <QList>

class QGMBaseButton;
class QGMBaseSlider;
class QGMRadioButton;
class QLabel;

namespace recorder {

class QGMLineEditEx;
class QImageViewButton;

class QWatermarkDlg : public QGMDialogEx
{
    Q_OBJECT
public:
    explicit QWatermarkDlg(QWidget *parent = nullptr);

    void setWatermarkInfo(const WaterMarkInfo &info);
    WaterMarkInfo watermarkInfo() const { return m_working; }
    WaterMarkInfo loadedInfo() const { return m_loaded; }

    // Slider position 0..200 for a scale percent: the middle is 100 %, the ends 10 % and 400 %.
    static int scaleToSlider(double scale);
    // The scale percent at a slider fraction 0..1, with a flat band round the middle.
    static double sliderToScale(double fraction);

    void updateDrawLayout() override;

public slots:
    void onRadioButton();
    void SetTagImage();
    void OnDeleteImage();
    void onClose();
    void onOk();
    void sliderChange(double fraction);
    void valueTextEdited(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void initControls();
    void styleValueEdit(QGMLineEditEx *edit);
    void checkPosition(int align);

    QLabel *m_lblWatermarkImage;
    QImageViewButton *m_imageView;
    QGMBaseButton *m_btnDelete;
    QLabel *m_lblPosition;
    QList<QGMRadioButton *> m_positions;
    QLabel *m_lblXMargin, *m_lblYMargin, *m_lblTransparency, *m_lblScale;
    QGMBaseSlider *m_sliderXMargin, *m_sliderYMargin, *m_sliderAlpha, *m_sliderScale;
    QGMLineEditEx *m_leXMarginValue, *m_leYMarginValue, *m_leAlphaValue, *m_leScaleValue;
    QGMBaseButton *m_btnOK, *m_btnCancel;

    WaterMarkInfo m_loaded;
    WaterMarkInfo m_working;
};

} // namespace recorder
