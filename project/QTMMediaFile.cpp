#include "project/QTMMediaFile.h"

#include "library/views/QGMTMMediaPreviewWidget.h"
#include "library/views/QGMTMTemplateModule.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "project/QProjectFileThread.h"
#include "project/QUIFileDelegate.h"

#include <QDomElement>
#include <QFile>

#include <sys/stat.h>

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
    // The byte size the bin records of each file: a clip of a file of another size now is named as changed. The
    // bin takes the file as it is now, as the clips do, so that a save records the new size.
    const QDomElement list = element.firstChildElement(QStringLiteral("MediaInfos"));
    for (QDomElement item = list.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        QDomElement info = item.firstChildElement();
        const qint64 recorded = info.attribute(QStringLiteral("fileSize")).toLongLong();
        if (info.isNull() || recorded <= 0)
            continue;
        const QString path = item.attribute(QStringLiteral("resourcesPath")).replace(QLatin1Char('\\'), QLatin1Char('/'));
        QProjectFileThread::noteRecordedSize(path, recorded);
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size != recorded)
            info.setAttribute(QStringLiteral("fileSize"), QString::number(qint64(st.st_size)));
    }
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
