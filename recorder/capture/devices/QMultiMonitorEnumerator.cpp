#include "recorder/capture/devices/QMultiMonitorEnumerator.h"

#include <QGuiApplication>
#include <QScreen>

QMultiMonitorEnumerator::QMultiMonitorEnumerator(QObject *parent) : QObject(parent)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (app) {
        connect(app, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
            watchScreen(screen);
            screensChanged();
        });
        connect(app, &QGuiApplication::screenRemoved, this, &QMultiMonitorEnumerator::screensChanged);
        connect(app, &QGuiApplication::primaryScreenChanged, this, &QMultiMonitorEnumerator::screensChanged);
        for (QScreen *screen : QGuiApplication::screens())
            watchScreen(screen);
    }
    refresh();
}

QMultiMonitorEnumerator::~QMultiMonitorEnumerator() = default;

void QMultiMonitorEnumerator::watchScreen(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &QMultiMonitorEnumerator::screensChanged);
}

void QMultiMonitorEnumerator::screensChanged()
{
    refresh();
    emit emitMonitorChanged();
}

void QMultiMonitorEnumerator::refresh()
{
    m_monitors.clear();
    QScreen *primary = QGuiApplication::primaryScreen();
    for (QScreen *screen : QGuiApplication::screens())
        m_monitors.append(MonitorInfo{screen->name(), screen->geometry(), screen == primary});
}
