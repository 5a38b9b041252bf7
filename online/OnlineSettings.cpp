/*
 * Loads the settings of the online services from two ini layers into one process-wide object and
 * answers look-ups on it. instance() creates and loads the object on first use, and load() reads
 * the brand word first, since that word locates the per-user layer laid over the shipped file.
 * Most values become plain fields, while the web API bases go into two lists and a default that
 * endpointBase() searches. A changed shipped path has to be set before the first instance() or be
 * followed by reload().
 */
#include "online/OnlineSettings.h"

#include "widgets/QGMHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString g_shippedFile;
OnlineSettings *g_settings = nullptr;

QString shippedFilePath()
{
    return g_shippedFile.isEmpty() ? appFilePath(QStringLiteral("online/online.ini")) : g_shippedFile;
}

// A key of the per-user file wins over the shipped one.
class LayeredIni
{
public:
    LayeredIni(const QString &shipped, const QString &user)
        : m_shipped(shipped, QSettings::IniFormat)
    {
        // Without an existing override file m_user stays null, and text() and keys() work on the
        // shipped layer alone.
        if (!user.isEmpty() && QFileInfo::exists(user))
            m_user.reset(new QSettings(user, QSettings::IniFormat));
    }
    // Presence of the key decides, not its content: an empty value in the user file hides the
    // shipped one.
    QString text(const QString &key) const
    {
        // An unquoted value with commas reads as a list.
        const QVariant value = m_user && m_user->contains(key) ? m_user->value(key) : m_shipped.value(key);
        if (value.type() == QVariant::StringList)
            return value.toStringList().join(QLatin1Char(',')).trimmed();
        return value.toString().trimmed();
    }
    int number(const QString &key) const { return text(key).toInt(); }
    QStringList keys(const QString &group) const
    {
        QStringList result;
        const QSettings *layers[] = {&m_shipped, m_user.data()};
        for (const QSettings *layer : layers) {
            if (!layer)
                continue;
            // beginGroup() changes the current group of the QSettings, hence the cast in a const
            // method. endGroup() has to follow, or later look-ups in text() would be made inside
            // the group.
            auto *s = const_cast<QSettings *>(layer);
            s->beginGroup(group);
            // A key found in both layers is listed once; text() then picks the user's value for
            // it.
            for (const QString &k : s->childKeys())
                if (!result.contains(k))
                    result << k;
            s->endGroup();
        }
        return result;
    }

private:
    QSettings m_shipped;
    QScopedPointer<QSettings> m_user;
};

QString withoutTrailingSlash(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

} // namespace

QVector<int> parseSignatureOrder(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != 32)
        return {};
    QVector<int> order;
    // With exactly 32 entries, all within 0..31 and none repeated, every position must occur once,
    // so no check is needed after the loop. "0,0,1,..." already fails at its second 0.
    bool seen[32] = {};
    for (const QString &part : parts) {
        bool ok = false;
        const int position = part.trimmed().toInt(&ok);
        if (!ok || position < 0 || position > 31 || seen[position])
            return {};
        seen[position] = true;
        order << position;
    }
    return order;
}

const OnlineSettings &OnlineSettings::instance()
{
    if (!g_settings) {
        g_settings = new OnlineSettings;
        g_settings->load();
    }
    return *g_settings;
}

void OnlineSettings::setShippedFile(const QString &path)
{
    g_shippedFile = path;
}

// Assigns into the existing object, so references handed out by instance() stay valid and show the
// new values. The reset to defaults comes first because load() appends to the base lists and would
// otherwise add to the old entries.
void OnlineSettings::reload()
{
    if (!g_settings)
        g_settings = new OnlineSettings;
    *g_settings = OnlineSettings();
    g_settings->load();
}

QString OnlineSettings::userFolder() const
{
    if (brand.isEmpty())
        return QString();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + brand;
}

