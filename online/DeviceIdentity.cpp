/*
 * Keeps the product's identity strings in one process-wide object, uses them to locate a per-user
 * INI file, and stores the device id and the install flag there. deviceId returns the stored id
 * when there is one; otherwise networkAdapters lists the link-layer interfaces, chooseAdapter
 * picks one, and its address is hashed with a random per-process salt and stored. Separately,
 * signParameters and signTextUtf8 both go through signText, which takes an MD5 hex digest and
 * rearranges its digits in the configured order. The identity must be set before the store is
 * used, since the file path is built from it.
 */
#include "online/DeviceIdentity.h"

#include "online/MD5Digest.h"
#include "online/OnlineSettings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if_arp.h>
#include <sys/socket.h>

namespace {

struct Identity
{
    QString brand = QStringLiteral("xxxx");
    QString productName = QStringLiteral("xxxx");
    QString productId = QStringLiteral("xxxx");
};

Identity &identity()
{
    static Identity values;
    return values;
}

const QString kInstallReported = QStringLiteral("data5");
const QString kDeviceId = QStringLiteral("data7");

} // namespace

void setOnlineIdentity(const QString &brandWord, const QString &productName, const QString &productId)
{
    identity().brand = brandWord;
    identity().productName = productName;
    identity().productId = productId;
}

QString onlineBrandWord()
{
    return identity().brand;
}

QString onlineProductName()
{
    return identity().productName;
}

QString onlineProductId()
{
    return identity().productId;
}

// Built anew at each call from the current identity, so a call made before setOnlineIdentity
// addresses xxxx/xxxx.conf instead of the product's own store.
QString statisticsKeyPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
           + identity().brand + QLatin1Char('/') + identity().productId + QStringLiteral(".conf");
}

bool regWriteText(const QString &keyPath, const QString &valueName, const QByteArray &text)
{
    if (!QDir().mkpath(QFileInfo(keyPath).absolutePath()))
        return false;
    QSettings store(keyPath, QSettings::IniFormat);
    store.setValue(valueName, QString::fromUtf8(text));
    // QSettings would otherwise write later, at the latest in its destructor; syncing now lets
    // status() report a failed write to the caller.
    store.sync();
    if (store.status() != QSettings::NoError) {
        qWarning("online: the statistics store could not be written");
        return false;
    }
    return true;
}

bool regReadText(const QString &keyPath, const QString &valueName, QByteArray &out)
{
    if (!QFileInfo::exists(keyPath))
        return false;
    QSettings store(keyPath, QSettings::IniFormat);
    if (store.status() != QSettings::NoError || !store.contains(valueName))
        return false;
    const QVariant value = store.value(valueName);
    // QSettings reads an unquoted INI value with commas as a string list; such a value is refused
    // rather than flattened to an empty text.
    if (value.type() != QVariant::String && value.type() != QVariant::ByteArray)
        return false;
    const QByteArray bytes = value.toString().toUtf8();
    if (!bytes.isEmpty())
        out = bytes;
    return true;
}

// The flag is the presence of non-empty text, not its value: a stored "0" would count as reported
// too.
bool isInstallReported()
{
    QByteArray value;
    return regReadText(statisticsKeyPath(), kInstallReported, value) && !value.isEmpty();
}

bool setInstallReported()
{
    return regWriteText(statisticsKeyPath(), kInstallReported, "1");
}

// An existing but empty value counts as no id, so deviceId derives a new one; out keeps its
// content on failure.
bool readStoredDeviceId(QByteArray &out)
{
    QByteArray value;
    if (!regReadText(statisticsKeyPath(), kDeviceId, value) || value.isEmpty())
        return false;
    out = value;
    return true;
}

bool storeDeviceId(const QByteArray &id)
{
    return regWriteText(statisticsKeyPath(), kDeviceId, id);
}

QVector<NetworkAdapter> networkAdapters(bool *ok)
{
    QVector<NetworkAdapter> adapters;
    ifaddrs *list = nullptr;
    const bool listed = getifaddrs(&list) == 0;
    if (ok)
        *ok = listed;
    if (!listed)
        return adapters;
    for (ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        // getifaddrs gives an interface one entry per address family, and ifa_addr may be null.
        // Only the AF_PACKET entry carries the hardware address, so the IP entries of the same
        // interface are passed over.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto *link = reinterpret_cast<const sockaddr_ll *>(entry->ifa_addr);
        NetworkAdapter adapter;
        adapter.index = link->sll_ifindex;
        adapter.name = QString::fromLocal8Bit(entry->ifa_name);
        adapter.address = QByteArray(reinterpret_cast<const char *>(link->sll_addr), link->sll_halen);
        // Wireless interfaces usually report the Ethernet hardware type as well, so the sysfs
        // folders tell the two apart. Loopback has a hardware type of its own and stays Other.
        if (link->sll_hatype == ARPHRD_ETHER) {
            const bool wireless = QFileInfo::exists(QStringLiteral("/sys/class/net/%1/wireless").arg(adapter.name))
                                  || QFileInfo::exists(QStringLiteral("/sys/class/net/%1/phy80211").arg(adapter.name));
            adapter.type = wireless ? NetworkAdapter::Wireless : NetworkAdapter::Ethernet;
        }
        adapters.append(adapter);
    }
    freeifaddrs(list);
    // The choice of adapter depends on this order, so it is fixed by interface index instead of
    // relying on the order of the system's list.
    std::stable_sort(adapters.begin(), adapters.end(),
                     [](const NetworkAdapter &a, const NetworkAdapter &b) { return a.index < b.index; });
    return adapters;
}

