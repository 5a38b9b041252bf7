/*
 * Builds the start-up splash and ties its life to the load thread. The thread has to be set before
 * the dialog is shown, because showEvent either starts it or arms a short timer. That timer closes
 * a dialog that has no thread; with one, the dialog waits for OnFinishClose. Text and progress
 * arrive through the two setter slots.
 */
#include "editor/QLibraryLoadingDlg.h"

#include "editor/common/EditorSkins.h"
#include "editor/common/QEditorProduct.h"
#include "editor/QProjectLoadThread.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMHelpers.h"

#include <QDate>
#include <QLabel>
#include <QPainter>
#include <QTimerEvent>

QLibraryLoadingDlg::QLibraryLoadingDlg(QWidget *parent) : QGMStandardDialog(parent)
{
    initDialogBg2Style(this);
    setBackgroundImageFile(appFilePath(QStringLiteral("/image/loader/bg_load.png")), false);
    setTitleText(QString());
    setTitleIconFile(QString());
    setTitleBarHeight(0);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint);
    setResizeFlags(0);

    m_progressBar = new QGMBaseProgress(this);
    m_progressBar->setBackgroundImageFile(appFilePath(QStringLiteral("/image/loader/pro_load_bottom.png")));
    m_progressBar->setFillImageFile(appFilePath(QStringLiteral("/image/loader/pro_load_top.png")));
    m_progressBar->setMargins(0, 0);
    m_progressBar->setValue(0.0);

    m_loadTextLabel = new QLabel(this);
    initLabelStyle(m_loadTextLabel, 15);
    m_loadTextLabel->setAlignment(Qt::AlignRight | Qt::AlignBottom);

    const QImage icon(appFilePath(QStringLiteral("/image/common/icon600x600.png")));
    if (!icon.isNull())
        m_icon = icon.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    m_titleLabel = new QLabel(EditorProduct::title(), this);
    initLabelStyle(m_titleLabel, 32);
    // The labels are sized here because layoutContent only moves them and reads their heights.
    m_titleLabel->adjustSize();
    m_taglineLabel = new QLabel(tr("Producing magics."), this);
    initLabelStyle(m_taglineLabel, 19);
    m_taglineLabel->adjustSize();
    m_versionLabel = new QLabel(QStringLiteral("%1 %2").arg(tr("Version"), EditorProduct::shortVersion()), this);
    initLabelStyle(m_versionLabel, 15);
    m_versionLabel->adjustSize();
    m_noticeLabel = new QLabel(
        tr("Copyright © %1 %2. All rights reserved.").arg(QDate::currentDate().year()).arg(EditorProduct::name()),
        this);
    initLabelStyle(m_noticeLabel, 12);
    m_noticeLabel->adjustSize();
}

QLibraryLoadingDlg::~QLibraryLoadingDlg() = default;

void QLibraryLoadingDlg::layoutContent()
{
    const int w = width();
    const int h = height();
    m_progressBar->setGeometry(8, h - 16, w - 16, 8);
    m_loadTextLabel->setGeometry(8, m_progressBar->y() - 22, w - 32, 15);
    // Centres title and tagline beside the icon: 75 is the icon's height of 80 less the gap of 5.
    // Heights of 40 and 22 give (75 - 62) / 2 + 80 = 86, and the tagline starts at 131.
    m_titleLabel->move(183, (75 - m_titleLabel->height() - m_taglineLabel->height()) / 2 + 80);
    // QRect's bottom is the last row inside the rectangle, so 1 is added before the gap.
    m_taglineLabel->move(183, m_titleLabel->geometry().bottom() + 1 + 5);
    m_versionLabel->move(88, 210);
    m_noticeLabel->move(88, m_versionLabel->geometry().bottom() + 1 + 12);
}

void QLibraryLoadingDlg::paintEvent(QPaintEvent *event)
{
    QGMStandardDialog::paintEvent(event);
    if (m_icon.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(88, 80, 80, 80), m_icon);
}

void QLibraryLoadingDlg::showEvent(QShowEvent *event)
{
    QGMStandardDialog::showEvent(event);
    // A second show with the thread already started takes the timer branch, where the timer then
    // finds a thread and does nothing.
    if (m_loadThread && !m_loadThread->isStarted())
        m_loadThread->startLoading();
    else
        m_closeTimer.start(50, this);
}

void QLibraryLoadingDlg::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_closeTimer.timerId()) {
        QGMStandardDialog::timerEvent(event);
        return;
    }
    // Stopped at once, so the repeating basic timer acts as a single shot.
    m_closeTimer.stop();
    if (!m_loadThread)
        close();
}

void QLibraryLoadingDlg::OnFinishClose()
{
    fadeOutAndClose(this);
    // Accepting after the fade makes the result 1, whatever closing the window has set before.
    accept();
}

void QLibraryLoadingDlg::setLoadText(const QString &text) { m_loadTextLabel->setText(text); }

// The bar counts in percent: a fraction of 0.25 becomes 25.
void QLibraryLoadingDlg::setLoadProgress(double fraction) { m_progressBar->setValue(fraction * 100.0); }
