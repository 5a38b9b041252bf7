/*
 * Builds what the history list shows for an item: a thumbnail cell, a text cell, a rename editor
 * and a tool tip, all read from the chunk behind a model index. The delegate's paint() lets the
 * base draw first, then sends column 0 to the thumbnail painter and column 1 to the text painter.
 * A rename runs through createEditor, setEditorData, commitAndCloseEditor and setModelData, all
 * for column 1. The table shows a sort proxy, so source indexes and view indexes have to be mapped
 * before one is used as the other.
 */
#include "recorder/history/QHistoryTableView.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/history/MediaFileHelpers.h"
#include "recorder/history/QHistorModel.h"
#include "recorder/history/QHistoryChunk.h"
#include "widgets/QBaseDetailsModel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>

// The role carries an untyped pointer, so the model must have stored it as an IBaseChunk pointer
// for the first cast to be valid. The dynamic_cast then yields null for a null pointer or another
// kind of record, so callers check the result even for a valid index.
QHistoryChunk *historyChunkOf(const QModelIndex &index)
{
    if (!index.isValid())
        return nullptr;
    auto *record = static_cast<IBaseChunk *>(index.data(ChunkPointerRole).value<void *>());
    return dynamic_cast<QHistoryChunk *>(record);
}

namespace {

// A null image means there is no picture, and the painters test for that before drawing.
QImage loadIfExists(const QString &path)
{
    return QFileInfo::exists(path) ? QImage(path) : QImage();
}

// A positive numeric duration wins; at zero or below, the text stored in the chunk is shown
// instead.
QString durationTextOf(const QHistoryChunk *chunk)
{
    if (chunk->duration() > 0)
        return durationToText(quint64(chunk->duration()));
    return QString::fromUtf8(chunk->timeText());
}

// Follows the same rule as the duration: the number when positive, otherwise the stored text.
QString sizeTextOf(const QHistoryChunk *chunk)
{
    if (chunk->fileSize() > 0)
        return byteSizeText(quint64(chunk->fileSize()));
    return QString::fromUtf8(chunk->sizeText());
}

} // namespace

// ---- QHistoryDelegateEx

QHistoryDelegateEx::QHistoryDelegateEx(QObject *parent) : QGMControlStyleDelegate(parent) {}

void QHistoryDelegateEx::setDefaultIconFile(const QString &path)
{
    m_defaultIcon = loadIfExists(path);
}

void QHistoryDelegateEx::setNewBadgeFile(const QString &path)
{
    m_newBadge = loadIfExists(path);
}

void QHistoryDelegateEx::setErrorIconFile(const QString &path)
{
    m_errorIcon = loadIfExists(path);
}

// "clip.01.mp4" gives "clip.01", a name without a dot stays whole, and ".mp4" gives an empty
// string.
QString QHistoryDelegateEx::nameWithoutExtension(const QString &fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

// The base runs first because both painters draw over its result. An index without a history chunk
// keeps just the base drawing.
void QHistoryDelegateEx::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QGMControlStyleDelegate::paint(painter, option, index);
    const QHistoryChunk *chunk = historyChunkOf(index);
    if (!chunk)
        return;
    if (index.column() == 0)
        paintThumbnail(painter, option, chunk);
    else if (index.column() == 1)
        paintText(painter, option, index, chunk);
}

void QHistoryDelegateEx::paintThumbnail(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QHistoryChunk *chunk) const
{
    const QRect cell = option.rect;
    // A 60 by 45 box, 10 pixels in and centred vertically: in a cell 65 high it starts 10 below
    // the top.
    const QRect target(cell.left() + 10, cell.top() + (cell.height() - 45) / 2, 60, 45);
    QImage picture;
    const QString thumbnail = QString::fromUtf8(chunk->thumbnailPath());
    // An empty path and a failed load both leave the picture null, so the default icon steps in
    // for either.
    if (!thumbnail.isEmpty())
        picture.load(thumbnail);
    if (picture.isNull())
        picture = m_defaultIcon;

    painter->save();
    // The black stays visible behind transparent pixels, or alone when there is not even a default
    // icon.
    painter->fillRect(target, Qt::black);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (!picture.isNull()) {
        // Picks the part of the picture that is drawn into the box. An empty result falls back to
        // the whole picture, which drawImage then stretches to the box.
        const QRect source = fitRectInSize(QRect(QPoint(0, 0), target.size()), picture.size());
        painter->drawImage(target, picture, source.isEmpty() ? picture.rect() : source);
    }
    if (chunk->isMissing() && !m_errorIcon.isNull()) {
        // Shifts the icon's rectangle so that its centre meets the thumbnail's; the icon is not
        // scaled to the box.
        const QRect mark(QPoint(0, 0), m_errorIcon.size());
        painter->drawImage(mark.translated(target.center() - mark.center()), m_errorIcon);
    }
    if (chunk->isNewFile()) {
        if (!m_newBadge.isNull())
            painter->drawImage(cell.topLeft(), m_newBadge);
        else
            painter->fillRect(cell, Qt::red);
    }
    painter->restore();
}

