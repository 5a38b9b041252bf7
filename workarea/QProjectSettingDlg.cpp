/*
 * Edits a project's size, background colour and frame rate and converts them to and from a media
 * format. The two spin boxes hold the real size; the preset list only fills them or reflects them.
 * A changed box may pull the other along, then reselects the matching preset and rechecks the
 * canvas limit. That loop of signals ends because setting an unchanged value or index emits
 * nothing. The frame rate lives only as the list's text, parsed when it is needed.
 */
#include "workarea/QProjectSettingDlg.h"

#include "editor/common/EditorSkins.h"
#include "engine/QBaseMediaSettings.h"
#include "export/EngineCodecs.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"

#include "ui_QProjectSettingDlg.h"

#include <QColorDialog>
#include <QDebug>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

#include <numeric>

namespace {

// The rational a frame-rate figure stands for; NTSC figures become n*1000/1001.
void rateToRational(double rate, uint32_t &numerator, uint32_t &denominator)
{
    int n = 0, d = 1;
    frameRateToRational(rate, n, d);
    // The clamps come before the unsigned casts, since a negative value would wrap to a huge one,
    // and they keep the denominator at 1 or more.
    numerator = uint32_t(qMax(0, n));
    denominator = uint32_t(qMax(1, d));
}

// A rate in hundredths as the frame-rate list compares it; -1 for a rate without a denominator.
qint64 hundredths(uint32_t numerator, uint32_t denominator)
{
    if (denominator == 0)
        return -1;
    // Adding half a hundredth before truncating rounds to the nearest one: 30000/1001 is 29.97003,
    // becomes 29.97503 and gives 2997.
    return qint64((double(numerator) / double(denominator) + 0.005) * 100.0);
}

} // namespace

