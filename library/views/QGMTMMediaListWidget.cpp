/*
 * Draws the media bin's thumbnail list and turns editing and mouse input into requests for other
 * code to act on. A left release is queued until the view has updated its selection, then files
 * gone from the disk are collected and reported together. For an in-place rename the delegate
 * opens a line edit, writes its text back with Qt::DisplayRole, and the model answers with a
 * signal instead of changing the node. That works only because delegate and model agree on the
 * role. The file test and the viewport filter are free functions that keep no state of their own.
 */
#include "library/views/QGMTMMediaListWidget.h"

#include "library/data/QGMTMMediaInfo.h"
#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMMediaSortModel.h"
#include "library/views/QGMTMThumbnailFile.h"
#include "widgets/QGMHelpers.h"

#include <QCache>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QAbstractItemView>
#include <QPointer>

namespace QGMTMMediaFiles {

QImage cachedImage(const QString &path) { return thumbnailImage(path); }

// A null node, or one whose resource is no media descriptor, counts as present. The disk is asked
// on every call, painting included, so a file that comes back loses its mark at the next repaint.
bool isMissing(const QGMTMDataNode *node)
{
    const auto *media = node ? dynamic_cast<const QGMTMMediaBaseInfo *>(node->resourceInfo()) : nullptr;
    return media && !QFile::exists(media->filePath);
}

// A row counts only when it is selected across its columns, as selectedRows() defines it; the
// column just picks which index stands for the row. A null selection model gives an empty list.
QGMTMDataNodePtrList missingFileNodes(QItemSelectionModel *selection, int column)
{
    QGMTMDataNodePtrList nodes;
    if (!selection)
        return nodes;
    for (const QModelIndex &index : selection->selectedRows(column))
        if (QGMTMDataNode *node = QGMTMNodeView::nodeOf(index))
            if (isMissing(node))
                nodes.append(node);
    return nodes;
}

QString editableName(const QString &text)
{
    // "trip.final.mp4" becomes "trip.final" and "trip" stays whole, while ".mp4" has its dot at 0
    // and gives an empty name.
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? text : text.left(dot);
}

QString kindIconPath(int type)
{
    switch (type) {
    case 0x101:
        return appFilePath(QStringLiteral("/image/library/icn_audio.png"));
    case 0x102:
        return appFilePath(QStringLiteral("/image/library/icn_picture.png"));
    case 0x104:
        return appFilePath(QStringLiteral("/image/library/icn_video.png"));
    default:
        return QString();
    }
}

QString conflictIconPath()
{
    return appFilePath(QStringLiteral("/image/library/conflicting.png"));
}

bool filterViewportEvent(QObject *receiver, QAbstractItemView *view, QObject *watched, QEvent *event,
                         const std::function<void(QMouseEvent *)> &onEmptyDoubleClick,
                         const std::function<void(const QModelIndexList &)> &onSelectionReleased)
{
    if (!view || watched != view->viewport())
        return false;
    // Only mouse events are read as such.
    if (event->type() != QEvent::MouseButtonDblClick && event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    // A double click on an item is not eaten here, so the view still receives it.
    if (event->type() == QEvent::MouseButtonDblClick && !view->indexAt(mouse->pos()).isValid()) {
        onEmptyDoubleClick(mouse);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        // An event filter runs before the view handles the release, so reading the selection now
        // would give the old one. The call is therefore queued. By then the view may be gone,
        // which the QPointer detects; a destroyed receiver cancels the call by itself.
        const QPointer<QAbstractItemView> guarded(view);
        QMetaObject::invokeMethod(
            receiver,
            [guarded, onSelectionReleased] {
                if (guarded && guarded->selectionModel() && !guarded->selectionModel()->selectedRows(0).isEmpty())
                    onSelectionReleased(guarded->selectionModel()->selectedRows(0));
            },
            Qt::QueuedConnection);
    }
    return false;
}

} // namespace QGMTMMediaFiles

QGMTMMediaListModel::QGMTMMediaListModel(QObject *parent) : QGMTMTemplateModel(parent) {}

bool QGMTMMediaListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return QGMTMTemplateModel::setData(index, value, role);
    // Only Qt::DisplayRole asks for a rename, although the declared default is Qt::EditRole. A
    // valid index returns true even when nothing was emitted, so the result does not tell whether
    // a name changed.
    if (role == Qt::DisplayRole && nodeList())
        emit emitChangeName(index, value.toString());
    return true;
}

