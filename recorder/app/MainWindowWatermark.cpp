// The watermark editor as the main window opens it.

#include "recorder/app/MainWindow.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/panels/QFloatingCameraViewWgt.h"
#include "recorder/watermark/QWatermarkDlgEx.h"

namespace recorder {

void MainWindow::OnBtnWatermark()
{
    // The webcam overlay floats above every window and would cover the editor's preview.
    const bool overlayWasVisible = m_webcamOverlay && m_webcamOverlay->isVisible();
    if (overlayWasVisible)
        m_webcamOverlay->hide();
    {
        // A child of the window: the window stays on top while the area frame is up, and the editor must lie
        // above it.
        QWatermarkDlgEx dialog(this);
        centerWidget(&dialog);
        keepOnScreen(&dialog);
        dialog.exec();
    }
    if (overlayWasVisible)
        m_webcamOverlay->show();
    updateWatermarkButton();
}

} // namespace recorder
