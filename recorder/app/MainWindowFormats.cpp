// The main window's use of the format dialog: one dialog at a time, made afresh for every opening.

#include "recorder/app/MainWindow.h"

#include "recorder/settings/store/OutputFormat.h"
#include "recorder/history/QFormatDlg.h"
#include "recorder/settings/QOptionsMainDlg.h"

namespace recorder {

void MainWindow::OnFormat()
{
    QFormatDlg::release();
    QFormatDlg *dialog = QFormatDlg::instance(this);
    if (!dialog)
        return;
    if (windowFlags() & Qt::WindowStaysOnTopHint)
        dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowStaysOnTopHint);
    centerWidget(dialog);
    dialog->setVideoMode(m_videoFormat);
    dialog->exec();
    updateCurrentFormat();
    if (m_optionsDlg)
        m_optionsDlg->basicOptions()->OnFormatChange(m_videoFormat);
}

void MainWindow::OnResetFormat()
{
    QFormatDlg::release();
    QFormatDlg *dialog = QFormatDlg::instance(this);
    if (!dialog)
        return;
    centerWidget(dialog);
    resetFormatsToDefault();
}

} // namespace recorder
