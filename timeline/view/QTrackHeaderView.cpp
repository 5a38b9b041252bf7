/*
 * Draws the strip of track headers beside a track view and turns mouse input on it into button
 * clicks, renames, track moves and row resizes. Rows are resolved to tracks through a chunk
 * pointer the model hands out. One set of four button widgets is shared by the rows; the track
 * supplies their state, and the last mouse position tells painting which copy is hovered. A left
 * press goes to the buttons first, then to a track drag, a resize and the base class. Renames and
 * moves leave as signals, while drops and wheel turns are passed to the track view.
 */
#include "timeline/view/QTrackHeaderView.h"

#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QBaseDetailsModel.h"
#include "widgets/QGMStyleButton.h"
#include "widgets/QItemButtonList.h"

#include <QAbstractScrollArea>
#include <algorithm>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QToolTip>
#include <QWheelEvent>

// ---- header control ----

QBaseTrackHeaderControl::~QBaseTrackHeaderControl() = default;

// A null image means the control has none; the header asks for it when a track carries no image
// path of its own.
QImage QBaseTrackHeaderControl::trackImage(QTrackItemChunk *) { return QImage(); }

// The colour is passed by reference and painted as it stands after the call. The header does not
// look at the returned flag, so an override takes effect by changing the colour.
bool QBaseTrackHeaderControl::adjustRowColor(QTrackItemChunk *, QColor &) { return false; }

// Counterpart of retain(). The object may delete itself here, so a caller must drop its pointer
// after the call.
void QBaseTrackHeaderControl::release()
{
    if (--m_refs <= 0)
        delete this;
}

// ---- name editor ----

QTrackHeaderDelegate::QTrackHeaderDelegate(QTrackHeaderView *header)
    : QStyledItemDelegate(header), m_header(header)
{
}

// Returning null keeps the edit from opening, so the checks here also cover edits started by
// editTrackName() or by the base class.
QWidget *QTrackHeaderDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                            const QModelIndex &index) const
{
    if (!index.isValid() || !m_header->isNameEditable() || !m_header->isPlainTrackRow(index.row()))
        return nullptr;
    auto *editor = new QLineEdit(parent);
    QPalette pal = editor->palette();
    // The editor would otherwise inherit the white text colour the header sets in its own palette.
    pal.setColor(QPalette::Text, Qt::black);
    editor->setPalette(pal);
    connect(editor, &QLineEdit::editingFinished, this, &QTrackHeaderDelegate::commitAndCloseEditor);
    return editor;
}

// Fills the editor with the same text the header paints, including the fallback to the chunk's own
// name, and not with what the model holds for the index.
void QTrackHeaderDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!index.isValid() || !line) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    line->setText(m_header->trackName(index.row()));
}

void QTrackHeaderDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The base class first writes the text to the model. The signal then follows whatever the
    // model did with it, and changeTrackName() carries the name on from there.
    QStyledItemDelegate::setModelData(editor, model, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        emit const_cast<QTrackHeaderDelegate *>(this)->emitChangeName(index, line->text());
}

// Places the editor over the painted name, with the same side margins and two pixels taller than
// the font. With a row 60 high starting at 0 and a font height of 16, top is (60 - 16 - 2) / 2 =
// 21 and the bottom is 38, which makes 18 pixels.
void QTrackHeaderDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                const QModelIndex &) const
{
    int left = 0;
    int right = 0;
    m_header->nameMargins(left, right);
    const int h = QFontMetrics(m_header->font()).height();
    const QRect r = option.rect;
    const int top = r.top() + (r.height() - h - 2) / 2;
    editor->setGeometry(QRect(QPoint(r.left() + left, top), QPoint(r.right() - right, top + h + 1)));
}

