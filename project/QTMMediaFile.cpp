#include "project/QTMMediaFile.h"

#include "library/views/QGMTMMediaPreviewWidget.h"
#include "library/views/QGMTMTemplateModule.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "project/QUIFileDelegate.h"

#include <QDomElement>

namespace {

QGMTMMediaPreviewWidget *mediaPage(void *module)
{
    auto *templateModule = static_cast<QGMTMTemplateModule *>(module);
    QGMTMTemplateWidget *widget = templateModule ? templateModule->templateWidget() : nullptr;
    return widget ? widget->mediaPreviewWidget() : nullptr;
}

} // namespace

QTMMediaFile::QTMMediaFile()
{
    setElementName(QStringLiteral("Library"));
    fileDelegate()->registerRefresh(QStringLiteral("clearTMMediaModule"), [](void *module, void *) {
        if (QGMTMMediaPreviewWidget *page = mediaPage(module))
            page->clearData();
    });
    fileDelegate()->registerRefresh(QStringLiteral("refreshTMMediaModule"), [](void *module, void *) {
        if (QGMTMMediaPreviewWidget *page = mediaPage(module))
            page->GetMediaCacheInfosUpdateUI();
    });
}

bool QTMMediaFile::writeXml(QDomDocument &document, QDomElement &element)
{
    // Without a bin the element stays empty; it never fails the save.
    if (QGMTMMediaPreviewWidget *page = mediaPage(sourceData()))
        page->SaveMediaCacheInfos(document, element);
    return true;
}

bool QTMMediaFile::readXml(const QDomElement &element)
{
    fileDelegate()->refreshUi(QStringLiteral("clearTMMediaModule"));
    // The bin builds its nodes here on the reading thread and files them in the refresh that follows.
    if (QGMTMMediaPreviewWidget *page = mediaPage(sourceData())) {
        QDomElement content = element;
        page->GetMediaCacheInfos(content);
    }
    fileDelegate()->refreshUi(QStringLiteral("refreshTMMediaModule"));
    setProgress(100);
    return true;
}
