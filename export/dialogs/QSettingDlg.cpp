/*
 * Lays out the quality choice and the settings dialog that grows when the third choice is picked.
 * A radio click goes through setCurrentIndex() to currentIndexChanged, and the dialog answers by
 * resizing itself between a fixed collapsed height and that height plus an extra part. The extra
 * part depends on whether the editor reports an audio-only format. m_expanded records the present
 * state, so repeated notifications do not add the extra height twice.
 */
#include "export/dialogs/QSettingDlg.h"

#include "editor/common/EditorSkins.h"
#include "editor/common/LanguageTables.h"
#include "export/dialogs/QFormatSettingDlg.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMHelpers.h"

#include <QGroupBox>
#include <QLabel>

QQualitySelectWgt::QQualitySelectWgt(QWidget *parent) : QGMWidget(parent)
{
    setBackgroundColor(QColor(255, 0, 0, 1));
    m_title = new QLabel(this);
    initLabelStyle(m_title, 13);
    m_title->resize(150, 20);
    m_title->hide();
    m_box = new QGroupBox(this);
    initGroupBoxStyle(m_box);
    for (int i = 0; i < 3; ++i) {
        m_radios[i] = new QGMRadioButton(m_box);
        initRadioButtonStyle(m_radios[i]);
    }
    const int language = languageType();
    if (language == 3 || language == 4 || language == 5) {
        m_radios[1]->setFixedHeight(35);
        m_radios[1]->setTextRect(20, 0, 200, 35);
    }
    retranslate();
    // The index starts at -1, so this call really does check the first radio. Nothing can be
    // connected to the signal yet, which is why QSettingDlg calls qualitySelChanged() itself.
    setCurrentIndex(0);
    for (QGMRadioButton *radio : m_radios)
        connect(radio, &QGMRadioButton::clicked, this, &QQualitySelectWgt::OnRadioBtn);
}

void QQualitySelectWgt::retranslate()
{
    m_title->setText(tr("Quality"));
    m_box->setTitle(tr("Quality"));
    m_radios[0]->setText(tr("High Quality"));
    m_radios[1]->setText(tr("Small File Size"));
    m_radios[2]->setText(tr("Custom"));
    for (QGMRadioButton *radio : m_radios)
        radio->adjustSize();
}

void QQualitySelectWgt::setCurrentIndex(int index)
{
    if (index == m_index)
        return;
    // Index and radios are brought up to date before the signal, so a slot that reads them sees
    // the new choice, and a nested call with the same index returns at once.
    m_index = index;
    for (int i = 0; i < 3; ++i)
        m_radios[i]->setChecked(i == index);
    emit currentIndexChanged(index);
}

void QQualitySelectWgt::OnRadioBtn()
{
    for (int i = 0; i < 3; ++i)
        if (sender() == m_radios[i]) {
            // Returns early when this radio is already current, without touching any check mark.
            setCurrentIndex(i);
            // A click on the current radio must not uncheck it.
            m_radios[i]->setChecked(true);
            return;
        }
}

void QQualitySelectWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    // The box is null until the constructor has made it, so an earlier layout pass stops here.
    if (!m_box)
        return;
    const int w = width(), h = height();
    m_title->move(20, 0);
    m_box->setGeometry(20, 20, w - 40, h - 40);
    // Radios are children of the box: positions inside it.
    const int bw = m_box->width();
    // Each radio starts one third of the box further right. In a box 440 wide they stand at x 20,
    // 166 and 313; in one 60 high, a radio of height 20 sits at y 23.
    for (int i = 0; i < 3; ++i)
        m_radios[i]->move(i * bw / 3 + 20, (m_box->height() - m_radios[i]->height()) / 2 + 3);
}

