/*
 * Builds the library's pages from the category tree, styles them and answers lookups across them.
 * The page kind follows the type code of the child's manager, and sub-categories become nested
 * widgets of this same class. Lookups therefore walk the pages and descend into nested panels,
 * taking the first match. Pointers to the media and background pages are noted while pages are
 * built and dropped before a new tree is set. The split-screen handler joins a chosen layout with
 * the background page's custom colour entry.
 */
#include "library/views/QGMTMTemplateWidget.h"

#include "editor/common/EditorSkins.h"
#include "library/data/QGMTMCategoryManagers.h"
#include "library/data/QGMTMItemInfo.h"
#include "library/data/QGMTMSplitScreenRes.h"
#include "library/data/QGMTMTextCombinerRes.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMMediaControl.h"
#include "library/views/QGMPanelTag.h"
#include "library/views/QGMPreviewTool.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBaseTableWidget.h"
#include "library/views/QGMTMCommonDataPreviewWidget.h"
#include "library/views/QGMTMMediaMenuManager.h"
#include "library/views/QGMTMMenuManager.h"
#include "library/views/QGMTMMediaPreviewWidget.h"
#include "library/views/QGMTMTemplateDelegate.h"
#include "widgets/QGMBaseSortModel.h"
#include "widgets/QGMScrollBar.h"

#include <QDebug>
#include <QFileInfo>
#include <QHeaderView>

namespace {
// Categories whose items are placed by their own gestures, not by an Add to Timeline button.
bool hasAddToTimeline(int typeBit)
{
    // The test compares whole values and not single bits. A type of 0, which typeBitOf gives for a
    // page without a manager, therefore passes and gets the button.
    return typeBit != 0x200 && typeBit != 0x400 && typeBit != 0x800 && typeBit != 0x2000;
}

int typeBitOf(const QGMTMBaseDataPreviewWidget *page)
{
    return page && page->manager() ? page->manager()->resourceType() : 0;
}
} // namespace

QGMTMTemplateWidget::QGMTMTemplateWidget(QWidget *parent) : QGMTMBasePanelWidget(parent) {}

QGMTMTemplateWidget::~QGMTMTemplateWidget() = default;

void QGMTMTemplateWidget::retranslate()
{
    QGMTMBasePanelWidget::retranslate();
    // Pages are stored as plain widgets; those that are not library widgets have no retranslate to
    // call and are skipped.
    for (QWidget *page : m_pages) {
        if (auto *library = qobject_cast<QGMTMWidget *>(page))
            library->retranslate();
    }
}

void QGMTMTemplateWidget::setViewData(QGMTMBaseNode *node)
{
    // The base deletes the old pages; forget them before they go.
    m_mediaPage = nullptr;
    // createPreviewWidget sets this pointer again when it builds a background page, so clearing it
    // after the base call could lose the new page.
    m_backgroundPage = nullptr;
    QGMTMBasePanelWidget::setViewData(node);
}

void QGMTMTemplateWidget::setSelectTag(int index)
{
    // No tag widget may have been set yet; the selection is then dropped and not remembered.
    if (m_tag)
        m_tag->SetSelectedTag(index);
}

QGMTMBaseDataPreviewWidget *QGMTMTemplateWidget::findPageByType(int typeBit) const
{
    for (QWidget *entry : m_pages) {
        auto *page = qobject_cast<QGMTMBaseDataPreviewWidget *>(entry);
        // A page counts once it has both data and a manager. Anything else is tried as a nested
        // panel, whose own pages are searched before the next entry here. With a group first and a
        // matching page second, a match inside the group wins.
        if (page && page->viewData() && page->manager()) {
            if (page->manager()->resourceType() == typeBit)
                return page;
        } else if (auto *nested = qobject_cast<QGMTMTemplateWidget *>(entry)) {
            if (QGMTMBaseDataPreviewWidget *found = nested->findPageByType(typeBit))
                return found;
        }
    }
    return nullptr;
}

QGMTMBaseManager *QGMTMTemplateWidget::textCombinerManager() const
{
    QGMTMBaseDataPreviewWidget *page = findPageByType(ResourceTextCombiner);
    // Null means either no such category or a manager of another class; the callers below treat
    // both alike.
    return page ? dynamic_cast<QGMTMBaseManager *>(page->manager()) : nullptr;
}

void QGMTMTemplateWidget::addTextCombinerItem(const QString &name)
{
    auto *page = qobject_cast<QGMTMCommonDataPreviewWidget *>(findPageByType(ResourceTextCombiner));
    if (!page)
        return;
    page->addNewMediaConfig(name);
}

