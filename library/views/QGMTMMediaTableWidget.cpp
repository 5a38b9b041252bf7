/*
 * Shows media nodes in a table with a name and a duration column, marks those whose file is
 * missing, and lets a name be edited in place. An edit travels from the delegate's line edit to
 * the model's setData, which leaves the node alone and only emits emitChangeName; the widget
 * passes that signal on, so the renaming is up to whoever listens. Mouse events on the viewport
 * pass through the widget's event filter, which turns them into signals for double clicks and for
 * selected nodes without a file.
 */
#include "library/views/QGMTMMediaTableWidget.h"

#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMMediaListWidget.h"
#include "library/views/QGMTMMediaSortModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

QGMTMMediaTableModel::QGMTMMediaTableModel(QObject *parent) : QGMTMTableModel(parent) {}

QVariant QGMTMMediaTableModel::data(const QModelIndex &index, int role) const
{
    // The cast gives null for a record that is not a data node, and such a cell is left to the
    // base class.
    const QGMTMDataNode *node = index.isValid() ? static_cast<const QGMTMDataNode *>(
                                                      dynamic_cast<const QGMTMDataNode *>(recordAt(index.row())))
                                                : nullptr;
    if (node) {
        if (role == Qt::SizeHintRole)
            return drawAttribute().itemSize();
        // An invalid variant keeps the view from drawing a check box; Qt::Unchecked would draw an
        // empty one.
        if (role == Qt::CheckStateRole)
            return QVariant();
        if (role == Qt::DisplayRole) {
            if (index.column() == 1)
                return QString::fromUtf8(node->name());
            if (index.column() == 2)
                return node->stringKey(LibraryKeys::Duration);
        }
    }
    return QGMTMTableModel::data(index, role);
}

bool QGMTMMediaTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The request comes with DisplayRole, the role the delegate's setModelData sends, not the
    // usual EditRole. True means only that the request was passed on: the cell shows the new name
    // once the node itself has it.
    if (index.isValid() && role == Qt::DisplayRole && index.column() == 1 && nodeList()) {
        emit emitChangeName(index, value.toString());
        return true;
    }
    return QGMTMTableModel::setData(index, value, role);
}

Qt::ItemFlags QGMTMMediaTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
    // Without this flag the view would not open an editor on the name.
    if (index.column() == 1)
        f |= Qt::ItemIsEditable;
    return f;
}

QGMTMMediaTableDelegate::QGMTMMediaTableDelegate(QObject *parent) : QGMTMTableDelegate(parent) {}

void QGMTMMediaTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    // The base painting comes first so that the veil and the marks lie on top of it.
    QGMTMTableDelegate::paint(painter, option, index);
    const QGMTMDataNode *node = QGMTMNodeView::nodeOf(index);
    if (index.column() != 0 || !node)
        return;
    const QRect area = option.rect.adjusted(1, 1, -1, -1);
    painter->save();
    if (QGMTMMediaFiles::isMissing(node)) {
        // An alpha of 100 out of 255 lets the cell's own picture show through.
        painter->fillRect(area, QColor(255, 0, 0, 100));
        const QImage mark = QGMTMMediaFiles::cachedImage(QGMTMMediaFiles::conflictIconPath());
        if (!mark.isNull()) {
            // The mark takes half the width: a cell 82 pixels wide leaves an area of 80 and a mark
            // of 40. The lower bound of 1 keeps a very narrow cell from asking for a width of 0.
            const QImage scaled = mark.scaledToWidth(qMax(1, area.width() / 2), Qt::SmoothTransformation);
            painter->drawImage(area.center() - QPoint(scaled.width() / 2, scaled.height() / 2), scaled);
        }
    } else {
        // Unlike the conflict mark, this icon is drawn at its own size, whatever the size of the
        // cell.
        const QImage icon = QGMTMMediaFiles::cachedImage(QGMTMMediaFiles::kindIconPath(node->getInt(LibraryKeys::Type)));
        if (!icon.isNull())
            painter->drawImage(area.center() - QPoint(icon.width() / 2, icon.height() / 2), icon);
    }
    painter->restore();
}

QWidget *QGMTMMediaTableDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
    const QGMTMDataNode *node = QGMTMNodeView::nodeOf(index);
    // A null editor means no editing starts, so a node without resource info or with a missing
    // file cannot be renamed here.
    if (!node || !node->resourceInfo() || QGMTMMediaFiles::isMissing(node))
        return nullptr;
    if (index.column() != 1)
        return QGMTMTableDelegate::createEditor(parent, option, index);
    auto *editor = new QLineEdit(parent);
    // Qt sends editingFinished on Return and also when the field loses focus, so clicking
    // elsewhere commits the text too.
    connect(editor, &QLineEdit::editingFinished, this, &QGMTMMediaTableDelegate::commitAndCloseEditor);
    return editor;
}

void QGMTMMediaTableDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    // The field starts with what editableName makes of the shown name, while setModelData hands
    // back the typed text as it is.
    if (index.column() == 1 && line)
        line->setText(QGMTMMediaFiles::editableName(index.data(Qt::DisplayRole).toString()));
    else
        QGMTMTableDelegate::setEditorData(editor, index);
}

void QGMTMMediaTableDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                           const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (index.column() == 1 && line)
        model->setData(index, line->text(), Qt::DisplayRole);
    else
        QGMTMTableDelegate::setModelData(editor, model, index);
}

void QGMTMMediaTableDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                   const QModelIndex &index) const
{
    if (index.column() != 1) {
        QGMTMTableDelegate::updateEditorGeometry(editor, option, index);
        return;
    }
    // Centres a field 20 pixels high in the row. For a row from y 0 with height 60, the centre is
    // 29, so the field starts at 20 and leaves 20 pixels above and below.
    editor->setGeometry(option.rect.left(), option.rect.center().y() - 10 + 1, option.rect.width(), 20);
}

void QGMTMMediaTableDelegate::commitAndCloseEditor()
{
    // sender() is the line edit whose signal is being handled; a direct call of this slot finds
    // none and does nothing.
    if (auto *editor = qobject_cast<QLineEdit *>(sender())) {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QGMTMMediaTableWidget::QGMTMMediaTableWidget(QWidget *parent) : QGMTMBaseTableWidget(parent) {}

void QGMTMMediaTableWidget::createSourceModel()
{
    // A repeated call must stop here, or emitChangeName would be connected twice and each rename
    // reported twice.
    if (m_sourceModel)
        return;
    QGMTMBaseTableWidget::createSourceModel();
    // The cast is unchecked and relies on newSourceModel, so an override of that factory must
    // return a QGMTMMediaTableModel or a class derived from it.
    auto *model = static_cast<QGMTMMediaTableModel *>(m_sourceModel.data());
    model->setHeaderLabels({QString(), QString(), QString()});
    connect(model, &QGMTMMediaTableModel::emitChangeName, this, &QGMTMMediaTableWidget::emitChangeName);
}

QGMTMTableModel *QGMTMMediaTableWidget::newSourceModel() { return new QGMTMMediaTableModel(m_view); }

QGMTMSortModel *QGMTMMediaTableWidget::newSortModel() { return new QGMTMMediaSortModel(m_view); }

QGMTMTableDelegate *QGMTMMediaTableWidget::newItemDelegate() { return new QGMTMMediaTableDelegate(m_view); }

void QGMTMMediaTableWidget::setNodeList(const QGMTMDataNodeList *nodes)
{
    QGMTMBaseTableWidget::setNodeList(nodes);
    // A width is ignored for a column the header does not have yet, so these calls stay behind the
    // base call.
    m_view->setColumnWidth(1, 280);
    m_view->setColumnWidth(2, 70);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    if (m_view->horizontalHeader()) {
        m_view->horizontalHeader()->setSortIndicatorShown(false);
        m_view->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    }
    // Installing the same filter again only moves it to the front, so repeated calls of
    // setNodeList do not handle an event twice.
    m_view->viewport()->installEventFilter(this);
}

QGMTMDataNodePtrList QGMTMMediaTableWidget::missingFileNodes(QItemSelectionModel *selection) const
{
    return QGMTMMediaFiles::missingFileNodes(selection, 0);
}

// The rows passed in are not used: the whole current selection is searched, and the signal goes
// out only if a file is missing.
void QGMTMMediaTableWidget::leftMouseReleaseSelectedList(const QModelIndexList &)
{
    const QGMTMDataNodePtrList missing = missingFileNodes(m_view->selectionModel());
    if (!missing.isEmpty())
        emit emitErrorModelIndexList(missing);
}

bool QGMTMMediaTableWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The two callbacks turn a double click into this widget's signal and a finished selection
    // into the search for missing files. A true result ends the event here; otherwise the base
    // class gets it.
    if (QGMTMMediaFiles::filterViewportEvent(
            this, m_view, watched, event, [this](QMouseEvent *mouse) { emit signalsTableViewMouseDoubleClickEvent(mouse); },
            [this](const QModelIndexList &rows) { leftMouseReleaseSelectedList(rows); }))
        return true;
    return QGMTMBaseTableWidget::eventFilter(watched, event);
}
