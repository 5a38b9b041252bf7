/*
 * Looks both signatures up in the meta-objects before connecting.
 */
#include "widgets/QGMConnectByName.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>

bool connectByName(QObject *sender, const char *signal, QObject *receiver, const char *slot)
{
    if (!sender || !receiver || !signal || !slot)
        return false;
    // SIGNAL and SLOT put one code character before the signature; it is skipped for the lookup,
    // while connect() needs the full text.
    const QByteArray signalName = QMetaObject::normalizedSignature(signal + 1);
    const QByteArray slotName = QMetaObject::normalizedSignature(slot + 1);
    if (sender->metaObject()->indexOfSignal(signalName.constData()) < 0
        || receiver->metaObject()->indexOfMethod(slotName.constData()) < 0)
        return false;
    return QObject::connect(sender, signal, receiver, slot, Qt::UniqueConnection);
}
