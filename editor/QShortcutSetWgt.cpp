/*
 * Provides the shortcut settings page: a two-column list of rows, each with a title, a key field
 * and a reset button. setManager() builds one row per item of the manager's current table. A key
 * press travels from the field as a signal to the page, which finds the row, checks for a conflict
 * and stores the pair in the item as its edit shortcut. Deleting and resetting take similar paths
 * through clearItemSt() and resetShortcut(). The field never changes an item itself; it keeps only
 * the text to show again when it loses focus.
 */
#include "editor/QShortcutSetWgt.h"

#include "editor/common/EditorSkins.h"
#include "editor/QGMAppShortcutManager.h"
#include "editor/common/QShortcutKeyText.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMessageBox.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStandardPaths>
#include <QtDebug>

namespace {
const QColor kPageColor(36, 36, 36);
// The result exec() gives for the Confirm button; any other result counts as a refusal.
constexpr int kConfirm = 1;
} // namespace

QSTLineEdit::QSTLineEdit(QWidget *parent) : QGMLineEdit(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    // With input methods off, keys arrive as plain key events rather than as composed text, which
    // keyPressEvent() would not see.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // The field filters its own events so that it sees Tab before QWidget's event handling uses it
    // to move the focus.
    installEventFilter(this);
    m_deleteButton = new QGMBaseButton(this);
    m_deleteButton->setStateImageFile(appFilePath(QStringLiteral("/image/common/btn_edit_delete.png")), 0);
    m_deleteButton->resize(20, 20);
    m_deleteButton->setFocusPolicy(Qt::NoFocus);
    m_deleteButton->hide();
    connect(m_deleteButton, &QGMBaseButton::clicked, this, &QSTLineEdit::emitDeleteKey);
}

// Sets both the visible text and the text restored on focus loss. A plain setText() changes just
// the first until focusOutEvent() runs.
void QSTLineEdit::setShortcutText(const QString &text)
{
    m_text = text;
    setText(text);
}

bool QSTLineEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Escape:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
        case Qt::Key_Pause:
        case Qt::Key_Insert:
        case Qt::Key_Menu:
            // These keys are refused before keyPressEvent() can report them. Dropping the focus
            // then runs focusOutEvent(), which shows the former shortcut again if the field was
            // empty, and returning true ends the handling of the key.
            emit emitInvalidKey();
            clearFocus();
            return true;
        default:
            break;
        }
    }
    return QGMLineEdit::eventFilter(watched, event);
}

void QSTLineEdit::keyPressEvent(QKeyEvent *event)
{
    // Never typed into the text: the field shows the combination its page reports back.
    event->accept();
    switch (event->key()) {
    // A modifier alone is not yet a combination. For Ctrl+K the Ctrl press returns here, and the K
    // press then reports Key_K with the Control modifier.
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_unknown:
        return;
    default:
        emit eimtShortcutChange(Qt::Key(event->key()), event->modifiers());
    }
}

void QSTLineEdit::mousePressEvent(QMouseEvent *event)
{
    QGMLineEdit::mousePressEvent(event);
    // Empties the field for a new combination while m_text still holds the old one, so clicking
    // away without pressing a key loses nothing.
    clear();
}

void QSTLineEdit::focusOutEvent(QFocusEvent *event)
{
    QGMLineEdit::focusOutEvent(event);
    // Text the page has set since the click becomes the new text to restore: after Ctrl+K is
    // accepted, m_text takes that over here.
    if (!text().isEmpty() && text() != m_text)
        m_text = text();
    // A field left empty shows its shortcut again.
    setText(m_text);
}

void QSTLineEdit::enterEvent(QEvent *event)
{
    QGMLineEdit::enterEvent(event);
    // Placed anew on each hover, so the button follows any change in the field's size.
    m_deleteButton->move(width() - m_deleteButton->width() - 1, (height() - m_deleteButton->height()) / 2);
    m_deleteButton->show();
}

void QSTLineEdit::leaveEvent(QEvent *event)
{
    QGMLineEdit::leaveEvent(event);
    m_deleteButton->hide();
}

QSTItemWgt::QSTItemWgt(QWidget *parent) : QGMWidget(parent)
{
    setBackgroundColor(kPageColor);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    initLabelStyle(m_label, 13);
    m_resetButton = new QGMBaseButton(this);
    m_resetButton->setStateImageFile(appFilePath(QStringLiteral("/image/Editor/btn_reset.png")), 0);
    m_resetButton->resize(20, 20);
    m_resetButton->hide();
    connect(m_resetButton, &QGMBaseButton::clicked, this, &QSTItemWgt::emitReset);
    m_edit = new QSTLineEdit(this);
    m_edit->setPlaceholder(tr("Add"));
    initEditButtonStyle(m_edit, 140, 22);
    m_label->show();
    m_edit->show();
}

void QSTItemWgt::setTitle(const QString &title)
{
    // Adds the colon only when it is missing, so a name that already ends in one does not get two.
    m_title = title.endsWith(QLatin1Char(':')) ? title : title + QLatin1Char(':');
    layoutTitle();
}