QProjectSettingDlg::QProjectSettingDlg(QWidget *parent) : QGMDialogEx(parent), ui(new Ui::QProjectSettingDlg)
{
    ui->setupUi(this);
    initDialogBg1Style(this);
    setTitleText(tr("Project Settings"));
    setFixedSize(414, 257);

    initCloseButton(appFilePath(QStringLiteral("/image/btn_close.png")), true);
    if (closeButton())
        connect(closeButton(), &QGMBaseButton::clicked, this, &QDialog::close);

    m_btnOk = new QGMBaseButton(this);
    m_btnCancel = new QGMBaseButton(this);
    initCommonButtonStyle(m_btnOk, 80, 25);
    initCommonButtonStyle(m_btnCancel, 80, 25);
    m_btnOk->setFixedSize(80, 25);
    m_btnCancel->setFixedSize(80, 25);
    m_btnOk->setText(tr("OK"));
    m_btnCancel->setText(tr("Cancel"));
    connect(m_btnCancel, &QGMBaseButton::clicked, this, &QDialog::close);
    // accept is virtual, so this connection still reaches the override below with its size check.
    connect(m_btnOk, &QGMBaseButton::clicked, this, &QDialog::accept);

    ui->m_btnKeepRatio->setStateImageFile(appFilePath(QStringLiteral("/image/btn_keep_ratio.png")), 0);
    ui->m_btnKeepRatio->setCheckable(true);
    connect(ui->m_btnKeepRatio, &QGMBaseButton::clicked, this, &QProjectSettingDlg::OnKeepRatio);

    for (QLabel *label : {ui->m_labSize, ui->m_labRes, ui->m_labColor, ui->m_labFrameRate}) {
        initLabelStyle(label, 13);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    ui->m_labSize->setText(tr("Resolution:"));
    ui->m_labRes->setText(tr("Resolution:"));
    ui->m_labRes->hide();
    ui->m_labColor->setText(tr("Color:"));
    // Long translations of the frame-rate caption are cut, the whole text stays in the tool tip.
    const QString rateText = tr("Frame Rate:");
    const QFontMetrics metrics(ui->m_labFrameRate->font());
    if (metrics.horizontalAdvance(rateText) >= 81) {
        ui->m_labFrameRate->setToolTip(rateText);
        ui->m_labFrameRate->setText(metrics.elidedText(rateText, Qt::ElideRight, 80));
    } else {
        ui->m_labFrameRate->setToolTip(QString());
        ui->m_labFrameRate->setText(rateText);
    }

    for (QGMSDComboBox *combo : {ui->m_cmbSize, ui->m_cmbFrameRate}) {
        initComboBoxStyle(combo, combo->width(), combo->height());
        combo->setDisplayTextFlags(Qt::AlignCenter);
    }
    for (QGMSpinBox *spin : {ui->m_spinBoxW, ui->m_spinBoxH}) {
        initSpinBoxStyle(spin);
        spin->setAlignment(Qt::AlignCenter);
        spin->setDisplayTextFlags(Qt::AlignCenter);
        spin->setFixedSize(75, 20);
        // A spin box clamps what it is given, so the range must be set before the first preset
        // fills in 3840 x 2160.
        spin->setRange(kMinSize, kMaxSize);
    }
    initColorButtonStyle(ui->m_btnColor, 50, 20);
    ui->m_btnColor->setFixedSize(50, 20);
    connect(ui->m_btnColor, &QGMBaseButton::clicked, this, &QProjectSettingDlg::OnBtnColor);

    // Needs the button's fixed size set just above, because the swatch is measured from it: 42 x
    // 12 pixels here.
    setColor(QColor());
    // These texts are also data. sizeIndexChange parses the numbers before the bracket, and
    // selectMatchingPreset compares everything before " (" with "W x H", so spacing matters. The
    // entry without a size must stay last, as both methods find it by position.
    m_sizeList << QStringLiteral("3840 x 2160 (16:9) 4K") << QStringLiteral("2560 x 1440 (16:9) 2K")
               << QStringLiteral("1920 x 1080 (16:9) Full HD") << QStringLiteral("1280 x 720 (16:9) HD")
               << QStringLiteral("640 x 360 (16:9)") << QStringLiteral("1440 x 1080 (4:3) HD")
               << QStringLiteral("640 x 480 (4:3)") << QStringLiteral("1080 x 1080 (1:1)")
               << QStringLiteral("600 x 600 (1:1)") << QStringLiteral("512 x 512 (1:1) ")
               << QStringLiteral("1080 x 1920 (9:16)") << QStringLiteral("720 x 1280 (9:16)") << tr("Custom");
    ui->m_cmbSize->addItems(m_sizeList);
    // Connected after the list is filled, so the index change from adding the items is not seen;
    // the direct call below applies the first preset instead.
    connect(ui->m_cmbSize, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QProjectSettingDlg::sizeIndexChange);
    sizeIndexChange(0);
    // Connected after the first fill, so that fill does not run the ratio, preset and limit steps.
    connect(ui->m_spinBoxW, QOverload<int>::of(&QSpinBox::valueChanged), this, &QProjectSettingDlg::spinBoxWChange);
    connect(ui->m_spinBoxH, QOverload<int>::of(&QSpinBox::valueChanged), this, &QProjectSettingDlg::spinBoxHChange);
    // getFrameRate reads the number before the "f", so each entry has to start with a plain
    // decimal figure.
    m_frameRateList << QStringLiteral("10 fps") << QStringLiteral("12 fps") << QStringLiteral("15 fps")
                    << QStringLiteral("23.98 fps") << QStringLiteral("24 fps") << QStringLiteral("25 fps")
                    << QStringLiteral("29.97 fps") << QStringLiteral("30 fps") << QStringLiteral("50 fps")
                    << QStringLiteral("59.94 fps") << QStringLiteral("60 fps");
    ui->m_cmbFrameRate->addItems(m_frameRateList);
    connect(ui->m_cmbFrameRate, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QProjectSettingDlg::frameRateIndexChange);

    setFocusPolicy(Qt::StrongFocus);
    // The dialog takes the focus itself, because a focused spin box is what marks a value as typed
    // by the user.
    setFocus();
    updateDrawLayout();
}

QProjectSettingDlg::~QProjectSettingDlg()
{
    // Only the struct of pointers is freed here; the widgets are children of the dialog and go
    // with it.
    delete ui;
}

QGMSDComboBox *QProjectSettingDlg::sizeCombo() const { return ui->m_cmbSize; }
QGMSpinBox *QProjectSettingDlg::widthSpinBox() const { return ui->m_spinBoxW; }
QGMSpinBox *QProjectSettingDlg::heightSpinBox() const { return ui->m_spinBoxH; }
QGMBaseButton *QProjectSettingDlg::keepRatioButton() const { return ui->m_btnKeepRatio; }
QGMBaseButton *QProjectSettingDlg::colorButton() const { return ui->m_btnColor; }
QGMSDComboBox *QProjectSettingDlg::frameRateCombo() const { return ui->m_cmbFrameRate; }
QLabel *QProjectSettingDlg::colorLabel() const { return ui->m_labColor; }
QLabel *QProjectSettingDlg::frameRateLabel() const { return ui->m_labFrameRate; }

void QProjectSettingDlg::updateDrawLayout()
{
    QGMDialogEx::updateDrawLayout();
    // The buttons are made in the constructor, so a layout pass before that has nothing to place.
    if (!m_btnOk)
        return;
    // The buttons sit centred in a 50-pixel band that starts 58 above the bottom edge. At a height
    // of 257 the band starts at 199 and a 25-pixel button lands at 211. OK is placed from Cancel,
    // so Cancel has to move first.
    const int bandTop = height() - 58;
    m_btnCancel->move(width() - m_btnCancel->width() - 28, bandTop + (50 - m_btnCancel->height()) / 2);
    m_btnOk->move(m_btnCancel->x() - 16 - m_btnOk->width(), bandTop + (50 - m_btnOk->height()) / 2);

    ui->m_labSize->setGeometry(8, 65, 100, ui->m_cmbSize->height());
    // Rows are placed top to bottom, each from the one before. A QRect's right() and bottom() lie
    // one pixel inside the edge, hence the + 1 before each gap of 10: the label spans 8 to 107, so
    // the list starts at 118.
    ui->m_cmbSize->move(ui->m_labSize->geometry().right() + 1 + 10, ui->m_labSize->y());
    ui->m_spinBoxW->move(ui->m_cmbSize->x(), ui->m_cmbSize->geometry().bottom() + 1 + 10);
    // This label is hidden but must still be placed: the colour row below takes its position and
    // size from it.
    ui->m_labRes->setGeometry(ui->m_spinBoxW->x() - 10 - ui->m_labSize->width(), ui->m_spinBoxW->y(), ui->m_labSize->width(),
                          ui->m_labSize->height());
    ui->m_spinBoxH->move(ui->m_cmbSize->geometry().right() + 1 - ui->m_spinBoxH->width(), ui->m_spinBoxW->y());
    const int gapLeft = ui->m_spinBoxW->geometry().right() + 1;
    const int gapWidth = ui->m_spinBoxH->x() - gapLeft;
    ui->m_btnKeepRatio->move(gapLeft + (gapWidth - ui->m_btnKeepRatio->width()) / 2,
                         ui->m_spinBoxW->y() + (ui->m_spinBoxW->height() - ui->m_btnKeepRatio->height()) / 2);
    ui->m_labColor->setGeometry(ui->m_labRes->x(), ui->m_labRes->geometry().bottom() + 1 + 10, ui->m_labRes->width(),
                            ui->m_labRes->height());
    ui->m_btnColor->move(ui->m_spinBoxW->x(), ui->m_labColor->y());
    ui->m_labFrameRate->setGeometry(ui->m_labColor->x(), ui->m_labColor->geometry().bottom() + 1 + 10, ui->m_labColor->width(),
                                ui->m_labColor->height());
    ui->m_cmbFrameRate->move(ui->m_cmbSize->geometry().right() + 1 - ui->m_cmbFrameRate->width(), ui->m_labFrameRate->y());
}

void QProjectSettingDlg::paintEvent(QPaintEvent *event)
{
    QGMDialogEx::paintEvent(event);
    if (!m_keepRatio)
        return;
    QPainter painter(this);
    painter.setPen(QColor(136, 136, 136));
    const QRect w = ui->m_spinBoxW->geometry();
    const QRect h = ui->m_spinBoxH->geometry();
    // Draws the link between the two boxes while the ratio is kept. It is painted on the dialog,
    // so the ratio button, a child widget, covers its middle.
    painter.drawLine(w.right() + 1, w.center().y(), h.left() - 1, h.center().y());
}

void QProjectSettingDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
        // Enter confirms from here without going through the OK button, so a disabled OK does not
        // stop it; accept checks the size itself.
        accept();
        return;
    }
    QGMDialogEx::keyPressEvent(event);
}