// Runs as a slot of the editor's signal, since sender() is how it learns which editor has
// finished. Called directly it finds no editor and does nothing.
void QTrackHeaderDelegate::commitAndCloseEditor()
{
    auto *editor = qobject_cast<QLineEdit *>(sender());
    if (!editor)
        return;
    // editingFinished comes again when the closing editor loses focus.
    disconnect(editor, &QLineEdit::editingFinished, this, &QTrackHeaderDelegate::commitAndCloseEditor);
    // Commit must come before close: the view answers it by calling setModelData(), which still
    // reads the text from the editor.
    emit commitData(editor);
    emit closeEditor(editor);
}

// ---- header ----

QTrackHeaderView::QTrackHeaderView(QAbstractScrollArea *trackView, Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent), m_buttonList(new QItemButtonList(0)), m_trackView(trackView),
      m_delegate(new QTrackHeaderDelegate(this))
{
    // The header keeps these widgets as templates: placeButtons() computes their place for each
    // row, and paintButtons() draws them there through their style.
    for (auto &button : m_buttons) {
        button = new QGMStyleButton;
        button->resize(20, 10);
        m_buttonList->addWidget(button);
    }
    setSectionsMovable(false);
    setSectionsClickable(true);
    setMinimumSectionSize(m_minSectionSize);
    setMaximumSectionSize(m_maxSectionSize);
    setDefaultSectionSize(60);
    setAcceptDrops(true);
    // Without tracking, moves would arrive only while a button is held, and the hover states, tips
    // and the resize cursor depend on plain moves.
    setMouseTracking(true);
    QPalette pal = palette();
    // The palette roles carry fixed meanings here: Text is the track name, Window the reverse
    // track's row and the top line of row 0, Button a row without a track, Link the other
    // separators and the right edge, and Light the drop bar.
    pal.setColor(QPalette::Text, QColor(255, 255, 255));
    pal.setColor(QPalette::Window, QColor(42, 49, 55));
    pal.setColor(QPalette::Button, QColor(54, 67, 71));
    pal.setColor(QPalette::Link, QColor(31, 35, 42));
    pal.setColor(QPalette::Light, QColor(255, 255, 255));
    setPalette(pal);
    setItemDelegate(m_delegate);
    connect(m_delegate, &QTrackHeaderDelegate::emitChangeName, this, &QTrackHeaderView::changeTrackName);
}

QTrackHeaderView::~QTrackHeaderView()
{
    // The view must let go of the delegate before it is deleted, or it would hold a dangling
    // pointer while the rest is torn down.
    setItemDelegate(nullptr);
    delete m_delegate;
    for (QGMStyleButton *button : m_buttons)
        delete button;
    delete m_buttonList;
    if (m_headerControl)
        m_headerControl->release();
}

// The header keeps ownership of the button. An index outside 0 to 3 gives null.
QGMStyleButton *QTrackHeaderView::headerButton(int i) const { return i >= 0 && i < 4 ? m_buttons[i] : nullptr; }

void QTrackHeaderView::setButtonsVertical(bool on)
{
    m_buttonsVertical = on;
    viewport()->update();
}

void QTrackHeaderView::setButtonMargin(int margin) { m_buttonMargin = margin; }

void QTrackHeaderView::setButtonSpacing(int spacing) { m_buttonSpacing = spacing; }

void QTrackHeaderView::setNameMargins(int left, int right)
{
    m_nameLeft = left;
    m_nameRight = right;
}

void QTrackHeaderView::nameMargins(int &left, int &right) const
{
    left = m_nameLeft;
    right = m_nameRight;
}

void QTrackHeaderView::setNumberStyle(int pixelSize, int x, int y, const QColor &color)
{
    m_numberPixelSize = pixelSize;
    m_numberX = x;
    m_numberY = y;
    m_numberColor = color;
}

void QTrackHeaderView::setReverseOrder(bool on)
{
    m_reverseOrder = on;
    // The spacer row of reverse order is 0 high.
    if (on)
        setMinimumSectionSize(0);
}

