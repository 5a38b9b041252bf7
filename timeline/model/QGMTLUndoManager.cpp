/*
 * Groups timeline edits into undo steps and delays repeated follow-up work until a step is over. A
 * group guard raises the depth and opens a stack macro; closing the macro changes the stack's
 * index, and that signal runs the waiting work. A zero timer covers replays that change no index.
 * The recording switch and the depth together decide whether an edit is recorded, so a replay
 * under the recording guard adds no commands.
 */
#include "timeline/model/QGMTLUndoManager.h"
#include "widgets/QWriteCount.h"

#include <QTimer>
#include <QUndoStack>

#include <QtDebug>

struct QGMTLUndoManager::Private
{
    bool attached = false;
    QUndoStack *undoStack = nullptr;
    QString groupName;
    bool recording = true;
    int depth = 0;
    QUndoCommand *parentCommand = nullptr;
    QGMTLUndoManager *owner = nullptr;
    struct StepEndWork
    {
        QPointer<QObject> owner;
        int kind;
        std::function<void()> work;
    };
    std::vector<StepEndWork> stepEnd;
    bool timerArmed = false;
    QMetaObject::Connection stackWatch;
};

QGMTLUndoManager::QGMTLUndoManager(QObject *parent)
    : QObject(parent), d(new Private)
{
    d->owner = this;
    d->undoStack = new QUndoStack(this);
    watchStack();
}

QGMTLUndoManager::~QGMTLUndoManager()
{
    // The stack goes before d: clearing its commands can emit indexChanged, which lands in
    // runStepEndWork and still uses d.
    if (!d->attached)
        delete d->undoStack;
    delete d;
}

QUndoStack *QGMTLUndoManager::undoStack() const { return d->undoStack; }

void QGMTLUndoManager::setUndoStack(QUndoStack *stack)
{
    if (!d->attached)
        delete d->undoStack;
    d->undoStack = stack;
    d->attached = true;
    watchStack();
}

void QGMTLUndoManager::watchStack()
{
    // Without this, a shared stack that was swapped out would go on triggering the step-end work
    // here.
    disconnect(d->stackWatch);
    if (d->undoStack)
        d->stackWatch = connect(d->undoStack, &QUndoStack::indexChanged, this, &QGMTLUndoManager::runStepEndWork);
}

void QGMTLUndoManager::runAtStepEnd(QObject *owner, int kind, std::function<void()> work)
{
    if (!work)
        return;
    if (!d->undoStack) {
        work();
        return;
    }
    for (Private::StepEndWork &waiting : d->stepEnd) {
        if (waiting.owner == owner && waiting.kind == kind) {
            // The newer work takes over the older one's place in the queue: asking for A, B, then
            // A again runs the new A before B.
            waiting.work = std::move(work);
            return;
        }
    }
    d->stepEnd.push_back({owner, kind, std::move(work)});
    // One timer serves all waiting work. If the stack's signal came first, the timer finds an
    // empty list.
    if (!d->timerArmed) {
        // A step ends with an index change; a command replayed by hand has none.
        d->timerArmed = true;
        QTimer::singleShot(0, this, [this] {
            d->timerArmed = false;
            runStepEndWork();
        });
    }
}

void QGMTLUndoManager::runStepEndWork()
{
    // A command may write a record's fields directly (a marker in its clip's list): every step is a change.
    modelwrites::note();
    // The work may send signals whose receivers ask for more: run until nothing waits.
    while (!d->stepEnd.empty()) {
        std::vector<Private::StepEndWork> now;
        // Work that calls runAtStepEnd adds to the emptied member list, not to the vector being
        // walked; the outer loop then picks it up.
        now.swap(d->stepEnd);
        for (Private::StepEndWork &item : now)
            if (item.owner)
                item.work();
    }
}

void QGMTLUndoManager::beginUndoEvents(const QString &name)
{
    if (!d->groupName.isEmpty())
        qWarning("QGMTLUndoManager: beginUndoEvents mismatching, old name:%s,new:%s",
                 d->groupName.toLocal8Bit().constData(), name.toLocal8Bit().constData());
    // A nested begin only warns and still counts, so begin, begin, end leaves a depth of 1 and the
    // outer group stays open.
    ++d->depth;
    d->groupName = name;
}

void QGMTLUndoManager::endUndoEvents()
{
    d->groupName = QString();
    --d->depth;
}

QString QGMTLUndoManager::undoEventName() const { return d->groupName; }
int QGMTLUndoManager::undoEventDepth() const { return d->depth; }

void QGMTLUndoManager::setUndoRecording(bool on) { d->recording = on; }
bool QGMTLUndoManager::isUndoRecording() const { return d->recording; }
bool QGMTLUndoManager::isInUndoEvent() const { return d->recording && d->depth != 0; }

void QGMTLUndoManager::setParentCommand(QUndoCommand *command) { d->parentCommand = command; }
QUndoCommand *QGMTLUndoManager::parentCommand() const { return d->parentCommand; }

bool QGMTLUndoManager::canRecord() const { return isInUndoEvent() && d->undoStack; }

QGMTLUndoGroup::QGMTLUndoGroup(QGMTLUndoManager *manager, const QString &name)
    : m_manager(manager)
{
    if (!m_manager || !m_manager->isUndoRecording())
        return;
    m_manager->beginUndoEvents(name);
    m_group = true;
    // Under a pending parent everything recorded becomes its child: a macro would stay empty and still be a
    // step of its own (a drop and the empty track it adds took two undos).
    if (m_manager->parentCommand())
        return;
    if (QUndoStack *stack = m_manager->undoStack()) {
        stack->beginMacro(name);
        m_macro = true;
    }
}

QGMTLUndoGroup::~QGMTLUndoGroup()
{
    // The macro closes first, so step-end work started by its index change still runs inside the
    // group. The flags make sure that a guard which opened nothing closes nothing, even if
    // recording was switched on meanwhile.
    if (m_macro && m_manager->undoStack())
        m_manager->undoStack()->endMacro();
    if (m_group)
        m_manager->endUndoEvents();
}

QGMTLRecordingOff::QGMTLRecordingOff(QGMTLUndoManager *manager)
    : m_manager(manager)
{
    if (m_manager) {
        // Guards can nest: an inner one finds false and puts false back, and only the outermost
        // restores the original value.
        m_was = m_manager->isUndoRecording();
        m_manager->setUndoRecording(false);
    }
}

QGMTLRecordingOff::~QGMTLRecordingOff()
{
    if (m_manager)
        m_manager->setUndoRecording(m_was);
}
