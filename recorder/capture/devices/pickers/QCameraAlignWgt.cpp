/*
 * Lays out, paints and closes the webcam panel's position pop-up, and turns a picked cell into a
 * stored setting. A click in the grid arrives at OnAlignment, which writes the shared webcam
 * settings first and signals second, so a listener that reads the settings sees the new value.
 * Full and compact form differ in the fixed size and in whether the grid is hidden; layout and
 * painting both read that hidden state instead of m_compact.
 */
#include "recorder/capture/devices/pickers/QCameraAlignWgt.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"

#include <QEvent>
#include <QPainter>

namespace {

const int FullWidth = 120;
const int FullHeight = 146;
const int GridHeight = 116;
const int CompactHeight = 28;
const QColor LineColour(40, 40, 40);

} // namespace

QCameraAlignWgt::QCameraAlignWgt(QWidget *parent) : QGMWidget(parent)
{
    setupUi();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The widget filters its own events, which lets eventFilter see its deactivation before the
    // normal handling.
    installEventFilter(this);
    setFixedSize(FullWidth, FullHeight);

    m_wgtAlign->setBackgroundColor(QColor(24, 24, 24, 255));
    m_wgtAlign->setMargin(10, 10);
    m_wgtAlign->setSpacing(5, 5);
    m_wgtAlign->setAlignment(RecorderSettings::getInstance()->webcam->alignment);
    connect(m_wgtAlign, &QNineGridsAlignmentWgt::emitAlignment, this, &QCameraAlignWgt::OnAlignment);

    setCommonButtonStyle(m_btnSetting);
    m_btnSetting->setStateImageFile(recorderResDir() + QStringLiteral("/image/CameraPreviewWgt/btn_camera_setting.png"),
                                    0);
    m_btnSetting->setText(tr("Settings"));
    m_btnSetting->show();
    connect(m_btnSetting, &QAbstractButton::clicked, this, &QCameraAlignWgt::emitOpenCameraSetting);
}

QCameraAlignWgt::~QCameraAlignWgt() = default;

void QCameraAlignWgt::setupUi()
{
    setObjectName(QStringLiteral("QCameraAlignWgt"));
    resize(326, 165);
    setWindowTitle(QStringLiteral("Form"));
    m_btnSetting = new QGMBaseButton(this);
    m_btnSetting->setObjectName(QStringLiteral("m_btnSetting"));
    m_btnSetting->setGeometry(130, 120, 75, 23);
    m_wgtAlign = new QNineGridsAlignmentWgt(this);
    m_wgtAlign->setObjectName(QStringLiteral("m_wgtAlign"));
    m_wgtAlign->setGeometry(110, 20, 120, 80);
}

// Cells 0 to 8 are stored as they are; anything else, such as 9, becomes -1, the value for no
// cell.
void QCameraAlignWgt::OnAlignment(NineGridsAlignment cell)
{
    RecorderSettings::getInstance()->webcam->alignment = (cell >= 0 && cell <= 8) ? cell : -1;
    emit emitCameraPreviewAlignmentChanged();
}

void QCameraAlignWgt::setCompact(bool on)
{
    if (on) {
        // The 2 extra pixels leave one on each side of the button for the outline.
        setFixedSize(m_btnSetting->width() + 2, CompactHeight);
        m_wgtAlign->hide();
    } else {
        setFixedSize(FullWidth, FullHeight);
        m_wgtAlign->show();
    }
    m_compact = on;
    // A hidden pop-up of unchanged size gets no resize event.
    updateDrawLayout();
}

void QCameraAlignWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    // Both children are made in setupUi, the grid last, so a grid pointer means the button exists
    // too.
    if (!m_wgtAlign)
        return;
    m_wgtAlign->setGeometry(1, 1, width() - 2, GridHeight);
    // isHidden() tells of an explicit hide, so the answer is right even while the pop-up itself is
    // off screen.
    if (m_wgtAlign->isHidden())
        m_btnSetting->move(1, 1);
    else
        m_btnSetting->move((width() - m_btnSetting->width()) / 2,
                           GridHeight + 1 + (height() - m_btnSetting->height() - GridHeight - 1) / 2);
}

void QCameraAlignWgt::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(LineColour);
    // A one-pixel outline reaches one pixel past the given size, hence the - 1 to keep it inside
    // the widget.
    painter.drawRect(0, 0, width() - 1, height() - 1);
    if (!m_wgtAlign->isHidden()) {
        const QRect grid = m_wgtAlign->geometry();
        painter.drawLine(grid.left(), grid.bottom() + 1, grid.right(), grid.bottom() + 1);
    }
}

bool QCameraAlignWgt::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::WindowDeactivate) {
        hide();
        return true;
    }
    return QGMWidget::eventFilter(watched, event);
}