QSettingDlg::QSettingDlg(QWidget *parent) : QGMDialogEx(parent)
{
    initDialogBg1Style(this);
    setMinimumSize(kWidth, 0);
    resize(kWidth, 641);
    setTitleText(tr("Settings"));
    setBackgroundCorners(60, 60, 60, 60, 60, 60, 60, 60);
    initCloseButton(appFilePath(QStringLiteral("/image/btn_close.png")), true);
    if (closeButton())
        connect(closeButton(), &QGMBaseButton::clicked, this, &QDialog::close);

    m_btnCancel = new QGMBaseButton(this);
    m_btnOk = new QGMBaseButton(this);
    initCommonButtonStyle(m_btnCancel, 80, 25);
    initCommonButtonStyle(m_btnOk, 80, 25);
    connect(m_btnOk, &QGMBaseButton::clicked, this, &QSettingDlg::OnBtnOk);
    connect(m_btnCancel, &QGMBaseButton::clicked, this, &QDialog::close);

    m_quality = new QQualitySelectWgt(this);
    m_quality->show();
    connect(m_quality, &QQualitySelectWgt::currentIndexChanged, this, &QSettingDlg::qualitySelChanged);
    // m_expanded starts as true, so index 0 collapses the dialog here from its first height of 641
    // to 196.
    qualitySelChanged(m_quality->currentIndex());

    m_editor = new QFormatSettingDlg(this, true);
    m_editor->show();
    connect(m_editor, &QFormatSettingDlg::emitLayoutChange, this, &QSettingDlg::settingLayoutChanged);

    m_sizeLabel = new QLabel(this);
    initLabelStyle(m_sizeLabel, 13);
    retranslate();

    // Replaces the default of 400 now that the editor exists and can tell whether its format is
    // audio only.
    m_extraHeight = extraHeightForFormat();
    if (m_expanded)
        resize(kWidth, m_extraHeight + kCollapsedHeight);
}

int QSettingDlg::extraHeightForFormat() const { return m_editor && m_editor->isAudioOnly() ? 180 : 400; }

void QSettingDlg::setSizeText(const QString &text)
{
    // Kept so that retranslate() can rebuild the label with a newly translated prefix around the
    // same size.
    m_sizeText = text;
    m_sizeLabel->setText(QStringLiteral("%1 %2").arg(tr("Size:"), text));
    m_sizeLabel->adjustSize();
}

void QSettingDlg::retranslate()
{
    m_btnCancel->setText(tr("Cancel"));
    m_btnOk->setText(tr("OK"));
    m_quality->retranslate();
    m_editor->retranslate();
    setSizeText(m_sizeText);
}

void QSettingDlg::OnBtnOk() { accept(); }

void QSettingDlg::qualitySelChanged(int index)
{
    if (index == 2) {
        if (!m_expanded) {
            m_expanded = true;
            // From the collapsed 196 this gives 596, or 376 for an audio-only format.
            resize(kWidth, height() + m_extraHeight);
        }
    } else if (m_expanded) {
        m_expanded = false;
        resize(kWidth, kCollapsedHeight);
    }
}

void QSettingDlg::settingLayoutChanged()
{
    // The height is set from the collapsed base rather than added to the current one, so switching
    // from a video to an audio-only format shrinks the dialog from 596 to 376. While collapsed,
    // only the new extra height is remembered.
    m_extraHeight = extraHeightForFormat();
    if (m_expanded)
        resize(kWidth, m_extraHeight + kCollapsedHeight);
}

// Resizes in a single step. It changes the expanded state without changing the selected quality
// radio.
void QSettingDlg::startShowFormatAnimtion(bool show)
{
    if (show == m_expanded)
        return;
    m_expanded = show;
    if (show)
        resize(kWidth, height() + m_extraHeight);
    else
        resize(kWidth, kCollapsedHeight);
}

void QSettingDlg::updateDrawLayout()
{
    QGMDialogEx::updateDrawLayout();
    // The size label is the last widget the constructor makes, so once it exists the other widgets
    // used below exist too.
    if (!m_sizeLabel)
        return;
    const int w = width(), h = height();
    // The label and both buttons are centred in a band 50 high that starts 58 above the bottom
    // edge: at height 196 a button 25 high lands at y 150.
    m_sizeLabel->move(28, h + (50 - m_sizeLabel->height()) / 2 - 58);
    m_btnCancel->move(w - m_btnCancel->width() - 28, h + (50 - m_btnCancel->height()) / 2 - 58);
    m_btnOk->move(w - m_btnOk->width() - m_btnCancel->width() - 44, h + (50 - m_btnOk->height()) / 2 - 58);
    m_quality->setGeometry(8, 38, w - 16, 100);
    // The 196 here equals kCollapsedHeight, so the editor has height 0 when collapsed and exactly
    // the extra height when expanded. The two numbers must change together.
    m_editor->setGeometry(8, 138, w - 16, h - 196);
}
