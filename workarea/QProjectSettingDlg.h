#pragma once

// The project settings dialog: size (a preset or any width and height, optionally kept in ratio),
// background colour and frame rate of the project.

#include "editor/common/QGMStandardDialog.h"
#include "engine/records/QBaseMediaInfo.h"

#include <QColor>
#include <QStringList>

#include <cstdint>

class QGMBaseButton;
class QGMSDComboBox;
class QGMSpinBox;
class QLabel;

namespace Ui {
class QProjectSettingDlg;
}

class QProjectSettingDlg : public QGMDialogEx
{
    Q_OBJECT
public:
    // The bounds of a project's width and height.
    static constexpr int kMinSize = 16;
    static constexpr int kMaxSize = 10000;

    explicit QProjectSettingDlg(QWidget *parent = nullptr);
    ~QProjectSettingDlg() override;

    // Fills the controls from a format / reads the controls into one (other fields untouched).
    void setMediaFormat(const QMediaFormatInfo &format);
    void mediaFormat(QMediaFormatInfo &format) const;

    // The form's controls.
    QGMSDComboBox *sizeCombo() const;
    QGMSpinBox *widthSpinBox() const;
    QGMSpinBox *heightSpinBox() const;
    QGMBaseButton *keepRatioButton() const;
    QGMBaseButton *colorButton() const;
    QGMSDComboBox *frameRateCombo() const;
    QLabel *colorLabel() const;
    QLabel *frameRateLabel() const;
    QGMBaseButton *okButton() const { return m_btnOk; }
    QGMBaseButton *cancelButton() const { return m_btnCancel; }
    QColor color() const { return m_color; }
    bool keepRatio() const { return m_keepRatio; }
    const QStringList &sizePresets() const { return m_sizeList; }
    const QStringList &frameRates() const { return m_frameRateList; }

    void updateDrawLayout() override;
    // Whether the width and height make a canvas the engine composes (see clampCanvasSize). A larger one is
    // refused: OK is disabled and accept does nothing.
    bool sizeWithinCanvasLimit() const;
    void accept() override;

public slots:
    void sizeIndexChange(int index);
    void spinBoxWChange(int w);
    void spinBoxHChange(int h);
    void OnBtnColor();
    void setColor(const QColor &color);
    void frameRateIndexChange(int index);
    void setFramRate(uint32_t &numerator, uint32_t &denominator);
    void getFrameRate(const QString &text, uint32_t &numerator, uint32_t &denominator) const;
    void OnKeepRatio();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Selects the preset that reads as the spin boxes' "W x H", else "Custom".
    void selectMatchingPreset();
    void showCanvasLimit();

    Ui::QProjectSettingDlg *ui;
    QGMBaseButton *m_btnOk = nullptr;
    QGMBaseButton *m_btnCancel = nullptr;
    QStringList m_sizeList;
    QStringList m_frameRateList;
    QColor m_color;
    bool m_keepRatio = false;
    int m_ratioWidth = 0;
    int m_ratioHeight = 0;
};
