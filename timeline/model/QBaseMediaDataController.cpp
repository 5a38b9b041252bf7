/*
 * Counts the holders of a data controller by hand; the destructor leaves the raw data pointer
 * alone.
 */
#include "timeline/model/QBaseMediaDataController.h"

QBaseMediaDataController::QBaseMediaDataController(void *data)
    : m_data(data)
{
}

QBaseMediaDataController::~QBaseMediaDataController() = default;

void *QBaseMediaDataController::data() const { return m_data; }

bool QBaseMediaDataController::isEqual(const QBaseMediaDataController *) const { return false; }

void QBaseMediaDataController::retain() { ++m_refCount; }

void QBaseMediaDataController::release()
{
    // The object frees itself, so it must come from new.
    if (--m_refCount <= 0)
        delete this;
}
