/*
 * Turns one node of the library tree into pages stacked in the same place, with a tag panel that
 * chooses between them. setViewData rebuilds the pages from the node's children; the tag's
 * selection signal then reaches panelSelectedTag, which shows the page whose node matches and
 * hides the others. A nested group repeats this structure in a panel of its own: selection
 * clearing walks down through such panels, while resource signals climb back up. Tag, pages,
 * spacing and alignment come together in updateDrawLayout.
 */
#include "library/views/QGMTMBasePanelWidget.h"

#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMCommonDataPreviewWidget.h"
#include "library/views/QGMTMPanelTag.h"

QGMTMBasePanelWidget::QGMTMBasePanelWidget(QWidget *parent) : QGMTMPreviewWidget(parent)
{
    m_tag = new QGMTMPanelTag(this);
    connect(m_tag, &QGMTMBasePanelTag::emitSelectedTag, this, &QGMTMBasePanelWidget::panelSelectedTag);
}

QGMTMBasePanelWidget::~QGMTMBasePanelWidget()
{
    // A shared tag must outlive this panel, so it is detached before QWidget's destructor deletes
    // the remaining children.
    if (m_tagShared && m_tag)
        m_tag->setParent(nullptr);
    else
        delete m_tag;
    qDeleteAll(m_pages);
}

// The body lives in this source file, so only the Page types used here are instantiated. qOverload
// is needed for emitAddTimeline, whose name alone would be ambiguous.
template <class Page> void QGMTMBasePanelWidget::forwardSignals(Page *page)
{
    connect(page, &Page::emitPreviewPlayer, this, &QGMTMBasePanelWidget::emitPreviewPlayer);
    connect(page, qOverload<QGMTMIResources *>(&Page::emitAddTimeline), this,
            qOverload<QGMTMIResources *>(&QGMTMBasePanelWidget::emitAddTimeline));
    connect(page, qOverload<const QGMTMResourceList &>(&Page::emitAddTimeline), this,
            qOverload<const QGMTMResourceList &>(&QGMTMBasePanelWidget::emitAddTimeline));
    connect(page, &Page::emitCurrentIndex, this, &QGMTMBasePanelWidget::emitCurrentIndex);
    connect(page, &Page::emitCurrentIndexAndResourcesList, this, &QGMTMBasePanelWidget::emitCurrentIndexAndResourcesList);
    connect(page, &Page::emitCurrentChanged, this, &QGMTMBasePanelWidget::emitCurrentChanged);
    connect(page, &Page::emitCancelSelected, this, &QGMTMBasePanelWidget::emitCancelSelected);
}

void QGMTMBasePanelWidget::setPanelTag(QGMTMBasePanelTag *tag, bool shared)
{
    if (!tag)
        return;
    // Only an owned tag that is really being replaced is deleted; passing the current tag again
    // just updates the shared flag.
    if (m_tag && m_tag != tag && !m_tagShared)
        delete m_tag;
    m_tag = tag;
    m_tagShared = shared;
    tag->setParent(this);
    // Setting the same tag twice must not make one selection run the slot twice, hence the unique
    // connection. The tag is not filled here; it gets its node from the next setViewData.
    connect(tag, &QGMTMBasePanelTag::emitSelectedTag, this, &QGMTMBasePanelWidget::panelSelectedTag,
            Qt::UniqueConnection);
    updateDrawLayout();
}

void QGMTMBasePanelWidget::setViewData(QGMTMBaseNode *node)
{
    m_node = node;
    // The old pages go before the null check, so a null node leaves the panel empty with its tag
    // hidden.
    qDeleteAll(m_pages);
    m_pages.clear();
    if (!node) {
        if (m_tag)
            m_tag->hide();
        return;
    }
    for (QTreeNode *treeChild : node->children()) {
        auto *child = dynamic_cast<QGMTMBaseNode *>(treeChild);
        if (!child)
            continue;
        QWidget *page = nullptr;
        if (child->isFile()) {
            // A category without a tag of its own (the opening and closing titles) still has its page; no tag
            // ever shows it, so it stays hidden.
            page = createPreviewWidget(child);
            addPreviewWidget(page);
        } else {
            QGMTMBasePanelWidget *panel = createPanelWidget(child);
            // The nested panel builds its whole subtree here, before its signals are connected, so
            // nothing it emits while filling leaves through this panel.
            panel->setViewData(child);
            forwardSignals(panel);
            page = panel;
        }
        if (!page)
            continue;
        m_pages.append(page);
        page->hide();
    }
    if (m_tag) {
        // The tag is filled and selected only after m_pages is complete, because panelSelectedTag
        // can show only pages already in that list.
        m_tag->setViewData(node);
        m_tag->SetSelectedTag(0);
    }
    updateDrawLayout();
}

