/*
 * Keeps a clip's markers as raw pointers, which it deletes in clearSigns() and on destruction.
 * Copying first clears the list and then duplicates each record, so the copies are independent of
 * the source's records.
 */
#include "timeline/model/QTLMediaSignController.h"
#include "widgets/QWriteCount.h"

#include <algorithm>

QTLMediaSignController::QTLMediaSignController(QTLMediaChunk *owner)
    : m_owner(owner)
{
}

QTLMediaSignController::~QTLMediaSignController() { clearSigns(); }

bool QTLMediaSignController::removeSign(QTimeSignInfo *sign)
{
    if (!sign)
        return false;
    auto it = std::find(m_signs.begin(), m_signs.end(), sign);
    if (it == m_signs.end())
        return false;
    modelwrites::note();
    // From here on the record belongs to the caller, who must delete it.
    m_signs.erase(it);
    return true;
}

void QTLMediaSignController::clearSigns()
{
    for (QTimeSignInfo *sign : m_signs)
        delete sign;
    modelwrites::note();
    m_signs.clear();
}

void QTLMediaSignController::copySignsFrom(const std::vector<QTimeSignInfo *> &signs)
{
    if (&signs == &m_signs)
        return; // copying a list onto itself would delete what it copies
    clearSigns();
    for (const QTimeSignInfo *sign : signs) {
        modelwrites::note();
        m_signs.push_back(new QTimeSignInfo(*sign));
    }
}

void QTLMediaSignController::copyFrom(QTLMediaSignController *source)
{
    // A null source leaves the present markers untouched, while an empty one clears them.
    if (source)
        copySignsFrom(source->signList());
}