// These limits clamp the row height during a resize drag in reverse order.
void QTrackHeaderView::setSectionSizeRange(int min, int max)
{
    m_minSectionSize = min;
    m_maxSectionSize = max;
}

void QTrackHeaderView::setRowColors(const QColor &even, const QColor &odd)
{
    m_evenRowColor = even;
    m_oddRowColor = odd;
    viewport()->update();
}

void QTrackHeaderView::rowColors(QColor &even, QColor &odd) const
{
    even = m_evenRowColor;
    odd = m_oddRowColor;
}

void QTrackHeaderView::setShowNumber(bool on)
{
    m_showNumber = on;
    viewport()->update();
}

void QTrackHeaderView::setShowButtons(bool on)
{
    m_showButtons = on;
    viewport()->update();
}

void QTrackHeaderView::setHeaderControl(QBaseTrackHeaderControl *control)
{
    // Setting the same control again must stop here: releasing it first could drop its last
    // reference and delete it before retain() is reached.
    if (control == m_headerControl)
        return;
    if (m_headerControl)
        m_headerControl->release();
    m_headerControl = control;
    if (control)
        control->retain();
    viewport()->update();
}

void QTrackHeaderView::editTrackName(int row)
{
    if (model())
        edit(model()->index(row, 0));
}

// Rows out of range are ignored, so callers can pass -1 for "no row", as the drag code does with
// its previous target.
void QTrackHeaderView::updateRow(int row)
{
    if (row >= 0 && row < count())
        viewport()->update(sectionRect(row));
}

// Null when the scroll area is not a QTrackView; the forwarding handlers below test for that.
QTrackView *QTrackHeaderView::trackView() const { return qobject_cast<QTrackView *>(m_trackView); }

QTrackItemChunk *QTrackHeaderView::trackAt(int row) const
{
    if (!model() || row < 0)
        return nullptr;
    const QModelIndex index = model()->index(row, 0);
    if (!index.isValid())
        return nullptr;
    // The model must have stored the address as an IBaseChunk pointer, because a void pointer can
    // only be cast back to the type it came from. The dynamic cast then gives null for a chunk
    // that is not a track, and for a null pointer.
    auto *record = static_cast<IBaseChunk *>(index.data(ChunkPointerRole).value<void *>());
    return dynamic_cast<QTrackItemChunk *>(record);
}

// The gate for names, numbers, images, buttons, editing and the start of the movable range. True
// also guarantees that trackAt() is not null for the row, which the callers rely on.
bool QTrackHeaderView::isPlainTrackRow(int row) const
{
    QTrackItemChunk *track = trackAt(row);
    return track && !track->isReverseTrack() && !track->isEmptyTrack();
}

QString QTrackHeaderView::trackName(int row) const
{
    if (!isPlainTrackRow(row))
        return QString();
    QTrackItemChunk *track = trackAt(row);
    const std::string header = track->trackName();
    // The track's header name wins; when it is empty the chunk's own name is shown instead.
    return header.empty() ? QString::fromUtf8(track->name()) : QString::fromStdString(header);
}

QString QTrackHeaderView::trackNumberText(int row) const
{
    if (!isPlainTrackRow(row))
        return QString();
    // This is the track's own index, which can differ from the row it is shown in.
    return QString::number(trackAt(row)->index());
}

// Viewport coordinates over the full width, separator line included. The corners are inclusive: a
// section at 60 with size 60 covers 60 to 119.
QRect QTrackHeaderView::sectionRect(int row) const
{
    const int top = sectionViewportPosition(row);
    return QRect(QPoint(0, top), QPoint(viewport()->width() - 1, top + sectionSize(row) - 1));
}

QRect QTrackHeaderView::nameRectIn(const QRect &content) const
{
    const int h = QFontMetrics(font()).height();
    const int top = content.top() + (content.height() - h) / 2;
    return QRect(QPoint(content.left() + m_nameLeft, top), QPoint(content.right() - m_nameRight, top + h - 1));
}