void QProjectSettingDlg::sizeIndexChange(int index)
{
    // The last entry has no size to apply, so choosing it leaves the spin boxes alone.
    if (index < 0 || index >= ui->m_cmbSize->count() - 1)
        return;
    QString text = ui->m_cmbSize->itemText(index);
    // "1920 x 1080 (16:9) Full HD" is cut to "1920 x 1080 ", which splits at the x into 1920 and
    // 1080.
    text = text.left(text.indexOf(QLatin1Char('(')));
    const int cross = text.indexOf(QLatin1Char('x'));
    if (cross < 0)
        return;
    const int w = text.left(cross).remove(QLatin1Char(' ')).toInt();
    const int h = text.mid(cross + 1).remove(QLatin1Char(' ')).toInt();
    // Setting the width alone already reselects a preset, which can re-enter this method. Going
    // from 1920 x 1080 to 1080 x 1920, the boxes briefly read 1080 x 1080, a preset of its own.
    // Both numbers were parsed beforehand, so the height set next still brings the list to the
    // wanted entry.
    ui->m_spinBoxW->setValue(w);
    ui->m_spinBoxH->setValue(h);
}

void QProjectSettingDlg::spinBoxWChange(int w)
{
    // Only what the user types follows the ratio: values set by code must not pull the other box along.
    if (m_keepRatio && m_ratioWidth > 0 && ui->m_spinBoxW->hasFocus()) {
        // Works from the pair captured when the ratio was switched on, not from the current boxes,
        // so rounding does not build up while typing. With 1920 x 1080 captured, a width of 1280
        // gives 1080 * 1280 / 1920 = 720. With 1080 x 1920, a width of 10000 gives 17777, which is
        // clamped to 10000.
        const qint64 h = qint64(m_ratioHeight) * w / m_ratioWidth;
        ui->m_spinBoxH->setValue(int(qBound<qint64>(kMinSize, h, kMaxSize)));
    }
    selectMatchingPreset();
    showCanvasLimit();
}

