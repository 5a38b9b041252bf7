/*
 * Builds the list of monitors and rebuilds it whenever the toolkit reports a screen change. On the
 * xcb platform refresh reads the server's RandR monitor table, adds model codes from the EDID data
 * and matches entries to toolkit screens by name. Otherwise, or when the table cannot be read, it
 * lists the toolkit's screens without a model code. The change signal follows the rebuild, so
 * receivers see the new list, but MonitorInfo pointers taken earlier are dead by then.
 */
#include "recorder/capture/devices/QMultiMonitorEnumerator.h"

#include "recorder/capture/devices/X11Connection.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QScreen>

#include <xcb/randr.h>

#include <cstdlib>

// Builds a code of three maker letters and four hexadecimal product digits. Bytes 04 43 34 12 at
// offset 8 give ABC1234. Returns an empty string for data shorter than the 128-byte base block, a
// wrong header or an invalid letter.
QString modelCodeFromEdid(const QByteArray &edid)
{
    static const char header[8] = {0, char(0xff), char(0xff), char(0xff), char(0xff), char(0xff), char(0xff), 0};
    if (edid.size() < 128 || !edid.startsWith(QByteArray(header, 8)))
        return QString();
    // The cast to unsigned matters: a negative char would be sign-extended and spoil the bits
    // joined below.
    const auto byte = [&edid](int i) { return quint8(edid.at(i)); };
    // The maker is stored high byte first and packs three five-bit letters, where 1 stands for A:
    // 0x0443 splits into 1, 2, 3.
    const quint16 maker = quint16(byte(8) << 8 | byte(9));
    QString code;
    for (int shift : {10, 5, 0}) {
        const int letter = (maker >> shift) & 0x1f;
        if (letter < 1 || letter > 26)
            return QString();
        code += QChar('A' + letter - 1);
    }
    // Unlike the maker, the product number is stored low byte first. Padding keeps the code at a
    // fixed length, so 0xA1 becomes 00A1.
    const quint16 product = quint16(byte(11) << 8 | byte(10));
    return code + QStringLiteral("%1").arg(product, 4, 16, QLatin1Char('0')).toUpper();
}

// Returns false without storing the entry when the table is full or when a second primary monitor
// turns up; enumerate then stops reading.
bool CMultiMonitorEnumerator::addMonitor(const MonitorEntry &entry)
{
    if (m_count >= MaxMonitors)
        return false;
    if (entry.primary) {
        if (m_primarySeen) {
            m_primarySeen = 0;
            return false;
        }
        m_primarySeen = 1;
    }
    m_entries[m_count++] = entry;
    return true;
}

bool CMultiMonitorEnumerator::enumerate()
{
    xcb_connection_t *c = devicesConnection();
    if (!c)
        return false;
    // The last argument, 1, asks for active monitors only. The reply belongs to this method and
    // must be freed here.
    xcb_randr_get_monitors_reply_t *reply =
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, devicesRootWindow(), 1), nullptr);
    if (!reply)
        return false;
    // The iterator and info point into the reply, so it can be freed only after the loop.
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem; xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t *info = it.data;
        MonitorEntry entry;
        entry.handle = info->name;
        entry.monitorRect = QRect(info->x, info->y, info->width, info->height);
        entry.primary = info->primary ? 1 : 0;
        xcb_get_atom_name_reply_t *name = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, info->name), nullptr);
        // The name in the reply is not null-terminated, so its length has to be passed.
        if (name)
            entry.deviceName = QString::fromUtf8(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
        std::free(name);
        if (!addMonitor(entry))
            break;
        const xcb_randr_output_t *outputs = xcb_randr_monitor_info_outputs(info);
        // Appended only once the entry is accepted, so that m_outputs and m_entries share an
        // index, which fillDisplayDevices relies on.
        m_outputs.append(QVector<quint32>(outputs, outputs + xcb_randr_monitor_info_outputs_length(info)));
    }
    std::free(reply);
    return true;
}

