/*
 * Carries a change of the enabled flag over to the fill picture and the handle before handing it
 * to the base slider.
 */
#include "recorder/app/common/QSliderDisabled.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "widgets/QGMBaseButton.h"

QSliderDisabled::QSliderDisabled(QWidget *parent)
    : QGMBaseSlider(parent)
{
}

void QSliderDisabled::setEnabled(bool enabled)
{
    // Has to come before the base call below, which changes isEnabled(); the picture is then
    // replaced only on a real change.
    if (enabled != isEnabled()) {
        setFillImageFile(recorderResDir() +
                         (enabled ? QStringLiteral("/image/slider_top.png") : QStringLiteral("/image/slider_top_dis.png")));
    }
    if (QGMBaseButton *handle = handleButton()) {
        if (handle->isEnabled() != enabled) {
            handle->setEnabled(enabled);
            handle->setState(enabled ? QGMBaseButtonDraw::StateNormal : QGMBaseButtonDraw::StateDisabled);
            handle->update();
        }
    }
    QGMBaseSlider::setEnabled(enabled);
}
