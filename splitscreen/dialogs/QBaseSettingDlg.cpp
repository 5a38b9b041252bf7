/*
 * Common behaviour of the media edit dialogs: it keeps the clip and settings pointers a caller
 * hands in, pushes the volume to the player the subclass supplies, and ends in one of two ways. OK
 * runs mediaDataApply and then accept; reject runs mediaDataRestore and then the base reject.
 * Subclasses fill in those hooks, and placeBody offers them a shared arrangement of body and
 * buttons.
 */
#include "QBaseSettingDlg.h"

#include "editor/common/EditorSkins.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/records/QClipSettingData.h"
#include "engine/QMediaBlockRefresh.h"
#include "library/data/QGMTMIObjectData.h"
#include "player/QBasePlayWidget.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"

#include <QCloseEvent>
#include <QKeyEvent>

QBaseSettingDlg::QBaseSettingDlg(const QMediaFormatInfo &format, QWidget *parent)
    : QGMDialogEx(parent)
    , m_format(format)
{
    initPlayDialogFrameStyle(this);
    setAttribute(Qt::WA_TranslucentBackground, false);
    const QString title = QStringLiteral("Quorvel Cutbench");
    setTitleText(title);
    setWindowTitle(title);
    setMinimumSize(600, 430);
    resize(600, 430);
    initCloseButton(appFilePath(QStringLiteral("/image/btn_close.png")), true);
    connect(closeButton(), &QPushButton::clicked, this, &QWidget::close);
}

void QBaseSettingDlg::setMediaData(QMediaBlockChunk *chunk, QBaseMediaSettings *settings)
{
    // Both pointers are stored first because a mediaDataChanged override may read them through
    // mediaChunk and mediaSettings.
    m_chunk = chunk;
    m_settings = settings;
    mediaDataChanged();
    playInfoSetChange();
}

void QBaseSettingDlg::setVolume(int volume)
{
    if (volume == m_volume)
        return;
    m_volume = volume;
    playInfoSetChange();
}

void QBaseSettingDlg::applyPlayerSettings(vl_handle) {}

void QBaseSettingDlg::applyHue(vl_handle player)
{
    if (!m_settings || !player)
        return;
    QVideoSettingData record;
    if (m_settings->videoSetting(record, false))
        vlPlayerSetHue(player, record.hue);
}

void QBaseSettingDlg::showResourceName(QGMTMIObjectData *resource)
{
    QGMTMDisplayInfo info;
    resource->displayInfo(info);
    // A resource without a name keeps the dialog's own title rather than a blank band.
    if (!info.name.isEmpty())
        setTitleText(info.name);
}

QGMTMIObjectData *QBaseSettingDlg::resourceData() const
{
    return m_chunk ? blockResource(m_chunk) : nullptr;
}

void QBaseSettingDlg::OnBtnOk()
{
    mediaDataApply();
    accept();
}

void QBaseSettingDlg::playInfoSetChange()
{
    QBasePlayWidget *player = playerWidget();
    if (!player)
        return;
    // Clamped before the cast, since uint(-1) would be 4294967295 instead of silence.
    player->volumeValueChange(uint(std::max(0, m_volume)));
    player->setCtrlVolume(uint(std::max(0, m_volume)));
}

void QBaseSettingDlg::reject()
{
    mediaDataRestore();
    QGMDialogEx::reject();
}

void QBaseSettingDlg::keyPressEvent(QKeyEvent *event)
{
    // Accepted and dropped here, so the key never reaches QDialog's handling, which clicks the
    // default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QGMDialogEx::keyPressEvent(event);
}

void QBaseSettingDlg::placeBody(QWidget *body, int top, QWidget *ok, QWidget *cancel)
{
    if (body)
        body->setGeometry(1, top, width() - 2, height() - 51 - top);
    // In a dialog 430 px high, a 25 px button gets y = 380 + 12 = 392. Cancel moves first because
    // OK is placed from its new x: at width 600 with 80 px buttons they land at 505 and 410.
    const int y = height() - 50 + (50 - cancel->height()) / 2;
    cancel->move(width() - 15 - cancel->width(), y);
    ok->move(cancel->x() - 15 - ok->width(), y);
}