QRect QTrackHeaderView::nameRect(int row) const
{
    const QRect section = sectionRect(row);
    // The separator line is left out, as paintSection() does, so that hit tests on the name use
    // the rectangle the name is painted in.
    return nameRectIn(QRect(QPoint(section.left(), section.top() + 1), section.bottomRight()));
}

// The item view positions its editors by this rectangle, so it has to be the whole section;
// updateEditorGeometry() then narrows it to the name.
QRect QTrackHeaderView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid())
        return QRect();
    return sectionRect(index.row());
}

// ---- buttons ----

QVector<QTrackHeaderView::Placed> QTrackHeaderView::placeButtons(const QRect &section, int row) const
{
    QVector<Placed> placed;
    if (!m_showButtons || m_buttonList->isHidden() || !isPlainTrackRow(row))
        return placed;
    QTrackItemChunk *track = trackAt(row);
    QItemControlStateMap *states = track->userMap();
    int sumW = 0;
    int sumH = 0;
    for (int i = 0; i < m_buttonList->count(); ++i) {
        auto *button = qobject_cast<QGMStyleButton *>(m_buttonList->widget(i));
        QItemControlState *state = button ? states->value(button, nullptr) : nullptr;
        // A button without a state of this track, or hidden here, takes no place.
        if (!state || state->hidden || !button->isShownInCell())
            continue;
        // The index kept is the place in the button list, not among the shown buttons. With button
        // 1 hidden the result holds 0, 2 and 3, and buttonRects() passes these numbers on.
        placed.append({i, button, state, QRect()});
        sumW += button->width();
        sumH += button->height();
    }
    const int n = placed.size();
    if (n == 0)
        return placed;
    const int s = m_buttonSpacing;
    const int m = m_buttonMargin;
    const int W = section.width();
    const int H = section.height();
    if (m_buttonsVertical) {
        // Centres the column, rounding an odd remainder up. Two buttons 10 high with spacing 2 in
        // a height of 60 give (60 - 1 - 21 + 1) / 2 = 19, so they start at 19 and 31.
        int y = (H - 1 - (sumH - 1 + (n - 1) * s) + 1) / 2;
        for (Placed &p : placed) {
            const int w = p.button->width();
            const int h = p.button->height();
            p.rect = QRect(section.left() + W - w - m, section.top() + y, w, h);
            y += h + s;
        }
    } else {
        // Aligns the row of buttons to the right so that its last pixel lies at W - m. With W =
        // 100, m = 5, spacing 2 and two buttons 20 wide, x is 100 - (5 + 39 + 2) = 54; the second
        // button covers 76 to 95.
        int x = W - (m + sumW - 1 + (n - 1) * s);
        for (Placed &p : placed) {
            const int w = p.button->width();
            const int h = p.button->height();
            p.rect = QRect(section.left() + x, section.top() + (H - 1 - h + 1) / 2, w, h);
            x += w + s;
        }
    }
    return placed;
}

QVector<QPair<int, QRect>> QTrackHeaderView::buttonRects(const QRect &section, int row) const
{
    QVector<QPair<int, QRect>> out;
    for (const Placed &p : placeButtons(section, row))
        out.append({p.index, p.rect});
    return out;
}

