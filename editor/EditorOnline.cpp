#include "editor/EditorOnline.h"

#include "editor/QEditorProduct.h"

// The online services join the build in their own folder; until they do, the shell runs offline.
#if __has_include("online/OnlineSettings.h") && __has_include("online/StatisticsClient.h") \
    && __has_include("online/QGMGAManager.h") && __has_include("online/QGAInfoDelegate.h")
#include "online/OnlineSettings.h"
#include "online/QGAInfoDelegate.h"
#include "online/QGMGAManager.h"
#include "online/StatisticsClient.h"

QString editorWebApiBase()
{
    const OnlineSettings &online = OnlineSettings::instance();
    return online.endpointBase(online.brand, online.productId);
}

QString editorProductId() { return OnlineSettings::instance().productId; }
QString editorCaFile() { return OnlineSettings::instance().caFile; }

QString editorSiteUrl()
{
    const QString host = OnlineSettings::instance().pageHost;
    return host.isEmpty() ? QString() : host + QLatin1Char('/');
}

void startEditorStatistics()
{
    const OnlineSettings &online = OnlineSettings::instance();
    initStatistics(online.brand, EditorProduct::title(), online.productId);
}

void startEditorAnalytics(const QString &configPath) { startAnalytics(OnlineProgram::Editor, configPath); }

void releaseEditorAnalytics()
{
    QGAInfoDelegate::release();
    QGMGAManager::release();
}
#else
QString editorWebApiBase() { return QString(); }
QString editorProductId() { return QString(); }
QString editorCaFile() { return QString(); }
QString editorSiteUrl() { return QString(); }
void startEditorStatistics() {}
void startEditorAnalytics(const QString &) {}
void releaseEditorAnalytics() {}
#endif
