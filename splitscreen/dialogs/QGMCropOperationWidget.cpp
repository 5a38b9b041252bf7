/*
 * Assembles the crop view from a player, a play bar, a crop controller and a form, and keeps the
 * crop rectangle on the picture when the layout or the video rectangle changes. openMedia starts
 * the player and then hands its handle to the controller. The controller ignores settings while no
 * video is open, so openMedia has to come before setCropSettings. The record given to
 * setCropSettings is kept for restoreCropSettings to apply again.
 */
#include "QGMCropOperationWidget.h"

#include "QGMCropPlayerSetting.h"
#include "QGMCropPlayerWidget.h"
#include "QGMCropSettingWidget.h"

#include <QPainter>

QGMCropOperationWidget::QGMCropOperationWidget(QWidget *parent) : QGMWidget(parent)
{
    m_player = new QGMCropPlayerWidget(this);
    m_control = new QGMCropPlayControl(this);
    m_player->setPlayControl(m_control);
    m_setting = new QGMCropPlayerSetting(this);
    m_setting->setVideoWindow(m_player->rightPane());
    m_setting->setBorderFrame(m_player->cropOverlay());
    m_form = new QGMCropSettingWidget(this);
    m_form->setCropPlayerSetting(m_setting);
    connect(m_setting, &QGMCropPlayerSetting::emitAspectResolutionChange, m_player,
            &QGMCropPlayerWidget::previewResolutionChange);
    // The overlay follows the picture whenever the pane's video rectangle changes.
    connect(m_player->rightPane(), &QGMCropVideoWindow::emitVideoWidgetRectChange, m_setting,
            [this](QRect) { m_setting->updateBorderFrame(); });
}

QGMCropOperationWidget::~QGMCropOperationWidget()
{
    // The controller talks to the player's windows: it goes before them.
    delete m_form;
    m_form = nullptr;
    // The form was given the controller, so the controller is deleted after it.
    delete m_setting;
    m_setting = nullptr;
    delete m_control;
    m_control = nullptr;
    delete m_player;
    m_player = nullptr;
}

bool QGMCropOperationWidget::openMedia(const QString &path, int width, int height, double displayAspect)
{
    m_player->openMedia(path, width, height);
    m_player->OnPlay();
    m_setting->setPlayerHandle(m_player->player());
    m_setting->setDisplayAspect(displayAspect);
    return true;
}

void QGMCropOperationWidget::setHandleImage(const QString &path)
{
    m_player->setHandleImage(path);
}

void QGMCropOperationWidget::setCropSettings(const QGMVCCropSettings &settings)
{
    m_initial = settings;
    // applySettings rewrites its argument while clamping and fitting, so it gets a copy and
    // m_initial stays as loaded.
    QGMVCCropSettings s = settings;
    m_setting->applySettings(0, s);
}

void QGMCropOperationWidget::restoreCropSettings()
{
    QGMVCCropSettings s = m_initial;
    m_setting->applySettings(0, s);
}

void QGMCropOperationWidget::cropSettings(QGMVCCropSettings &out) const
{
    m_setting->cropSettings(out);
}

vl_handle QGMCropOperationWidget::engineHandle() const
{
    return m_player->player();
}

void QGMCropOperationWidget::placeOverlay()
{
    m_player->placeOverlay();
}

void QGMCropOperationWidget::updateDrawLayout()
{
    m_form->setGeometry(0, height() - 70, width(), 70);
    m_control->setGeometry(0, height() - 70 - 53, width(), 53);
    // The 123 is the form's 70 plus the bar's 53: at a height of 600 the player gets 477, the bar
    // starts at 477 and the form at 530.
    m_player->setGeometry(0, 0, width(), std::max(0, height() - 123));
    // The overlay is a window of its own and does not follow the layout, so it is placed after the
    // player has its new geometry, and the crop rectangle is worked out last.
    placeOverlay();
    m_setting->updateBorderFrame();
}

void QGMCropOperationWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(40, 40, 40));
}

void QGMCropOperationWidget::moveEvent(QMoveEvent *event)
{
    QGMWidget::moveEvent(event);
    placeOverlay();
}