void QProjectSettingDlg::spinBoxHChange(int h)
{
    // When the width handler sets this box it has no focus, so the change is not sent back to the
    // width.
    if (m_keepRatio && m_ratioHeight > 0 && ui->m_spinBoxH->hasFocus()) {
        const qint64 w = qint64(m_ratioWidth) * h / m_ratioHeight;
        ui->m_spinBoxW->setValue(int(qBound<qint64>(kMinSize, w, kMaxSize)));
    }
    selectMatchingPreset();
    showCanvasLimit();
}

bool QProjectSettingDlg::sizeWithinCanvasLimit() const
{
    const int w = ui->m_spinBoxW->value(), h = ui->m_spinBoxH->value();
    // The area is computed in 64 bits and tested besides the sides, as two sides that each fit can
    // still make too many pixels.
    return w <= kMaxCanvasSide && h <= kMaxCanvasSide && qint64(w) * h <= kMaxCanvasPixels;
}

void QProjectSettingDlg::showCanvasLimit()
{
    const bool within = sizeWithinCanvasLimit();
    m_btnOk->setEnabled(within);
    // An empty text clears the earlier tool tip once the size fits again.
    const QString tip = within ? QString()
                               : tr("The resolution is too large: width x height may not exceed %1 pixels.")
                                     .arg(kMaxCanvasPixels);
    for (QWidget *w : {static_cast<QWidget *>(ui->m_spinBoxW), static_cast<QWidget *>(ui->m_spinBoxH),
                       static_cast<QWidget *>(m_btnOk)})
        w->setToolTip(tip);
}

void QProjectSettingDlg::accept()
{
    // The disabled OK button covers clicks only; this check also covers Enter and calls from code.
    if (sizeWithinCanvasLimit())
        QGMDialogEx::accept();
}

void QProjectSettingDlg::selectMatchingPreset()
{
    const QString size = QStringLiteral("%1 x %2").arg(ui->m_spinBoxW->text(), ui->m_spinBoxH->text());
    // Starts from the last entry, which stays chosen when no preset reads the same.
    int match = ui->m_cmbSize->count() - 1;
    for (int i = 0; i < ui->m_cmbSize->count(); ++i) {
        const QString item = ui->m_cmbSize->itemText(i);
        // An entry without " (" gives index -1, for which left returns the whole text; that never
        // equals a "W x H" string.
        if (item.left(item.indexOf(QLatin1String(" ("))) == size)
            match = i;
    }
    ui->m_cmbSize->setCurrentIndex(match);
}

