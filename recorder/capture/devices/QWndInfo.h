#pragma once

// One top-level window of the desktop: identity, process, title, class, frame rectangle, icon, and the live
// thumbnail the window picker shows. On X11 the thumbnail is the window's XComposite pixmap, copied every
// 200 ms while placed; the picker's overlay paints it with paintThumbnail. GUI thread.

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;
class QTimer;
class QWidget;

class QWndInfo : public QObject
{
    Q_OBJECT
public:
    explicit QWndInfo(QObject *parent = nullptr);
    // Takes identity, process, title, rectangle, icon and process name; no class name, no thumbnail.
    QWndInfo(const QWndInfo &other);
    ~QWndInfo() override;

    // Copies identity, process id, title, rectangle, process name and the icon; this record's thumbnail is
    // released and its class name kept.
    void assign(const QWndInfo &other);

    // Reads the window's title, class, frame rectangle, process and icon into info; false for 0 or no record.
    static bool fillFromWindow(quint64 window, QWndInfo *info);
    // Windows a user cannot pick: empty, under 10 x 10, or of the engine's helper process "project".
    bool shouldSkip() const;
    // The frame rectangle again (logical pixels).
    void updateRect();

    // Names the window's composited pixmap for painting on destination; false without Composite, when
    // already registered or when the window has no size.
    bool registerThumbnail(QWidget *destination);
    // Places the thumbnail, fitted and centred, in destination (the destination widget's coordinates) and
    // keeps it fresh every 200 ms; false without a registered thumbnail.
    bool updateThumbnail(const QRect &destination);
    // Paints the last copy of the thumbnail where updateThumbnail placed it.
    void paintThumbnail(QPainter *painter) const;
    bool isThumbnailRegistered() const { return m_thumbnailRegistered; }
    QRect thumbnailRect() const { return m_thumbnailRect; }
    QImage thumbnailImage() const { return m_thumbnailImage; }

    qint64 windowId() const { return m_windowId; }
    void setWindowId(qint64 id) { m_windowId = id; }
    qint64 processId() const { return m_processId; }
    void setProcessId(qint64 id) { m_processId = id; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QString className() const { return m_className; }
    void setClassName(const QString &name) { m_className = name; }
    QString processName() const { return m_processName; }
    void setProcessName(const QString &name) { m_processName = name; }
    QRect windowRect() const { return m_rect; }
    void setWindowRect(const QRect &rect) { m_rect = rect; }
    QPixmap icon() const { return m_icon; }
    void setIcon(const QPixmap &icon) { m_icon = icon; }
    QSize sourceSize() const { return m_sourceSize; }

private:
    void releaseThumbnail();
    void refreshThumbnail();

    qint64 m_windowId = 0;
    qint64 m_processId = 0;
    quint32 m_thumbnail = 0; // the named pixmap
    QSize m_sourceSize;
    bool m_thumbnailRegistered = false;
    QString m_className;
    QString m_title;
    QRect m_rect;
    QPixmap m_icon;
    QString m_processName;
    QPointer<QWidget> m_destination;
    QRect m_placement;     // the destination given to updateThumbnail
    QRect m_thumbnailRect; // the thumbnail fitted into it
    QImage m_thumbnailImage;
    QTimer *m_refresh = nullptr;
};
