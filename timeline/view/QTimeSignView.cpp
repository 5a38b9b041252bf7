#include "timeline/view/QTimeSignView.h"

#include "timeline/model/GMTLSignCommands.h"

QTimeSignView::QTimeSignView(QWidget *parent)
    : QWidget(parent)
{
}

QTimeSignView::~QTimeSignView()
{
    for (QTimeSignInfo *sign : m_signs)
        delete sign;
}

int QTimeSignView::indexOfSignAt(qint64 time) const
{
    for (size_t i = 0; i < m_signs.size(); ++i) {
        if (m_signs[i]->time == time)
            return int(i);
    }
    return -1;
}

QTimeSignInfo *QTimeSignView::signAt(int index) const
{
    return index >= 0 && index < int(m_signs.size()) ? m_signs[size_t(index)] : nullptr;
}

bool QTimeSignView::removeSignAt(qint64 time)
{
    const int index = indexOfSignAt(time);
    if (index < 0)
        return false;
    QTimeSignInfo *sign = m_signs[size_t(index)];
    QGMTLUndoGroup group(m_undoManager, QStringLiteral("QTimeSignView::removeSign"));
    recordUndoCommand<GMTLRemoveSignCommand>(m_undoManager, this, sign);
    m_signs.erase(m_signs.begin() + index);
    delete sign;
    update();
    return true;
}

QTimeSignInfo *QTimeSignView::addSignWithInfo(const QTimeSignInfo &info)
{
    QGMTLUndoGroup group(m_undoManager, QStringLiteral("QTimeSignView::addSign"));
    auto *sign = new QTimeSignInfo(info);
    m_signs.push_back(sign);
    recordUndoCommand<GMTLAddSignCommand>(m_undoManager, this, sign);
    update();
    return sign;
}

void QTimeSignView::changeSingInfo(QTimeSignInfo *sign, const QTimeSignInfo &info)
{
    if (!sign)
        return;
    const QTimeSignInfo old = *sign;
    *sign = info;
    update();
    emit emitUpdateSign();
    QGMTLUndoGroup group(m_undoManager, QStringLiteral("QTimeSignView::changeSingInfo"));
    recordUndoCommand<GMTLSignChangeCommand>(m_undoManager, this, sign, old, info);
}

void QTimeSignView::setShowLines(bool on)
{
    m_showLines = on;
    emit emitUpdateSign();
}

void QTimeSignView::clearSigns()
{
    for (QTimeSignInfo *sign : m_signs)
        delete sign;
    m_signs.clear();
    emit emitUpdateSign();
}
