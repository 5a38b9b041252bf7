/*
 * Passes native X events to the recorder's hot keys: a grabbed key press is decoded into a key and
 * modifier pair, looked up in the shortcut manager and turned into the shortcut's activated()
 * signal.
 */
#include "recorder/app/common/KeyApplication.h"

#include "platform/system/GlobalKeyGrab.h"
#include "recorder/app/common/QGlobalShortCut.h"

bool KeyNativeEventFilter::nativeEventFilter(const QByteArray &eventType, void *message, long *result)
{
    Q_UNUSED(result);
    // The message pointer has the xcb event layout only under this type name, so other events must
    // not reach the decoder.
    if (eventType != "xcb_generic_event_t")
        return false;
    quint32 virtualKey = 0, modifiers = 0;
    if (!globalKeyPress(message, &virtualKey, &modifiers))
        return false;
    QGlobalShortCut *shortCut = QShortCutManager::getInstance()->shortcutForPair(virtualKey, modifiers);
    if (!shortCut)
        return false;
    emit shortCut->activated();
    return true;
}

KeyApplication::KeyApplication(int &argc, char **argv)
    : QtSingleApplication(argc, argv, true)
    , m_filter(new KeyNativeEventFilter)
{
    installNativeEventFilter(m_filter);
}

KeyApplication::~KeyApplication()
{
    removeNativeEventFilter(m_filter);
    delete m_filter;
}
