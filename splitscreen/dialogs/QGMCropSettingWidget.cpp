/*
 * Lets the user pick an aspect preset or type a crop size, and turns either into a crop record for
 * the setting object. An edit copies the current record with cropSettings, changes it and hands it
 * to applySettings; changes come back through emitCropAreaChange, which rewrites the two size
 * fields. Sizes on screen are picture pixels while the record holds fractions of the picture, so
 * both ways go through videoSize. The stored crop is loaded at the first show.
 */
#include "QGMCropSettingWidget.h"

#include "QGMCropPlayerSetting.h"
#include "editor/common/EditorSkins.h"
#include "online/QGAInfoDelegate.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMLineEdit.h"

#include <QDebug>
#include <QLabel>

QGMCropSettingWidget::QGMCropSettingWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QGMCropSettingWidget"));
    m_lblAspectRatio = new QLabel(tr("Aspect Ratio:"), this);
    m_lblAspectRatio->setObjectName(QStringLiteral("m_lblAspectRatio"));
    initLabelStyle(m_lblAspectRatio, 13);
    m_cbbAspectRatio = new QGMComboBox(this);
    m_cbbAspectRatio->setObjectName(QStringLiteral("m_cbbAspectRatio"));
    initComboBoxSimpleStyle(m_cbbAspectRatio, 200, 22);
    m_cbbAspectRatio->resize(200, 22);
    m_cbbAspectRatio->setPopupItemHeight(24);
    // The order is fixed: the index is stored as ratio_type, and Custom must stay at 6, the value
    // of kCropPresetCustom.
    m_cbbAspectRatio->addItems({tr("Original Display"), tr("Original Resolution"), tr("16:9"), tr("4:3"), tr("9:16"),
                                tr("3:4"), tr("Custom")});
    m_lblCropAreaSize = new QLabel(tr("CropArea Size:"), this);
    m_lblCropAreaSize->setObjectName(QStringLiteral("m_lblCropAreaSize"));
    initLabelStyle(m_lblCropAreaSize, 13);
    m_leCropArea_W = new QGMLineEdit(this);
    m_leCropArea_W->setObjectName(QStringLiteral("m_leCropArea_W"));
    m_leCropArea_H = new QGMLineEdit(this);
    m_leCropArea_H->setObjectName(QStringLiteral("m_leCropArea_H"));
    for (QGMLineEdit *e : {m_leCropArea_W, m_leCropArea_H}) {
        initLineEditStyle(e, 50, 22);
        e->resize(50, 22);
        setPositiveIntegerValidator(e);
        e->setText(QStringLiteral("0"));
    }
    m_lblX = new QLabel(QStringLiteral("x"), this);
    m_lblX->setFixedSize(22, 22);
    m_lblX->setAlignment(Qt::AlignCenter);
    initLabelStyle(m_lblX, 13);
    m_lblOriginalSize = new QLabel(tr("Original Size:"), this);
    m_lblOriginalSizeValue = new QLabel(this);
    m_lblOriginalSize->hide();
    m_lblOriginalSizeValue->hide();
    for (QLabel *l : {m_lblAspectRatio, m_lblCropAreaSize})
        l->adjustSize();

    // activated comes only from a choice by the user. The link from currentIndexChanged, which
    // applies the preset, is first made in selectPreset.
    connect(m_cbbAspectRatio, QOverload<int>::of(&QComboBox::activated), this,
            &QGMCropSettingWidget::aspectRatioActivatChanged);
    connect(m_leCropArea_W, &QLineEdit::editingFinished, this, &QGMCropSettingWidget::cropAreaChangedW);
    connect(m_leCropArea_H, &QLineEdit::editingFinished, this, &QGMCropSettingWidget::cropAreaChangedH);
}

QGMCropSettingWidget::~QGMCropSettingWidget()
{
    // A focused size edit ends its edit when the form's window closes during QWidget's destructor, when this
    // form is gone.
    m_leCropArea_W->disconnect(this);
    m_leCropArea_H->disconnect(this);
}

void QGMCropSettingWidget::setCropPlayerSetting(QGMCropPlayerSetting *setting)
{
    if (m_setting)
        disconnect(m_setting, nullptr, this, nullptr);
    m_setting = setting;
    if (setting)
        connect(setting, &QGMCropPlayerSetting::emitCropAreaChange, this, &QGMCropSettingWidget::cropAreaChange);
}

// Sets the box without applying the preset: the link is cut during setCurrentIndex and made again
// after it. On the first call there is nothing to cut, and the link is made for the first time.
void QGMCropSettingWidget::selectPreset(int index)
{
    disconnect(m_cbbAspectRatio, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &QGMCropSettingWidget::aspectRatioChanged);
    m_cbbAspectRatio->setCurrentIndex(index);
    connect(m_cbbAspectRatio, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QGMCropSettingWidget::aspectRatioChanged);
}