// Returns true when the event is used up, and the caller then skips its own handling. Buttons are
// hit tested against the given section, and the hover state set on the shared widgets is what the
// next paint reads.
bool QTrackHeaderView::handleButtonMouse(QMouseEvent *event, const QRect &section, int row)
{
    if (!m_showButtons || row < 0)
        return false;
    if (row != m_tipRow) {
        QToolTip::hideText();
        m_tipRow = row;
    }
    if (!isPlainTrackRow(row))
        return false;
    // Kept for paintButtons(): the widgets are shared, so their hover state alone cannot say in
    // which row the pointer is.
    m_mousePos = event->pos();
    bool handled = false;
    bool over = false;
    for (const Placed &p : placeButtons(section, row)) {
        if (!p.rect.contains(m_mousePos)) {
            // The pointer has left a button that was hovered or pressed. The event counts as
            // handled once more, so that the section is repainted without the highlight.
            if (m_buttonPressState != 0) {
                handled = true;
                m_buttonPressState = 0;
            }
            p.button->setHoverState(0);
            continue;
        }
        handled = true;
        over = true;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_buttonPressState = 2;
            p.button->setHoverState(2);
            break;
        case QEvent::MouseButtonRelease:
            m_buttonPressState = 1;
            p.button->setHoverState(1);
            // A disabled button still uses up the release but sends no click.
            if (p.state->enabled)
                p.button->sendClickIndex(model()->index(row, 0));
            break;
        case QEvent::MouseMove:
            m_buttonPressState = 1;
            p.button->setHoverState(1);
            if (!p.button->toolTip().isEmpty())
                QToolTip::showText(event->globalPos(), p.button->toolTip(), this);
            break;
        default:
            break;
        }
    }
    // The second test catches the change between being over a button and not; moves that change
    // nothing cause no repaint.
    if (handled || over != m_overButton)
        viewport()->update(section);
    m_overButton = over;
    return handled;
}

// ---- mouse ----

bool QTrackHeaderView::beginTrackDrag(int y)
{
    if (!m_trackDragEnabled || y < 0)
        return false;
    const int row = logicalIndexAt(y);
    if (row < 0)
        return false;
    // Rows above the first plain track, such as the spacer, can neither be dragged nor take a
    // drop, so the movable range starts at that track.
    int first = -1;
    for (int r = 0; r < count() && first < 0; ++r) {
        if (isPlainTrackRow(r))
            first = r;
    }
    if (first < 0 || row < first)
        return false;
    m_firstMovableRow = first;
    m_lastMovableRow = count() - 1;
    if (m_resizable) {
        // The edges are left to resizing. In a row 60 high a drag can start at offsets 4 to 56,
        // while 0 to 3 and 57 to 59 are refused.
        const int d = y - sectionViewportPosition(row);
        if (d >= sectionSize(row) - 3 || d <= 3)
            return false;
    }
    m_dragRow = row;
    m_dragPressY = y;
    // No target until the first move; the release uses this to tell a plain click from a drag.
    m_dropRow = -1;
    return true;
}

