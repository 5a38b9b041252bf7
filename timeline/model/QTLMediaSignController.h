#pragma once

#include "timeline/view/QTimeSignInfo.h"

#include <vector>

class QTLMediaChunk;

// The markers of one item; it owns the records.
class QTLMediaSignController
{
public:
    explicit QTLMediaSignController(QTLMediaChunk *owner);
    ~QTLMediaSignController();

    std::vector<QTimeSignInfo *> &signList() { return m_signs; }
    // Takes the record out of the list without deleting it.
    bool removeSign(QTimeSignInfo *sign);
    void clearSigns();
    void copySignsFrom(const std::vector<QTimeSignInfo *> &signs);
    void copyFrom(QTLMediaSignController *source);
    QTLMediaChunk *owner() const { return m_owner; }

    QTLMediaSignController(const QTLMediaSignController &) = delete;
    QTLMediaSignController &operator=(const QTLMediaSignController &) = delete;

private:
    QTLMediaChunk *m_owner;
    std::vector<QTimeSignInfo *> m_signs;
};
