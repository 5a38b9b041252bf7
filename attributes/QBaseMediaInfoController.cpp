/*
 * Ties a controller to the data changer it listens to and passes each settings change on in two
 * steps: the subclass re-reads its fields, then the module is told. It also works out the canvas
 * that the current clip is placed on.
 */
#include "attributes/QBaseMediaInfoController.h"

#include "attributes/QMediaDataChanger.h"
#include "attributes/QMediaGeometryController.h"
#include "engine/QBaseMediaSettings.h"
#include "timeline/model/QBaseTrackChunk.h"
#include "timeline/model/QMediaBlockChunk.h"

void QBaseMediaInfoController::setDataChanger(QMediaDataChanger *changer)
{
    // The old changer is disconnected before the pointer is replaced; otherwise its changes would
    // still reach this controller. A null changer just detaches.
    if (m_changer)
        disconnect(m_changer, &QMediaDataChanger::emitMediaSettingChanged, this,
                   &QBaseMediaInfoController::mediaDataChanged);
    m_changer = changer;
    mediaChangerChanged();
    if (m_changer)
        connect(m_changer, &QMediaDataChanger::emitMediaSettingChanged, this,
                &QBaseMediaInfoController::mediaDataChanged, Qt::UniqueConnection);
}

bool QBaseMediaInfoController::hasEditBlock() const
{
    return m_changer && m_changer->editBlock();
}

void QBaseMediaInfoController::canvasSize(double *width, double *height) const
{
    const QSize canvas = QMediaGeometryController::instance()->canvasSize();
    double w = canvas.isValid() ? canvas.width() : 0.0;
    double h = canvas.isValid() ? canvas.height() : 0.0;
    QMediaBlockChunk *clip = m_changer ? m_changer->editBlock() : nullptr;
    QMediaBlockChunk *owner = clip ? clip->parentClip() : nullptr;
    // For a project of 1920x1080 and a combined clip of 1080x1080, a clip inside it gets
    // 1080x1080. If the owner's record can't be read, the project size stands.
    if (owner && owner->mediaType() == TLMediaCombined && owner->mediaSettings()) {
        QVideoSettingData v;
        if (owner->mediaSettings()->videoSetting(v, false)) {
            // base_width and base_height: the combined clip's inner canvas.
            w = v.extra[0];
            h = v.extra[1];
        }
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void QBaseMediaInfoController::mediaDataChanged()
{
    // Fields first, signal second: a listener reading them in its slot would otherwise see the
    // previous values.
    mediaDataSettingChanged();
    emit emitDataChangeToUi();
}
