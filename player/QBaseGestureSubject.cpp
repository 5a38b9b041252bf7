/*
 * Makes the gesture value types known to Qt's meta-type system.
 */
#include "player/QBaseGestureSubject.h"

void registerGestureItemTypes()
{
    qRegisterMetaType<GestureItem>("GestureItem");
    qRegisterMetaType<QList<GestureItem>>("QList<GestureItem>");
}