QGMTMBasePanelWidget *QGMTMBasePanelWidget::createPanelWidget(QGMTMBaseNode *)
{
    return new QGMTMBasePanelWidget(this);
}

QWidget *QGMTMBasePanelWidget::createPreviewWidget(QGMTMBaseNode *child)
{
    auto *page = new QGMTMCommonDataPreviewWidget(this);
    page->setViewData(child);
    // The cast makes the base class the Page type, so the signals are connected as the base
    // declares them.
    forwardSignals(static_cast<QGMTMBaseDataPreviewWidget *>(page));
    return page;
}

void QGMTMBasePanelWidget::panelSelectedTag(QGMTMBaseNode *node)
{
    if (!node)
        return;
    for (QWidget *page : m_pages) {
        QGMTMBaseNode *shown = nullptr;
        if (auto *browser = qobject_cast<QGMTMBaseDataPreviewWidget *>(page))
            shown = browser->viewData();
        else if (auto *panel = qobject_cast<QGMTMBasePanelWidget *>(page))
            shown = panel->viewData();
        // Pages are matched by node pointer, so a node that no page shows hides them all.
        page->setVisible(shown == node);
    }
}

void QGMTMBasePanelWidget::setAlignment(Qt::AlignmentFlag alignment)
{
    m_alignment = alignment;
    updateDrawLayout();
}

void QGMTMBasePanelWidget::setHiddenTag(bool hidden)
{
    m_tagHidden = hidden;
    if (m_tag)
        m_tag->setHidden(hidden);
    updateDrawLayout();
}

void QGMTMBasePanelWidget::clearSelection()
{
    for (QWidget *page : m_pages) {
        if (auto *browser = qobject_cast<QGMTMBaseDataPreviewWidget *>(page))
            browser->clearSelection();
        else if (auto *panel = qobject_cast<QGMTMBasePanelWidget *>(page))
            panel->clearSelection();
    }
}

void QGMTMBasePanelWidget::deselectResources(QGMTMIResources *resource)
{
    if (!resource)
        return;
    for (QWidget *page : m_pages) {
        if (auto *browser = qobject_cast<QGMTMBaseDataPreviewWidget *>(page)) {
            // The null check keeps a page without a manager from matching a resource that has no
            // owner.
            if (browser->manager() && browser->manager() == resource->owner())
                browser->clearCurrentIndexes();
        } else if (auto *panel = qobject_cast<QGMTMBasePanelWidget *>(page)) {
            panel->deselectResources(resource);
        }
    }
}

void QGMTMBasePanelWidget::retranslate()
{
    if (m_tag)
        m_tag->retranslate();
}

void QGMTMBasePanelWidget::updateDrawLayout()
{
    QGMTMPreviewWidget::updateDrawLayout();
    const int W = width();
    const int H = height();
    const int s = m_spacing;
    QRect pages;
    if (m_tagHidden || !m_tag) {
        pages = QRect(0, 0, W, H);
    } else {
        const int tw = m_tag->width();
        const int th = m_tag->height();
        switch (m_alignment) {
        case Qt::AlignLeft:
            m_tag->setGeometry(0, 0, tw, H);
            pages = QRect(tw + s, 0, W - tw, H);
            break;
        case Qt::AlignRight:
            m_tag->setGeometry(W - s - tw, 0, tw, H);
            pages = QRect(0, 0, W - s - tw, H);
            break;
        case Qt::AlignTop:
            m_tag->setGeometry(0, 0, W, th);
            // With a 300 by 200 panel, a tag 26 high and spacing 1, the pages start at y 27 and
            // are 173 high.
            pages = QRect(0, th + s, W, H - s - th);
            break;
        case Qt::AlignBottom:
            m_tag->setGeometry(0, H - s - th, W, th);
            pages = QRect(0, 0, W, H - th);
            break;
        default:
            // The tag panel becomes a square column: as wide as it was high, the panel's height.
            m_tag->setGeometry(0, 0, th, H);
            pages = QRect(tw + s, 0, W - tw, H - s);
            break;
        }
    }
    // Hidden pages get the same rectangle too, so choosing another tag needs no new layout.
    for (QWidget *page : m_pages)
        page->setGeometry(pages);
}
