/*
 * Decodes image bytes into a pixmap and paints it, centred and in its own proportions, over a
 * background fill that covers what the base button drew. setImageData() and setBackgroundColor()
 * store what paintEvent() reads and ask for a repaint.
 */
#include "recorder/playback/QGMButtonExtend.h"

#include <QImage>
#include <QPainter>

QGMButtonExtend::QGMButtonExtend(QWidget *parent) : QGMBaseButton(parent) {}

QGMButtonExtend::~QGMButtonExtend()
{
    delete m_picture;
}

bool QGMButtonExtend::setImageData(const QRect &target, const QByteArray &bytes)
{
    const QImage image = QImage::fromData(bytes);
    if (!bytes.isEmpty() && !image.isNull()) {
        m_hasImage = true;
        delete m_picture;
        m_picture = new QPixmap(QPixmap::fromImage(image));
        m_target = target;
    } else {
        // The previous pixmap and target stay in memory; the cleared flag alone keeps paintEvent()
        // from drawing them.
        m_hasImage = false;
    }
    update();
    return m_hasImage;
}

void QGMButtonExtend::setBackgroundColor(const QColor &colour)
{
    m_background = colour;
    update();
}

void QGMButtonExtend::paintEvent(QPaintEvent *event)
{
    QGMBaseButton::paintEvent(event);
    if (!m_hasImage || !m_picture || m_picture->isNull())
        return;
    QPainter p(this);
    p.fillRect(rect(), m_background);
    const int pw = m_picture->width();
    const int ph = m_picture->height();
    QRect target = m_target;
    // The picture's longer side decides the scale: 400 x 200 in a 100 x 100 target gives h = 50
    // and a top offset of 25.
    if (pw >= ph) {
        const int h = ph * m_target.width() / pw;
        target = QRect(m_target.x(), m_target.y() + (m_target.height() - h) / 2, m_target.width(), h);
    } else {
        const int w = pw * m_target.height() / ph;
        target = QRect(m_target.x() + (m_target.width() - w) / 2, m_target.y(), w, m_target.height());
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawPixmap(target, *m_picture);
}
