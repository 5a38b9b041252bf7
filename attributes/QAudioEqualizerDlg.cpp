/*
 * Lets the user pick an equaliser style or shape a curve on ten sliders, and sends the result out
 * through emitEqData. Selecting a combo box entry runs indexEQChange, which sets the sliders and
 * emits that style's curve. Pressing a slider while another style is shown copies that style into
 * the strip's custom curve and switches to the custom entry; releasing the slider writes its one
 * band and emits again. The combo box index is used directly as the index into the effect manager,
 * so the entries must stand in the manager's order.
 */
#include "attributes/QAudioEqualizerDlg.h"

#include "attributes/QAudioEffectManager.h"
#include "editor/common/EditorSkins.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "widgets/QBaseDrawWidget.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMSDComboBox.h"

#include <QLabel>
#include <QPainter>

namespace {

// These are labels only. A curve is matched to the sliders by position, so the first column shows
// the preset's lowest frequency, whatever that is.
const char *const BandNames[] = {"60", "170", "310", "600", "1k", "3k", "6k", "12k", "14k", "16k"};
constexpr int BandCount = 10;

// A preset's curve as two arrays in ascending frequency.
void curveArrays(const QAudioEffectData &effect, std::vector<double> &hz, std::vector<double> &db)
{
    hz.clear();
    db.clear();
    for (auto it = effect.eqCurve.constBegin(); it != effect.eqCurve.constEnd(); ++it) {
        hz.push_back(it.key());
        db.push_back(it.value());
    }
}

} // namespace

QEqItemWgt::QEqItemWgt(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(48, 48, 48));
    setPalette(p);
    m_slider = new QGMBaseSlider(this);
    initVerticalSliderStyle(m_slider);
    m_slider->setRange(0.0, 20.0);
    m_slider->setValue(10.0);
    m_label = new QLabel(this);
    initLabelStyle(m_label, 12);
    m_label->setAlignment(Qt::AlignCenter);
}

void QEqItemWgt::setBandName(const QString &name)
{
    m_label->setText(name);
}

void QEqItemWgt::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_slider->setGeometry((width() - 15) / 2, 5, 15, qMax(0, height() - 35 - 5));
    m_label->setGeometry(0, height() - 30, width(), 30);
}

QAudioEqualizerWgt::QAudioEqualizerWgt(int columns, QWidget *parent) : QWidget(parent)
{
    for (int i = 0; i < columns; ++i) {
        auto *item = new QEqItemWgt(this);
        if (i < BandCount)
            item->setBandName(QString::fromLatin1(BandNames[i]));
        m_items.append(item);
    }
}

int QAudioEqualizerWgt::columnOfSlider(const QObject *slider) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->slider() == slider)
            return i;
    }
    return -1;
}

void QAudioEqualizerWgt::setCustomCurve(const double *hz, const double *db, uint count, uint rate)
{
    // The old curve is freed before the arrays are read, so hz and db must not point into it, and
    // pointers taken from customCurve() end here.
    m_custom = std::make_unique<QEqCustomCurve>();
    if (hz && db && count > 0) {
        m_custom->hz.assign(hz, hz + count);
        m_custom->db.assign(db, db + count);
    }
    m_custom->rate = rate;
}

void QAudioEqualizerWgt::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int n = m_items.size();
    // Columns are 30 wide with gaps of 10, and the + 10 takes back the gap after the last one: 10
    // columns in a width of 400 start at 5 and end at 395.
    int x = (width() - n * 40 + 10) / 2;
    for (QEqItemWgt *item : qAsConst(m_items)) {
        item->setGeometry(x, 10, 30, height() - 20);
        x += 40;
    }
}

void QAudioEqualizerWgt::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QImage badge = makeBadgeImage(QRect(0, 0, 20, 20), 4, 0, QColor(24, 24, 24), QColor(36, 36, 36),
                                        QColor(48, 48, 48), false);
    drawImageNinePatch(&painter, rect(), &badge, true);
}

QAudioEqualizerDlg::QAudioEqualizerDlg(QWidget *parent) : QGMDialogEx(parent)
{
    initDialogBg1Style(this);
    setTitleText(tr("Equalizer"));
    setFixedSize(456, 336);
    initCloseButton(appFilePath(QStringLiteral("/image/btn_close.png")), true);
    if (closeButton())
        connect(closeButton(), &QGMBaseButton::clicked, this, &QDialog::close);

    m_cancel = new QGMBaseButton(this);
    m_ok = new QGMBaseButton(this);
    initCommonButtonStyle(m_cancel, 80, 25);
    initCommonButtonStyle(m_ok, 80, 25);
    m_cancel->setText(tr("Cancel"));
    m_ok->setText(tr("OK"));
    connect(m_ok, &QGMBaseButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QGMBaseButton::clicked, this, &QDialog::close);

    m_label = new QLabel(tr("Style:"), this);
    initLabelStyle(m_label, 12);
    m_label->adjustSize();
    m_combo = new QGMSDComboBox(this);
    initComboBoxStyle(m_combo, 120, 22);
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &QAudioEqualizerDlg::indexEQChange);

    m_strip = new QAudioEqualizerWgt(BandCount, this);
    for (int i = 0; i < m_strip->columnCount(); ++i) {
        QGMBaseSlider *slider = m_strip->item(i)->slider();
        connect(slider, &QGMBaseSlider::sendPressEvent, this, &QAudioEqualizerDlg::OnChangeToCustomedEffect);
        connect(slider, &QGMBaseSlider::sendReleseEvent, this, &QAudioEqualizerDlg::OnSetEqualizerValue);
    }
    updateDrawLayout();
}

