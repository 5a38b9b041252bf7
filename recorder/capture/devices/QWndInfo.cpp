/*
 * Fills a record from a window's properties and runs its live thumbnail. registerThumbnail
 * redirects the window and names its pixmap, and must succeed before updateThumbnail, which sets
 * the placement and starts the timer. Each tick copies the pixmap's pixels into m_thumbnailImage
 * and asks the destination widget to repaint, and paintThumbnail draws that copy without asking
 * the server. releaseThumbnail undoes all of it, both on destruction and before assign takes over
 * another window.
 */
#include "recorder/capture/devices/QWndInfo.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/capture/devices/FitSizeInRect.h"
#include "recorder/capture/devices/X11Connection.h"

#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <xcb/composite.h>

#include <cstdlib>
#include <cstring>

namespace {

const int ThumbnailRefreshMs = 200;

bool compositeAvailable(xcb_connection_t *c)
{
    // The extension data belongs to xcb's cache and must not be freed, unlike the version reply
    // below.
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_composite_id);
    if (!extension || !extension->present)
        return false;
    // Named window pixmaps arrived with version 0.2.
    xcb_composite_query_version_reply_t *version =
        xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr);
    // Version 0.4 passes by its minor number and 1.0 by its major number, while 0.1 fails.
    const bool ok = version && (version->major_version > 0 || version->minor_version >= 2);
    std::free(version);
    return ok;
}

// Names the redirected window's current pixmap; 0 when the window is unmapped, gone or has no size.
quint32 nameWindowPixmap(xcb_connection_t *c, xcb_window_t window, QSize *size)
{
    // The id is chosen on the client side, and the checked request waits for the server's verdict.
    // On an error no pixmap was made, so there is nothing to free in that branch.
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    if (xcb_generic_error_t *error = xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, window, pixmap))) {
        std::free(error);
        qDebug() << "Naming the window pixmap failed!";
        return 0;
    }
    // The size is asked of the pixmap and not of the window, so it describes the pixels actually
    // held even if the window is resized meanwhile.
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), nullptr);
    *size = geometry ? QSize(geometry->width, geometry->height) : QSize();
    std::free(geometry);
    if (size->width() <= 0 || size->height() <= 0) {
        qDebug() << "The window pixmap has no size!";
        // At this point the pixmap exists on the server, and the caller only learns 0, so it has
        // to be freed here.
        xcb_free_pixmap(c, pixmap);
        xcb_flush(c);
        return 0;
    }
    return pixmap;
}

// The theme may lack the icon. The style's file icon needs a QApplication, so without one the
// result can be a null pixmap.
QPixmap fallbackIcon()
{
    QIcon icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (icon.isNull() && qobject_cast<QApplication *>(QCoreApplication::instance()))
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return icon.pixmap(16, 16);
}

} // namespace

QWndInfo::QWndInfo(QObject *parent) : QObject(parent) {}

// The copy has no parent, so whoever creates it must delete it. The thumbnail stays with the
// source, because two records holding the same pixmap would both free it.
QWndInfo::QWndInfo(const QWndInfo &other)
    : QObject(nullptr),
      m_windowId(other.m_windowId),
      m_processId(other.m_processId),
      m_title(other.m_title),
      m_rect(other.m_rect),
      m_icon(other.m_icon.copy()),
      m_processName(other.m_processName)
{
}

QWndInfo::~QWndInfo()
{
    releaseThumbnail();
}

void QWndInfo::assign(const QWndInfo &other)
{
    // Without this check, assigning a record to itself would drop its live thumbnail.
    if (this == &other)
        return;
    // This must come before the id changes, since releasing unredirects the window named by
    // m_windowId.
    releaseThumbnail();
    m_windowId = other.m_windowId;
    m_processId = other.m_processId;
    m_title = other.m_title;
    m_rect = other.m_rect;
    m_processName = other.m_processName;
    m_icon = other.m_icon.copy();
}

// A window that has vanished still gives true, with empty properties and the fallback icon; the
// result tells only that the arguments were usable. If the process name can't be read, the record
// keeps the name it had.
bool QWndInfo::fillFromWindow(quint64 window, QWndInfo *info)
{
    if (window == 0 || !info)
        return false;
    const auto id = quint32(window);
    info->m_windowId = qint64(window);
    info->m_title = x11WindowTitle(id);
    info->m_className = x11WindowClass(id);
    info->updateRect();
    info->m_processId = x11WindowPid(id);
    const QString name = processNameOf(info->m_processId);
    if (!name.isEmpty())
        info->m_processName = name;
    const QImage icon = x11WindowIcon(id);
    info->m_icon = icon.isNull() ? fallbackIcon() : QPixmap::fromImage(icon);
    return true;
}

bool QWndInfo::shouldSkip() const
{
    // Catches windows with either side empty, which the last test would let through when the other
    // side is long.
    if (m_rect.width() < 1 || m_rect.height() < 1)
        return true;
    if (m_processName.compare(QLatin1String("project"), Qt::CaseInsensitive) == 0)
        return true;
    // Both sides must be small: 9 x 9 is skipped, while a 200 x 5 strip stays.
    return m_rect.width() < 10 && m_rect.height() < 10;
}

void QWndInfo::updateRect()
{
    m_rect = windowRectOf(m_windowId);
}

