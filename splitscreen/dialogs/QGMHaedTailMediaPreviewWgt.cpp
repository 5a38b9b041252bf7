/*
 * Finds the library category of opening and closing animations and shows its items in a column of
 * its own. animationNode searches the library tree for the node whose manager is the library's
 * headTailManager; showAnimations takes that node, styles the view and decides whether the column
 * is visible. The column starts hidden and stays so until it gets a node with rows.
 */
#include "QGMHaedTailMediaPreviewWgt.h"

#include "editor/common/EditorSkins.h"
#include "library/data/QGMTMTemplateManager.h"
#include "library/data/QGMTMTextManagers.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMPreviewTool.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBasePreviewTool.h"
#include "library/views/QGMTMBaseTableWidget.h"

#include <QHeaderView>
#include <QLabel>

namespace {
// Searches depth first, the node itself before its children, and returns the first match; null
// when the tree has none or the root is null.
QGMTMBaseNode *findNode(QTreeNode *node, QGMTMIManager *manager)
{
    if (!node)
        return nullptr;
    auto *category = dynamic_cast<QGMTMBaseNode *>(node);
    if (category && category->manager() == manager)
        return category;
    for (QTreeNode *child : node->children())
        if (QGMTMBaseNode *found = findNode(child, manager))
            return found;
    return nullptr;
}
} // namespace

QGMHaedTailMediaPreviewWgt::QGMHaedTailMediaPreviewWgt(QWidget *parent)
    : QGMTMCommonDataPreviewWidget(parent)
{
    auto *tool = new QGMPreviewTool(this);
    tool->setMode(1);
    // Its type button and search box alone need more than 90 px: it spans the column as on the library's pages,
    // with a search box narrow enough for the 300 px column.
    tool->setSearchWidth(90);
    tool->resize(tool->width(), 40);
    setPreviewTool(tool, false);
    hide();
}

QGMTMBaseNode *QGMHaedTailMediaPreviewWgt::animationNode(QGMTMTemplateManager *library)
{
    // Without the manager check, a null manager would match the first category that has none.
    if (!library || !library->headTailManager())
        return nullptr;
    return findNode(library->rootNode(), library->headTailManager());
}

void QGMHaedTailMediaPreviewWgt::showAnimations(QGMTMBaseNode *node)
{
    if (!node) {
        hide();
        return;
    }
    setViewData(node);
    title()->setTitle(tr("Animation"));
    title()->resize(title()->width(), 38);
    if (QLabel *label = title()->label()) {
        initLabelStyle(label, 13);
        QFont font = label->font();
        font.setBold(false);
        label->setFont(font);
    }
    setHiddenTitle(false);
    if (QGMTMBaseTableWidget *table = tableWidget()) {
        table->setColumnWidth(1, 150);
        table->setColumnWidth(2, 60);
        if (table->view()) {
            table->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // One animation is dragged at a time.
            table->view()->setSelectionMode(QAbstractItemView::SingleSelection);
        }
    }
    // The library's dark page look.
    setBackgroundColor(QColor(24, 24, 24));
    if (listWidget())
        listWidget()->setBackgroundColor(QColor(36, 36, 36));
    if (tableWidget())
        tableWidget()->setBackgroundColor(QColor(36, 36, 36));
    // Rows are read only after setViewData has been given the node. The table stays hidden either
    // way, as the items are shown in the list.
    const bool any = !rows().isEmpty();
    if (listWidget())
        listWidget()->setVisible(any);
    if (tableWidget())
        tableWidget()->setVisible(false);
    setVisible(any);
}
