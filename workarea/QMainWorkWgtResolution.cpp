// The project format: the offer to match it to the first video of a project, and the project settings
// dialog. Both end in changeSettingInfo.

#include "workarea/QMainWorkWgt.h"

#include "editor/common/SettingsStore.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QTLPlayManager.h"
#include "engine/QTrackMediaDelegate.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMHelpers.h"
#include "workarea/QGMMessageBoxRes.h"
#include "workarea/QProjectSettingDlg.h"

#include <QDebug>
#include <QFontMetrics>
#include <QLabel>

namespace {

const char kResolutionRemindGroup[] = "REMIND_ITEM";
// A missing entry reads as Y, so the question is asked until it has been turned off. Any stored
// value other than Y silences it.
const char kAskResolution[] = "isAskResolution";

// A zero denominator gives a rate of 0 instead of a division by zero. 30000 over 1001 gives about
// 29.97.
double rateOf(quint32 numerator, quint32 denominator)
{
    return denominator == 0 ? 0.0 : double(numerator) / double(denominator);
}

QString formatText(qint64 width, qint64 height, double rate)
{
    return QStringLiteral("%1*%2, %3 fps").arg(width).arg(height).arg(rate, 0, 'f', 2);
}

} // namespace

// The offer rests on what the adding road left behind: m_timelineHasVideo as it was before the new
// clips, and the first new clip with video as candidate. If the timeline were checked after the
// clips were placed, the new clip itself would suppress the question.
void QMainWorkWgt::askChangeResolution()
{
    QMediaBlockChunk *candidate = m_resolutionCandidate;
    if (m_timelineHasVideo > 0 || !candidate || !m_playManager)
        return;
    const QVariant description = candidate->variantData();
    if (description.userType() != qMetaTypeId<QBaseMediaInfo>())
        return;
    QBaseMediaInfo info = description.value<QBaseMediaInfo>();
    QVideoSettingData media;
    if (!info.hasVideoData() || !info.videoData(media))
        return;
    if (readSetting(kResolutionRemindGroup, kAskResolution, QStringLiteral("Y")) != QLatin1String("Y"))
        return;

    const QMediaFormatInfo project = m_playManager->mediaFormatInfo();
    // Negative values are raised to 0 before the cast, since -1 as an unsigned number would become
    // 4294967295.
    const quint32 projectNum = quint32(qMax(0, project.frameRateNum));
    const quint32 projectDen = quint32(qMax(0, project.frameRateDen));
    const double projectRate = rateOf(projectNum, projectDen);
    const QString projectText = formatText(project.width, project.height, projectRate);

    // The picture as shown: widened or heightened to its display aspect, never shrunk.
    qint64 w = qint64(media.extra[2]);
    qint64 h = qint64(media.extra[3]);
    const qint64 aspectNum = qint64(media.extra[4]);
    const qint64 aspectDen = qint64(media.extra[5]);
    if (aspectNum != 0 && aspectDen != 0) {
        // Cross products avoid fractions. For 1440 by 1080 at 16:9, 1080 * 16 = 17280 exceeds 1440
        // * 9 = 12960, so the width becomes 17280 / 9 = 1920. For 1920 by 1080 at 4:3, 4320 is
        // below 5760, so the height becomes 5760 / 4 = 1440.
        if (h * aspectNum > w * aspectDen)
            w = h * aspectNum / aspectDen;
        else
            h = w * aspectDen / aspectNum;
    }
    // A rate the media does not give, or an absurd one, counts as the project's.
    quint32 mediaNum = quint32(media.aux_int_1);
    quint32 mediaDen = quint32(media.aux_int_2);
    // The limit is 120 frames per second, tested without dividing and in 64 bits so that the
    // product cannot overflow. 120/1 is kept, 240/1 is replaced, and 30000/1001 passes because
    // 30000 is below 120120.
    if (mediaNum == 0 || mediaDen == 0 || quint64(mediaNum) > 120ull * mediaDen) {
        mediaNum = projectNum;
        mediaDen = projectDen;
    }
    const double mediaRate = rateOf(mediaNum, mediaDen);

    if (w < QProjectSettingDlg::kMinSize || w > QProjectSettingDlg::kMaxSize || h < QProjectSettingDlg::kMinSize
        || h > QProjectSettingDlg::kMaxSize) {
        qWarning("Resolution is invalid!");
        return;
    }
    // Rates are compared after being cut to hundredths: 30000/1001 gives 2997 and 30/1 gives 3000,
    // so these two count as different and the question is asked.
    if (w == project.width && h == project.height && qint64(100 * projectRate) == qint64(100 * mediaRate))
        return;

    QGMMessageBoxRes box(this);
    box.setIconType(QGMMessageBox::HelpIcon);
    box.setText(tr("The resolution or frame rate of the media does not match the current project \nsettings. Do "
                   "you want to change project settings to match the media?"));
    // The order of the two buttons matters: the list is read by index below, 0 for matching the
    // media and 1 for keeping the project, and the captions follow the same order. The codes 1 and
    // 0 are what the result is tested against.
    box.addButton(formatText(w, h, mediaRate), 1, false);
    box.addButton(projectText, 0, false);
    const QList<QGMBaseButton *> buttons = box.buttons();
    QGMBaseButton *keep = buttons.value(1);
    keep->setStateImageFile(appFilePath(QStringLiteral("/image/common/btn_common_main.png")), 1);
    const QColor keepText(24, 18, 29);
    keep->setTextColors(keepText, keepText, keepText, QColor(102, 97, 108));
    const QFontMetrics metrics(box.matchLabel()->font());
    QLabel *captions[2] = {box.matchLabel(), box.keepLabel()};
    for (int i = 0; i < 2; ++i) {
        QGMBaseButton *button = buttons.value(i);
        button->resize(qMax(140, metrics.horizontalAdvance(button->text())), button->height());
        captions[i]->resize(button->width(), 20);
    }
    box.alwaysAskBox()->setChecked(true);
    box.setFixedSize(600, 200);
    const int result = box.exec();

    // The choice not to be asked again is stored before the answer is looked at, so it holds
    // whichever way the question was answered.
    if (!box.alwaysAskBox()->isChecked())
        writeSetting(kResolutionRemindGroup, kAskResolution, QStringLiteral("N"));
    if (result != 1)
        return;
    qDebug() << "------" << result;
    // The clip fills the new canvas.
    QBaseMediaSettings *settings = m_mediaDelegate ? m_mediaDelegate->mediaSettings(candidate) : nullptr;
    QVideoSettingData record;
    if (settings && settings->videoSetting(record, false)) {
        record.width = 1.0;
        record.height = 1.0;
        settings->setVideoSetting(record, false);
    }
    // Starting from the project's format keeps the fields that the media does not decide; only
    // size and frame rate are replaced.
    QMediaFormatInfo matched = project;
    matched.width = int(w);
    matched.height = int(h);
    matched.frameRateNum = int(mediaNum);
    matched.frameRateDen = int(mediaDen);
    changeSettingInfo(matched);
}

// An equal format returns before anything is stored, so no rebuild and no title signal follow. A
// change of frame rate alone still goes through, but tells playInfoIsChanged that the size is the
// same. The format is stored before that call, so whoever asks the play manager from then on gets
// the new one.
void QMainWorkWgt::changeSettingInfo(const QMediaFormatInfo &format)
{
    if (!m_playManager)
        return;
    const QMediaFormatInfo current = m_playManager->mediaFormatInfo();
    if (!(current != format))
        return;
    const bool sizeChanged = current.width != format.width || current.height != format.height;
    m_playManager->setMediaFormatInfo(format);
    playInfoIsChanged(sizeChanged);
    emit emitProjectName(projectTitle());
}

void QMainWorkWgt::projectSettings()
{
    if (!m_playManager)
        return;
    const QMediaFormatInfo current = m_playManager->mediaFormatInfo();
    QProjectSettingDlg dialog(this);
    dialog.setMediaFormat(current);
    if (dialog.exec() != 1)
        return;
    // The fields the dialog does not show (sound, pixel format) stay as the project has them: OK on an
    // unchanged dialog must not reset a project's 48 kHz sound to the defaults.
    QMediaFormatInfo format = current;
    dialog.mediaFormat(format);
    changeSettingInfo(format);
}
