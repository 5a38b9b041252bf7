/*
 * Shows one picture scaled about its centre, with a bar that changes the scale. View and bar each
 * hold the factor, where 1.0 is the picture's own size, and setControl ties them together. A
 * change made in the bar travels through emitScale to OnSetScale; a fit or a wheel step in the
 * view goes back through setScale, which emits no emitScale of its own. Inside the bar the buttons
 * act by changing the spin box, whose handler updates the rest.
 */
#include "recorder/history/QImageShowWgt.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/capture/devices/FitSizeInRect.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMSpinBox.h"

#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// ---- QImageControlWgt ----

QImageControlWgt::QImageControlWgt(QWidget *parent)
    : QGMWidget(parent)
    , m_sbScale(new QGMSpinBox(this))
    , m_sliderScale(new QGMBaseSlider(this))
    , m_btnSub(new QGMBaseButton(this))
    , m_btnAdd(new QGMBaseButton(this))
    , m_btnFullScreen(new QGMBaseButton(this))
    , m_labScale(new QLabel(this))
{
    setObjectName(QStringLiteral("QImageControlWgt"));
    resize(540, 64);
    const QString res = recorderResDir();

    setSpinBoxStyle(m_sbScale, QStringLiteral("%"), m_sbScale->width(), m_sbScale->height());
    // These limits match the view's 0.01 to 4.0, the slider's range and the factor 4 in
    // OnSliderValChanged; change them together.
    m_sbScale->setRange(1, 400);
    m_sbScale->setSuffix(QStringLiteral("%"));
    m_sbScale->setValue(100);
    // Hidden but still in use: it holds the whole percentage from which the minus and plus buttons
    // step.
    m_sbScale->hide();

    m_sliderScale->setOrientation(QGMBaseProgress::HorizontalBar);
    m_sliderScale->setRange(1, 400);
    m_sliderScale->setBackgroundImageFile(res + QStringLiteral("/image/PlayerImage/slider_bottom_image.png"));
    m_sliderScale->setFillImageFile(res + QStringLiteral("/image/PlayerImage/slider_top_image.png"));
    m_sliderScale->createHandleButton(res + QStringLiteral("/image/PlayerImage/slider_btn_image.png"));
    m_sliderScale->setMargins(4, -4);
    m_sliderScale->clearFormat();
    m_sliderScale->setValue(100.0);
    m_sliderScale->resize(60, 20);

    m_btnSub->setStateImageFile(res + QStringLiteral("/image/PlayerImage/btn_sub.png"), 0);
    m_btnSub->setToolTip(tr("Zoom out"));
    m_btnAdd->setStateImageFile(res + QStringLiteral("/image/PlayerImage/btn_add.png"), 0);
    m_btnAdd->setToolTip(tr("Zoom in"));
    m_btnFullScreen->setStateImageFile(res + QStringLiteral("/image/PlayerImage/btn_Full_Screen.png"), 0);
    m_btnFullScreen->setToolTip(tr("Full screen"));
    setLabelStyle(m_labScale, m_labScale->width(), m_labScale->height(), 12, QString(), false);

    // Connected after the starting values are set, so that setting up does not run the handlers.
    connect(m_sliderScale, &QGMBaseSlider::sendProgressValue, this, &QImageControlWgt::OnSliderValChanged);
    connect(m_sbScale, QOverload<int>::of(&QSpinBox::valueChanged), this, &QImageControlWgt::OnSpinboxValChanged);
    connect(m_btnSub, &QAbstractButton::clicked, this, &QImageControlWgt::on_m_btnSub_clicked);
    connect(m_btnAdd, &QAbstractButton::clicked, this, &QImageControlWgt::on_m_btnAdd_clicked);
    connect(m_btnFullScreen, &QAbstractButton::clicked, this, &QImageControlWgt::on_m_btnFullScreen_clicked);
}

void QImageControlWgt::setScale(double factor)
{
    // An unchanged factor ends here, sparing the bar a new layout.
    if (std::abs(factor - m_scale) < 0.00001)
        return;
    m_scale = factor;
    // Unblocked, the spin box would send its whole percentage back to the view: 0.2567 shows as
    // 25% and would return as 0.25.
    const QSignalBlocker block(m_sbScale);
    m_sliderScale->setValue(factor * 100);
    const int percent = std::clamp(int(factor * 100), 1, 400);
    m_labScale->setText(QString::number(percent) + QLatin1Char('%'));
    m_labScale->adjustSize();
    m_sbScale->setValue(percent);
    updateDrawLayout();
}

void QImageControlWgt::OnSliderValChanged(double fraction)
{
    // The slider reports a share of 400%, so 0.25 means a zoom of 1.0, or 100%.
    const double zoom = fraction * 4;
    const int percent = std::clamp(int(std::floor(zoom * 100 + 0.5)), 1, 400);
    {
        // The box gets the rounded percentage silently; otherwise its handler would replace the
        // exact zoom and emit a second time. A fraction of 0.3333 shows 133% but emits 1.3332.
        const QSignalBlocker block(m_sbScale);
        m_sbScale->setValue(percent);
    }
    m_scale = zoom;
    m_labScale->setText(QString::number(percent) + QLatin1Char('%'));
    m_labScale->adjustSize();
    updateDrawLayout();
    emit emitScale(zoom);
}