void QTrackHeaderView::mousePressEvent(QMouseEvent *event)
{
    const int y = event->pos().y();
    const int row = logicalIndexAt(y);
    if (event->button() == Qt::LeftButton && row >= 0 && handleButtonMouse(event, sectionRect(row), row))
        return;
    if (event->button() == Qt::RightButton)
        return;
    // Set after the button test, so a press on a button is not reported as a track click. A move
    // changes it to 2, which also rules the click out.
    m_clickState = 1;
    if (beginTrackDrag(y))
        return;
    if (m_resizable && y >= 0 && row >= 0 && y - sectionViewportPosition(row) <= 3) {
        m_resizing = true;
        m_resizeStartSize = sectionSize(row);
        m_resizeRow = row;
        m_resizeStartY = y;
        // The scroll position at the press is the base from which barRangeChange() works while the
        // row changes size.
        QScrollBar *bar = m_trackView ? m_trackView->verticalScrollBar() : nullptr;
        m_barValueAtPress = bar ? bar->value() : 0;
        m_barMaxAtPress = bar ? bar->maximum() : 0;
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void QTrackHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    m_clickState = 2;
    const int y = event->pos().y();
    if (m_dragRow >= 0) {
        // The direction from the press point decides on which side of the target row the bar is
        // drawn.
        m_dropAbove = m_dragPressY >= y;
        int target = logicalIndexAt(y);
        // Outside the sections the target is the nearest end: row 0 above them, the last row
        // below.
        if (target < 0)
            target = y < sectionViewportPosition(0) ? 0 : count() - 1;
        // Moving up can only pass the lower bound of the range and moving down only the upper one,
        // so one clamp for each direction is enough.
        if (m_dropAbove)
            target = std::max(target, m_firstMovableRow);
        else if (m_lastMovableRow >= 0)
            target = std::min(target, m_lastMovableRow);
        const int previous = m_dropRow;
        m_dropRow = target;
        // Both rows need a repaint, the old one to lose the bar and the new one to show it.
        updateRow(previous);
        updateRow(m_dropRow);
        return;
    }
    const int row = logicalIndexAt(y);
    if (row >= 0 && handleButtonMouse(event, sectionRect(row), row)) {
        m_nameTipArmed = true;
    } else if (row >= 0 && nameRect(row).contains(event->pos())) {
        // The tip appears once on entering the name. It is armed again when the pointer leaves the
        // name or meets a button.
        if (m_nameTipArmed) {
            m_nameTipArmed = false;
            const QString name = trackName(row);
            if (!name.isEmpty())
                QToolTip::showText(event->globalPos(), name, this);
        }
    } else {
        m_nameTipArmed = true;
    }
    m_hoverRow = row;
    if (!m_resizable)
        return;
    if (m_reverseOrder) {
        if (m_resizing) {
            // In reverse order the top edge is dragged, so moving up makes the row taller. Pressed
            // at y = 200 with size 60 and moved to 180, the size becomes 200 + 60 - 180 = 80,
            // within the limits.
            const int size = std::clamp(m_resizeStartY + m_resizeStartSize - y, m_minSectionSize, m_maxSectionSize);
            resizeSection(m_resizeRow, size);
            return;
        }
        if (y >= 0 && row >= 0) {
            const int d = y - sectionViewportPosition(row);
            // The bottom edge is no handle in reverse order. Returning here keeps the base class
            // from showing its own resize cursor there.
            if (d > sectionSize(row) - 4) {
                unsetCursor();
                return;
            }
            if (d <= 3) {
                // The attribute test avoids setting the cursor again on every move along the edge.
                if (sectionResizeMode(row) == QHeaderView::Interactive && !testAttribute(Qt::WA_SetCursor))
                    setCursor(Qt::SplitVCursor);
                return;
            }
            unsetCursor();
        }
    }
    QHeaderView::mouseMoveEvent(event);
}

void QTrackHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = logicalIndexAt(event->pos().y());
    // Reported for a press and release without a move between them. The row is -1 when the release
    // lies outside the sections, so receivers must accept that.
    if (m_clickState == 1) {
        m_clickState = 0;
        emit emitTrackClicked(row);
    }
    m_clickState = 0;
    if (m_dragRow >= 0) {
        const int from = m_dragRow;
        const int to = m_dropRow;
        // The drag state is cleared before the signal, so a slot that moves tracks or repaints
        // finds no drag running. The repaint of the target row then removes the bar.
        m_dragRow = -1;
        m_dropRow = -1;
        m_dragPressY = -1;
        updateRow(to);
        // A press without a move has no target row.
        if (to >= 0)
            emit emitTrackMovoTo(from, to);
        return;
    }
    if (event->button() == Qt::LeftButton && row >= 0 && handleButtonMouse(event, sectionRect(row), row))
        return;
    m_hoverRow = -1;
    m_resizing = false;
    m_resizeRow = -1;
    QHeaderView::mouseReleaseEvent(event);
}

void QTrackHeaderView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QHeaderView::mouseDoubleClickEvent(event);
    const int row = logicalIndexAt(event->pos().y());
    if (row >= 0 && nameRect(row).contains(event->pos()) && model()) {
        const QModelIndex index = model()->index(row, 0);
        // The delegate refuses the spacer, the empty track and a header without name editing.
        if (m_nameEditable && isPlainTrackRow(row))
            edit(index);
    }
}

