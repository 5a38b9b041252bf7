/*
 * Runs a frameless bar whose buttons either emit a request or change the shared webcam settings
 * and then ask for the camera view to be refreshed. Sound values from two sources are scaled,
 * merged into one smoothed level and shown on both meters. The bar watches its own events to
 * report activation, showing and hiding, and moves itself while the mouse drags it. setupUi has to
 * run first in the constructor, since the styling after it works on the children it creates.
 */
#include "recorder/capture/panels/QCameraToolbarWgt.h"

#include "recorder/app/common/QLumpProgress.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/capture/panels/CameraPicture.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cstdlib>

QCameraToolbarWgt::QCameraToolbarWgt(QWidget *parent) : QGMWidget(parent)
{
    setupUi();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowTitle(QString::fromLatin1(RecorderTitle));
    setResizeFlags(0);
    setMouseTracking(true);
    // The bar filters its own events, so eventFilter sees them before the bar's normal handlers
    // do.
    installEventFilter(this);

    setLabelStyle(m_labRec, 0, 0, 15, tr("REC"), true);
    setLabelStyle(m_labTime, 0, 0, 12, QStringLiteral("00:00:00"), false);
    // The time text is kept disabled here, and OnCameraDeviceChanged leaves it out of the controls
    // it switches.
    m_labTime->setEnabled(false);
    const struct {
        QGMBaseButton *button;
        const char *image;
        QString tip;
    } buttons[] = {{m_btnRec, "/image/record_tool_dlg/btn_record_start.png", tr("Start")},
                   {m_btnFilpH, "/image/record_tool_dlg/btn_mirror_h.png", tr("Flip Horizontally")},
                   {m_btnRotate, "/image/record_tool_dlg/btn_rotate.png", tr("Rotate")},
                   {m_btnSnapshot, "/image/record_tool_dlg/btn_snapshot.png", tr("Snapshot")},
                   {m_btnReturn, "/image/record_tool_dlg/btn_camera_return.png", tr("Show")}};
    for (const auto &b : buttons) {
        b.button->setStateImageFile(recorderResDir() + QLatin1String(b.image), 0);
        b.button->setToolTip(b.tip);
    }
    for (QLumpProgress *meter : {m_wgtVolL, m_wgtVolR}) {
        meter->setOrientation(QLumpProgress::Vertical);
        meter->setBackImageFile(recorderResDir() + QStringLiteral("/image/lunp_bottom.png"));
        meter->setLumpImageFile(recorderResDir() + QStringLiteral("/image/lunp_top.png"));
        meter->setSpacing(1);
        meter->setValue(0);
        meter->resize(meter->width(), 25);
    }
}

QCameraToolbarWgt::~QCameraToolbarWgt() = default;

