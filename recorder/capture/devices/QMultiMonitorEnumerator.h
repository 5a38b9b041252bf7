#pragma once

// The monitor list of the area panel: every monitor with its model code, its rectangle in desktop
// coordinates, the primary flag and the device pixel ratio, rebuilt by refresh. On X11 the monitors are the
// RandR monitor list matched by name with the toolkit's screens; on another platform plugin (offscreen) the
// toolkit's screens alone, without model codes. GUI thread.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QVector>

class QScreen;

struct MonitorInfo
{
    QString name;  // model code from the monitor's EDID: manufacturer letters and product number, e.g. "ABC1234"
    QRect rect;    // the matching screen's geometry, else the monitor's own rectangle
    bool primary = false;
    double pixelRatio = 1.0;
};

// One monitor as the display server lists it.
struct MonitorEntry
{
    quint32 handle = 0; // the monitor's name atom
    QRect monitorRect;
    int primary = 0;
    QString deviceName; // the monitor's name, as the toolkit names its screen
    QString modelCode;
};

// The display server's monitor table: at most 64 entries, the first primary monitor ends the enumeration
// when it is met a second time.
class CMultiMonitorEnumerator
{
public:
    enum { MaxMonitors = 64 };
    virtual ~CMultiMonitorEnumerator() = default;

    // Enumerates the monitors of the X display; false without one or without RandR 1.5.
    bool enumerate();
    // Adds one monitor; false once the enumeration must stop (table full, or the primary seen again).
    bool addMonitor(const MonitorEntry &entry);
    // Fills every entry's model code from the EDID of the monitor's first output.
    void fillDisplayDevices();

    const MonitorEntry *entries() const { return m_entries; }
    int count() const { return m_count; }

private:
    MonitorEntry m_entries[MaxMonitors];
    int m_count = 0;
    int m_primarySeen = 0;
    QVector<QVector<quint32>> m_outputs; // RandR outputs of each entry
};

// "ABC1234" from an EDID block: the three manufacturer letters and the product code in hexadecimal; empty
// when the block is too short or its header is wrong.
QString modelCodeFromEdid(const QByteArray &edid);

class QMultiMonitorEnumerator : public QObject
{
    Q_OBJECT
public:
    explicit QMultiMonitorEnumerator(QObject *parent = nullptr);
    ~QMultiMonitorEnumerator() override;

    void refresh();
    // The entries stay owned by the enumerator, until the next refresh.
    QList<MonitorInfo *> monitors() const { return m_monitors; }

signals:
    void emitMonitorChanged();

public slots:
    void ReleaseInfo();
    void OnScreenChanged(QScreen *screen);
    void OnDesktopGeometryChanged(int);
    void OnDesktopGeometryChanged();

private:
    QList<MonitorInfo *> m_monitors;
};
