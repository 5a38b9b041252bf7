/*
 * Connects six key capture fields with the global shortcut objects and with their stored text
 * form. The constructor fills the fields from the settings and looks up a shortcut object for
 * each; a captured combination then goes through pending state and registration at once. The table
 * built by rows() drives nearly all the work, tying field, label, shortcut id and settings slot
 * together. Painting asks the shortcut objects for their state, so a change of registration has to
 * be followed by update().
 */
#include "recorder/settings/QHotkeySettingWgt.h"

#include "editor/common/QShortcutKeyText.h"

#include "recorder/app/common/QGlobalShortCut.h"
#include "recorder/app/common/QKeyListenerLineEdit.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMMessageBox.h"

#include <QLabel>
#include <QPainter>

namespace {

// Modifiers come first, then the key: Ctrl+A, with Qt's values 67108864 and 65, becomes
// "67108864*65".
QString storedForm(int key, int modifiers)
{
    return QStringLiteral("%1*%2").arg(modifiers).arg(key);
}

void styleKeyEdit(QKeyListenerLineEdit *edit)
{
    setLineEditStyle(edit, 280, 24);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    // The field takes no typed text; what it shows is set by this page from the captured key.
    edit->setReadOnly(true);
    edit->setCursor(Qt::IBeamCursor);
    edit->setAlignment(Qt::AlignCenter);
}

// Drops the registration and registers the saved combination when it differs from the current one.
void registerSaved(QGlobalShortCut *shortcut)
{
    if (shortcut->isUnchanged())
        return;
    // The old combination is released before the new one is taken over, and registering comes last
    // so that it acts on the new one.
    shortcut->unregisterHotKey();
    shortcut->syncShortcut(true);
    shortcut->registerHotKey();
}

} // namespace

