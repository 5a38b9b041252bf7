#pragma once
// The "Settings" dialog of the export: the quality choice (High Quality, Small File Size, Custom) and, only while
// Custom is chosen, the format settings editor below it, with the expected size on the button line.

#include "editor/common/QGMStandardDialog.h"

class QGroupBox;
class QLabel;
class QGMBaseButton;
class QGMRadioButton;
class QFormatSettingDlg;

// Radio index 0 High Quality, 1 Small File Size, 2 Custom (not the quality mode's order).
class QQualitySelectWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QQualitySelectWgt(QWidget *parent = nullptr);

    void setCurrentIndex(int index);
    int currentIndex() const { return m_index; }
    QGMRadioButton *radio(int index) const { return m_radios[index]; }
    void retranslate();

    void updateDrawLayout() override;

signals:
    void currentIndexChanged(int index);

public slots:
    void OnRadioBtn();

private:
    QGroupBox *m_box = nullptr;
    QLabel *m_title = nullptr;
    QGMRadioButton *m_radios[3] = {nullptr, nullptr, nullptr};
    int m_index = -1;
};

class QSettingDlg : public QGMDialogEx
{
    Q_OBJECT
public:
    explicit QSettingDlg(QWidget *parent = nullptr);

    void setSizeText(const QString &text);
    void retranslate();
    QFormatSettingDlg *settingEditor() const { return m_editor; }
    QQualitySelectWgt *qualitySelector() const { return m_quality; }
    QLabel *sizeLabel() const { return m_sizeLabel; }
    QGMBaseButton *okButton() const { return m_btnOk; }
    QGMBaseButton *cancelButton() const { return m_btnCancel; }

    void updateDrawLayout() override;

public slots:
    void OnBtnOk();
    void qualitySelChanged(int index);
    void settingLayoutChanged();
    void startShowFormatAnimtion(bool show);

private:
    static constexpr int kWidth = 496;
    static constexpr int kCollapsedHeight = 196;
    int extraHeightForFormat() const;

    QGMBaseButton *m_btnCancel = nullptr;
    QGMBaseButton *m_btnOk = nullptr;
    QQualitySelectWgt *m_quality = nullptr;
    QFormatSettingDlg *m_editor = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QString m_sizeText;
    int m_extraHeight = 400;
    bool m_expanded = true;
};
