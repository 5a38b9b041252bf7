/*
 * Shows a small fixed-size dialog with one line of text above a progress bar. The caller feeds it
 * a name, a range and values; close and cancel buttons appear only if added. Both buttons and
 * finishClose() end in the same close(). Adding a button lays the dialog out again, which also
 * shortens the name anew.
 */
#include "workarea/QWaitProgressDlg.h"

#include "editor/common/EditorSkins.h"
#include "editor/common/QEditorProduct.h"
#include "workarea/QGMStandardDlg.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMHelpers.h"

#include <QKeyEvent>
#include <QLabel>

namespace {
constexpr int kMargin = 28; // left and right of the name and the bar
}

QWaitProgressDlg::QWaitProgressDlg(QWidget *parent) : QGMDialogEx(parent)
{
    initDialogBg2Style(this);
    setTitleText(EditorProduct::title());
    setFixedSize(416, 181);
    m_nameLabel = new QLabel(this);
    initLabelStyle(m_nameLabel, 12);
    m_progressBar = new QGMBaseProgress(this);
    initProgressBarStyle(m_progressBar);
    m_progressBar->setValue(0.0);
}

void QWaitProgressDlg::setName(const QString &name)
{
    m_name = name;
    showName();
}

// A long file name keeps its start and its end (the extension) on the one line there is.
void QWaitProgressDlg::showName()
{
    // The full name stays in m_name, so each call shortens the original and not an already elided
    // text. At the fixed width of 416 the limit is 416 - 2 * 28 = 360 pixels.
    const QString shown = m_nameLabel->fontMetrics().elidedText(m_name, Qt::ElideMiddle, width() - 2 * kMargin);
    m_nameLabel->setText(shown);
    m_nameLabel->setToolTip(shown == m_name ? QString() : m_name);
}

void QWaitProgressDlg::setProgress(int value) { m_progressBar->setValue(value); }

void QWaitProgressDlg::finishClose() { close(); }

void QWaitProgressDlg::setRange(int minimum, int maximum) { m_progressBar->setRange(minimum, maximum); }

void QWaitProgressDlg::addCloseButton()
{
    initCloseButton(appFilePath(QStringLiteral("/image/btn_close.png")), true);
    connect(closeButton(), &QAbstractButton::clicked, this, &QWidget::close);
    updateDrawLayout();
}

void QWaitProgressDlg::addCancelButton()
{
    // A second call must not create another button.
    if (m_cancelButton)
        return;
    m_cancelButton = new QGMBaseButton(this);
    initCommonButtonStyle(m_cancelButton, 80, 25);
    m_cancelButton->setAutoDefault(false);
    m_cancelButton->setText(tr("Cancel"));
    connect(m_cancelButton, &QAbstractButton::clicked, this, &QWidget::close);
    updateDrawLayout();
}

void QWaitProgressDlg::updateDrawLayout()
{
    QGMDialogEx::updateDrawLayout();
    // The cancel button moves the bar up: at height 181, y is 85 / 2 + 38 = 80 with it and 115 / 2
    // + 38 = 95 without.
    const int y = (m_cancelButton ? height() - 96 : height() - 66) / 2 + 38;
    m_progressBar->setGeometry(kMargin, y, width() - 2 * kMargin, 20);
    m_nameLabel->setGeometry(kMargin, y - 20, width() - 2 * kMargin, 20);
    showName();
    if (m_cancelButton)
        placeInButtonBand(m_cancelButton, width() - m_cancelButton->width() - 28, height());
}

void QWaitProgressDlg::keyPressEvent(QKeyEvent *event)
{
    // These keys stop here, so the base class cannot act on them.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QGMDialogEx::keyPressEvent(event);
    }
}