void OnlineSettings::load()
{
    // The brand word names the folder of the override, so it comes from the shipped file alone.
    const QSettings shipped(shippedFilePath(), QSettings::IniFormat);
    brand = shipped.value(QStringLiteral("product/brand")).toString().trimmed();
    // userFolder() builds on brand, which is therefore set just above; an empty brand means there
    // is no override layer.
    const QString user = brand.isEmpty() ? QString() : userFolder() + QStringLiteral("/online.ini");
    const LayeredIni ini(shippedFilePath(), user);

    productId = ini.text(QStringLiteral("product/id"));
    editorName = ini.text(QStringLiteral("product/editorName"));
    recorderName = ini.text(QStringLiteral("product/recorderName"));
    pageHost = withoutTrailingSlash(ini.text(QStringLiteral("endpoints/pageHost")));
    collector = withoutTrailingSlash(ini.text(QStringLiteral("endpoints/collector")));
    stockEndpoint = withoutTrailingSlash(ini.text(QStringLiteral("endpoints/stock")));
    defaultTrackingId = ini.text(QStringLiteral("analytics/defaultTrackingId"));
    editorTrackingId = ini.text(QStringLiteral("analytics/editorTrackingId"));
    recorderTrackingId = ini.text(QStringLiteral("analytics/recorderTrackingId"));
    const QString usage = ini.text(QStringLiteral("analytics/usage")).toLower();
    // Off unless the text is one of these three words in upper or lower case, so a missing key
    // means off.
    usageEnabled = usage == QLatin1String("true") || usage == QLatin1String("1") || usage == QLatin1String("on");
    signatureOrder = parseSignatureOrder(ini.text(QStringLiteral("signature/order")));
    timeoutSeconds = ini.number(QStringLiteral("network/timeout"));
    connectTimeoutSeconds = ini.number(QStringLiteral("network/connectTimeout"));
    uploadTimeoutSeconds = ini.number(QStringLiteral("network/uploadTimeout"));
    caFile = ini.text(QStringLiteral("network/caFile"));
    ansiCodePage = ini.text(QStringLiteral("text/ansiCodePage"));

    for (const QString &word : ini.keys(QStringLiteral("endpoints/brand")))
        m_brandBases.append({word, ini.text(QStringLiteral("endpoints/brand/") + word)});
    for (const QString &range : ini.keys(QStringLiteral("endpoints/range"))) {
        // The key itself holds the bounds: "100-199" gives low 100 and high 199. A key that does
        // not split into two numbers is skipped, as "-5-10" with its three parts.
        const QStringList bounds = range.split(QLatin1Char('-'));
        bool lowOk = false, highOk = false;
        if (bounds.size() != 2)
            continue;
        const qlonglong low = bounds[0].toLongLong(&lowOk);
        const qlonglong high = bounds[1].toLongLong(&highOk);
        if (lowOk && highOk)
            m_rangeBases.append({low, high, ini.text(QStringLiteral("endpoints/range/") + range)});
    }
    m_defaultBase = ini.text(QStringLiteral("endpoints/default"));
}

QString OnlineSettings::productName(OnlineProgram program) const
{
    return program == OnlineProgram::Recorder ? recorderName : editorName;
}

QString OnlineSettings::trackingId(OnlineProgram program) const
{
    return program == OnlineProgram::Recorder ? recorderTrackingId : editorTrackingId;
}

// A brand word that is not listed goes straight to the default base, without a try by id. Ranges
// include both ends and the first match wins: 100-199 takes the id "199", but "200" moves on to
// the next range. An id that is no number gets the default.
QString OnlineSettings::endpointBase(const QString &brandWord, const QString &id) const
{
    if (!brandWord.isEmpty()) {
        for (const auto &entry : m_brandBases)
            if (entry.first == brandWord)
                return entry.second;
    } else {
        bool ok = false;
        const qlonglong number = id.toLongLong(&ok);
        if (ok)
            for (const Range &range : m_rangeBases)
                if (number >= range.low && number <= range.high)
                    return range.base;
    }
    return m_defaultBase;
}
