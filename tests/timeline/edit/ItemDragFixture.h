#pragma once

// What the transition, opening/closing and motion tests share: drags of
// library items as the work area answers them (a token of this process on
// the MIME data, the filter's drag item filled in the enter signal), and the
// full dump of what hangs on the clips, checked before and after undo.

#include "EditFixture.h"

#include "../model/AttachedFixture.h"

#include "widgets/QGMDragTokenRegistry.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <memory>

// MIME data that carries a registered token under the type.
inline QMimeData *itemDragData(const QString &type, quint64 token)
{
    auto *data = new QMimeData;
    data->setData(type, QGMDragTokenRegistry::encode(token));
    return data;
}

// A drag that runs enter, moves and drop (or leave) through one filter's handlers.
template <class Filter>
struct ItemDrag
{
    Filter *filter;
    std::unique_ptr<QMimeData> data;
    QPoint last;

    bool enter(const QPoint &p, const QObject *source)
    {
        last = p;
        QDragEnterEvent e(p, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        return filter->handleDragEnter(&e, source);
    }
    // True when the move was taken and accepted.
    bool move(const QPoint &p)
    {
        last = p;
        QDragMoveEvent e(p, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        e.setAccepted(false);
        return filter->handleDragMove(&e) && e.isAccepted();
    }
    bool drop()
    {
        QDropEvent e(last, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        return filter->handleDrop(&e);
    }
    bool leave()
    {
        QDragLeaveEvent e;
        return filter->handleDragLeave(&e);
    }
};

// The full dump of the timeline and everything attached to its clips. The clips' speed records,
// made on first use (painting a selected clip makes them), are made first so that they always show.
inline QString dumpEverything(EditTimeline &t)
{
    for (int row = 0; row < t.manager->trackCount(); ++row)
        for (QTreeNode *node : t.manager->trackAt(row)->children())
            if (auto *clip = dynamic_cast<QMediaBlockChunk *>(node))
                clip->speedRateController();
    return attached::dumpAll(t.timeline);
}

// One more undo step than before; undo gives the state before, redo the one after, exactly.
inline void checkUndoRedoAll(EditTimeline &t, const QString &before, int stepsBefore)
{
    const QString after = dumpEverything(t);
    QCOMPARE(t.stack->count(), stepsBefore + 1);
    t.stack->undo();
    COMPARE_DUMP(dumpEverything(t), before);
    t.stack->redo();
    COMPARE_DUMP(dumpEverything(t), after);
}
