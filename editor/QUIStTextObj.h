#pragma once

// Process-wide access to the shortcut texts for tool tips: the main window hands it the shortcut table once it is
// loaded; until then (and in widgets used without a main window) every text is empty. GUI thread only.

#include <QObject>
#include <QPointer>

class QGMAppShortcutManager;

class QUIStTextObj : public QObject
{
    Q_OBJECT
public:
    static QUIStTextObj *instance();
    static void releaseInstance();

    void setManager(QGMAppShortcutManager *manager);
    QGMAppShortcutManager *manager() const;
    QString shortcutText(int id) const;

private:
    QUIStTextObj() = default;
    QPointer<QGMAppShortcutManager> m_manager; // not owned
};