void QCameraToolbarWgt::setupUi()
{
    setObjectName(QStringLiteral("QCameraToolbarWgt"));
    resize(662, 53);
    const auto button = [this](const char *name) {
        auto *b = new QGMBaseButton(this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_btnReturn = button("m_btnReturn");
    m_btnSnapshot = button("m_btnSnapshot");
    m_btnRotate = button("m_btnRotate");
    m_btnFilpH = button("m_btnFilpH");
    m_btnRec = button("m_btnRec");
    m_labTime = new QLabel(this);
    m_labTime->setObjectName(QStringLiteral("m_labTime"));
    QFont font(QStringLiteral("Tahoma"));
    m_labTime->setFont(font);
    m_labTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labRec = new QLabel(this);
    m_labRec->setObjectName(QStringLiteral("m_labRec"));
    m_wgtVolL = new QLumpProgress(this);
    m_wgtVolL->setObjectName(QStringLiteral("m_wgtVolL"));
    m_wgtVolR = new QLumpProgress(this);
    m_wgtVolR->setObjectName(QStringLiteral("m_wgtVolR"));
    // Connects slots by the pattern on_, object name, _clicked. It has to come after the children
    // exist and have their names. Renaming a button's object name or its slot alone still compiles
    // but loses the connection, so the spelling m_btnFilpH must match in both places.
    QMetaObject::connectSlotsByName(this);
}

void QCameraToolbarWgt::on_m_btnRec_clicked() { emit emitCameraStartRecord(); }
void QCameraToolbarWgt::on_m_btnReturn_clicked() { emit emitExitCameraLargeView(); }
void QCameraToolbarWgt::on_m_btnSnapshot_clicked() { emit emitSnapshot(); }

void QCameraToolbarWgt::on_m_btnRotate_clicked()
{
    WebcamSettings *webcam = RecorderSettings::getInstance()->webcam;
    webcam->angle = (webcam->angle + 90) % 360;
    // The new angle is only stored in the settings, so the view has to be told to take it up.
    emit emitRefreshCameraView();
}

void QCameraToolbarWgt::on_m_btnFilpH_clicked()
{
    WebcamSettings *webcam = RecorderSettings::getInstance()->webcam;
    toggleVisibleFlip(webcam->flipH, webcam->flipV, webcam->angle, true);
    emit emitRefreshCameraView();
}

void QCameraToolbarWgt::OnCameraDeviceChanged(bool hasCamera)
{
    // The return button is left out on purpose of this list's effect: the user can still leave the
    // large view when no camera is present.
    for (QWidget *control : {static_cast<QWidget *>(m_btnRec), static_cast<QWidget *>(m_labRec),
                             static_cast<QWidget *>(m_btnFilpH), static_cast<QWidget *>(m_btnRotate),
                             static_cast<QWidget *>(m_btnSnapshot)})
        control->setEnabled(hasCamera);
}

void QCameraToolbarWgt::OnSystemVolume(int value)
{
    // isVisible() also needs the parents to be shown, while the microphone slot below only asks
    // that the bar itself is not hidden.
    if (isVisible())
        showLevel(value / 32, true);
}

void QCameraToolbarWgt::OnMicVolume(int value)
{
    // Microphone values are divided by 64 and system values by 32, so full level is reached at
    // 6400 and 3200. Division truncates toward zero: -64 becomes -1 and resets the meters, while
    // -63 becomes 0 and lets them fade.
    if (!isHidden())
        showLevel(value / 64, false);
}

void QCameraToolbarWgt::showLevel(int level, bool systemSound)
{
    if (level < 0) {
        m_volumeLevel = 0;
    } else {
        level = qMin(level, 100);
        // A running average of seven parts old level and one part new, shared by both sources.
        // From 0, a steady input of 80 gives 10, then 18, and so on. Integer division loses small
        // inputs: from 0, an input of 5 gives 5 / 8 = 0, which is why system sound is lifted to 1
        // so that quiet playback still registers.
        m_volumeLevel = (7 * m_volumeLevel + level) / 8;
        if (systemSound && m_volumeLevel == 0 && level != 0)
            m_volumeLevel = 1;
    }
    m_wgtVolL->setValue(m_volumeLevel);
    // There is one level for two meters, so the right one is varied by -10 to +9 percent. At level
    // 50 the left shows 50 and the right something from 45 to 54.
    const int r = std::rand() % 20 - 10;
    m_wgtVolR->setValue(int(m_volumeLevel * (1 + r / 100.0)));
}

void QCameraToolbarWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    // The right meter is the last child setupUi creates, so once it exists the others do too.
    if (!m_wgtVolR)
        return;
    const int w = width(), h = height();
    const auto centred = [h](QWidget *widget, int x) { widget->move(x, (h - widget->height()) / 2); };
    // The right-hand buttons are placed from the edge inwards, each from the x of the one before,
    // so this order must stay. In a bar 662 wide a return button 40 wide lands at 662 - 40 - 27 =
    // 595.
    centred(m_btnReturn, w - m_btnReturn->width() - 27);
    centred(m_btnSnapshot, m_btnReturn->x() - m_btnSnapshot->width() - 20);
    centred(m_btnRotate, m_btnSnapshot->x() - m_btnRotate->width() - 20);
    centred(m_btnFilpH, m_btnRotate->x() - m_btnFilpH->width() - 20);
    centred(m_btnRec, 33);
    centred(m_labRec, m_btnRec->geometry().right() + 14);
    // The time text and the meters have fixed positions that belong with the divider lines
    // paintEvent draws at 162 and 341; move them together.
    centred(m_labTime, 191);
    centred(m_wgtVolR, 311 - m_wgtVolR->width());
    centred(m_wgtVolL, m_wgtVolR->x() - m_wgtVolL->width() - 3);
}

void QCameraToolbarWgt::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(40, 40, 40));
    painter.drawLine(162, 7, 162, 35);
    painter.drawLine(341, 7, 341, 35);
}

bool QCameraToolbarWgt::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        if (event->type() == QEvent::WindowActivate)
            emit emitWindowActivate();
        else if (event->type() == QEvent::Hide)
            emit emitCameraToolBarHidden(true);
        else if (event->type() == QEvent::Show)
            emit emitCameraToolBarHidden(false);
    }
    // The events are only observed; the base class still decides whether they go on to the bar.
    return QGMWidget::eventFilter(watched, event);
}

void QCameraToolbarWgt::mousePressEvent(QMouseEvent *event)
{
    QGMWidget::mousePressEvent(event);
    m_dragging = true;
    // Global coordinates are used because local ones shift as the bar moves under the pointer.
    m_pressGlobalPos = event->globalPos();
    m_pressGeometry = geometry();
}

void QCameraToolbarWgt::mouseMoveEvent(QMouseEvent *event)
{
    QGMWidget::mouseMoveEvent(event);
    // The position is worked out from the press point each time, so no error builds up. Pressed at
    // (500, 300) with the bar at (100, 200), a pointer at (520, 290) puts it at (120, 190). Mouse
    // tracking also delivers moves with no button down, hence the buttons() test.
    if (m_dragging && event->buttons() != Qt::NoButton)
        move(m_pressGeometry.topLeft() + (event->globalPos() - m_pressGlobalPos));
}

void QCameraToolbarWgt::mouseReleaseEvent(QMouseEvent *event)
{
    QGMWidget::mouseReleaseEvent(event);
    // Releasing one button ends the drag, even if another is still held.
    m_dragging = false;
}