// The position returned is one in the given vector, not the interface index. With a loopback
// entry, an Ethernet address starting 00 and a wireless one starting 3C, the result is 2.
int chooseAdapter(const QVector<NetworkAdapter> &adapters)
{
    for (int i = 0; i < adapters.size(); ++i) {
        const NetworkAdapter &adapter = adapters[i];
        if (adapter.type != NetworkAdapter::Ethernet && adapter.type != NetworkAdapter::Wireless)
            continue;
        if (adapter.address.size() != 6 || adapter.address.at(0) == 0)
            continue;
        return i;
    }
    return -1;
}

QByteArray deviceIdFromAddress(const QByteArray &address, const QByteArray &salt)
{
    const QByteArray hash = QCryptographicHash::hash(address + salt, QCryptographicHash::Sha256);
    // Six of the 32 hash bytes are kept and each becomes two hex digits, hence twelve. The same
    // address with another salt gives another id.
    return hash.left(6).toHex().toUpper();
}

namespace {

// One salt per process: a stable id within the run even where the store cannot be written.
QByteArray processSalt()
{
    // The static is initialised once even when several threads arrive together. Four 32-bit values
    // fill the 16 bytes. The salt is not saved, so after a restart the same adapter would give a
    // different id; only the stored id lasts.
    static const QByteArray salt = [] {
        QByteArray bytes(16, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 4);
        return bytes;
    }();
    return salt;
}

// Lets one thread of this process at a time derive the id; the lock file in deviceId does the same
// between processes.
QMutex g_deviceIdMutex;

} // namespace

// The result tells whether the adapters could be listed, not whether one was chosen; macDeviceId
// therefore looks at the address itself.
bool firstAdapterMac(QByteArray &address)
{
    bool listed = false;
    const QVector<NetworkAdapter> adapters = networkAdapters(&listed);
    const int chosen = chooseAdapter(adapters);
    if (chosen >= 0)
        address = adapters[chosen].address;
    return listed;
}

QByteArray macDeviceId()
{
    QByteArray address;
    firstAdapterMac(address);
    return address.isEmpty() ? QByteArray() : deviceIdFromAddress(address, processSalt());
}

void deviceId(QByteArray &out)
{
    QByteArray stored;
    if (readStoredDeviceId(stored)) {
        out = stored;
        return;
    }
    QMutexLocker locker(&g_deviceIdMutex);
    // The other program may derive at the same moment: the first to hold the lock stores, the other reads.
    const QString keyPath = statisticsKeyPath();
    // The lock file lies beside the store, so the folder must exist before the lock is tried.
    QDir().mkpath(QFileInfo(keyPath).absolutePath());
    // Not "<file>.lock": QSettings takes that one while it writes.
    QLockFile lock(keyPath + QStringLiteral(".derive-lock"));
    lock.tryLock(5000);
    // Another thread or process may have stored an id during the wait. Without this second read a
    // process with a different salt would replace that id with its own.
    if (readStoredDeviceId(stored)) {
        out = stored;
        return;
    }
    out = macDeviceId();
    if (!out.isEmpty())
        storeDeviceId(out);
}

QByteArray deviceIdString()
{
    QByteArray id;
    deviceId(id);
    return id;
}

std::string reorderDigits(const std::string &digits, const QVector<int> &order)
{
    if (digits.size() != 32 || order.size() != 32)
        return std::string();
    std::string result(32, '0');
    // If the order starts 3, 0 and the digits start "ab12", the result starts "2a".
    for (int i = 0; i < 32; ++i)
        result[size_t(i)] = digits[size_t(order[i])];
    return result;
}

QString signParameters(const QMap<QString, QString> &parameters)
{
    if (parameters.isEmpty())
        return QString();
    QString joined;
    // QMap walks its keys in sorted order, so the signed text does not depend on the order of
    // insertion: b=2 added before a=1 still gives "a=1&b=2". Keys and values are joined as they
    // are, without URL escaping.
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        if (it != parameters.cbegin())
            joined += QLatin1Char('&');
        joined += it.key() + QLatin1Char('=') + it.value();
    }
    std::string signature;
    signText(joined.toUtf8().toStdString(), signature);
    return QString::fromStdString(signature);
}

void signText(const std::string &bytes, std::string &out)
{
    out = reorderDigits(MD5Digest(bytes).toHexString(), OnlineSettings::instance().signatureOrder);
}

QByteArray signTextUtf8(const QByteArray &utf8)
{
    std::string signature;
    signText(utf8.toStdString(), signature);
    return QByteArray::fromStdString(signature);
}

QString localTimeStamp()
{
    // With no AM/PM marker in the format, hh runs from 00 to 23: five past two in the afternoon
    // gives 1405.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}