// Reached from the minus and plus buttons. The box signals only real changes, so a press at either
// limit emits nothing.
void QImageControlWgt::OnSpinboxValChanged(int percent)
{
    m_scale = percent / 100.0;
    m_sliderScale->setValue(percent);
    m_labScale->setText(QString::number(percent) + QLatin1Char('%'));
    m_labScale->adjustSize();
    updateDrawLayout();
    emit emitScale(m_scale);
}

void QImageControlWgt::on_m_btnSub_clicked()
{
    const int value = m_sbScale->value();
    // Steps by 20 but stops at 1: 50 becomes 30, and 15 becomes 1.
    m_sbScale->setValue(value < 21 ? 1 : value - 20);
}

void QImageControlWgt::on_m_btnAdd_clicked()
{
    // Steps from the whole percentage shown, so 25.67% goes to 45%; 390 stops at 400.
    m_sbScale->setValue(std::min(m_sbScale->value() + 20, 400));
}

void QImageControlWgt::on_m_btnFullScreen_clicked()
{
    emit emitFullScreen();
}

void QImageControlWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    const int w = width();
    const int h = height();
    m_btnSub->move(20, (h - m_btnSub->height()) / 2);
    // QRect::right() is the last pixel inside the widget, so the extra 1 makes the gap exactly 8
    // pixels.
    m_sliderScale->setGeometry(m_btnSub->geometry().right() + 1 + 8, (h - 20) / 2, 60, 20);
    m_btnAdd->move(m_sliderScale->geometry().right() + 1 + 8, m_btnSub->y());
    m_sbScale->move(m_btnAdd->geometry().right() + 1 + 8, (h - m_sbScale->height()) / 2);
    // Keeps the label's right edge 40 pixels past the plus button, whatever its width. That is why
    // each new text is followed by adjustSize and a new layout.
    m_labScale->move(m_btnAdd->geometry().right() + 1 + 40 - m_labScale->width(), (h - m_labScale->height()) / 2);
    m_btnFullScreen->move(w - m_btnFullScreen->width() - 20, (h - m_btnFullScreen->height()) / 2);
}

// ---- QImageShowWgt ----

QImageShowWgt::QImageShowWgt(QWidget *parent) : QGMWidget(parent) {}

void QImageShowWgt::setMargins(int left, int top, int right, int bottom)
{
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
    update();
}

void QImageShowWgt::setControl(QImageControlWgt *control)
{
    m_control = control;
    if (!control)
        return;
    // The bar takes over the view's zoom before the connection exists. The unique connection keeps
    // a repeated call with the same bar from delivering each change twice.
    control->setScale(m_scale);
    connect(control, &QImageControlWgt::emitScale, this, &QImageShowWgt::OnSetScale, Qt::UniqueConnection);
}

bool QImageShowWgt::setImageFile(const QString &path)
{
    m_image = QImage(path);
    if (m_image.isNull())
        return false;
    const QRect fitted = fitSizeInRect(rect(), m_image.size());
    // The zoom is the fitted width over the picture's width: 960 for a 1920 wide picture gives
    // 0.5. It is worked out once on loading, so a later resize keeps it.
    m_scale = std::clamp(double(fitted.width()) / m_image.width(), m_minScale, m_maxScale);
    if (m_control)
        m_control->setScale(m_scale);
    update();
    return true;
}

// Does not call the bar back, which ends the round trip of a change made there.
void QImageShowWgt::OnSetScale(double factor)
{
    m_scale = factor;
    update();
}

// Drops the picture but keeps the zoom and margins.
void QImageShowWgt::OnClose()
{
    m_image = QImage();
    update();
}

void QImageShowWgt::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    if (m_image.isNull() || m_scale < 0.00001)
        return;
    const int w = width() - m_left - m_right;
    const int h = height() - m_top - m_bottom;
    const int sw = int(m_image.width() * m_scale);
    const int sh = int(m_image.height() * m_scale);
    // A tiny picture can shrink to nothing: 50 pixels at 0.01 cut down to 0.
    if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0)
        return;
    // Both sides already carry the same factor, so the aspect ratio needs no further correction.
    const QImage scaled = m_image.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The visible part is the smaller of view and picture, centred in both. In a view 400 wide, a
    // scaled width of 1000 shows pixels from 300 on, while a width of 200 is drawn 100 pixels in.
    const int vw = std::min(w, sw);
    const int vh = std::min(h, sh);
    QPainter p(this);
    p.drawImage(QPoint(m_left + (w - vw) / 2, m_top + (h - vh) / 2), scaled,
                QRect((sw - vw) / 2, (sh - vh) / 2, vw, vh));
}

void QImageShowWgt::wheelEvent(QWheelEvent *event)
{
    if (!m_image.isNull()) {
        const double before = m_scale;
        if (event->angleDelta().y() <= 0)
            m_scale = std::max(m_scale - 0.06, m_minScale);
        else
            m_scale = std::min(m_scale + 0.06, m_maxScale);
        // At a limit the clamped value equals the old one, so neither bar nor view is refreshed.
        // Below it, a step from 3.97 ends at 4.0.
        if (m_scale != before) {
            if (m_control)
                m_control->setScale(m_scale);
            update();
        }
    }
    QGMWidget::wheelEvent(event);
}

void QImageShowWgt::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit emitFullScreen();
    QGMWidget::mouseDoubleClickEvent(event);
}