void QSTItemWgt::setShortcutText(const QString &text) { m_edit->setShortcutText(text); }

void QSTItemWgt::resizeEvent(QResizeEvent *event)
{
    QGMWidget::resizeEvent(event);
    const int h = height();
    // The row is laid out from right to left, each part depending on the one before. In a row 400
    // px wide with a 140 px field, the reset button sits at x = 379, the field at 229, and the
    // label gets the 219 px that remain.
    m_resetButton->move(width() - m_resetButton->width() - 1, (h - m_resetButton->height()) / 2);
    m_edit->move(m_resetButton->x() - 10 - m_edit->width(), (h - m_edit->height()) / 2);
    m_label->setGeometry(0, m_edit->y(), qMax(0, m_edit->x() - 10), m_edit->height());
    layoutTitle();
}

// Fits the title into the space left of the field. A title that is too wide is shortened in the
// middle and shown whole in the tool tip; m_title keeps the full text, so widening the row brings
// it back.
void QSTItemWgt::layoutTitle()
{
    const int room = m_edit->x() - 10;
    const QFontMetrics metrics(m_label->font());
    if (metrics.horizontalAdvance(m_title) > room) {
        m_label->setText(metrics.elidedText(m_title, Qt::ElideMiddle, qMax(0, room)));
        m_label->setToolTip(m_title);
    } else {
        m_label->setText(m_title);
        m_label->setToolTip(QString());
    }
}

QShortcutSetWgt::QShortcutSetWgt(QWidget *parent) : QGMWidget(parent)
{
    setBackgroundColor(kPageColor);
    setFocusPolicy(Qt::StrongFocus);
    m_saveXmlButton = new QGMBaseButton(this);
    m_saveXmlButton->setText(QStringLiteral("Save XML"));
    m_saveXmlButton->hide();
    connect(m_saveXmlButton, &QGMBaseButton::clicked, this, &QShortcutSetWgt::saveXml);
}

// Rebuilds the page for a manager. A null manager changes nothing, while a manager without a table
// leaves the page with no rows. The old rows are deleted at once, so row pointers obtained earlier
// become invalid.
void QShortcutSetWgt::setManager(QGMAppShortcutManager *manager)
{
    if (!manager)
        return;
    m_manager = manager;
    qDeleteAll(m_rows);
    m_rows.clear();
    QGMShortcutCombined *table = manager->currentShortcuts();
    if (!table)
        return;
    QGMStInfoDelegate *names = manager->infoDelegate();
    for (int i = 0; i < table->count(); ++i) {
        QGMShortCutItem *item = table->itemAt(i);
        item->syncShortcut(false);
        auto *row = new QSTItemWgt(this);
        row->setItem(item);
        if (names) {
            const QString name = names->commandName(item->id());
            row->setTitle(name);
            item->setDescription(name);
        }
        row->setShortcutText(item->shortcutText(false));
        // resetShortcut() uses this id to look the item up in the manager's current table.
        row->lineEdit()->setCommandId(item->id());
        connect(row->lineEdit(), &QSTLineEdit::eimtShortcutChange, this, &QShortcutSetWgt::shortcutChange);
        connect(row->lineEdit(), &QSTLineEdit::emitInvalidKey, this, &QShortcutSetWgt::InvalidKey);
        connect(row->lineEdit(), &QSTLineEdit::emitDeleteKey, this, &QShortcutSetWgt::editDeleteKey);
        connect(row, &QSTItemWgt::emitReset, this, &QShortcutSetWgt::OnReset);
        updateResetButton(row);
        row->show();
        m_rows.append(row);
    }
    layoutRows();
}

QSTItemWgt *QShortcutSetWgt::rowForId(int id) const
{
    for (QSTItemWgt *row : m_rows)
        if (row->item() && row->item()->id() == id)
            return row;
    return nullptr;
}

// Accepts either a key field or a row, because the edit signals are sent by the field and
// emitReset by the row itself. A null or foreign object gives null.
QSTItemWgt *QShortcutSetWgt::rowOfField(QObject *field) const
{
    for (QSTItemWgt *row : m_rows)
        if (row->lineEdit() == field || row == field)
            return row;
    return nullptr;
}

// Shows the reset button just while the edited pair differs from the default in key or modifiers.
// Call it after each change to the item, since nothing here updates the button by itself.
void QShortcutSetWgt::updateResetButton(QSTItemWgt *row)
{
    if (!row || !row->item())
        return;
    int key = 0, modifiers = 0, defaultKey = 0, defaultModifiers = 0;
    row->item()->editShortcut(key, modifiers);
    row->item()->defaultShortcut(defaultKey, defaultModifiers);
    row->resetButton()->setVisible(key != defaultKey || modifiers != defaultModifiers);
}

void QShortcutSetWgt::InvalidKey()
{
    QGMMessageBox::showMessage(this, tr("Not all keys can be used in shortcuts!"), QString(), QGMMessageBox::NoIcon,
                               QGMMessageBox::OkSet);
}

