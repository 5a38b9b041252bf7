/*
 * Adapts the general media bin to the split-screen editor with a single import button, single
 * selection, a shorter item menu and a restyled tool row. The preview widget's constructor
 * installs the control, the tool and the menu manager. setMediaLibrary does the larger part: it
 * replaces the base's views once, binds the library object, then applies drag format, sorting,
 * list style and filter before deciding what is visible. Failed imports and missing files are
 * reported through the same modal dialog.
 */
#include "splitscreen/QGMSSMediaPreviewWidget.h"

#include "editor/common/EditorSkins.h"
#include "library/data/QGMTMBaseManager.h"
#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMMediaManager.h"
#include "library/views/QGMFailurePromptedDlg.h"
#include "library/views/QGMMediaInfoDlg.h"
#include "library/views/QGMTMBaseListWidget.h"
#include "library/views/QGMTMBaseTableWidget.h"
#include "library/views/QGMTMMediaTableWidget.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMMenu.h"

#include <QHeaderView>
#include <QTableView>

QGMSSMediaControl::QGMSSMediaControl(QWidget *parent)
    : QGMTMBaseMediaControl(parent)
{
    m_button = new QGMBaseButton(this);
    m_button->setStateImageFile(appFilePath(QStringLiteral("/image/library/btn_midea.png")), 0);
    m_button->setIconImageFile(appFilePath(QStringLiteral("/image/library/btn_add.png")));
    m_button->setIconMultiState(true);
    initTahomaFont(m_button, 28);
    connect(m_button, &QPushButton::clicked, this, &QGMTMBaseMediaControl::emitLoadFile);
    setFixedHeight(50);
    m_button->setGeometry(rect());
}

QRect QGMSSMediaControl::importButtonRect(QWidget *widget) const
{
    const QRect r = m_button->geometry();
    // mapTo needs the given widget to be an ancestor of this control. With null the rectangle
    // stays in the control's own coordinates.
    return widget ? QRect(mapTo(widget, r.topLeft()), r.size()) : r;
}

void QGMSSMediaControl::resizeEvent(QResizeEvent *event)
{
    QGMTMBaseMediaControl::resizeEvent(event);
    m_button->setGeometry(rect());
    // The button has no text: its plus sits in the middle at its own size, placed afresh for every size.
    m_button->setIconRect(-1, -1, -2, -2);
}

// ---------------------------------------------------------------------------------------------------------------

void QGMSSMediaListWidget::setNodeList(const QGMTMDataNodeList *nodes)
{
    // The selection mode is set after the base call, and again with each new list of nodes, so it
    // holds over whatever the base sets up there.
    QGMTMMediaListWidget::setNodeList(nodes);
    if (view())
        view()->setSelectionMode(QAbstractItemView::SingleSelection);
}

// ---------------------------------------------------------------------------------------------------------------

QGMMenu *QGMSSMediaMenuManager::updateItemMenu()
{
    // clear() deletes actions the menu itself owns, such as the separators added below, so the
    // shared member actions must belong to another object to be reused here. With the views hidden
    // the result is an empty menu, not null.
    m_menu->clear();
    if (viewsHidden())
        return m_menu;
    m_menu->addAction(m_delete);
    m_menu->addAction(m_deleteAll);
    m_menu->addAction(m_rename);
    m_menu->addSeparator();
    m_menu->addAction(m_openFile);
    m_menu->addSeparator();
    m_menu->addAction(m_details);
    return m_menu;
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

void styleToolMenu(QGMMenu *menu)
{
    // Null is let through so that callers can pass on a menu getter's or builder's result
    // unchecked.
    if (!menu)
        return;
    initMenuStyle(menu);
    menu->setCheckImageFiles(appFilePath(QStringLiteral("/image/library/btn_check.png")),
                             appFilePath(QStringLiteral("/image/library/btn_uncheck.png")));
}

} // namespace

QGMSSPreviewTool::QGMSSPreviewTool(QWidget *parent)
    : QGMTMPreviewTool(parent)
{
    typeButton()->setFixedWidth(105);
    initTahomaFont(typeButton(), 12);
    typeButton()->setTextColor(QColor(240, 240, 240));
    searchEdit()->setFixedSize(92, 22);
    initSearchEditStyle(searchEdit());
    // Same 92 px as the edit's fixed width above; change both together.
    setSearchWidth(92);
    styleToolMenu(listStyleMenu());
}

QGMMenu *QGMSSPreviewTool::buildTypeMenu(QGMTMTagList &types)
{
    // The base decides which types are listed; only the look is added here, afresh for each menu
    // it builds.
    QGMMenu *menu = QGMTMPreviewTool::buildTypeMenu(types);
    styleToolMenu(menu);
    return menu;
}

// ---------------------------------------------------------------------------------------------------------------

QGMSSMediaPreviewWidget::QGMSSMediaPreviewWidget(QWidget *parent)
    : QGMTMBaseMediaPreviewWidget(parent)
{
    setMediaControl(new QGMSSMediaControl(this), false);
    setPreviewTool(new QGMSSPreviewTool(this), false);
    setMenuManager(new QGMSSMediaMenuManager(this), false);
}

