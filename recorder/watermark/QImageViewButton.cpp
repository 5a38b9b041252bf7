/*
 * Draws a watermark picture on a button that stands for the video frame. Both setters copy the
 * settings, build a finished preview and ask for a repaint; only the source setter reads the file
 * again. The build step leaves its result in the preview, the source rectangle and the position,
 * and painting just combines those three. The placement is computed from the button's size at the
 * time of the call.
 */
#include "recorder/watermark/QImageViewButton.h"

#include <QFile>
#include <QPainter>

namespace recorder {

QImageViewButton::QImageViewButton(QWidget *parent) : QGMBaseButton(parent) {}

// Reuses the picture already decoded, so a changed image path takes effect only through
// setWatermarkSettingSource. Null settings keep the former copy and still rebuild.
void QImageViewButton::setWatermarkSetting(const WaterMarkInfo *settings)
{
    if (settings)
        m_settings = *settings;
    buildPreview();
    update();
}

void QImageViewButton::setWatermarkSettingSource(const WaterMarkInfo *settings)
{
    if (settings)
        m_settings = *settings;
    loadSourceImage();
    buildPreview();
    update();
}

void QImageViewButton::loadSourceImage()
{
    const QString path = QString::fromUtf8(m_settings.imagePath);
    QFile file(path);
    if (!path.isEmpty() && file.exists() && file.open(QIODevice::ReadOnly)) {
        m_source = QImage::fromData(file.readAll());
        if (!m_source.isNull())
            return;
    }
    // A missing or undecodable file must clear the preview too, because buildPreview returns early
    // without a source and would leave the old picture showing.
    m_source = QImage();
    m_preview = QImage();
    m_sourceRect = QRect(0, 0, 0, 0);
    m_x = m_y = 0;
}

void QImageViewButton::buildPreview()
{
    if (m_source.isNull())
        return;
    const int W = width(), H = height();
    const int iw = m_source.width(), ih = m_source.height();
    QSize base;
    // At 100 percent the picture fills half of the frame's tighter side: a 400x100 source in a
    // 200x100 button has ratio 0.25 against 0.5, so the base is 100x25.
    if (double(ih) / iw < double(H) / W)
        base = QSize(W / 2, int(double(ih) * (W / 2) / iw));
    else
        base = QSize(int(double(iw) * (H / 2) / ih), H / 2);
    const int w = int(base.width() * m_settings.scaleX / 100.0);
    const int h = int(base.height() * m_settings.scaleY / 100.0);
    if (w <= 0 || h <= 0) {
        m_preview = QImage();
        return;
    }
    const QImage scaled = m_source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int mv = H * m_settings.marginV / 100;
    const int mh = W * m_settings.marginH / 100;

    int sx = 0, sy = 0, sw = w, sh = h;
    const int align = int(m_settings.alignment);
    if (align < 0 || align > 8) {
        m_x = m_y = 0;
        sw = sh = 0;
    } else {
        const int column = align % 3, row = align / 3;
        if (column == 0) {
            m_x = mh;
            if (mh + w > W)
                sw = W - mh;
        } else if (column == 1) {
            if (w > W) {
                m_x = 0;
                sx = (w - W) / 2;
                sw = W;
            } else {
                m_x = align == 4 ? int((W - w) * 0.5) : (W - w) / 2;
            }
        } else {
            // Right column, picture too wide: with W 200, margin 10 and w 250, sx is 60 and sw
            // 190, so the left part is cut and the margin stays free.
            if (mh + w > W) {
                m_x = 0;
                sx = mh + w - W;
                sw = W - mh;
            } else {
                m_x = W - mh - w;
            }
        }
        if (row == 0) {
            m_y = mv;
            if (h + mv > H)
                sh = H - mv;
        } else if (row == 1) {
            if (h > H) {
                m_y = 0;
                sy = (h - H) / 2;
                sh = H;
            } else {
                m_y = (H - h) / 2;
            }
        } else {
            if (h + mv > H) {
                m_y = 0;
                sy = h + mv - H;
                sh = H - mv;
            } else {
                m_y = H - mv - h;
            }
        }
    }
    // A margin larger than the frame makes the visible size negative; as zero it gives an empty
    // rectangle, which paintEvent skips.
    m_sourceRect = QRect(sx, sy, qMax(0, sw), qMax(0, sh));

    m_preview = QImage(w, h, QImage::Format_ARGB32);
    m_preview.fill(Qt::transparent);
    QPainter painter(&m_preview);
    painter.drawImage(0, 0, scaled);
    // Keeps the picture where it is and scales its alpha by the watermark's.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(m_preview.rect(), QColor(40, 40, 40, qBound(0, m_settings.alpha, 255)));
}

void QImageViewButton::paintEvent(QPaintEvent *event)
{
    QGMBaseButton::paintEvent(event);
    if (m_preview.isNull())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(40, 40, 40));
    if (!m_sourceRect.isEmpty())
        painter.drawImage(QPoint(m_x, m_y), m_preview, m_sourceRect);
}

} // namespace recorder
