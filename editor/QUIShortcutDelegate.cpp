/*
 * Turns a command id into its translated name through a fixed table. QT_TR_NOOP only marks the
 * strings for translation; tr() runs at each call, so the name follows the translators installed
 * at that moment.
 */
#include "editor/QUIShortcutDelegate.h"

QString QUIShortcutDelegate::commandName(int id) const
{
    static const char *const names[] = {
        QT_TR_NOOP("New Project"),       QT_TR_NOOP("Open Project"),
        QT_TR_NOOP("Save Project"),      QT_TR_NOOP("Save Project As"),
        QT_TR_NOOP("Preferences"),       QT_TR_NOOP("Exit"),
        QT_TR_NOOP("Undo"),              QT_TR_NOOP("Redo"),
        QT_TR_NOOP("Copy"),              QT_TR_NOOP("Paste"),
        QT_TR_NOOP("Cut"),               QT_TR_NOOP("Delete"),
        QT_TR_NOOP("Ripple Delete"),     QT_TR_NOOP("Split"),
        QT_TR_NOOP("Select All"),        QT_TR_NOOP("Go to Project Beginning"),
        QT_TR_NOOP("Go to Project End"), QT_TR_NOOP("Play/Pause"),
        QT_TR_NOOP("Stop"),              QT_TR_NOOP("Full Screen/Restore"),
        QT_TR_NOOP("Previous Frame"),    QT_TR_NOOP("Next Frame"),
        QT_TR_NOOP("Help"),              QT_TR_NOOP("Add Marker"),
        QT_TR_NOOP("Zoom To Fit"),       QT_TR_NOOP("Zoom In"),
        QT_TR_NOOP("Zoom Out"),          QT_TR_NOOP("Archive Project"),
        QT_TR_NOOP("Group"),             QT_TR_NOOP("Ungroup"),
    };
    // Ids run from 1 to 30, so id 7 reads names[6], "Undo". The position is the id: an entry
    // inserted in the middle would rename the commands after it.
    if (id < 1 || id > int(sizeof(names) / sizeof(names[0])))
        return QStringLiteral("unknown");
    return tr(names[id - 1]);
}
