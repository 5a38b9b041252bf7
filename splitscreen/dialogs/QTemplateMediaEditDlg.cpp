/*
 * Puts a split-screen canvas into a settings dialog with OK and Cancel buttons. mediaDataChanged
 * passes the clip's composition to the canvas. From there OnBtnOk stops the player and applies the
 * canvas's edit, while mediaDataRestore stops the player and cancels it. The canvas also has an
 * overlay that must follow the dialog, so layout and move events place it again and closing
 * deletes it.
 */
#include "QTemplateMediaEditDlg.h"

#include "editor/common/EditorSkins.h"
#include "library/data/QGMTMIObjectData.h"
#include "library/data/QGMTMSplitScreenRes.h"
#include "splitscreen/QGMSSGestureOperatingForm.h"
#include "splitscreen/QGMSSPlayerWidget.h"
#include "splitscreen/QGMSSSplitScreenManager.h"
#include "splitscreen/QGMSSSplitScreenWidget.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "widgets/QGMBaseButton.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

QTemplateMediaEditDlg::QTemplateMediaEditDlg(const QMediaFormatInfo &format, QWidget *parent)
    : QBaseSettingDlg(format, parent)
{
    setTitleText(tr("SplitScreen Edit"));
    setMouseTracking(true);
    setResizeFlags(3);
    setTitleBarHeight(30);
    setResizeBorderWidth(2);
    m_canvas = new QGMSSSplitScreenWidget(this);
    m_btnOk = new QGMBaseButton(this);
    m_btnOk->setText(tr("OK"));
    initCommonButton1Style(m_btnOk, 80, 25);
    m_btnCancel = new QGMBaseButton(this);
    m_btnCancel->setText(tr("Cancel"));
    initCommonButton1Style(m_btnCancel, 80, 25);
    connect(m_btnOk, &QPushButton::clicked, this, &QTemplateMediaEditDlg::OnBtnOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &QWidget::close);
    setMinimumSize(1025, 540);
    resize(1100, 690);
}

QTemplateMediaEditDlg::~QTemplateMediaEditDlg()
{
    // Deleting a child takes it off its parent's list, so QWidget's destructor won't delete it
    // again. Clearing m_canvas keeps the null checks in this class valid for the rest of the
    // teardown.
    delete m_canvas;
    m_canvas = nullptr;
    delete m_btnOk;
    delete m_btnCancel;
}

QBasePlayWidget *QTemplateMediaEditDlg::playerWidget() const
{
    return m_canvas ? m_canvas->playerWidget() : nullptr;
}

void QTemplateMediaEditDlg::applyPlayerSettings(vl_handle player)
{
    applyHue(player);
}

void QTemplateMediaEditDlg::setMediaLibrary(QGMTMBaseManager *library)
{
    m_canvas->setMediaLibrary(library);
}

void QTemplateMediaEditDlg::mediaDataChanged()
{
    QMediaBlockChunk *chunk = mediaChunk();
    // The cast gives null both for a missing resource and for one of another class, so the check
    // below covers both.
    auto *resource = dynamic_cast<QGMTMSplitScreenData *>(resourceData());
    if (!chunk || !resource)
        return;
    // Through the instance's play times, so the composition (and the preview's length) follows the clip too.
    resource->setPlayTimes(chunk->clipDuration(), 0, 0);
    QGMSSSplitScreenManager *manager = resource->composition();
    if (!manager)
        return;
    manager->setBackgroundColor(formatInfo()->bgColor);
    m_canvas->setSplitScreenManager(manager);
    showResourceName(resource);
}

void QTemplateMediaEditDlg::OnBtnOk()
{
    // The canvas is still used after the base handler returns, so that handler must not destroy
    // the dialog on the spot.
    QBaseSettingDlg::OnBtnOk();
    if (m_canvas->playerWidget())
        m_canvas->playerWidget()->OnStop();
    m_canvas->applyEdit();
}

void QTemplateMediaEditDlg::mediaDataRestore()
{
    if (m_canvas->playerWidget())
        m_canvas->playerWidget()->OnStop();
    m_canvas->cancelEdit();
}

void QTemplateMediaEditDlg::updateDrawLayout()
{
    QBaseSettingDlg::updateDrawLayout();
    // m_canvas is null until the constructor has created it, so an earlier layout pass ends here.
    if (!m_canvas)
        return;
    placeBody(m_canvas, 31, m_btnOk, m_btnCancel);
    m_canvas->placeOverlay();
}

void QTemplateMediaEditDlg::paintEvent(QPaintEvent *event)
{
    QBaseSettingDlg::paintEvent(event);
    QPainter p(this);
    // Both corners are inclusive: at 1100x690 this fills (1,30) to (1098,640), leaving one column
    // free on each side and 49 rows for the buttons.
    p.fillRect(QRect(QPoint(1, 30), QPoint(width() - 2, height() - 50)), QColor(24, 24, 24));
}

void QTemplateMediaEditDlg::moveEvent(QMoveEvent *event)
{
    // A plain move causes no resize, so the overlay has to be placed again here.
    QBaseSettingDlg::moveEvent(event);
    if (m_canvas)
        m_canvas->placeOverlay();
}

void QTemplateMediaEditDlg::closeEvent(QCloseEvent *event)
{
    if (m_canvas)
        m_canvas->deleteOverlay();
    QBaseSettingDlg::closeEvent(event);
}

QRect QTemplateMediaEditDlg::titleBand() const
{
    // At width 1100 the band covers x 8 to 1091 and y 8 to 37, both ends included.
    return QRect(QPoint(8, 8), QPoint(width() - 9, 37));
}

void QTemplateMediaEditDlg::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only the title band maximises; a double click on the editor's body is its own.
    if (!titleBand().contains(event->pos())) {
        event->ignore();
        return;
    }
    QBaseSettingDlg::mouseDoubleClickEvent(event);
}
