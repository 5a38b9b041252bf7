// The undo manager of the attribute panel's owners, and the one program-wide record of the undo
// manager and timeline widget that attribute commands and modules use.
#pragma once

#include "timeline/model/QGMTLUndoManager.h"

class QGMTimeLineWgt;

class QUndoManager : public QGMTLUndoManager
{
    Q_OBJECT

public:
    explicit QUndoManager(QObject *parent = nullptr) : QGMTLUndoManager(parent) {}
};

// Filled by the work area when it builds its views and again when it returns from a dialog that used
// its own; read by commands, modules and the work area.
struct UndoContext
{
    QUndoManager *undoManager = nullptr;
    QGMTimeLineWgt *timeline = nullptr;
};

// The program's record, made empty on first use.
UndoContext *undoContext();