bool QWndInfo::registerThumbnail(QWidget *destination)
{
    xcb_connection_t *c = devicesConnection();
    if (!c || !compositeAvailable(c) || m_windowId == 0)
        return false;
    if (m_thumbnailRegistered) {
        qDebug() << "Has been registed!";
        return false;
    }
    const auto window = xcb_window_t(m_windowId);
    // Automatic redirection keeps the window on screen as before while its contents also go to a pixmap.
    // The server exposes what was covered, so the client draws it into the pixmap soon after.
    xcb_composite_redirect_window(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    QSize size;
    const quint32 pixmap = nameWindowPixmap(c, window, &size);
    if (!pixmap) {
        // Takes the redirection back so that a failed registration leaves no trace. The flush is
        // needed because no reply is awaited that would push the request out.
        xcb_composite_unredirect_window(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        xcb_flush(c);
        return false;
    }
    // The fields are set only on success, so m_thumbnailRegistered implies a pixmap that
    // releaseThumbnail must free.
    m_thumbnail = pixmap;
    m_sourceSize = size;
    m_thumbnailRegistered = true;
    m_destination = destination;
    return true;
}

bool QWndInfo::updateThumbnail(const QRect &destination)
{
    if (!m_thumbnail || !m_thumbnailRegistered)
        return false;
    // Kept beside the fitted rectangle so that refreshThumbnail can fit again when the source
    // window changes size.
    m_placement = destination;
    m_thumbnailRect = fitSizeInRect(destination, m_sourceSize);
    // The first copy is taken at once instead of one interval later. The timer is made only once,
    // so further calls just move the thumbnail.
    refreshThumbnail();
    if (!m_refresh) {
        m_refresh = new QTimer(this);
        m_refresh->setInterval(ThumbnailRefreshMs);
        connect(m_refresh, &QTimer::timeout, this, &QWndInfo::refreshThumbnail);
        m_refresh->start();
    }
    return true;
}

void QWndInfo::paintThumbnail(QPainter *painter) const
{
    if (!painter || m_thumbnailImage.isNull() || m_thumbnailRect.isEmpty())
        return;
    painter->save();
    // The image has the full size of the source and is scaled while drawn, so smoothing matters
    // for small thumbnails.
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(m_thumbnailRect, m_thumbnailImage);
    painter->restore();
}

void QWndInfo::refreshThumbnail()
{
    xcb_connection_t *c = devicesConnection();
    if (!c || !m_thumbnailRegistered)
        return;
    // A named pixmap keeps the size the window had: a resized window needs a new one.
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(m_windowId)), nullptr);
    const QSize windowSize = geometry ? QSize(geometry->width, geometry->height) : QSize();
    std::free(geometry);
    if (windowSize.isValid() && windowSize != m_sourceSize) {
        QSize size;
        // The old pixmap is freed only once a new one is named. If naming fails, for instance
        // because the window is unmapped, the old pixmap and its size stay in use.
        if (const quint32 pixmap = nameWindowPixmap(c, xcb_window_t(m_windowId), &size)) {
            xcb_free_pixmap(c, m_thumbnail);
            m_thumbnail = pixmap;
            m_sourceSize = size;
            m_thumbnailRect = fitSizeInRect(m_placement, m_sourceSize);
        }
    }
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_thumbnail, 0, 0, quint16(m_sourceSize.width()),
                      quint16(m_sourceSize.height()), ~0u),
        nullptr);
    // 24- and 32-bit visuals come as 32-bit pixels; other depths are not shown.
    const int length = reply ? xcb_get_image_data_length(reply) : 0;
    // The length test keeps the row copies inside the reply: 800 x 600 needs at least 1,920,000
    // bytes.
    if (reply && (reply->depth == 24 || reply->depth == 32) &&
        length >= m_sourceSize.width() * m_sourceSize.height() * 4) {
        QImage picture(m_sourceSize, QImage::Format_RGB32);
        const uint8_t *data = xcb_get_image_data(reply);
        // The row length is derived from the reply: 1,920,000 bytes over 600 rows gives 3200 bytes
        // a row.
        const int stride = length / m_sourceSize.height();
        for (int y = 0; y < picture.height(); ++y)
            std::memcpy(picture.scanLine(y), data + y * stride, size_t(picture.width()) * 4);
        m_thumbnailImage = picture;
        // The guarded pointer turns null when the widget is destroyed, so a late tick only updates
        // the image.
        if (m_destination)
            m_destination->update(m_placement);
    }
    std::free(reply);
}

// The timer goes first so that no tick can use a freed pixmap. The fields are reset even without a
// connection, and a repeated call finds nothing registered and sends no request.
void QWndInfo::releaseThumbnail()
{
    delete m_refresh;
    m_refresh = nullptr;
    if (m_thumbnailRegistered) {
        if (xcb_connection_t *c = devicesConnection()) {
            xcb_free_pixmap(c, m_thumbnail);
            xcb_composite_unredirect_window(c, xcb_window_t(m_windowId), XCB_COMPOSITE_REDIRECT_AUTOMATIC);
            xcb_flush(c);
        }
    }
    m_thumbnail = 0;
    m_thumbnailRegistered = false;
    m_sourceSize = QSize();
    m_thumbnailRect = QRect();
    m_placement = QRect();
    m_thumbnailImage = QImage();
    m_destination = nullptr;
}
