#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

#include <string>

// The identity of this product and machine for the online services, the small per-user store that keeps the
// device id and the install-reported flag, and request signing.
//
// The store is $XDG_CONFIG_HOME/<brand word>/<product id>.conf (both programs share it); writes are atomic.
// Identity values are set once by the statistics start before any worker reads them.

// Identity values; until set they are "xxxx" (brand word and product id from the settings are set by
// startStatistics).
void setOnlineIdentity(const QString &brandWord, const QString &productName, const QString &productId);
QString onlineBrandWord();
QString onlineProductName();
QString onlineProductId();

// Path of the store: <config>/<brand word>/<product id>.conf.
QString statisticsKeyPath();
// Store access; a write that cannot be made durable returns false. A read is true when the value exists (it may
// be empty); out is only assigned when it holds at least one byte.
bool regWriteText(const QString &keyPath, const QString &valueName, const QByteArray &text);
bool regReadText(const QString &keyPath, const QString &valueName, QByteArray &out);

bool isInstallReported();
bool setInstallReported();
bool readStoredDeviceId(QByteArray &out);
bool storeDeviceId(const QByteArray &id);

// A network adapter as the device id sees it.
struct NetworkAdapter
{
    enum Type { Other = 0, Ethernet = 6, Wireless = 71 };
    int index = 0; // interface index: the order of the walk
    QString name;
    Type type = Other;
    QByteArray address;
};
// The adapters of this machine (getifaddrs link entries; wireless from sysfs), in interface-index order; ok is
// false when the list cannot be had.
QVector<NetworkAdapter> networkAdapters(bool *ok = nullptr);
// The first adapter that is Ethernet or wireless with a six-byte address whose first byte is not zero; -1 when
// none qualifies.
int chooseAdapter(const QVector<NetworkAdapter> &adapters);
// Twelve upper-case hex digits of SHA-256(address + salt): never the address itself.
QByteArray deviceIdFromAddress(const QByteArray &address, const QByteArray &salt);
// The address of the first qualifying adapter; address is left as it is when none qualifies. False only when the
// adapter list cannot be had.
bool firstAdapterMac(QByteArray &address);
// The id derived from the first qualifying adapter (not stored); empty when none qualifies.
QByteArray macDeviceId();

// The device id: read from the store, else derived from the first qualifying adapter and stored once. Empty when
// no adapter qualifies; the next call then tries again.
void deviceId(QByteArray &out);
QByteArray deviceIdString();

// Signatures: MD5 of the UTF-8 text, its 32 digits rearranged in the configured order. Empty when the map is
// empty or the order setting is no permutation of 0..31; a request without a signature is not sent.
QString signParameters(const QMap<QString, QString> &parameters);
void signText(const std::string &bytes, std::string &out);
QByteArray signTextUtf8(const QByteArray &utf8);
// The digest digits rearranged: result[i] = digits[order[i]]; empty for a bad order or digit count.
std::string reorderDigits(const std::string &digits, const QVector<int> &order);

// The local time as fourteen digits, yyyyMMddhhmmss.
QString localTimeStamp();
