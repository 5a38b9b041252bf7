/*
 * Creates one shared object on first use and forwards text requests to its manager. The QPointer
 * becomes null when the manager is destroyed, so texts turn empty again.
 */
#include "editor/QUIStTextObj.h"

#include "editor/QGMAppShortcutManager.h"

namespace {
QUIStTextObj *s_instance = nullptr;
}

QUIStTextObj *QUIStTextObj::instance()
{
    if (!s_instance)
        s_instance = new QUIStTextObj;
    return s_instance;
}

void QUIStTextObj::releaseInstance()
{
    delete s_instance;
    // Lets a later instance() build a new object, which starts without a manager.
    s_instance = nullptr;
}

void QUIStTextObj::setManager(QGMAppShortcutManager *manager)
{
    m_manager = manager;
}

QGMAppShortcutManager *QUIStTextObj::manager() const
{
    return m_manager;
}

QString QUIStTextObj::shortcutText(int id) const
{
    return m_manager ? m_manager->shortcutText(id) : QString();
}