QString QGMTMTemplateWidget::getTextCombinerCustomFolder()
{
    QGMTMBaseManager *manager = textCombinerManager();
    // An empty string tells the caller that there is no text-combiner category.
    return manager ? manager->customFolder() : QString();
}

QString QGMTMTemplateWidget::createTextCombinerConfig(const QString &name)
{
    QGMTMBaseManager *manager = textCombinerManager();
    return manager ? manager->saveCustomItem(name) : QString();
}

bool QGMTMTemplateWidget::saveTextCombinerConfig(const QString &name, QGMTMIObjectData *data)
{
    // Storing item data needs the specialised manager, so a plain base manager also ends in false.
    auto *manager = dynamic_cast<QGMTMTextCombinerManager *>(textCombinerManager());
    return manager ? manager->storeItemData(name, data) : false;
}

QGMTMCommonDataPreviewWidget *QGMTMTemplateWidget::backgroundPreviewWidget() const
{
    // Each panel notes the background page it built itself. An outer widget has none when the
    // category sits in a group, and so it asks its nested panels in page order.
    if (m_backgroundPage)
        return m_backgroundPage;
    for (QWidget *page : pages())
        if (auto *group = qobject_cast<QGMTMTemplateWidget *>(page))
            if (QGMTMCommonDataPreviewWidget *found = group->backgroundPreviewWidget())
                return found;
    return nullptr;
}

void QGMTMTemplateWidget::splitScreenCurrentIndex(QGMTMIResources *resource)
{
    QGMTMCommonDataPreviewWidget *backgroundPage = backgroundPreviewWidget();
    // Without a background page neither signal below is sent, even for a valid resource.
    if (!resource || !backgroundPage)
        return;
    auto *backgrounds = dynamic_cast<QGMTMBackgroundManager *>(backgroundPage->manager());
    QGMTMDataNode *customNode = backgrounds ? backgrounds->customColorNode() : nullptr;
    auto *custom = customNode ? dynamic_cast<QGMTMBackgroundInfo *>(customNode->resourceInfo()) : nullptr;
    // Only a layout carries a background setting.
    const auto *layout = dynamic_cast<const QGMTMSplitScreenInfo *>(resource);
    // The shared custom entry is overwritten in place, and only while the background manager lists
    // its built-in items. createPreviewWidget switches that listing off for the library's own
    // background page.
    if (layout && custom && backgrounds->showBuiltInItems()) {
        // Example: a layout with colour index 2 and a missing picture file leaves index -1 in the
        // entry, while its path and colour are still copied.
        const QGMTMSplitScreenBackground setting = layout->background();
        custom->imagePath = setting.imagePath;
        // A picture that is gone leaves the entry on its plain colour.
        custom->colourIndex = QFileInfo::exists(setting.imagePath) ? setting.colourIndex : -1;
        custom->colour = setting.colour;
    }
    // Sent after the entry was updated, so receivers that read it see the new layout's background.
    // It goes out for resources that are not layouts too.
    emit emitCurrentIndex(resource);

    // Read after the first signal, so a selection changed by one of its receivers is taken into
    // account.
    QGMTMDataNode *currentNode = backgroundPage->currentDataNode();
    QGMTMIResources *current = currentNode ? currentNode->resourceInfo() : nullptr;
    if (!current)
        current = custom;
    // The list has exactly one element, which is null when the page has no current item and there
    // is no custom entry.
    emit emitCurrentIndexAndResourcesList(resource, QGMTMResourceList{current});
}

QGMTMIResources *QGMTMTemplateWidget::getTextDefaultResources()
{
    for (QWidget *entry : m_pages) {
        auto *page = qobject_cast<QGMTMBaseDataPreviewWidget *>(entry);
        if (page && page->viewData() && page->manager()) {
            auto *manager = dynamic_cast<QGMTMBaseManager *>(page->manager());
            QGMTMBaseResources *item = manager ? manager->defaultTextItem() : nullptr;
            // A manager may offer a default item of another type; the search then goes on to the
            // next page.
            if (item && item->resourceType() == ResourceCommonText)
                return item;
        } else if (auto *nested = qobject_cast<QGMTMTemplateWidget *>(entry)) {
            if (QGMTMIResources *found = nested->getTextDefaultResources())
                return found;
        }
    }
    return nullptr;
}