void QAudioEqualizerDlg::updateDrawLayout()
{
    QGMDialogEx::updateDrawLayout();
    // This covers a call made during construction. The strip is created last, so once it exists
    // the label, the combo box and the buttons do too.
    if (!m_strip)
        return;
    m_label->move(28, 38 + (50 - m_label->height()) / 2);
    m_combo->move(m_label->x() + m_label->width() + 16, 38 + (50 - m_combo->height()) / 2);
    m_strip->setGeometry(28, 88, width() - 56, height() - 166);
    const int bandTop = height() - 58;
    m_cancel->move(width() - 28 - m_cancel->width(), bandTop + (50 - m_cancel->height()) / 2);
    m_ok->move(m_cancel->x() - 16 - m_ok->width(), bandTop + (50 - m_ok->height()) / 2);
}

void QAudioEqualizerDlg::setEffectManager(QAudioEffectManager *manager)
{
    // The manager is not owned and has to outlive its use here. The custom index is searched only
    // in this method, so a reload of the presets needs another call.
    m_effects = manager;
    m_customIndex = -1;
    if (!manager)
        return;
    for (int i = 0; i < manager->count(); ++i) {
        if (manager->effectAt(i)->name == QLatin1String("Custom"))
            m_customIndex = i;
    }
}

void QAudioEqualizerDlg::copyEffectToCustom(int index)
{
    QAudioEffectData *effect = m_effects ? m_effects->effectAt(index) : nullptr;
    if (!effect || index == m_customIndex)
        return;
    // An empty curve leaves nothing to copy. Dropping the custom curve lets the switch to the
    // custom entry start from that preset's own curve.
    if (effect->eqCurve.isEmpty()) {
        m_strip->clearCustomCurve();
        return;
    }
    std::vector<double> hz, db;
    curveArrays(*effect, hz, db);
    m_strip->setCustomCurve(hz.data(), db.data(), uint(hz.size()), uint(effect->rate));
}

void QAudioEqualizerDlg::setEqualizerVal(const double *gains, uint count)
{
    for (int i = 0; i < m_strip->columnCount(); ++i) {
        QGMBaseSlider *slider = m_strip->item(i)->slider();
        const double half = slider->maximum() / 2;
        // With a maximum of 20 the middle, 10, means 0 dB: a gain of -4 puts the slider at 6.
        slider->setValue(gains && uint(i) < count ? half + gains[i] : half);
    }
}

void QAudioEqualizerDlg::indexEQChange(int index)
{
    QAudioEffectData *effect = m_effects ? m_effects->effectAt(index) : nullptr;
    if (!effect)
        return;
    if (effect->eqCurve.isEmpty()) {
        setEqualizerVal(nullptr, 0);
        emit emitEqData(nullptr, nullptr, 0, 100);
        return;
    }
    std::vector<double> hz, db;
    curveArrays(*effect, hz, db);
    if (index == m_customIndex) {
        // The preset's own curve only seeds the custom one; later visits find the user's changes
        // again.
        if (!m_strip->customCurve())
            m_strip->setCustomCurve(hz.data(), db.data(), uint(hz.size()), uint(effect->rate));
        const QEqCustomCurve *custom = m_strip->customCurve();
        const double *cHz = custom->hz.empty() ? nullptr : custom->hz.data();
        const double *cDb = custom->db.empty() ? nullptr : custom->db.data();
        setEqualizerVal(cDb, custom->count());
        emit emitEqData(cHz, cDb, custom->count(), custom->rate);
        return;
    }
    setEqualizerVal(db.data(), uint(db.size()));
    // The arrays are local, so the pointers hold only while the signal is delivered: a receiver
    // has to copy the values and cannot use a queued connection.
    emit emitEqData(hz.data(), db.data(), uint(hz.size()), uint(effect->rate));
}

void QAudioEqualizerDlg::OnChangeToCustomedEffect(QMouseEvent *)
{
    if (m_customIndex < 0 || m_combo->count() <= m_customIndex)
        return;
    const int selected = m_combo->currentIndex();
    // On the custom entry nothing is copied, so earlier band changes stay and further ones add to
    // them.
    if (selected == m_customIndex)
        return;
    // The copy comes before the switch, because setCurrentIndex runs indexEQChange at once, and
    // that shows and emits what the custom curve then holds.
    copyEffectToCustom(selected);
    m_combo->setCurrentIndex(m_customIndex);
}

void QAudioEqualizerDlg::OnSetEqualizerValue(QMouseEvent *)
{
    QEqCustomCurve *custom = m_strip->customCurve();
    // sender() names the slider only when a signal calls this slot; without a sender no column is
    // found and nothing changes.
    const int column = m_strip->columnOfSlider(sender());
    if (m_customIndex < 0 || !custom || custom->count() == 0 || column < 0)
        return;
    QGMBaseSlider *slider = m_strip->item(column)->slider();
    const double half = slider->maximum() / 2;
    // A band the curve does not have stays at 0 dB: nothing is written for it.
    if (uint(column) >= custom->count()) {
        slider->setValue(half);
        return;
    }
    // A slider released at 13.5 stores 3.5 dB. Only this gain changes; the frequencies and the
    // rate stay those of the curve that was copied.
    custom->db[size_t(column)] = slider->value() - half;
    emit emitEqData(custom->hz.data(), custom->db.data(), custom->count(), custom->rate);
}
