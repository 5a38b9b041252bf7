// Compiled by a test, never linked: a connection in the editor's wiring style (member pointers) with the signal
// named right, and with WRONG_NAME defined, misspelt. The misspelt one must not compile; the right one shows that
// the compiler sees the real headers, so that the failure is the name's.
#include "editor/QMenuController.h"
#include "workarea/QMainWorkWgt.h"

#ifdef WRONG_NAME
#define UNDO_SIGNAL emitUndoo
#else
#define UNDO_SIGNAL emitUndo
#endif

bool probe(QMenuController *menu, QMainWorkWgt *work)
{
    return bool(QObject::connect(menu, &QMenuController::UNDO_SIGNAL, work, &QMainWorkWgt::OnUndo));
}