void QShortcutSetWgt::shortcutChange(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    auto *field = qobject_cast<QSTLineEdit *>(sender());
    if (field)
        field->setText(keySequenceText(key, int(modifiers)));
    if (QSTItemWgt *row = rowOfField(field))
        setShortcut(row, key, modifiers, true);
}

// Gives a row's command a new combination. With ask set, another command already using it is
// looked up and the user decides; without ask, no lookup takes place and the pair is stored
// directly.
void QShortcutSetWgt::setShortcut(QSTItemWgt *row, Qt::Key key, Qt::KeyboardModifiers modifiers, bool ask)
{
    if (!row || !row->item())
        return;
    QGMShortCutItem *item = row->item();
    row->lineEdit()->setText(keySequenceText(key, int(modifiers)));
    QGMShortCutItem *other = nullptr;
    if (ask && m_manager && m_manager->currentShortcuts())
        other = m_manager->currentShortcuts()->findConflict(key, int(modifiers), item->id(), true);
    if (other) {
        QGMStInfoDelegate *names = m_manager->infoDelegate();
        const QString question =
            tr("The \"%1\" shortcut is already assigned to the \"%2\" command. Do you wish to replace it?")
                .arg(other->shortcutText(true), names ? names->commandName(other->id()) : QString());
        QGMMessageBox box(this);
        box.setText(question);
        box.setIconType(QGMMessageBox::ErrorIcon);
        box.addButton(tr("Confirm"), kConfirm, false);
        box.addButton(tr("Cancel"), QGMMessageBox::CancelResult, false);
        if (box.exec() != kConfirm) {
            // Left empty until the field loses focus, which brings back its shortcut.
            row->lineEdit()->setShortcutText(item->shortcutText(true));
            row->lineEdit()->clear();
            return;
        }
        // The other command gives up the combination before this one takes it, so the two do not
        // both hold it after a confirmed replacement.
        clearItemSt(other);
    }
    item->setEditShortcut(key, int(modifiers));
    updateResetButton(row);
}

void QShortcutSetWgt::editDeleteKey()
{
    if (QSTItemWgt *row = rowOfField(sender()))
        clearItemSt(row->item());
}

void QShortcutSetWgt::clearItemSt(QGMShortCutItem *item)
{
    if (!item)
        return;
    item->clearShortcut(true);
    for (QSTItemWgt *row : m_rows) {
        if (row->item() == item) {
            // An empty restore text is needed here: with a plain clear(), the next focus loss
            // would bring the removed shortcut back.
            row->setShortcutText(QString());
            updateResetButton(row);
            return;
        }
    }
}

void QShortcutSetWgt::OnReset()
{
    if (QSTItemWgt *row = rowOfField(sender()))
        resetShortcut(row, true);
}

// Applies the default through setShortcut(), so a default now used by another command raises the
// same question as a typed key when ask is set.
void QShortcutSetWgt::resetShortcut(QSTItemWgt *row, bool ask)
{
    if (!row || !m_manager || !m_manager->currentShortcuts())
        return;
    QGMShortCutItem *item = m_manager->currentShortcuts()->findById(row->lineEdit()->commandId());
    if (!item)
        return;
    int key = 0, modifiers = 0;
    item->defaultShortcut(key, modifiers);
    qDebug() << "---OnReset to---" << keySequenceText(key, modifiers);
    setShortcut(row, Qt::Key(key), Qt::KeyboardModifiers(modifiers), ask);
}

void QShortcutSetWgt::resetAllStToDefault()
{
    // Runs without questions, because a conflict found midway could concern a key that a later row
    // is about to give up anyway.
    for (QSTItemWgt *row : m_rows)
        resetShortcut(row, false);
}

void QShortcutSetWgt::saveShortcut() {}

void QShortcutSetWgt::saveXml()
{
    if (!m_manager)
        return;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QGMShortcutXmlConfig::writeFile(desktop + QStringLiteral("/tempShortcut.xml"), m_manager->currentShortcuts(), true);
}

void QShortcutSetWgt::resizeEvent(QResizeEvent *event)
{
    QGMWidget::resizeEvent(event);
    layoutRows();
}

void QShortcutSetWgt::layoutRows()
{
    const int w = width();
    // The left column takes the extra row when the count is odd: five rows split into three on the
    // left and two on the right.
    const int firstColumn = (m_rows.size() + 1) / 2;
    int x = 30;
    int y = 30;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (i == firstColumn) {
            x = w / 2 + 20;
            y = 30;
        }
        // On a page 800 px wide the columns span x 30 to 380 and 420 to 770, either side of the
        // line painted at 400. QRect::bottom() is the last pixel inside, so rows 22 px high start
        // at y = 30, 66, 102 and so on.
        m_rows[i]->setGeometry(x, y, w / 2 - 50, 22);
        y = m_rows[i]->geometry().bottom() + 15;
    }
    if (!m_rows.isEmpty())
        m_saveXmlButton->move(m_rows.last()->x(), m_rows.last()->geometry().bottom() + 15);
}

void QShortcutSetWgt::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(24, 24, 24));
    // Uses the same half width as layoutRows(), so the line stays midway between the columns.
    painter.drawLine(width() / 2, 0, width() / 2, height());
}
