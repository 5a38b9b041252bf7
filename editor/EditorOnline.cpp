/*
 * Answers the editor shell's questions about online addresses and identifiers, and passes its
 * statistics and analytics calls on to the shared services. Nothing is cached here: each query
 * reads the OnlineSettings instance at the time of the call.
 */
#include "editor/EditorOnline.h"

#include "editor/common/QEditorProduct.h"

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
    // An empty host must stay empty instead of becoming a lone "/", or callers could not tell that
    // no site is set.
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
