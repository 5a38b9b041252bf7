/*
 * Shows the text style presets as an icon list and applies the clicked one to the current text
 * clip. The presets go from QTextStyleManager into a list model, and a sorting proxy stands
 * between that model and the view, so a clicked index has to be mapped back before its preset can
 * be read. The preset becomes a QTextStyleInfo, which QTextStyleController writes into the clip's
 * text record before it tells the rest of the editor to refresh. The style from before the click
 * is read first and goes with the new one into an undo command. A second route in the controller
 * writes a style to a given clip instead of the current one.
 */
#include "attributes/QAttributeTextStyle.h"

#include "attributes/QMediaDataChanger.h"
#include "attributes/QTextStyleManager.h"
#include "attributes/QTextUndoCommans.h"
#include "attributes/QUndoManager.h"
#include "editor/common/EditorSkins.h"
#include "engine/QBaseMediaSettings.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "widgets/QBaseIconListDelegate.h"
#include "widgets/QGMScrollBar.h"

#include <QLabel>
#include <QUndoStack>

// Takes the bytes in the order alpha, red, green, blue from the top, while QColor wants alpha
// last: 0x80FF0000 gives red 255 with alpha 128. The value is unsigned, so shifting by 24 leaves
// just the alpha byte.
QColor argbToColor(quint32 argb)
{
    return QColor(int((argb >> 16) & 255), int((argb >> 8) & 255), int(argb & 255), int(argb >> 24));
}

// Reverses argbToColor(). Each part is made unsigned before the shift, because an alpha of 128 or
// more shifted by 24 would not fit a signed int.
quint32 colorToArgb(const QColor &colour)
{
    return quint32(colour.alpha()) << 24 | quint32(colour.red()) << 16 | quint32(colour.green()) << 8 |
           quint32(colour.blue());
}

// The has flags travel with the values, so that changeTextStyle() can tell a part the preset sets
// from one it leaves open.
QTextStyleInfo QTextStyleInfo::fromPreset(const QTextStyleChunk &preset)
{
    QTextStyleInfo info;
    info.hasText = preset.hasText();
    info.hasShadow = preset.hasShadow();
    info.hasOutline = preset.hasOutline();
    info.textColor = preset.textColor();
    info.shadowColor = preset.shadowColor();
    info.shadowOffset = preset.shadowOffset();
    info.outlineColor = preset.outlineColor();
    info.outlineSize = preset.outlineSize();
    info.shadowAngle = preset.shadowAngle();
    info.outlineBlur = preset.outlineBlur();
    info.shadowBlur = preset.shadowBlur();
    return info;
}

// ---------------------------------------------------------------------------------------------------------------

bool QTextStyleController::currentStyle(QTextStyleInfo *info) const
{
    QMediaDataChanger *changer = dataChanger();
    QBaseMediaSettings *settings = changer ? changer->mediaSettings() : nullptr;
    QTextSettingData record;
    if (!info || !settings || !settings->textSetting(record, false))
        return false;
    info->textColor = argbToColor(record.text_color);
    info->shadowColor = argbToColor(record.shadow_color);
    info->outlineColor = argbToColor(record.outline_color);
    info->shadowOffset = record.shadow_offset;
    info->outlineSize = record.outline_size;
    return true;
}

// Changes only the parts that the preset has: one with text and outline but no shadow leaves the
// clip's shadow as it is. The record is read, changed and written back as a whole, so its other
// settings survive.
void QTextStyleController::changeTextStyle(const QTextStyleInfo &info)
{
    QMediaDataChanger *changer = dataChanger();
    QBaseMediaSettings *settings = changer ? changer->mediaSettings() : nullptr;
    QTextSettingData record;
    if (!settings || !settings->textSetting(record, false))
        return;
    if (info.hasText)
        record.text_color = colorToArgb(info.textColor);
    if (info.hasShadow) {
        record.shadow_color = colorToArgb(info.shadowColor);
        record.shadow_offset = info.shadowOffset;
        record.shadow_angle = info.shadowAngle;
        record.shadow_blur = info.shadowBlur;
    }
    if (info.hasOutline) {
        record.outline_color = colorToArgb(info.outlineColor);
        record.outline_size = info.outlineSize;
        record.outline_blur = info.outlineBlur;
        // Only the outline branch asks for a new layout; a change of colour or shadow alone does
        // not set this flag.
        record.relayout = true;
    }
    settings->setTextSetting(record, false);
    // The signals follow setTextSetting(), so that receivers which read the clip again find the
    // new style.
    emit changer->emitSettingChangedRefresh();
    emit changer->emitRefreshDataTextGeometry();
    emit changer->emitTextStyleChange();
}