QGMTMBasePanelWidget *QGMTMTemplateWidget::createPanelWidget(QGMTMBaseNode *)
{
    // The nested panel is of this same class, so groups can hold groups and the recursive lookups
    // work at each depth.
    auto *panel = new QGMTMTemplateWidget(this);
    auto *strip = new QGMPanelTag;
    strip->resize(strip->width(), 38);
    panel->setPanelTag(strip, false);
    panel->setBackgroundColor(QColor(24, 24, 24));
    strip->setBackgroundColor(QColor(40, 40, 40));
    // The two signals this class adds are handed up one level at a time, so a media page inside a
    // group still reaches the outermost widget.
    connect(panel, &QGMTMTemplateWidget::emitLoadingMediaFile, this, &QGMTMTemplateWidget::emitLoadingMediaFile);
    connect(panel, &QGMTMTemplateWidget::emitMediaRecorder, this, &QGMTMTemplateWidget::emitMediaRecorder);
    return panel;
}

QWidget *QGMTMTemplateWidget::createMediaPage(QGMTMBaseNode *child)
{
    auto *page = new QGMTMMediaPreviewWidget(this);
    // Noted in the panel that builds the page. Unlike backgroundPreviewWidget, mediaPreviewWidget
    // does not search nested panels.
    m_mediaPage = page;
    connect(page, &QGMTMMediaPreviewWidget::emitLoadingMediaFile, this, &QGMTMTemplateWidget::emitLoadingMediaFile);
    connect(page, &QGMTMMediaPreviewWidget::emitMediaRecorder, this, &QGMTMTemplateWidget::emitMediaRecorder);
    // The control and the menu manager are in place before setViewData, so the page has both when
    // its data arrives.
    auto *control = new QGMMediaControl;
    control->setMode(1);
    page->setMediaControl(control, false);
    page->setMenuManager(new QGMTMMediaMenuManager, false);
    page->setViewData(child);
    forwardSignals(static_cast<QGMTMBaseDataPreviewWidget *>(page));
    connect(page, &QGMTMBaseDataPreviewWidget::emitSilenceSplitToTimeline, this,
            &QGMTMBasePanelWidget::emitSilenceSplitToTimeline);
    return page;
}

QWidget *QGMTMTemplateWidget::createPreviewWidget(QGMTMBaseNode *child)
{
    QGMTMIManager *manager = child ? child->manager() : nullptr;
    auto *base = dynamic_cast<QGMTMBaseManager *>(manager);
    // The type code is 0 both for a missing manager and for one of another class. Such a child is
    // logged and still gets the common page; code 1 selects the media page.
    const int typeCode = base ? base->type() : 0;
    QGMTMBaseDataPreviewWidget *page = nullptr;
    if (manager && typeCode == 1) {
        page = static_cast<QGMTMBaseDataPreviewWidget *>(createMediaPage(child));
    } else {
        if (typeCode == 0)
            qDebug() << "------GMTMCommon-------";
        auto *common = new QGMTMCommonDataPreviewWidget(this);
        if (manager && manager->resourceType() == ResourceBackground) {
            m_backgroundPage = common;
            // Must come before setViewData below, so that the page is filled with the built-in
            // items already switched off.
            if (auto *background = dynamic_cast<QGMTMBackgroundManager *>(manager))
                background->setShowBuiltInItems(false);
        }
        // Connected before the data is set, so a signal sent during loading is forwarded as well.
        forwardSignals(static_cast<QGMTMBaseDataPreviewWidget *>(common));
        common->setViewData(child);
        page = common;
    }
    // Both page kinds share this step, which is why the page pointer is kept as their common base
    // class.
    auto *tool = new QGMPreviewTool(page);
    tool->setMode(1);
    tool->resize(tool->width(), 40);
    page->setPreviewTool(tool, false);
    return page;
}

void QGMTMTemplateWidget::addPreviewWidget(QWidget *widget)
{
    auto *page = qobject_cast<QGMTMBaseDataPreviewWidget *>(widget);
    // Nested panels end here; createPanelWidget has already coloured them.
    if (!page)
        return;
    page->setBackgroundColor(QColor(24, 24, 24));
    const int typeBit = typeBitOf(page);
    styleListWidget(page, typeBit);
    styleTableWidget(page, typeBit);
    if (page->listWidget())
        page->listWidget()->setBackgroundColor(QColor(36, 36, 36));
    if (page->tableWidget())
        page->tableWidget()->setBackgroundColor(QColor(36, 36, 36));
    if (page->title())
        page->title()->setBackgroundColor(QColor(40, 40, 40));
    if (auto *tool = qobject_cast<QGMWidget *>(page->previewTool()))
        tool->setBackgroundColor(QColor(49, 49, 49));
    if (QGMTMMenuManager *menus = page->menuManager()) {
        initMenuStyle(menus->updateSortMenu());
        initMenuStyle(menus->updateItemMenu());
    }
}

