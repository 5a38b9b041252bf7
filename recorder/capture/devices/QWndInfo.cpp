#include "recorder/capture/devices/QWndInfo.h"

QWndInfo::QWndInfo(QObject *parent) : QObject(parent) {}

QWndInfo::~QWndInfo() = default;

void QWndInfo::assign(const QWndInfo &other)
{
    if (this == &other)
        return;
    m_windowId = other.m_windowId;
    m_processId = other.m_processId;
    m_title = other.m_title;
    m_rect = other.m_rect;
    m_className = other.m_className;
    m_processName = other.m_processName;
    m_icon = other.m_icon.copy();
    m_sourceSize = QSize();
    m_captured = false;
}