Qt::ItemFlags QGMTMMediaListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled
           | Qt::ItemIsEnabled;
}

QGMTMMediaListDelegate::QGMTMMediaListDelegate(QObject *parent) : QGMTMTemplateDelegate(parent) {}

void QGMTMMediaListDelegate::drawImage(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    // The base paints first so that the marks below land on top of the thumbnail.
    QGMTMTemplateDelegate::drawImage(painter, option, index);
    const QGMTMDataNode *node = QGMTMNodeView::nodeOf(index);
    if (!node)
        return;
    // The QRect serves as four insets, not as an area: its edge coordinates are cut off each side.
    // With left 4, top 6, right 4 and bottom 30, a 120 by 140 cell leaves 112 by 104. A rectangle
    // built from a width has right() = left + width - 1, and that becomes the inset.
    const QRect m = imageMargins();
    const QRect area = option.rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    painter->save();
    if (QGMTMMediaFiles::isMissing(node)) {
        painter->fillRect(area, QColor(0, 0, 0, 160));
        const QImage mark = QGMTMMediaFiles::cachedImage(QGMTMMediaFiles::conflictIconPath());
        if (!mark.isNull()) {
            // The mark takes half the area's width, 80 pixels in an area of 160. The lower bound
            // of 1 keeps a very narrow cell from asking for a zero width, which would yield a null
            // image.
            const QImage scaled = mark.scaledToWidth(qMax(1, area.width() / 2), Qt::SmoothTransformation);
            painter->drawImage(area.center() - QPoint(scaled.width() / 2, scaled.height() / 2), scaled);
        }
    } else {
        const QImage icon = QGMTMMediaFiles::cachedImage(QGMTMMediaFiles::kindIconPath(node->getInt(LibraryKeys::Type)));
        // The left offset depends on the icon's width: a 16 by 16 icon in an area with left 10 and
        // bottom 100 is drawn at (21, 79).
        if (!icon.isNull())
            painter->drawImage(QPoint(area.left() + icon.width() - 5, area.bottom() - 5 - icon.height()), icon);
    }
    painter->restore();
}

QImage QGMTMMediaListDelegate::itemImage(const QModelIndex &index) const
{
    // A thumbnail still named by its path (not yet loaded by the view's loader) is decoded once, not per paint.
    const QVariant v = index.isValid() ? index.data(Qt::DecorationRole) : QVariant();
    if (v.userType() == QMetaType::QString)
        return QGMTMMediaFiles::cachedImage(v.toString());
    return QGMTMTemplateDelegate::itemImage(index);
}

bool QGMTMMediaListDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                         const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // createEditor() receives no event, so the button and position are kept here for it, before
    // the base handles the event. Any event other than a right-button one clears the flag, and a
    // key event leaves the last position as it was.
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    if (mouse && mouse->button() == Qt::RightButton) {
        m_rightButton = true;
    } else {
        m_rightButton = false;
        if (mouse)
            m_lastPress = mouse->pos();
    }
    return QGMTMTemplateDelegate::editorEvent(event, model, option, index);
}

QRect QGMTMMediaListDelegate::textArea(const QStyleOptionViewItem &option) const
{
    const QRect t = textMargins();
    return option.rect.adjusted(t.left(), t.top(), -t.right(), -t.bottom());
}

QWidget *QGMTMMediaListDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    const QGMTMDataNode *node = QGMTMNodeView::nodeOf(index);
    // A null editor means that editing does not start, which is how the name of a vanished file
    // stays locked although the model flags every valid item as editable.
    if (!node || !node->resourceInfo() || QGMTMMediaFiles::isMissing(node))
        return nullptr;
    // After a right-button event the position is not checked; otherwise the last mouse position
    // must lie on the name, so a click on the thumbnail opens no editor.
    if (!m_rightButton && !textArea(option).contains(m_lastPress))
        return nullptr;
    auto *editor = new QLineEdit(parent);
    if (!m_rightButton)
        editor->setFont(font());
    // editingFinished comes on Return as well as on loss of focus, so leaving the field also
    // commits the text.
    connect(editor, &QLineEdit::editingFinished, this, &QGMTMMediaListDelegate::commitAndCloseEditor);
    return editor;
}

void QGMTMMediaListDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(QGMTMMediaFiles::editableName(index.data(Qt::DisplayRole).toString()));
}

void QGMTMMediaListDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The role must stay Qt::DisplayRole, as the model ignores others for renaming. The text was
    // filled in without its extension, so the rename request carries "trip" for "trip.mp4" unless
    // the user types more.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        model->setData(index, line->text(), Qt::DisplayRole);
}

void QGMTMMediaListDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                  const QModelIndex &) const
{
    editor->setGeometry(textArea(option));
}

void QGMTMMediaListDelegate::commitAndCloseEditor()
{
    // One slot serves every editor and finds its own through sender(), so a direct call outside a
    // signal does nothing. The commit has to come before the close, because the view reads the
    // text from the editor while it is still open.
    if (auto *editor = qobject_cast<QLineEdit *>(sender())) {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QGMTMMediaListWidget::QGMTMMediaListWidget(QWidget *parent) : QGMTMBaseListWidget(parent) {}

void QGMTMMediaListWidget::createSourceModel()
{
    // A repeated call keeps the existing model, and with it the single connection that forwards
    // rename requests. The forwarded index belongs to this source model, not to the sort proxy.
    if (m_sourceModel)
        return;
    auto *model = new QGMTMMediaListModel(m_view);
    connect(model, &QGMTMMediaListModel::emitChangeName, this, &QGMTMMediaListWidget::emitChangeName);
    m_sourceModel = model;
    connectImageLookup();
}

void QGMTMMediaListWidget::createSortModel()
{
    if (m_sortModel)
        return;
    auto *proxy = new QGMTMMediaSortModel(m_view);
    QGMViewModelDrawAttribute &draw = proxy->drawAttribute();
    draw.setRowBackgroundColors(QColor(38, 35, 41), QColor(38, 35, 41));
    draw.setHoverColors(QColor(38, 35, 41), QColor(240, 240, 240));
    draw.setRowTextColors(QColor(240, 240, 240), QColor(240, 240, 240));
    // Dynamic sorting follows the column given to sort(), so without the call below the proxy
    // would keep the source order. A filter key column of -1 matches against all columns.
    proxy->setDynamicSortFilter(true);
    proxy->setFilterKeyColumn(-1);
    proxy->sort(0, Qt::AscendingOrder);
    m_sortModel = proxy;
}

void QGMTMMediaListWidget::createItemDelegate()
{
    if (m_delegate)
        return;
    auto *delegate = new QGMTMMediaListDelegate(m_view);
    // The view's font is only the starting point; family and pixel size are replaced, and the
    // other attributes carry over.
    QFont font = m_view ? m_view->font() : QFont();
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    delegate->setFont(font);
    delegate->setTextAlignment(Qt::AlignCenter);
    delegate->setImageMode(2);
    delegate->setImageBackground(QColor(24, 18, 29));
    delegate->setSelectedBackground(QColor(38, 35, 41));
    delegate->setSelectedTextColor(QColor(255, 200, 46));
    m_delegate = delegate;
}

void QGMTMMediaListWidget::setNodeList(const QGMTMDataNodeList *nodes)
{
    // The lines after the base call use m_view unchecked, so it must exist by then. Repeated calls
    // are harmless for the filter: Qt moves an already installed filter object instead of adding
    // it twice, and each event is still handled once.
    QGMTMBaseListWidget::setNodeList(nodes);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->setMouseTracking(true);
    m_view->viewport()->installEventFilter(this);
}

QGMTMDataNodePtrList QGMTMMediaListWidget::missingFileNodes(QItemSelectionModel *selection) const
{
    return QGMTMMediaFiles::missingFileNodes(selection, 0);
}

void QGMTMMediaListWidget::leftMouseReleaseSelectedList(const QModelIndexList &)
{
    // The rows passed in are ignored and the current selection is read again. With five rows
    // selected and two files gone, one signal carries those two nodes; with none gone, nothing is
    // emitted.
    const QGMTMDataNodePtrList missing = missingFileNodes(m_view->selectionModel());
    if (!missing.isEmpty())
        emit emitErrorModelIndexList(missing);
}

bool QGMTMMediaListWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Both callbacks capture this. The queued one cannot outlive the widget, since the widget is
    // also the receiver of the queued call.
    if (QGMTMMediaFiles::filterViewportEvent(
            this, m_view, watched, event, [this](QMouseEvent *mouse) { emit signalsListViewMouseDoubleClickEvent(mouse); },
            [this](const QModelIndexList &rows) { leftMouseReleaseSelectedList(rows); }))
        return true;
    return QGMTMBaseListWidget::eventFilter(watched, event);
}
