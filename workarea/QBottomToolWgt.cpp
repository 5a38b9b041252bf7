/*
 * Keeps the zoom value in the slider and lets the two buttons change it there, so a click and a
 * drag leave by the same route: the slider's valueChanged, then sliderValueChange, then
 * emitValueChange. The duration label is separate from that and just shows text. Positions are
 * worked out in updateDrawLayout from the current sizes of the children, in a compact and a full
 * arrangement.
 */
#include "workarea/QBottomToolWgt.h"

#include "editor/common/EditorSkins.h"
#include "editor/QUIStTextObj.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMHelpers.h"

#include <QLabel>
#include <QPainter>

namespace {
const int ZoomStep = 4;
}

QBottomToolWgt::QBottomToolWgt(QWidget *parent)
    : QGMWidget(parent)
{
    setBackgroundColor(QColor(69, 64, 74));

    m_durationLabel = new QLabel(this);
    initLabelStyle(m_durationLabel, 13);
    setDuration(0);

    m_zoomInButton = new QGMBaseButton(this);
    m_zoomInButton->setStateImageFile(appFilePath(QStringLiteral("/image/toolbar/btn_add.png")), 0);
    m_zoomOutButton = new QGMBaseButton(this);
    m_zoomOutButton->setStateImageFile(appFilePath(QStringLiteral("/image/toolbar/btn_reduce.png")), 0);
    connect(m_zoomInButton, &QAbstractButton::clicked, this, &QBottomToolWgt::OnBtnAdd);
    connect(m_zoomOutButton, &QAbstractButton::clicked, this, &QBottomToolWgt::OnBtnReduce);

    m_zoomSlider = new QGMBaseSlider(this);
    initSliderStyle(m_zoomSlider, true, true);
    m_zoomSlider->resize(80, 18);
    m_zoomSlider->setRange(0.0, 1600.0);
    m_zoomSlider->setValue(800);
    // Connected after the range and the start value are set, so building the widget sends no zoom
    // change.
    connect(m_zoomSlider, &QGMBaseProgress::valueChanged, this, &QBottomToolWgt::sliderValueChange);
}

void QBottomToolWgt::setCompact(bool on)
{
    m_compact = on;
    m_durationLabel->hide();
    if (on) {
        m_zoomSlider->resize(80, 16);
        // The 10 spare pixels are the two gaps of 2 between the controls and a margin of 3 at
        // either end; see updateDrawLayout.
        resize(m_zoomSlider->width() + m_zoomOutButton->width() + m_zoomInButton->width() + 10, 30);
    }
    updateDrawLayout();
    update();
}

void QBottomToolWgt::setDuration(qlonglong microseconds)
{
    // Fractions of a second are dropped, not rounded. For example 3,725,900,000 microseconds give
    // 3,725,900 ms: h = 1, m = 62 - 60 = 2, s = 3725 - 62 * 60 = 5, shown as 01:02:05.
    const int ms = int(microseconds / 1000.0);
    const int h = ms / 3600000;
    const int m = ms / 60000 - h * 60;
    const int s = ms / 1000 - (ms / 60000) * 60;
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(h, 2, 10, QLatin1Char('0'))
                             .arg(m, 2, 10, QLatin1Char('0'))
                             .arg(s, 2, 10, QLatin1Char('0'));
    m_durationLabel->setText(QStringLiteral("%1:%2").arg(tr("Duration"), time));
}

void QBottomToolWgt::sliderValueChange(double value)
{
    // The range and the neutral position travel with the value, so a receiver can scale it without
    // knowing the slider. The fraction of the value is cut off.
    emit emitValueChange(int(m_zoomSlider->minimum()), int(m_zoomSlider->maximum()), neutralValue(), int(value));
}

void QBottomToolWgt::OnBtnAdd()
{
    // Changes the slider and emits nothing itself; the signal follows from the slider's
    // valueChanged.
    m_zoomSlider->setValue(m_zoomSlider->value() + ZoomStep);
}

void QBottomToolWgt::OnBtnReduce()
{
    m_zoomSlider->setValue(m_zoomSlider->value() - ZoomStep);
}

QString QBottomToolWgt::getCtrlToolTip(int id)
{
    // The ids 26 and 27 also look up the shortcut, which is added in brackets when there is one.
    // Other ids give an empty string.
    QString name;
    if (id == 26)
        name = tr("Zoom in");
    else if (id == 27)
        name = tr("Zoom out");
    else
        return QString();
    QString key = QUIStTextObj::instance()->shortcutText(id);
    if (!key.isEmpty())
        key = QStringLiteral(" (%1)").arg(key);
    return QStringLiteral("%1%2").arg(name, key);
}

void QBottomToolWgt::retranslate()
{
    m_zoomInButton->setToolTip(getCtrlToolTip(26));
    m_zoomOutButton->setToolTip(getCtrlToolTip(27));
}

int QBottomToolWgt::sliderValue() const
{
    return int(m_zoomSlider->value());
}

void QBottomToolWgt::updateDrawLayout()
{
    const int w = width();
    const int h = height();
    int zoomInX;
    int gap;
    if (m_compact) {
        // Centres the group, with 4 for its two gaps. With buttons 20 wide and a slider of 80,
        // total is 124 and setCompact made the widget 130 wide: zoomInX = 124 + 3 - 20 = 107, the
        // slider starts at 25 and the zoom-out button at 3.
        const int total = m_zoomOutButton->width() + m_zoomInButton->width() + m_zoomSlider->width() + 4;
        zoomInX = total + (w - total) / 2 - m_zoomInButton->width();
        gap = 2;
    } else {
        m_durationLabel->setGeometry(20, 0, 200, h);
        zoomInX = w - m_zoomInButton->width() - 20;
        gap = 5;
    }
    m_zoomInButton->move(zoomInX, (h - m_zoomInButton->height()) / 2);
    // Placed from right to left, because each position depends on the control to its right.
    const int sliderX = zoomInX - gap - m_zoomSlider->width();
    m_zoomSlider->move(sliderX, (h - m_zoomSlider->height()) / 2);
    m_zoomOutButton->move(sliderX - gap - m_zoomOutButton->width(), (h - m_zoomOutButton->height()) / 2);
}

void QBottomToolWgt::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    if (m_compact)
        return;
    QPainter painter(this);
    painter.setPen(QColor(24, 24, 24));
    painter.drawLine(0, 0, width(), 0);
}