QGMSSMediaControl *QGMSSMediaPreviewWidget::ssMediaControl() const
{
    // Null when the installed control is of another class.
    return qobject_cast<QGMSSMediaControl *>(mediaControl());
}

QGMSSPreviewTool *QGMSSMediaPreviewWidget::ssPreviewTool() const
{
    return qobject_cast<QGMSSPreviewTool *>(previewTool());
}

QGMTMBaseListWidget *QGMSSMediaPreviewWidget::createListWidget()
{
    // The connections are made in the factory because those of a replaced list vanish with it, and
    // a new one starts with none.
    auto *list = new QGMSSMediaListWidget(this);
    connect(list, &QGMTMMediaListWidget::emitChangeName, this, &QGMTMBaseMediaPreviewWidget::changeName);
    connect(list, &QGMTMBaseListWidget::emitDeleteSelected, this, &QGMSSMediaPreviewWidget::deleteDataNode);
    connect(list, &QGMTMMediaListWidget::signalsListViewMouseDoubleClickEvent, this,
            &QGMTMBaseMediaPreviewWidget::viewMouseDoubleClickEvent);
    connect(list, &QGMTMBaseViewWidget::emitErrorModelIndexList, this, &QGMSSMediaPreviewWidget::ErrorModelIndexList);
    return list;
}

void QGMSSMediaPreviewWidget::setMimeType(const QString &type)
{
    // Kept as well as passed on, because setMediaLibrary may replace the views later and then
    // applies the format again.
    m_mimeType = type;
    setDragFormat(type);
}

void QGMSSMediaPreviewWidget::setMediaLibrary(QGMTMBaseManager *library)
{
    if (!library)
        return;
    // The base made its views before this class existed: both are made again, the list by this class's factory.
    setHiddenTitle(true);
    // Once the list is of this class the test fails, so later calls keep the views and just bind
    // them to the new library.
    if (!qobject_cast<QGMSSMediaListWidget *>(m_list)) {
        delete m_list;
        m_list = nullptr;
        delete m_table;
        m_table = nullptr;
        createViews();
    }

    setManager(library);
    library->addView(this);

    // Freshly made views do not have a format that was set before they existed.
    setMimeType(m_mimeType);
    if (QTableView *table = m_table ? m_table->view() : nullptr) {
        table->setColumnWidth(1, 180);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
    }

    const auto *media = qobject_cast<QGMTMMediaManager *>(library);
    // A library that is not a media manager has no sort style to offer and is sorted with style 0.
    resortViews(media ? media->sortStyle() : 0);
    ListStyleChanged(QGMTMBasePreviewTool::ListStyle(listStyle()));
    // The filter comes from the library object, so this column opens with the tag that object
    // currently holds.
    FilterTypeChanged(library->currentTag());
    if (m_tool)
        m_tool->setManager(library);

    const bool empty = library->nodes().isEmpty();
    if (m_tool)
        m_tool->setHidden(empty);
    // With items present exactly one of the two views shows, the table for list style 3 and the
    // list otherwise. An empty library hides both and the tool row too, leaving the import button.
    m_list->setHidden(empty || listStyle() == 3);
    m_table->setHidden(empty || listStyle() != 3);
    updateDrawLayout();
}

void QGMSSMediaPreviewWidget::showDetails(QGMTMDataNode *node)
{
    // A null node, or one whose resource carries no media info, opens no dialog.
    auto *info = node ? dynamic_cast<QGMTMMediaBaseInfo *>(node->resourceInfo()) : nullptr;
    if (!info)
        return;
    QGMMediaInfoDlg dialog(this);
    dialog.setMediaInfo(info);
    if (dialog.exec() == QDialog::Accepted && dialog.isNameChanged()) {
        // The new name is read from the media info, not from the dialog, and copied to the node,
        // which would otherwise keep showing the old one.
        node->setName(info->title().toUtf8());
        refreshNode(node);
    }
}

void QGMSSMediaPreviewWidget::loadingThreadFinished(QStringList failures)
{
    // The base finishes its own handling first, because the dialog below blocks in exec() until
    // the user closes it. An empty list of failures opens none.
    QGMTMBaseMediaPreviewWidget::loadingThreadFinished(failures);
    if (failures.isEmpty())
        return;
    QGMFailurePromptedDlg dialog(this);
    dialog.setFailedFiles(failures);
    dialog.exec();
}

void QGMSSMediaPreviewWidget::ErrorModelIndexList(const QGMTMDataNodePtrList &nodes)
{
    // The lambda only asks the question: it gets the missing paths and hands back the dialog's
    // result code, from which the base method learns the answer. Cancel is shown because the user
    // can refuse here.
    removeMissingAfterPrompt(nodes, [this](const QStringList &paths) {
        QGMFailurePromptedDlg dialog(this);
        dialog.setErrorText(
            tr("The selected files contain non-existent files, do you want to remove those files?"));
        dialog.setFailedFiles(paths);
        dialog.setCancelHidden(false);
        return dialog.exec();
    });
}
