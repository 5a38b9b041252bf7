/*
 * Owns the library's manager and its main widget and connects them to the rest of the editor.
 * Settings are passed on to the manager or to class-wide setters, while the widget's signals are
 * repeated as the module's own. Start-up runs in two steps: loadingConfigData reads the category
 * tree and remembers the stock address, then refreshAllData adds the network data and shows the
 * tree. Media calls go to the widget's media page, which exists once the tree has been shown with
 * a media category.
 */
#include "library/views/QGMTMTemplateModule.h"

#include "library/data/QGMTMBaseLoadingData.h"
#include "library/data/QGMTMBaseManager.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/views/QGMTMMediaPreviewWidget.h"
#include "library/views/QGMTMTagTableWidget.h"
#include "library/views/QGMTMTemplateWidget.h"

QGMTMTemplateModule::QGMTMTemplateModule(QObject *parent) : QObject(parent)
{
    m_templateManager = new QGMTMTemplateManager(this);
    // A parent that is not a widget casts to null, and the template widget then starts without a
    // parent.
    m_templateWidget = new QGMTMTemplateWidget(qobject_cast<QWidget *>(parent));
    m_templateWidget->setAlignment(Qt::AlignLeft);
    m_templateWidget->setBackgroundColor(QColor(24, 18, 29, 255));
    auto *tagTable = new QGMTMTagTableWidget(m_templateWidget);
    tagTable->resize(50, tagTable->height());
    tagTable->setBackgroundColor(QColor(24, 18, 29, 255));
    m_templateWidget->setPanelTag(tagTable, false);

    connect(m_templateWidget, &QGMTMTemplateWidget::emitLoadingMediaFile, this,
            &QGMTMTemplateModule::emitLoadingMediaFile);
    connect(m_templateWidget, &QGMTMTemplateWidget::emitMediaRecorder, this, &QGMTMTemplateModule::emitMediaRecorder);
    // emitAddTimeline exists for one resource and for a list, so each overload has to be named and
    // connected separately.
    connect(m_templateWidget, qOverload<QGMTMIResources *>(&QGMTMBasePanelWidget::emitAddTimeline), this,
            qOverload<QGMTMIResources *>(&QGMTMTemplateModule::emitAddTimeline));
    connect(m_templateWidget, qOverload<const QGMTMResourceList &>(&QGMTMBasePanelWidget::emitAddTimeline), this,
            qOverload<const QGMTMResourceList &>(&QGMTMTemplateModule::emitAddTimeline));
    connect(m_templateWidget, &QGMTMBasePanelWidget::emitSilenceSplitToTimeline, this,
            &QGMTMTemplateModule::emitSilenceSplitToTimeline);
    connect(m_templateWidget, &QGMTMBasePanelWidget::emitPreviewPlayer, this, &QGMTMTemplateModule::emitPreviewPlayer);
}

QGMTMTemplateModule::~QGMTMTemplateModule()
{
    // The widget was given the manager's root node, so it goes before the manager that supplied
    // it.
    delete m_templateWidget;
    m_templateWidget = nullptr;
    delete m_templateManager;
    m_templateManager = nullptr;
}

// The manager keeps each format for the categories it makes later: the work area may hand them over before the
// library configuration is read.
void QGMTMTemplateModule::setCommonDragMimeType(const QString &format)
{
    m_templateManager->setGeneralName(format);
}

void QGMTMTemplateModule::setTransitionsDragMimeType(const QString &format)
{
    m_templateManager->setTransitionsName(format);
}

void QGMTMTemplateModule::setBehaviourAniDragMimeType(const QString &format)
{
    m_templateManager->setBehaviourAniName(format);
}

void QGMTMTemplateModule::setKeyframeMotionDragMimeType(const QString &format)
{
    m_templateManager->setKeyframeMotionName(format);
}

void QGMTMTemplateModule::setHeadTailDragMimeType(const QString &format)
{
    m_templateManager->setHeadTailName(format);
}

void QGMTMTemplateModule::setImportFormats(const QString &extensions, const QString &filter)
{
    // Both setters are static, so the formats apply to the whole library and not to this module
    // alone.
    QGMTMBaseLoadingData::setAcceptedPatterns(extensions);
    QGMTMBaseMediaPreviewWidget::setOpenFileFilter(filter);
}

void QGMTMTemplateModule::setLibraryTempPath(const QString &folder)
{
    QGMTMBaseLoadingData::setExtractFolder(folder);
    // The same folder serves extraction and media thumbnails; thumbnailCachePath builds its file
    // names under this root.
    QGMTMBaseLoadingData::setMediaTempRoot(folder);
}

void QGMTMTemplateModule::setPreviewFactor(int factor)
{
    QGMTMBaseViewWidget::setLibraryTextPreviewFactor(factor);
}

void QGMTMTemplateModule::setLanguageCode(const QString &code)
{
    QGMTMBaseViewWidget::setLibraryLanguageCode(code);
}

void QGMTMTemplateModule::loadingConfigData(const QString &configFile, const QString &stockUrl)
{
    m_configFile = configFile;
    // Kept because refreshAllData takes no arguments and reads the address from here; calling it
    // first would pass an empty address.
    m_stockUrl = stockUrl;
    m_templateManager->readDataNode(configFile);
    m_templateManager->readRelativeData();
}

void QGMTMTemplateModule::refreshAllData()
{
    // The network data is read before the tree is handed to the widget, so the pages are built
    // from the completed tree. The tag is selected last, once the new pages are there.
    m_templateManager->readNetworkData(m_stockUrl);
    m_templateWidget->setViewData(m_templateManager->rootNode());
    m_templateWidget->setSelectTag(m_tagIndex);
}

void QGMTMTemplateModule::initConfigData(const QString &configFile, const QString &stockUrl)
{
    loadingConfigData(configFile, stockUrl);
    refreshAllData();
}

void QGMTMTemplateModule::loadingMediaFile(const QString &path, bool showDialogs)
{
    if (QGMTMMediaPreviewWidget *page = m_templateWidget->mediaPreviewWidget())
        page->importPath(path, showDialogs);
}

void QGMTMTemplateModule::loadingMediaFiles(const QStringList &paths, bool showDialogs)
{
    // Without a media page the empty list is emitted, so a caller waiting for the signal still
    // gets an answer. The single-file call above stays silent in that case.
    if (QGMTMMediaPreviewWidget *page = m_templateWidget->mediaPreviewWidget())
        page->importPaths(paths, showDialogs);
    else
        emit emitLoadingMediaFile(QGMTMResourceList());
}

void QGMTMTemplateModule::resetMediaModule()
{
    // Returns the library to its first tag even when there is no media page to clear.
    m_templateWidget->setSelectTag(0);
    if (QGMTMMediaPreviewWidget *page = m_templateWidget->mediaPreviewWidget())
        page->clearData();
}