void QGMTMTemplateWidget::styleListWidget(QGMTMBaseDataPreviewWidget *page, int typeBit)
{
    QGMTMBaseListWidget *list = page->listWidget();
    if (!list)
        return;
    const QColor handle(36, 36, 36);
    if (list->verticalBar())
        initColorScrollBarStyle(list->verticalBar(), handle);
    if (list->horizontalBar())
        initColorScrollBarStyle(list->horizontalBar(), handle);
    // Play and pause buttons are set up for sound effects alone; other categories keep the list's
    // defaults.
    if (typeBit == ResourceSoundEffect) {
        list->setPlayButtonShown(true, false);
        list->setPauseButtonShown(true, false);
    }
    if (hasAddToTimeline(typeBit))
        list->setAddToTimelineButton(true, true);
    // The font starts from the view's own, so weight and style are kept and just family and pixel
    // size change. Both objects are needed for that.
    if (list->delegate() && list->view()) {
        QFont font = list->view()->font();
        font.setFamily(QStringLiteral("Tahoma"));
        font.setPixelSize(12);
        list->delegate()->setFont(font);
    }
    // A sort model of another class casts to null and keeps its own look.
    if (auto *sort = qobject_cast<QGMBaseSortModel *>(list->sortModel())) {
        QFont font = sort->drawAttribute().font();
        font.setFamily(QStringLiteral("Tahoma"));
        font.setPixelSize(13);
        sort->drawAttribute().setFont(font);
        // Both row colours are the same grey here, while the table uses two different greys.
        sort->drawAttribute().setRowBackgroundColors(QColor(36, 36, 36), QColor(36, 36, 36));
        sort->drawAttribute().setHoverColors(QColor(36, 36, 36), QColor(136, 136, 136));
        sort->drawAttribute().setRowTextColors(QColor(136, 136, 136), QColor(136, 136, 136));
    }
    // Comes last so that the nodes are refreshed with the fonts, colours and buttons set above.
    list->refreshAllNodes();
}

void QGMTMTemplateWidget::styleTableWidget(QGMTMBaseDataPreviewWidget *page, int typeBit)
{
    QGMTMBaseTableWidget *table = page->tableWidget();
    if (!table)
        return;
    const QColor handle(36, 36, 36);
    if (table->verticalBar())
        initColorScrollBarStyle(table->verticalBar(), handle);
    if (table->horizontalBar())
        initColorScrollBarStyle(table->horizontalBar(), handle);
    // The vertical header's default section size is the row height, here 45 pixels.
    if (table->view())
        table->view()->verticalHeader()->setDefaultSectionSize(45);
    if (auto *sort = qobject_cast<QGMBaseSortModel *>(table->sortModel())) {
        QFont font = sort->drawAttribute().font();
        font.setFamily(QStringLiteral("Tahoma"));
        font.setPixelSize(12);
        sort->drawAttribute().setFont(font);
        sort->drawAttribute().setRowBackgroundColors(QColor(40, 40, 40), QColor(32, 32, 32));
        sort->drawAttribute().setHoverColors(QColor(136, 136, 136), QColor(64, 64, 64));
        sort->drawAttribute().setRowTextColors(QColor(136, 136, 136), QColor(136, 136, 136));
    }
    if (QGMTMTableDelegate *delegate = table->delegate()) {
        delegate->setHighlightColor(QColor(102, 102, 102));
        delegate->setHighlightedTextColor(QColor(136, 136, 136));
    }
    // Four empty labels give four columns without header text. The count has to match the widths
    // below and the loop bound of 4.
    table->setHeaderLabels(QStringList() << QString() << QString() << QString() << QString());
    // In pixels, 380 together. QGMTMTableModel puts the name in column 1, which gets 150, and the
    // duration in column 2, which gets 120.
    const int widths[] = {70, 150, 120, 40};
    for (int column = 0; column < 4; ++column)
        table->setColumnWidth(column, widths[column]);
    if (hasAddToTimeline(typeBit))
        table->setAddToTimelineButton(true, true);
    table->refreshAllNodes();
}