void QProjectSettingDlg::OnKeepRatio()
{
    m_keepRatio = !m_keepRatio;
    if (m_keepRatio) {
        // The sizes at the moment of switching on define the ratio until it is switched on again.
        // The divisor serves only the debug output: 1920 x 1080 has 120 and prints 16 : 9.
        m_ratioWidth = ui->m_spinBoxW->value();
        m_ratioHeight = ui->m_spinBoxH->value();
        const int divisor = std::gcd(m_ratioWidth, m_ratioHeight);
        if (divisor > 0)
            qDebug() << "keep ratio" << m_ratioWidth << "x" << m_ratioHeight << "gcd" << divisor << "="
                     << m_ratioWidth / divisor << ":" << m_ratioHeight / divisor;
    }
    // Repaints so that paintEvent adds or removes the line between the boxes.
    update();
}

void QProjectSettingDlg::setColor(const QColor &color)
{
    m_color = color;
    const QImage swatch = createColorSwatch(ui->m_btnColor->width() - 8, ui->m_btnColor->height() - 8, color);
    ui->m_btnColor->setIconImage(swatch);
    // Without its skin image the button paints as a plain push button, which shows the icon instead.
    ui->m_btnColor->setIcon(QIcon(QPixmap::fromImage(swatch)));
    ui->m_btnColor->setIconSize(swatch.size());
    ui->m_btnColor->update();
}

void QProjectSettingDlg::OnBtnColor()
{
    const QColor chosen = QColorDialog::getColor(m_color, this, QString(),
                                                 QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
    // Cancelling returns an invalid colour, which keeps the present one.
    if (chosen.isValid())
        setColor(chosen);
}

// A new choice needs no step here, as mediaFormat reads the list's current text when asked.
void QProjectSettingDlg::frameRateIndexChange(int)
{
}

void QProjectSettingDlg::getFrameRate(const QString &text, uint32_t &numerator, uint32_t &denominator) const
{
    const int f = text.indexOf(QLatin1Char('f'));
    // "23.98 fps" gives 23.98; a text without an "f", or with no number before it, gives 0.
    const double rate = f < 0 ? 0.0 : text.left(f).trimmed().toDouble();
    rateToRational(rate, numerator, denominator);
}

void QProjectSettingDlg::setFramRate(uint32_t &numerator, uint32_t &denominator)
{
    // Compares in hundredths because equal-looking rates can be different fractions: 30000/1001
    // and 2997/100 both give 2997. A zero denominator, or a rate that is not in the list, leaves
    // the selection unchanged.
    const qint64 wanted = hundredths(numerator, denominator);
    if (wanted < 0)
        return;
    for (int i = 0; i < ui->m_cmbFrameRate->count(); ++i) {
        uint32_t n = 0, d = 1;
        getFrameRate(ui->m_cmbFrameRate->itemText(i), n, d);
        if (hundredths(n, d) == wanted) {
            ui->m_cmbFrameRate->setCurrentIndex(i);
            return;
        }
    }
}

void QProjectSettingDlg::setMediaFormat(const QMediaFormatInfo &format)
{
    ui->m_spinBoxW->setValue(format.width);
    ui->m_spinBoxH->setValue(format.height);
    // Called directly because setValue emits nothing when the value stays the same; the preset and
    // the canvas limit are brought up to date either way.
    spinBoxWChange(ui->m_spinBoxW->value());
    setColor(format.bgColor);
    uint32_t n = uint32_t(qMax(0, format.frameRateNum));
    // A negative denominator becomes 0, which setFramRate treats as no rate given.
    uint32_t d = uint32_t(qMax(0, format.frameRateDen));
    setFramRate(n, d);
}

void QProjectSettingDlg::mediaFormat(QMediaFormatInfo &format) const
{
    format.width = ui->m_spinBoxW->value();
    format.height = ui->m_spinBoxH->value();
    format.bgColor = m_color;
    uint32_t n = 0, d = 1;
    getFrameRate(ui->m_cmbFrameRate->currentText(), n, d);
    format.frameRateNum = int(n);
    format.frameRateDen = int(d);
}
