#pragma once

// The "Mouse" page of the Preferences dialog: cursor shown in recordings, a highlight around the cursor and
// marks for left and right clicks, each drawn in a colour or as a picture, with the effects' size and opacity,
// and a live preview. The page reads the recording-area model when it is built and writes to it only on apply.

#include "recorder/settings/QBaseSettingWgt.h"

class QColorButton;
class QCursorPreviewWidget;
class QCursorSelectDlg;
class QGMBaseSlider;
class QGMCheckBox;
class QGMComboBox;
class QGMRadioButton;
class QGroupBox;
class QLabel;

class QMouseSettingWgt : public QBaseSettingWgt
{
    Q_OBJECT
public:
    explicit QMouseSettingWgt(QWidget *parent = nullptr);
    ~QMouseSettingWgt() override;

    void retranslate() override;
    void apply() override;
    QString title() const override;

    void updateDrawLayout() override;

    int highlightIndex() const { return m_pictureIndex[0]; }
    int leftClickIndex() const { return m_pictureIndex[1]; }
    int rightClickIndex() const { return m_pictureIndex[2]; }
    QCursorSelectDlg *picker(int which) const { return m_pickers[which]; }

    QGMCheckBox *m_chkShowCursor;
    QGMCheckBox *m_chkHighlightShow;
    QGroupBox *m_groupShow;
    QGMRadioButton *m_radioShowColor;
    QGMRadioButton *m_radioShowImage;
    QColorButton *m_btnShowColor;
    QGMComboBox *m_cmbShowImage;
    QLabel *m_labSize;
    QGMBaseSlider *m_sliderSize;
    QLabel *m_labOpacity;
    QGMBaseSlider *m_sliderOpacity;
    QLabel *m_labHighlightClick;
    QGMCheckBox *m_chkLClick;
    QGroupBox *m_groupLClick;
    QGMRadioButton *m_radioLColor;
    QColorButton *m_btnLColor;
    QGMRadioButton *m_radioLImage;
    QGMComboBox *m_cmbLImage;
    QGMCheckBox *m_chkRClick;
    QGroupBox *m_groupRClick;
    QGMRadioButton *m_radioRColor;
    QColorButton *m_btnRColor;
    QGMRadioButton *m_radioRImage;
    QGMComboBox *m_cmbRImage;
    QCursorPreviewWidget *m_wgtPreview;

public slots:
    void OnIsShowChanged(bool on);
    void OnIsHighlightMouseChanged(bool on);
    void OnIsHighlightLClickChanged(bool on);
    void OnIsHighlightRClickChanged(bool on);
    void OnRadioButton(bool checked);
    void OnSliderPosChanged(double value);
    void OnBtnColor();
    void OnCursorShowedImageDlg();
    void OnCursorLClickImageDlg();
    void OnCursorRClickImageDlg();
    void OnCursorShowedImageChanged(int index, bool replaced);
    void OnCursorLClickImageChanged(int index, bool replaced);
    void OnCursorRClickImageChanged(int index, bool replaced);
    void ResetDefault() override;

private:
    enum Effect { HighlightEffect = 0, LeftEffect = 1, RightEffect = 2 };

    void loadFromModel();
    void showPicker(int effect);
    void pictureChanged(int effect, int index, bool replaced);
    void showPicture(int effect);
    QGMComboBox *pictureButton(int effect) const;
    QGroupBox *makeGroup(QGMRadioButton *&colorRadio, QColorButton *&swatch, QGMRadioButton *&imageRadio,
                         QGMComboBox *&pictureButton);

    QCursorSelectDlg *m_pickers[3] = {nullptr, nullptr, nullptr};
    int m_pictureIndex[3] = {0, 0, 0};
};

// The part of an effect picture a picture button shows: highlight pictures 5 to 7 (indexes 4 to 6) are cut to
// their lower right part, all others are shown whole.
QImage pictureButtonImage(const QImage &picture, bool highlight, int index);
