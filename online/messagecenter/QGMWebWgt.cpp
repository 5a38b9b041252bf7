#include "online/messagecenter/QGMWebWgt.h"

#include "online/OnlineSettings.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

namespace {

// Certificates of the CA-file setting join the trusted ones, so that checking a chain here gives the same answer
// as the other online services.
void trustConfiguredCa()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString caFile = OnlineSettings::instance().caFile;
    if (caFile.isEmpty() || !QFileInfo::exists(caFile))
        return;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(caFile);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

// A window the page asked for: never shown, its first address goes to the desktop.
class NewWindowCatcher : public QWebEnginePage
{
public:
    NewWindowCatcher(QWebEngineProfile *profile, QGMWebWgt *host)
        : QWebEnginePage(profile, host)
        , m_host(host)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        if (m_host)
            m_host->openNewWindow(url);
        deleteLater();
        return false;
    }

private:
    QGMWebWgt *m_host;
};

class MessagePage : public QWebEnginePage
{
public:
    MessagePage(QWebEngineProfile *profile, QGMWebWgt *host)
        : QWebEnginePage(profile, host)
        , m_host(host)
    {
    }

protected:
    bool certificateError(const QWebEngineCertificateError &error) override
    {
        // Accepted only when the chain verifies against the trusted CAs for this host.
        const QList<QSslCertificate> chain = error.certificateChain();
        const bool verified = !chain.isEmpty()
                              && error.error() == QWebEngineCertificateError::CertificateAuthorityInvalid
                              && QSslCertificate::verify(chain, error.url().host()).isEmpty();
        if (!verified)
            m_host->loadError();
        return verified;
    }
    QWebEnginePage *createWindow(WebWindowType) override
    {
        return new NewWindowCatcher(profile(), m_host);
    }
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        // Mail links leave for the desktop's mail program. Nothing else the page asks for may: an accepted request
        // for an unknown scheme would be handed to the desktop as it is.
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("mailto")) {
            m_host->openNewWindow(url);
            return false;
        }
        if (isMainFrame)
            return scheme == QLatin1String("https");
        return scheme == QLatin1String("https") || scheme == QLatin1String("about") || scheme == QLatin1String("data")
               || scheme == QLatin1String("blob");
    }

private:
    QGMWebWgt *m_host;
};

} // namespace

QGMWebWgt::QGMWebWgt(QWidget *parent)
    : QGMDialog(parent)
{
    trustConfiguredCa();
    setWindowFlags(Qt::Widget);
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("webWidget"));
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setAcceptDrops(false);
    auto *profile = new QWebEngineProfile(this); // off the record: nothing of the page is kept on disk
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    auto *page = new MessagePage(profile, this);
    QWebEngineSettings *settings = page->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, true);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    m_view->setPage(page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &QWebEngineView::loadFinished, this, &QGMWebWgt::loadFinishSlot);
}

QGMWebWgt::~QGMWebWgt()
{
    // The view and every page (windows the page asked for included) go before their profile.
    delete m_view;
    qDeleteAll(findChildren<QWebEnginePage *>(QString(), Qt::FindDirectChildrenOnly));
}

bool QGMWebWgt::canStartBrowser()
{
    if (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return true;
    const QString noSandbox = QStringLiteral("--no-sandbox");
    return QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")).split(QLatin1Char(' ')).contains(noSandbox)
           || QCoreApplication::arguments().contains(noSandbox);
}

bool QGMWebWgt::isDesktopScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

void QGMWebWgt::navigate()
{
    m_loadFailed = false;
    m_awaitingLoad = true;
    const QUrl url(m_url);
    if (url.scheme() != QLatin1String("https")) {
        m_loadFailed = true;
        m_awaitingLoad = false;
        emit emitFinish(false);
        return;
    }
    m_view->load(url);
}

void QGMWebWgt::loadFinishSlot(bool ok)
{
    // Only the load that navigate() started reports: what the page does afterwards (a refused link, a mail link
    // handed to the desktop) also ends in a load signal, and must not take the page away.
    if (!m_awaitingLoad)
        return;
    m_awaitingLoad = false;
    emit emitFinish(ok && !m_loadFailed);
}

void QGMWebWgt::loadError()
{
    m_loadFailed = true;
}

void QGMWebWgt::openNewWindow(const QUrl &url)
{
    if (isDesktopScheme(url))
        QDesktopServices::openUrl(url);
}