// Ignores the has flags and writes the same five values that currentStyle() reads. It sends no
// signals, so the caller has to take care of the refresh.
bool QTextStyleController::applyTextStyleValues(QMediaBlockChunk *clip, const QTextStyleInfo &info)
{
    QBaseMediaSettings *settings = clip ? clip->mediaSettings() : nullptr;
    QTextSettingData record;
    if (!settings || !settings->textSetting(record, false))
        return false;
    record.text_color = colorToArgb(info.textColor);
    record.shadow_color = colorToArgb(info.shadowColor);
    record.outline_color = colorToArgb(info.outlineColor);
    record.shadow_offset = info.shadowOffset;
    record.outline_size = info.outlineSize;
    record.relayout = true;
    settings->setTextSetting(record, false);
    return true;
}

// The clip need not be the one being edited. A written clip is announced in any case, while the
// text geometry and this module's widgets are refreshed only when it is the edited one. The result
// says whether there was a data changer, not whether the clip took the values.
bool QTextStyleController::setTextStyleValues(QMediaBlockChunk *clip, const QTextStyleInfo &info)
{
    const bool applied = applyTextStyleValues(clip, info);
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return false;
    if (applied)
        emit changer->emitUiSynchrRefreshData(clip);
    if (clip && clip == changer->editBlock()) {
        emit changer->emitRefreshDataTextGeometry();
        emit changer->emitTextStyleChange();
        emit emitRefrshMediaToUi();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------

QTextStyleListModel::QTextStyleListModel(QObject *parent)
    : QGmDynamicModel(parent)
{
    setHeaderLabels({QString()});
}

QVariant QTextStyleListModel::data(const QModelIndex &index, int role) const
{
    // The index carries a pointer to IBaseChunk without its type, so it must be cast back to
    // exactly that class. The rows need to outlive the indexes that point to them.
    auto *preset = index.isValid() ? static_cast<IBaseChunk *>(index.internalPointer()) : nullptr;
    if (!preset)
        return QGmDynamicModel::data(index, role);
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? QVariant(QString::fromUtf8(preset->name())) : QVariant();
    case Qt::DecorationRole:
        // The role gives a path as a string and not an icon, so the delegate has to load the
        // image. A preset without an icon path uses textA() instead.
        return QString::fromUtf8(preset->iconPath().isEmpty() ? preset->textA() : preset->iconPath());
    case Qt::SizeHintRole:
        return m_drawAttribute.itemSize();
    default:
        return QGmDynamicModel::data(index, role);
    }
}

bool QGMTextStyleSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    auto *a = left.isValid() ? static_cast<IBaseChunk *>(left.internalPointer()) : nullptr;
    auto *b = right.isValid() ? static_cast<IBaseChunk *>(right.internalPointer()) : nullptr;
    // Returning false in both directions makes a row without data equal to the others, which keeps
    // the order consistent.
    if (!a || !b)
        return false;
    // The ids are compared as numbers, since as text 10 would sort before 9. An id that is not a
    // number counts as 0.
    return a->getString(TEXT_STYLE_SORT_ID).toLongLong() < b->getString(TEXT_STYLE_SORT_ID).toLongLong();
}

// ---------------------------------------------------------------------------------------------------------------

