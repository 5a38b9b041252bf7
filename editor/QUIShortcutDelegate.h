#pragma once

#include "editor/QGMShortcutTable.h"

#include <QCoreApplication>

// The command names of the shortcut table as the user reads them (translated); "unknown" for other ids.
class QUIShortcutDelegate : public QGMStInfoDelegate
{
    Q_DECLARE_TR_FUNCTIONS(QUIShortcutDelegate)
public:
    QString commandName(int id) const override;
};
