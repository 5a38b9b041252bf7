#pragma once

#include <QObject>

class QShortcut;
class QWidget;

// The window-wide shortcuts no menu carries: Add Marker, Group and Ungroup. The shortcuts are children of the
// window and go with it; this object has no parent.
class QShortcutManager : public QObject
{
    Q_OBJECT
public:
    explicit QShortcutManager(QWidget *window, QObject *parent = nullptr);

    QShortcut *markerShortcut() const { return m_marker; }
    QShortcut *groupShortcut() const { return m_group; }
    QShortcut *ungroupShortcut() const { return m_ungroup; }

signals:
    void emitPlayPause();
    void emitZoomIn();
    void emitZoomOut();
    void emitBackspace();
    void emitShiftBkSpace();
    void emitAddMarker();
    void emitGroup();
    void emitUnGroup();

public slots:
    // Re-keys the shortcut of command 24, 29 or 30; other ids are not held here.
    void setKeybordShortcut(int id, Qt::Key key, Qt::KeyboardModifiers modifiers);

private:
    void createShortcuts();

    QWidget *m_window = nullptr;
    QShortcut *m_marker = nullptr;
    QShortcut *m_group = nullptr;
    QShortcut *m_ungroup = nullptr;
};
