#pragma once

// The recorder's application object: the single-instance application with the native event filter that
// turns presses of grabbed hot keys into the activated() signal of the shortcut holding them.

#include "widgets/QtSingleApplication.h"

#include <QAbstractNativeEventFilter>

class KeyNativeEventFilter : public QAbstractNativeEventFilter
{
public:
    // True when a shortcut of QShortCutManager took the press (its activated() has run); the result is
    // not written.
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;
};

class KeyApplication : public QtSingleApplication
{
    Q_OBJECT
public:
    KeyApplication(int &argc, char **argv);
    ~KeyApplication() override;

private:
    KeyNativeEventFilter *m_filter;
};