void QHistoryDelegateEx::paintText(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                   const QHistoryChunk *chunk) const
{
    const QRect cell = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = index.row() == hoverRow();
    // Cut to a whole number and never below 1, so a ratio of 1.5 counts as 1.
    const int ratio = painter->device() ? qMax(1, int(painter->device()->devicePixelRatioF())) : 1;

    painter->save();
    // The fill stops short of the bottom by that ratio, leaving free the lowest pixel row, where
    // drawGridLine draws.
    const QRect rowRect(cell.left(), cell.top(), cell.width(), cell.height() - ratio);
    if (selected)
        painter->fillRect(rowRect, highlightColor());
    else
        painter->fillRect(rowRect, index.data(Qt::BackgroundRole).value<QBrush>());

    // Selection outranks the missing state, which outranks the model's own foreground; hovering
    // changes the name's colour here for missing items alone.
    QColor nameColor;
    if (selected)
        nameColor = highlightedTextColor();
    else if (chunk->isMissing())
        nameColor = hovered ? QColor(33, 242, 215) : QColor(Qt::white);
    else
        nameColor = index.data(Qt::ForegroundRole).value<QBrush>().color();
    // Family and weight come from the model, but the size is fixed because the lines below sit at
    // fixed offsets.
    QFont font = index.data(Qt::FontRole).value<QFont>();
    font.setPixelSize(11);
    painter->setFont(font);
    const QFontMetrics metrics(font);

    painter->setPen(nameColor);
    const QRect nameRect(cell.left(), cell.top() + 16, cell.width() - 10, metrics.height());
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(QString::fromUtf8(chunk->fileName()), Qt::ElideRight, nameRect.width()));

    painter->setPen(selected || hovered ? nameColor : QColor(153, 153, 153));
    // A picture has no duration, so its resolution takes that place.
    const QString second = chunk->isImageFile() ? QString::fromUtf8(chunk->resolution()) : durationTextOf(chunk);
    const QRect secondRect(cell.left(), cell.top() + 40, cell.width(), metrics.height());
    painter->drawText(secondRect, Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(second, Qt::ElideRight, secondRect.width()));
    // Shares the second line's top but is aligned right, ending 10 pixels before the cell's edge
    // like the name.
    const QRect sizeRect(cell.left(), cell.top() + 40, cell.width() - 10, cell.height() / 4);
    painter->drawText(sizeRect, Qt::AlignRight | Qt::AlignVCenter, sizeTextOf(chunk));
    painter->restore();
}

void QHistoryDelegateEx::drawBottomLine(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    drawGridLine(painter, option, index);
}

// Column 0 starts 10 pixels late and the others end 10 pixels early, so across two columns the
// line has equal margins at both ends.
void QHistoryDelegateEx::drawGridLine(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const QRect r = option.rect;
    painter->save();
    painter->setPen(QColor(40, 40, 40));
    if (index.column() == 0)
        painter->drawLine(r.left() + 10, r.bottom(), r.right(), r.bottom());
    else
        painter->drawLine(r.left(), r.bottom(), r.right() - 10, r.bottom());
    painter->restore();
}

QWidget *QHistoryDelegateEx::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    if (index.column() != 1)
        return QGMControlStyleDelegate::createEditor(parent, option, index);
    auto *editor = new QLineEdit(parent);
    // The slot finds its editor through sender(), so it has to be connected to the line edit's own
    // signal.
    connect(editor, &QLineEdit::editingFinished, this, &QHistoryDelegateEx::commitAndCloseEditor);
    return editor;
}

