#pragma once

// One top-level window of the desktop: identity, title, class and process names, frame rectangle, icon.

#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

class QWndInfo : public QObject
{
    Q_OBJECT
public:
    explicit QWndInfo(QObject *parent = nullptr);
    ~QWndInfo() override;

    // Copies identity, title, rectangle, class and process names and the icon; clears the cached size and the
    // capture state of this record.
    void assign(const QWndInfo &other);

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
    qint64 m_windowId = 0;
    qint64 m_processId = 0;
    QString m_className;
    QString m_title;
    QRect m_rect;
    QPixmap m_icon;
    QString m_processName;
    QSize m_sourceSize;
    bool m_captured = false;
};