QHotkeySettingWgt::QHotkeySettingWgt(QWidget *parent) : QBaseSettingWgt(parent)
{
    setObjectName(QStringLiteral("QHotkeySettingWgt"));
    resize(400, 226);
    auto makeEdit = [this](const char *name) {
        auto *edit = new QKeyListenerLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    auto makeLabel = [this](const char *name) {
        // The text is a filler that retranslate replaces at the end of the constructor.
        auto *label = new QLabel(QStringLiteral("TextLabel"), this);
        label->setObjectName(QLatin1String(name));
        return label;
    };
    m_leStart = makeEdit("m_leStart");
    m_lePause = makeEdit("m_lePause");
    m_leSnapshot = makeEdit("m_leSnapshot");
    m_leCut = makeEdit("m_leCut");
    m_leWebcam = makeEdit("m_leWebcam");
    m_leToolbar = makeEdit("m_leToolbar");
    m_labStart = makeLabel("m_labStart");
    m_labPause = makeLabel("m_labPause");
    m_labSnapshot = makeLabel("m_labSnapshot");
    m_labCut = makeLabel("m_labCut");
    m_labWebcam = makeLabel("m_labWebcam");
    m_labToolbar = makeLabel("m_labToolbar");

    setBackgroundColor(QColor(24, 24, 24));
    m_conflictImage = new QImage(recorderResDir() + QStringLiteral("/image/conflicting.png"));

    const HotkeySettings *stored = RecorderSettings::getInstance()->hotkeys;
    // rows() copies the member pointers, so the fields and labels must all exist before this loop.
    for (const Row &row : rows()) {
        setLabelStyle(row.label, 0, 0, 12, QString(), true);
        setTextColor(row.label, QPalette::WindowText, Qt::white);
        styleKeyEdit(row.edit);
        connect(row.edit, &QKeyListenerLineEdit::emitFocusState, this, &QHotkeySettingWgt::emitHotkeyEnabled);
        connect(row.edit, &QKeyListenerLineEdit::eimtShortcutChange, this, &QHotkeySettingWgt::OnHotkeyChanged);
        int key = 0;
        int modifiers = 0;
        // Text that cannot be parsed leaves the field empty.
        if (parseShortcutKeyText(stored->shortcuts[row.settingIndex], modifiers, key))
            row.edit->setText(shortcutText(key, modifiers));
        // The entry is made even if no shortcut object was found, which is why the other methods
        // test for null.
        m_shortcuts.insert(row.edit, QShortCutManager::getInstance()->findShortCut(row.id));
    }
    connect(resetButton(), &QGMBaseButton::clicked, this, &QHotkeySettingWgt::ResetDefault);
    retranslate();
}

QHotkeySettingWgt::~QHotkeySettingWgt()
{
    // Closing the page's window takes the focus from a key field only in QWidget's destructor, when this page is
    // gone: a focused field's end of editing is told now, while the page is whole, and the relays are cut.
    for (const Row &row : rows()) {
        if (row.edit->hasFocus())
            emit emitHotkeyEnabled(true);
        // Cuts all connections from the field to this page, so a later focus loss cannot call into
        // a half-destroyed object.
        row.edit->disconnect(this);
    }
    delete m_conflictImage;
}

// The order here is the order on screen from top to bottom. It differs from the order of the ids:
// the first row has id 2 and the second id 1.
QList<QHotkeySettingWgt::Row> QHotkeySettingWgt::rows() const
{
    return {{m_leStart, m_labStart, 2, HotkeySettings::StartStop},
            {m_lePause, m_labPause, 1, HotkeySettings::PauseResume},
            {m_leSnapshot, m_labSnapshot, 3, HotkeySettings::Screenshot},
            {m_leCut, m_labCut, 4, HotkeySettings::NewFile},
            {m_leWebcam, m_labWebcam, 5, HotkeySettings::Webcam},
            {m_leToolbar, m_labToolbar, 6, HotkeySettings::Toolbar}};
}

QKeyListenerLineEdit *QHotkeySettingWgt::editForId(int id) const
{
    for (const Row &row : rows()) {
        if (row.id == id)
            return row.edit;
    }
    // Ids outside 1 to 6 have no field, so callers must be ready for null.
    return nullptr;
}

void QHotkeySettingWgt::retranslateLabels()
{
    m_labStart->setText(tr("Start/Stop Recording:"));
    m_labPause->setText(tr("Pause/Resume Recording:"));
    m_labSnapshot->setText(tr("Take a Screenshot:"));
    m_labCut->setText(tr("Start a New File:"));
    m_labWebcam->setText(tr("Show/Hide Webcam:"));
    m_labToolbar->setText(tr("Show/Hide floating toolbar:"));
    // Labels must have the size of their new text, since updateDrawLayout centres them by height.
    for (const Row &row : rows())
        row.label->adjustSize();
}

void QHotkeySettingWgt::retranslate()
{
    QBaseSettingWgt::retranslate();
    retranslateLabels();
    resetButton()->setText(tr("Reset"));
}

QString QHotkeySettingWgt::title() const
{
    return tr("Hotkeys");
}

void QHotkeySettingWgt::OnHotkeyChanged(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The field is identified by sender(), so this works as a slot; a direct call finds no sender
    // and does nothing.
    auto *edit = qobject_cast<QKeyListenerLineEdit *>(sender());
    if (!edit)
        return;
    const QString text = shortcutText(int(key), int(modifiers));
    edit->setText(text);
    if (!m_shortcuts.contains(edit))
        return;
    QGlobalShortCut *shortcut = m_shortcuts.value(edit);
    // A key combination without a text form clears the field but leaves the present registration
    // as it is.
    if (!text.isEmpty() && shortcut) {
        shortcut->setPendingShortcut(int(key), int(modifiers));
        registerSaved(shortcut);
        // Tested even when registerSaved returned early, so entering a refused combination again
        // brings the message again. The refused combination stays in the field with its mark.
        if (!shortcut->isRegistered())
            OnDuplicateHotkey();
    }
    update();
}

void QHotkeySettingWgt::OnDuplicateHotkey()
{
    QGMMessageBox::showMessage(this, tr("The hotkey is already in use, please change it."), QString(),
                               QGMMessageBox::ErrorIcon, QGMMessageBox::OkSet | QGMMessageBox::HighlightFirst);
}

// Copies what the shortcut objects hold, registered or not, into the settings. A row without a
// shortcut object gets its stored text cleared.
void QHotkeySettingWgt::apply()
{
    HotkeySettings *stored = RecorderSettings::getInstance()->hotkeys;
    for (const Row &row : rows()) {
        QGlobalShortCut *shortcut = m_shortcuts.value(row.edit);
        if (!shortcut) {
            stored->shortcuts[row.settingIndex].clear();
            continue;
        }
        int key = 0;
        int modifiers = 0;
        shortcut->shortcut(key, modifiers);
        stored->shortcuts[row.settingIndex] = storedForm(key, modifiers);
    }
}

// Puts the stored combinations back into the shortcut objects, which takes back live changes that
// apply did not store. Rows without an object or with unreadable text are skipped.
void QHotkeySettingWgt::load()
{
    const HotkeySettings *stored = RecorderSettings::getInstance()->hotkeys;
    for (const Row &row : rows()) {
        QGlobalShortCut *shortcut = m_shortcuts.value(row.edit);
        int key = 0;
        int modifiers = 0;
        if (!shortcut || !parseShortcutKeyText(stored->shortcuts[row.settingIndex], modifiers, key))
            continue;
        shortcut->setPendingShortcut(key, modifiers);
        registerSaved(shortcut);
    }
}

void QHotkeySettingWgt::ResetDefault()
{
    for (const Row &row : rows()) {
        QGlobalShortCut *shortcut = m_shortcuts.value(row.edit);
        if (!shortcut)
            continue;
        int key = 0, modifiers = 0, defaultKey = 0, defaultModifiers = 0;
        shortcut->shortcut(key, modifiers);
        shortcut->defaultShortcut(defaultKey, defaultModifiers);
        // Rows already at their default keep their registration untouched.
        if (key == defaultKey && modifiers == defaultModifiers)
            continue;
        // Unregistering must come while the object still holds the old combination. The settings
        // are not changed here; that is left to apply.
        shortcut->unregisterHotKey();
        shortcut->setShortcut(defaultKey, defaultModifiers);
        shortcut->registerHotKey();
        row.edit->setText(shortcutText(defaultKey, defaultModifiers));
    }
    // A default that could not be registered gives no message here, but this repaint shows its
    // mark.
    update();
}

bool QHotkeySettingWgt::hasUnregisteredHotkey() const
{
    for (QGlobalShortCut *shortcut : m_shortcuts) {
        if (shortcut && !shortcut->isRegistered())
            return true;
    }
    return false;
}

void QHotkeySettingWgt::updateDrawLayout()
{
    QBaseSettingWgt::updateDrawLayout();
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the first free
    // one.
    int y = titleLabel()->geometry().bottom() + 1 + 30;
    for (const Row &row : rows()) {
        row.edit->move(214, y);
        row.label->move(60, row.edit->geometry().center().y() - row.label->height() / 2);
        // Leaves 11 free pixels between fields: a field 24 high at y 100 has its bottom at 123,
        // and the next starts at 135.
        y = row.edit->geometry().bottom() + 1 + 11;
    }
}

void QHotkeySettingWgt::paintEvent(QPaintEvent *event)
{
    QBaseSettingWgt::paintEvent(event);
    if (!m_conflictImage || m_conflictImage->isNull())
        return;
    QPainter painter(this);
    for (const Row &row : rows()) {
        QGlobalShortCut *shortcut = m_shortcuts.value(row.edit);
        // Rows without a shortcut object get no mark, just as hasUnregisteredHotkey passes over
        // them.
        if (!shortcut || shortcut->isRegistered())
            continue;
        const QRect edit = row.edit->geometry();
        // The mark starts 10 pixels past the field and is centred on its height.
        painter.drawImage(edit.right() + 1 + 10, edit.center().y() - m_conflictImage->height() / 2, *m_conflictImage);
    }
}