void QHistoryDelegateEx::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (index.column() != 1 || !line) {
        QGMControlStyleDelegate::setEditorData(editor, index);
        return;
    }
    line->setText(nameWithoutExtension(index.data(Qt::DisplayRole).toString()));
}

// Writes under DisplayRole rather than the usual EditRole, so the model has to accept that role.
// The text is as typed, without the extension that setEditorData cut off.
void QHistoryDelegateEx::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (index.column() != 1 || !line) {
        QGMControlStyleDelegate::setModelData(editor, model, index);
        return;
    }
    model->setData(index, line->text(), Qt::DisplayRole);
}

void QHistoryDelegateEx::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    if (index.column() != 1) {
        QGMControlStyleDelegate::updateEditorGeometry(editor, option, index);
        return;
    }
    // Lies over the name line, which paintText draws 16 pixels below the cell's top with the same
    // right margin.
    const QRect r = option.rect;
    editor->setGeometry(r.left(), r.top() + 15, r.width() - 10, 20);
}

// The order matters: commitData makes the view call setModelData while the editor still exists,
// and closeEditor then dismisses it. Called directly, without a sender, this does nothing.
void QHistoryDelegateEx::commitAndCloseEditor()
{
    auto *editor = qobject_cast<QWidget *>(sender());
    if (!editor)
        return;
    emit commitData(editor);
    emit closeEditor(editor);
}

// ---- QTableViewEx

QTableViewEx::QTableViewEx(QWidget *parent) : QGMTableView(parent)
{
    // Without tracking, move events arrive only while a button is held, too late for hover
    // effects.
    setMouseTracking(true);
}

// After this the view's indexes belong to the proxy, which is why the pointer is kept for mapping
// in both directions.
void QTableViewEx::setSortModel(QHistorySortModel *model)
{
    m_sortModel = model;
    QGMTableView::setSortModel(model);
    setModel(model);
}

// visualRect works in viewport coordinates, so the viewport does the mapping to the screen. A row
// the proxy filters out maps to an invalid index with an empty rectangle, and the point then
// stands for no cell.
QPoint QTableViewEx::itemGlobalCenter(const QModelIndex &sourceIndex) const
{
    const QModelIndex shown = m_sortModel ? m_sortModel->mapFromSource(sourceIndex) : sourceIndex;
    return viewport()->mapToGlobal(visualRect(shown).center());
}

QString QTableViewEx::showToolTipText(const QModelIndex &index)
{
    if (!index.isValid())
        return QString();
    if (!m_sortModel)
        return QGMTableView::showToolTipText(index);
    if (index.column() != 0 && index.column() != 1)
        return QString();
    const QHistoryChunk *chunk = historyChunkOf(m_sortModel->mapToSource(index));
    if (!chunk)
        return QString();

    QString text = tr("Name: %1\n").arg(QString::fromUtf8(chunk->fileName()));
    // Adds a line only when the tag has a value, so untagged files get no blank entries.
    const auto optional = [&text](const QString &format, const QByteArray &value) {
        if (!value.isEmpty())
            text += format.arg(QString::fromUtf8(value));
    };
    optional(tr("Title: %1\n"), chunk->name());
    optional(tr("Artist: %1\n"), chunk->artist());
    optional(tr("Genre: %1\n"), chunk->genre());
    optional(tr("Album: %1\n"), chunk->album());
    text += tr("File size: %1\n").arg(sizeTextOf(chunk));
    // The two tests are independent: a video gets its resolution, and whatever is not an image
    // gets its duration.
    if (chunk->isVideoFile())
        text += tr("Resolution: %1\n").arg(QString::fromUtf8(chunk->resolution()));
    if (!chunk->isImageFile())
        text += tr("Duration: %1\n").arg(durationTextOf(chunk));
    // A positive time counts as milliseconds since the epoch and is shown in local time; otherwise
    // the chunk's own text is used.
    const QString created =
        chunk->createTime() > 0
            ? QDateTime::fromMSecsSinceEpoch(chunk->createTime()).toString(QStringLiteral("dd-MM-yyyy hh:mm"))
            : QString::fromUtf8(chunk->createTimeText());
    // Carries no line break, unlike the lines before it, so it has to stay last.
    text += tr("Create time: %1").arg(created);
    return text;
}
