#pragma once

// The list of monitors (name, geometry, primary flag), rebuilt when screens come, go or change.

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

class QScreen;

struct MonitorInfo
{
    QString name;
    QRect geometry;
    bool primary = false;
};

class QMultiMonitorEnumerator : public QObject
{
    Q_OBJECT
public:
    explicit QMultiMonitorEnumerator(QObject *parent = nullptr);
    ~QMultiMonitorEnumerator() override;

    void refresh();
    QList<MonitorInfo> monitors() const { return m_monitors; }

signals:
    void emitMonitorChanged();

private:
    void watchScreen(QScreen *screen);
    void screensChanged();

    QList<MonitorInfo> m_monitors;
};