QAttributeTextStyle::QAttributeTextStyle(QWidget *parent)
    : QAttributeModuleWgt(parent)
{
    titleLabel()->hide();
    const QColor dark(49, 49, 49);
    const QColor grey(136, 136, 136);

    m_view = new QTextStyleListView(this);
    m_view->setStyleSheet(QStringLiteral("QListView{background:%1;}").arg(dark.name()));
    m_view->setMouseTracking(true);

    m_sortModel = new QGMTextStyleSortModel(m_view);
    m_sortModel->setDynamicSortFilter(true);
    m_sortModel->setFilterKeyColumn(-1);
    m_sortModel->setSourceModel(&m_model);
    m_view->setModel(m_sortModel);
    m_view->setSortModel(m_sortModel);
    m_view->setDetailsModel(&m_model);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);

    m_model.setRows(QTextStyleManager::instance()->styleList());
    // Without this call the proxy keeps the order of the source rows, even with dynamic sorting
    // switched on; the call chooses the column and so brings lessThan() into play.
    m_sortModel->sort(0, Qt::AscendingOrder);

    m_sortModel->drawAttribute().setRowBackgroundColors(dark, dark);
    m_sortModel->drawAttribute().setHoverColors(dark, grey);
    m_sortModel->drawAttribute().setRowTextColors(grey, grey);
    m_model.drawAttribute().setItemSize(102, 88);

    m_view->setViewMode(QListView::IconMode);
    m_view->setMovement(QListView::Static);
    // Batched layout handles this many items at a time, so a list of up to 9900 presets is laid
    // out in one pass.
    m_view->setBatchSize(9900);
    m_view->setSpacing(20);
    m_view->setLayoutMode(QListView::Batched);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto *bar = new QGMScrollBar(m_view);
    initScrollBarStyle(bar);
    m_view->setVerticalScrollBar(bar);

    m_delegate = new QGMListControlStyleDelegate(m_view);
    m_delegate->setTextAlignment(68);
    m_delegate->setSelectedFrameWidth(2);
    m_delegate->setFrameMargins(0, 0, 0, 20);
    m_delegate->setSelectedColor(QColor(45, 203, 255));
    m_delegate->setHoverFrameWidth(0);
    m_delegate->setSelectedBackground(dark);
    m_delegate->setSelectedTextColor(QColor(45, 203, 255));
    // The name takes the bottom 20 pixels of an item 88 high, hence a top margin of 68. The image
    // margins leave 98 by 64 above it, from 102 - 2 - 2 and 88 - 2 - 22. A new item size has to be
    // carried over to these margins by hand.
    m_delegate->setTextMargins(0, 88 - 20, 0, 0);
    m_delegate->setImageMargins(2, 2, 2, 22);
    m_view->setItemDelegate(m_delegate);
    m_view->setStyleDelegate(m_delegate);

    // A single click applies a preset.
    connect(m_view, &QAbstractItemView::clicked, this, &QAttributeTextStyle::onDoubleClicked);
}

// Members are destroyed before QWidget deletes its children, so the view and the proxy would
// outlive m_model, which they read from. The view is detached first and the proxy deleted next,
// while the source model still exists.
QAttributeTextStyle::~QAttributeTextStyle()
{
    m_view->setModel(nullptr);
    delete m_sortModel;
    m_sortModel = nullptr;
}

QBaseMediaInfoController *QAttributeTextStyle::createController()
{
    return new QTextStyleController;
}

QTextStyleController *QAttributeTextStyle::styleController()
{
    return qobject_cast<QTextStyleController *>(controller());
}

void QAttributeTextStyle::updateDrawLayout()
{
    QAttributeModuleWgt::updateDrawLayout();
    // The title is hidden in this module, so the list can fill the whole area from the top edge.
    m_view->setGeometry(0, 0, width(), height());
}

// Applies the clicked preset and records the change when there is an undo stack to take it.
void QAttributeTextStyle::onDoubleClicked(const QModelIndex &index)
{
    QTextStyleController *c = styleController();
    // The clicked index belongs to the proxy, and its internal pointer is not a preset. Only the
    // mapped source index carries the chunk, and the dynamic cast then rejects chunks of other
    // kinds.
    const QModelIndex source = m_sortModel->mapToSource(index);
    auto *preset = source.isValid() ? dynamic_cast<QTextStyleChunk *>(static_cast<IBaseChunk *>(source.internalPointer()))
                                    : nullptr;
    if (!c || !preset)
        return;
    QTextStyleInfo before;
    // The old style must be read before changeTextStyle() overwrites it. If reading fails there is
    // nothing to go back to, and no command is made.
    const bool read = c->currentStyle(&before);
    const QTextStyleInfo after = QTextStyleInfo::fromPreset(*preset);
    c->changeTextStyle(after);
    UndoContext *context = undoContext();
    if (!read || !context->undoManager || !context->undoManager->undoStack())
        return;
    auto *command = new QTextStyleUndoCommans(this, before, after);
    command->setText(QStringLiteral("Undo Commans:TextStyle Change"));
    // The stack takes ownership of the command and calls its redo() at once, when the new style is
    // already in place.
    context->undoManager->undoStack()->push(command);
}