void QTrackHeaderView::changeTrackName(const QModelIndex &index, const QString &name)
{
    QTrackView *view = trackView();
    // The group lives until the end of the function, so it spans the work of slots connected
    // directly to the signal.
    QGMTLUndoGroup group(view ? view->undoManager() : nullptr, QStringLiteral("QTrackHeaderView::change trackName"));
    emit emitChangeTrackName(index, name);
}

void QTrackHeaderView::barRangeChange(int, int max)
{
    if (!m_resizing || !m_trackView)
        return;
    // Scrolls by as much as the range has grown since the press, which keeps the dragged edge
    // under the pointer. With value 100 and maximum 300 at the press, a new maximum of 320 gives
    // 120.
    m_trackView->verticalScrollBar()->setValue(m_barValueAtPress + max - m_barMaxAtPress);
}

// ---- forwarded events ----

void QTrackHeaderView::dragEnterEvent(QDragEnterEvent *event)
{
    // The event is passed on unchanged, so its position is still in the header's coordinates.
    if (QTrackView *view = trackView())
        view->headerDragEnterEvent(event);
    else
        event->ignore();
}

void QTrackHeaderView::dragMoveEvent(QDragMoveEvent *event)
{
    if (QTrackView *view = trackView())
        view->headerDragMoveEvent(event);
    else
        event->ignore();
}

void QTrackHeaderView::dragLeaveEvent(QDragLeaveEvent *)
{
    // The view is told of the leave with a null event, so its handler must not read from it.
    if (QTrackView *view = trackView())
        view->headerDragLeaveEvent(nullptr);
}

void QTrackHeaderView::dropEvent(QDropEvent *event)
{
    if (QTrackView *view = trackView())
        view->headerDropEvent(event);
    else
        event->ignore();
}

bool QTrackHeaderView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Wheel && m_trackView) {
        // Wheel turns over the header scroll the track view as if the pointer were over its rows.
        // The header itself does not handle them.
        QApplication::sendEvent(m_trackView->viewport(), event);
        return true;
    }
    // The header shows its own tips (buttons, track name); the item view's
    // help event would find no tip in the model and hide them.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QHeaderView::viewportEvent(event);
}

// ---- painting ----

void QTrackHeaderView::paintEvent(QPaintEvent *event)
{
    QHeaderView::paintEvent(event);
    // The painter is opened after the base class has painted, because a widget takes one active
    // painter at a time and the edge line must lie over the sections.
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Link));
    const int x = viewport()->width() - 1;
    p.drawLine(x, 0, x, viewport()->height());
}

void QTrackHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    const QPalette &pal = palette();
    painter->setPen(pal.color(logicalIndex == 0 ? QPalette::Window : QPalette::Link));
    painter->drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    // The parts below share this rectangle without the separator line. Their order is the stacking
    // order: the ground first, the drop bar over everything else.
    const QRect content(QPoint(rect.left(), rect.top() + 1), rect.bottomRight());
    paintBackground(painter, content, logicalIndex);
    paintButtons(painter, content, logicalIndex);
    paintTrackImage(painter, content, logicalIndex);
    paintTrackName(painter, content, logicalIndex);
    paintTrackNumber(painter, content, logicalIndex);
    paintDropIndicator(painter, content, logicalIndex);
    painter->restore();
}

void QTrackHeaderView::paintBackground(QPainter *painter, const QRect &rect, int row) const
{
    QColor colour = palette().color(QPalette::Button);
    if (QTrackItemChunk *track = trackAt(row)) {
        if (track->isReverseTrack())
            colour = palette().color(QPalette::Window);
        else
            colour = track->index() % 2 == 0 ? m_evenRowColor : m_oddRowColor;
        // Called last, so the control can override the colour of any track row, the reverse track
        // included.
        if (m_headerControl)
            m_headerControl->adjustRowColor(track, colour);
    }
    painter->fillRect(rect, colour);
}

