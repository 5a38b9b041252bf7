/*
 * Keeps a preview picture that the painter draws the watermark items into, and shows it scaled
 * into the widget. A new picture is built when the background mode or the full-screen state
 * changes; rebuildPreview then hands it to the painter and draws at once. Changes to the items
 * only set a flag through OnNeedUpdate, and the timer slot redraws into the same picture when it
 * finds the flag set. paintEvent never draws items itself, it only copies the finished picture.
 */
#include "recorder/watermark/QWatermarkViewWgt.h"

#include "player/QGestureEditWindow.h"
#include "recorder/app/common/QTipWidget.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/devices/CurrentScreen.h"
#include "recorder/capture/devices/FitSizeInRect.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/watermark/QWatermarkPainter.h"

#include <QPainter>
#include <QTimer>

namespace recorder {

QWatermarkViewWgt::QWatermarkViewWgt(QWidget *parent) : QGMWidget(parent)
{
    setAutoFillBackground(true);
    m_painter = new QWatermarkPainter(this);
    m_painter->setClearBackground(true);
    m_painter->setFillWithColor(false);

    QImage board(recorderResDir() + QStringLiteral("/image/WatermarkDlg/bg_transparent.png"));
    if (!board.isNull()) {
        m_checkerboard = new QImage(board.convertToFormat(QImage::Format_ARGB32));
        // Full screen repeats this 528 x 304 cut, while the normal preview draws the whole board
        // once from the top left.
        m_tile = new QImage(m_checkerboard->copy(0, 0, 528, 304));
    }
    rebuildPreview(false);

    m_tip = new QTipWidget(this);
    m_tip->setShowTime(3000);
    m_tip->setFadeTime(1000);
    m_tip->setTickInterval(40);
    m_tip->hide();

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &QWatermarkViewWgt::OnUpdateWatermark);
    m_timer->start(50);
}

QWatermarkViewWgt::~QWatermarkViewWgt()
{
    // The three images have no Qt parent and are deleted here; the painter, tip and timer are
    // children of the widget and go with it.
    delete m_preview;
    delete m_tile;
    delete m_checkerboard;
}

void QWatermarkViewWgt::setTextItem(TextWatermarkSettings *item)
{
    m_painter->setTextItem(item);
}

void QWatermarkViewWgt::setImageItem(ImageWatermarkSettings *item)
{
    m_painter->setImageItem(item);
}

QSize QWatermarkViewWgt::previewSize() const
{
    return m_preview ? m_preview->size() : QSize();
}

void QWatermarkViewWgt::setGestureWidget(QGestureEditWindow *window)
{
    m_gesture = window;
    OnUpdateGestureOperatorPos();
}

void QWatermarkViewWgt::setBackgroundMode(int mode)
{
    // 1 is white, 2 is black, any other value gives the checkerboard.
    m_mode = mode;
    rebuildPreview(false);
    update();
}

void QWatermarkViewWgt::setFullScreen(bool on)
{
    m_fullScreen = on;
    if (on) {
        showFullScreen();
        m_tip->show();
    } else {
        showNormal();
        m_tip->hide();
    }
    rebuildPreview(on);
    update();
}

bool QWatermarkViewWgt::rebuildPreview(bool fullScreen)
{
    // Without the checkerboard picture no preview is made in any mode, so previewSize() stays
    // empty and paintEvent fills the widget with dark grey.
    if (!m_tile || !m_checkerboard)
        return false;
    // Read before the old picture is deleted, because the full-screen scale below is measured
    // against it.
    const int oldWidth = m_preview ? m_preview->width() : 0;
    delete m_preview;
    m_preview = nullptr;

    const QSize recordSize = RecorderSettings::getInstance()->captureRect().size();
    const QRect target = fullScreen ? currentScreenRect() : QRect(0, 0, 530, 309);
    QRect fitted = fitSizeInRect(target, recordSize);
    // An empty fit falls back to the whole target, so the picture always has a usable size.
    const QSize size = fitted.isEmpty() ? target.size() : fitted.size();
    m_preview = new QImage(size, QImage::Format_ARGB32);

    if (m_mode == 1) {
        m_preview->fill(Qt::white);
    } else if (m_mode == 2) {
        m_preview->fill(Qt::black);
    } else {
        // A new QImage has undefined pixels, so it is cleared before the checkerboard is drawn
        // over it.
        m_preview->fill(Qt::transparent);
        QPainter p(m_preview);
        if (fullScreen) {
            const int tw = m_tile->width(), th = m_tile->height();
            // Rounded up so that the tiles reach the right and bottom edges: 1920 x 1080 gives
            // (1920 + 527) / 528 = 4 columns and (1080 + 303) / 304 = 4 rows, covering 2112 x
            // 1216.
            const int columns = (size.width() + tw - 1) / tw, rows = (size.height() + th - 1) / th;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    p.drawImage(c * tw, r * th, *m_tile);
        } else {
            p.drawImage(0, 0, *m_checkerboard);
        }
    }

    // The design was made on the normal preview: full screen draws it larger by the width ratio.
    if (fullScreen)
        m_painter->setScale(oldWidth > 0 ? double(size.width()) / oldWidth : 1.0);
    else
        m_painter->setScale(1.0);
    // The painter's previous target was deleted above, so the new one must be set before anything
    // is drawn. The background is handed over while the picture still holds only the ground,
    // without items.
    m_painter->setTargetImage(m_preview);
    m_painter->setBackgroundImage(*m_preview);
    return m_painter->OnDrawWatermarkEx();
}

void QWatermarkViewWgt::OnUpdateGestureOperatorPos()
{
    if (!m_gesture)
        return;
    // From the window's own geometry, which follows what the window manager reports: mapToGlobal asks the X
    // server, which answers from the unplaced window while the manager is still placing the dialog.
    const QWidget *top = window();
    m_gesture->setGeometry(QRect(top->geometry().topLeft() + mapTo(top, QPoint(0, 0)), size()));
}

void QWatermarkViewWgt::OnNeedUpdate()
{
    // Several requests between two timer ticks end in one redraw.
    m_needRedraw = true;
}

void QWatermarkViewWgt::OnUpdateWatermark()
{
    if (!m_painter || !m_needRedraw)
        return;
    // Counts attempts, including those where the painter returns false.
    ++m_redraws;
    if (m_painter->OnDrawWatermarkEx())
        update();
    // Cleared after a failed drawing too: it is not tried again until the next OnNeedUpdate.
    m_needRedraw = false;
}

void QWatermarkViewWgt::paintEvent(QPaintEvent *)
{
    paintFrame();
    QPainter painter(this);
    if (!m_preview || m_preview->isNull()) {
        painter.fillRect(rect(), QColor(24, 24, 24));
        return;
    }
    const QRect target = fitSizeInRect(rect(), m_preview->size());
    painter.fillRect(rect(), QColor(24, 24, 24));
    painter.drawImage(target, *m_preview);
}

void QWatermarkViewWgt::resizeEvent(QResizeEvent *event)
{
    QGMWidget::resizeEvent(event);
    OnUpdateGestureOperatorPos();
    // Centred, an eighth of the height down: a 1920 x 1080 widget puts the tip at (716, 135).
    if (m_tip)
        m_tip->setGeometry((width() - 488) / 2, height() / 8, 488, 50);
}

} // namespace recorder