void QGMCropSettingWidget::loadingSetting()
{
    if (!m_setting)
        return;
    QGMVCCropSettings s;
    m_setting->cropSettings(s);
    const QSize v = m_setting->videoSize();
    m_lblOriginalSizeValue->setText(QStringLiteral("%1 x %2").arg(v.width()).arg(v.height()));
    cropAreaChange(s);
    // applySettings takes the record by reference and may change it, so the preset is selected
    // from it only afterwards.
    m_setting->applySettings(0, s);
    selectPreset(s.ratio_type);
}

void QGMCropSettingWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        loadingSetting();
    }
}

void QGMCropSettingWidget::aspectRatioChanged(int index)
{
    if (!m_setting)
        return;
    QGMVCCropSettings s;
    m_setting->cropSettings(s);
    s.ratio_type = index;
    m_setting->applySettings(0, s);
}

void QGMCropSettingWidget::aspectRatioActivatChanged(int index)
{
    qDebug() << "-------aspectRatioActivatChanged---------" << index;
    // This only reports the choice, as index + 45, so 16:9 at index 2 gives 47; the crop itself
    // changes in aspectRatioChanged.
    QGAInfoDelegate::instance()->OnCropType(index + 45);
}

void QGMCropSettingWidget::cropAreaChange(QGMVCCropSettings s)
{
    if (!m_setting)
        return;
    const QSize v = m_setting->videoSize();
    // Adding 0.5 before the cut to int rounds to the nearest pixel: 0.3333 of 1920 is 639.94 and
    // shows as 640. setText does not raise editingFinished, so this does not loop back into
    // applyTyped.
    m_leCropArea_W->setText(QString::number(int(s.croppan_width * v.width() + 0.5)));
    m_leCropArea_H->setText(QString::number(int(s.croppan_height * v.height() + 0.5)));
}

void QGMCropSettingWidget::applyTyped(int mode)
{
    if (!m_setting)
        return;
    const QSize v = m_setting->videoSize();
    // A closed player has no picture to measure against.
    if (v.width() <= 0 || v.height() <= 0)
        return;
    const QSize minimum = m_setting->minimumVideoSize();
    // Empty text reads as 0 and so becomes the minimum. The cap to the picture comes last, so it
    // wins where the picture is smaller than the minimum. In a picture 1920 px wide, 5000 becomes
    // 1920 and the fraction 1.0, and 960, if above the minimum, becomes 0.5.
    int w = m_leCropArea_W->text().toInt();
    int h = m_leCropArea_H->text().toInt();
    if (w <= minimum.width())
        w = minimum.width();
    if (h <= minimum.height())
        h = minimum.height();
    w = std::min(w, v.width());
    h = std::min(h, v.height());
    QGMVCCropSettings s;
    m_setting->cropSettings(s);
    s.crop_left = s.croppan_left;
    s.crop_top = s.croppan_top;
    s.crop_width = double(w) / v.width();
    s.crop_height = double(h) / v.height();
    s.crop_changed = true;
    m_setting->applySettings(mode, s);
}

void QGMCropSettingWidget::cropAreaChangedW()
{
    applyTyped(1);
}

void QGMCropSettingWidget::cropAreaChangedH()
{
    applyTyped(2);
}

void QGMCropSettingWidget::reset()
{
    // A default record is the full picture with preset 0; the fields this form does not show go
    // back to their defaults too.
    QGMVCCropSettings s;
    selectPreset(0);
    if (m_setting)
        m_setting->applySettings(0, s);
}

void QGMCropSettingWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Each half of the form centres one group. At 800 px a left group of 286 starts at (400 - 286)
    // / 2 = 57, and a right group of 230 starts at 400 + 85 = 485.
    const int half = width() / 2;
    auto vcentre = [this](QWidget *w) { return (height() - w->height()) / 2; };
    const int leftGroup = m_lblAspectRatio->width() + 6 + m_cbbAspectRatio->width();
    int x = (half - leftGroup) / 2;
    m_lblAspectRatio->move(x, vcentre(m_lblAspectRatio));
    m_cbbAspectRatio->move(x + m_lblAspectRatio->width() + 6, vcentre(m_cbbAspectRatio));
    const int rightGroup =
        m_lblCropAreaSize->width() + 6 + m_leCropArea_W->width() + 6 + m_lblX->width() + 6 + m_leCropArea_H->width();
    x = half + (width() - half - rightGroup) / 2;
    for (QWidget *w : {static_cast<QWidget *>(m_lblCropAreaSize), static_cast<QWidget *>(m_leCropArea_W),
                       static_cast<QWidget *>(m_lblX), static_cast<QWidget *>(m_leCropArea_H)}) {
        w->move(x, vcentre(w));
        x += w->width() + 6;
    }
}
