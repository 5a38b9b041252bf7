/*
 * Hands every caller the same UndoContext, which is never deleted.
 */
#include "attributes/QUndoManager.h"

UndoContext *undoContext()
{
    static UndoContext *context = new UndoContext;
    return context;
}