void QTrackHeaderView::paintButtons(QPainter *painter, const QRect &rect, int row) const
{
    for (const Placed &p : placeButtons(rect, row)) {
        p.button->useSecondImage(false);
        QStyleOptionButton opt;
        opt.rect = p.rect;
        opt.text = p.button->text();
        opt.state = p.state->enabled ? QStyle::State_Enabled : QStyle::State_None;
        if (p.state->enabled && p.rect.contains(m_mousePos)) {
            if (p.button->hoverState() == 1)
                opt.state |= QStyle::State_MouseOver;
            else if (p.button->hoverState() == 2)
                opt.state |= QStyle::State_Sunken;
        }
        p.button->style()->drawControl(QStyle::CE_PushButton, &opt, painter, p.button);
    }
}

// A path set on the track takes precedence; without one the header control is asked. Files are
// cached by path and read again when their modification time changes, as painting calls this for
// every row it draws.
QImage QTrackHeaderView::trackImageOf(int row) const
{
    if (!isPlainTrackRow(row))
        return QImage();
    QTrackItemChunk *track = trackAt(row);
    const QString path = QString::fromStdString(track->trackImage());
    if (path.isEmpty())
        return m_headerControl ? m_headerControl->trackImage(track) : QImage();
    // Always a file path: text that looks like an address is just a file that is not there.
    const QFileInfo info(path);
    if (!info.isFile()) {
        // Dropping the entry makes a file that appears later at this path load afresh.
        m_imageCache.remove(path);
        return QImage();
    }
    const QDateTime modified = info.lastModified();
    auto it = m_imageCache.find(path);
    // An image that fails to load is cached as null too, so it is not read again until the file
    // changes.
    if (it == m_imageCache.end() || it->modified != modified)
        it = m_imageCache.insert(path, {modified, QImage(path)});
    return it->image;
}

void QTrackHeaderView::paintTrackImage(QPainter *painter, const QRect &rect, int row) const
{
    const QImage image = trackImageOf(row);
    if (image.isNull())
        return;
    // Drawn at its own size and centred vertically, without scaling; an image taller than the row
    // starts above its top.
    painter->drawImage(QPoint(rect.left() + m_imageLeft, rect.top() + (rect.height() - image.height()) / 2), image);
}

void QTrackHeaderView::paintTrackName(QPainter *painter, const QRect &rect, int row) const
{
    const QString name = trackName(row);
    if (name.isEmpty())
        return;
    const QRect text = nameRectIn(rect);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setFont(font());
    painter->setPen(palette().color(QPalette::Text));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font()).elidedText(name, Qt::ElideRight, text.width()));
}

void QTrackHeaderView::paintTrackNumber(QPainter *painter, const QRect &rect, int row) const
{
    if (!m_showNumber)
        return;
    const QString number = trackNumberText(row);
    if (number.isEmpty())
        return;
    QFont f = font();
    f.setPixelSize(m_numberPixelSize);
    const QFontMetrics fm(f);
    const int top = rect.top() + m_numberY;
    // The x offset is used as a margin on both sides, and a number too long for the remaining
    // width is elided.
    const QRect text(QPoint(rect.left() + m_numberX, top), QPoint(rect.right() - m_numberX, top + fm.height() - 1));
    painter->setFont(f);
    painter->setPen(m_numberColor);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop, fm.elidedText(number, Qt::ElideRight, text.width()));
}

void QTrackHeaderView::paintDropIndicator(QPainter *painter, const QRect &rect, int row) const
{
    // Both tests are needed: the row must be the current target, and a drag must be running.
    if (row != m_dropRow || m_dragRow < 0)
        return;
    // The bar is two pixels high and stays inside the row. For content from 1 to 59 it covers 1
    // and 2 above, or 58 and 59 below.
    const int y = m_dropAbove ? rect.top() : rect.bottom() - 1;
    painter->fillRect(QRect(rect.left(), y, rect.width(), 2), palette().color(QPalette::Light));
}