void CMultiMonitorEnumerator::fillDisplayDevices()
{
    xcb_connection_t *c = devicesConnection();
    const xcb_atom_t edidAtom = devicesAtom("EDID");
    if (!c || edidAtom == XCB_ATOM_NONE)
        return;
    for (int i = 0; i < m_count && i < m_outputs.size(); ++i) {
        if (m_outputs[i].isEmpty())
            continue;
        // The length counts 32-bit units, so 64 asks for up to 256 bytes. Only the monitor's first
        // output is queried, even when it has several.
        xcb_randr_get_output_property_reply_t *reply = xcb_randr_get_output_property_reply(
            c, xcb_randr_get_output_property(c, m_outputs[i].first(), edidAtom, XCB_ATOM_ANY, 0, 64, 0, 0),
            nullptr);
        // An output without the property answers with format 0, which leaves the model code as it
        // was.
        if (reply && reply->format == 8) {
            const QByteArray edid(reinterpret_cast<const char *>(xcb_randr_get_output_property_data(reply)),
                                  xcb_randr_get_output_property_data_length(reply));
            m_entries[i].modelCode = modelCodeFromEdid(edid);
        }
        std::free(reply);
    }
}

// Only connects the signals; the list is not filled until refresh is called or a signal arrives.
QMultiMonitorEnumerator::QMultiMonitorEnumerator(QObject *parent) : QObject(parent)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (app) {
        connect(app, &QGuiApplication::screenAdded, this, &QMultiMonitorEnumerator::OnScreenChanged);
        connect(app, &QGuiApplication::screenRemoved, this, &QMultiMonitorEnumerator::OnScreenChanged);
        connect(app, &QGuiApplication::primaryScreenChanged, this, &QMultiMonitorEnumerator::OnScreenChanged);
    }
    // The desktop widget exists only under a QApplication. Its resized signal also covers a
    // changed resolution, where no screen is added or removed.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QDesktopWidget *desktop = QApplication::desktop();
        connect(desktop, &QDesktopWidget::resized, this,
                QOverload<int>::of(&QMultiMonitorEnumerator::OnDesktopGeometryChanged));
        connect(desktop, &QDesktopWidget::screenCountChanged, this,
                QOverload<int>::of(&QMultiMonitorEnumerator::OnDesktopGeometryChanged));
        connect(desktop, &QDesktopWidget::primaryScreenChanged, this,
                QOverload<>::of(&QMultiMonitorEnumerator::OnDesktopGeometryChanged));
        QT_WARNING_POP
    }
}

QMultiMonitorEnumerator::~QMultiMonitorEnumerator()
{
    ReleaseInfo();
}

// The list owns its entries, so they are deleted before the pointers are cleared.
void QMultiMonitorEnumerator::ReleaseInfo()
{
    qDeleteAll(m_monitors);
    m_monitors.clear();
}

void QMultiMonitorEnumerator::OnScreenChanged(QScreen *)
{
    refresh();
    emit emitMonitorChanged();
}

void QMultiMonitorEnumerator::OnDesktopGeometryChanged(int)
{
    OnDesktopGeometryChanged();
}

void QMultiMonitorEnumerator::OnDesktopGeometryChanged()
{
    refresh();
    emit emitMonitorChanged();
}

void QMultiMonitorEnumerator::refresh()
{
    ReleaseInfo();
    const QList<QScreen *> screens = QGuiApplication::screens();
    QScreen *primaryScreen = QGuiApplication::primaryScreen();
    // The server's table describes the toolkit's screens only when the toolkit draws on that server.
    CMultiMonitorEnumerator table;
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !table.enumerate()) {
        for (QScreen *screen : screens) {
            auto *info = new MonitorInfo;
            info->rect = screen->geometry();
            info->primary = screen == primaryScreen;
            info->pixelRatio = screen->devicePixelRatio();
            m_monitors.append(info);
        }
        return;
    }
    table.fillDisplayDevices();
    for (int i = 0; i < table.count(); ++i) {
        const MonitorEntry &entry = table.entries()[i];
        auto *info = new MonitorInfo;
        // The name takes the model code, not the connector's name, and is empty when no EDID could
        // be read.
        info->name = entry.modelCode;
        info->rect = entry.monitorRect;
        info->primary = entry.primary == 1;
        // The toolkit's geometry replaces the server's pixels: at a ratio of 2, a 3840x2160
        // monitor becomes 1920x1080. Without a screen of that name the server's rectangle stays.
        for (QScreen *screen : screens) {
            if (screen->name() == entry.deviceName) {
                info->rect = screen->geometry();
                info->pixelRatio = screen->devicePixelRatio();
                break;
            }
        }
        m_monitors.append(info);
    }
}
