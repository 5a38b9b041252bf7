/*
 * Creates three window-level shortcuts and relays their activation as this object's signals, so
 * listeners need not know the QShortcut objects. setKeybordShortcut() later changes the key of an
 * existing shortcut, which leaves its connection intact.
 */
#include "editor/QShortcutManager.h"

#include "editor/QGMShortcutTable.h"

#include <QShortcut>
#include <QWidget>

QShortcutManager::QShortcutManager(QWidget *window, QObject *parent) : QObject(parent), m_window(window)
{
    createShortcuts();
}

void QShortcutManager::createShortcuts()
{
    // The null member arguments leave the shortcut without a built-in target; the connect below
    // forwards activated() to the chosen signal instead. Qt::WindowShortcut makes it fire wherever
    // the focus is within the active window.
    auto make = [this](const char *key, void (QShortcutManager::*signal)()) {
        auto *shortcut = new QShortcut(QKeySequence(QString::fromLatin1(key)), m_window, nullptr, nullptr,
                                       Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, signal);
        return shortcut;
    };
    m_marker = make("Shift+M", &QShortcutManager::emitAddMarker);
    m_group = make("Ctrl+G", &QShortcutManager::emitGroup);
    m_ungroup = make("Ctrl+Alt+G", &QShortcutManager::emitUnGroup);
}

void QShortcutManager::setKeybordShortcut(int id, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QShortcut *target = nullptr;
    switch (id) {
    case ShortcutCommand::AddMarker: target = m_marker; break;
    case ShortcutCommand::Group: target = m_group; break;
    case ShortcutCommand::Ungroup: target = m_ungroup; break;
    default: return;
    }
    // The no-shortcut pair leaves the shortcut without a key (a Key_unknown sequence could meet unmapped keys).
    target->setKey(isNoShortcut(key, int(modifiers)) ? QKeySequence() : QKeySequence(int(key) + int(modifiers)));
}
