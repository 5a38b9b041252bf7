#include "timeline/model/GMTLBaseUndoCommand.h"
#include "timeline/model/QGMTLUndoManager.h"

#include <QPointer>
#include <QUndoStack>
#include <QtTest>

namespace {

// Sets one integer from old to new, like every timeline command from its keys.
class SetValueCommand : public GMTLBaseUndoCommand
{
public:
    SetValueCommand(int *target, int oldValue, int newValue, QUndoCommand *parent)
        : GMTLBaseUndoCommand(parent), m_target(target), m_old(oldValue), m_new(newValue)
    {
    }
    void undo() override
    {
        GMTLBaseUndoCommand::undo();
        *m_target = m_old;
    }
    void redo() override
    {
        if (!passFirstRedo())
            return;
        *m_target = m_new;
        ++applied;
        GMTLBaseUndoCommand::redo();
    }
    int applied = 0;

private:
    int *m_target;
    int m_old;
    int m_new;
};

// Leaves a refresh for the end of its step on every replay, as the timeline's
// commands do; the refresh names the command that asked last.
class StepWorkCommand : public QUndoCommand
{
public:
    StepWorkCommand(QGMTLUndoManager *manager, QObject *owner, QStringList *log, const QString &name,
                    QUndoCommand *parent = nullptr)
        : QUndoCommand(parent), m_manager(manager), m_owner(owner), m_log(log), m_name(name)
    {
    }
    void undo() override { replay(QStringLiteral(" undone")); }
    void redo() override { replay(QStringLiteral(" redone")); }

private:
    void replay(const QString &what)
    {
        m_log->append(m_name + what);
        QStringList *log = m_log;
        const QString name = m_name;
        m_manager->runAtStepEnd(m_owner, 0, [log, name] { log->append(QStringLiteral("refresh from ") + name); });
    }
    QGMTLUndoManager *m_manager;
    QObject *m_owner;
    QStringList *m_log;
    QString m_name;
};

} // namespace

class TestUndoManager : public QObject
{
    Q_OBJECT
private slots:
    void initialState();
    void recordsOnlyInsideGroup();
    void recordingOffClosesGroup();
    void nestedGroupsWarnAndCountDepth();
    void pushSkipsFirstRedo();
    void childUnderPendingParent();
    void groupUnderPendingParentAddsNoStep();
    void attachedStackSurvives();
    void stepEndWorkRunsOncePerStep();
};

void TestUndoManager::initialState()
{
    QGMTLUndoManager m;
    QVERIFY(m.undoStack());
    QVERIFY(m.isUndoRecording());
    QVERIFY(!m.isInUndoEvent());
    QCOMPARE(m.undoEventDepth(), 0);
    QVERIFY(!m.parentCommand());
}

void TestUndoManager::recordsOnlyInsideGroup()
{
    QGMTLUndoManager m;
    int v = 0;
    QVERIFY(!recordUndoCommand<SetValueCommand>(&m, &v, 0, 1));
    QCOMPARE(m.undoStack()->count(), 0);
    {
        QGMTLUndoGroup group(&m, QStringLiteral("edit"));
        QVERIFY(m.isInUndoEvent());
        QVERIFY(recordUndoCommand<SetValueCommand>(&m, &v, 0, 1));
    }
    QVERIFY(!m.isInUndoEvent());
    QCOMPARE(m.undoStack()->count(), 1);
    QCOMPARE(m.undoStack()->text(0), QStringLiteral("edit"));
}

void TestUndoManager::recordingOffClosesGroup()
{
    QGMTLUndoManager m;
    m.beginUndoEvents(QStringLiteral("a"));
    m.setUndoRecording(false);
    QVERIFY(!m.isInUndoEvent());
    QCOMPARE(m.undoEventDepth(), 1);
    {
        QGMTLRecordingOff off(&m);
        QVERIFY(!m.isUndoRecording());
    }
    QVERIFY(!m.isUndoRecording()); // the guard restores what it found
    m.setUndoRecording(true);
    {
        QGMTLRecordingOff off(&m);
        QVERIFY(!m.isUndoRecording());
        // a group helper opens nothing while recording is off
        QGMTLUndoGroup inner(&m, QStringLiteral("b"));
        QCOMPARE(m.undoEventDepth(), 1);
    }
    QVERIFY(m.isUndoRecording());
    m.endUndoEvents();
}

void TestUndoManager::nestedGroupsWarnAndCountDepth()
{
    QGMTLUndoManager m;
    m.beginUndoEvents(QStringLiteral("A"));
    QTest::ignoreMessage(QtWarningMsg, "QGMTLUndoManager: beginUndoEvents mismatching, old name:A,new:B");
    m.beginUndoEvents(QStringLiteral("B"));
    QCOMPARE(m.undoEventDepth(), 2);
    m.endUndoEvents();
    QCOMPARE(m.undoEventName(), QString());
    QVERIFY(m.isInUndoEvent());
    // no warning: the stored name is empty again
    m.beginUndoEvents(QStringLiteral("C"));
    m.endUndoEvents();
    m.endUndoEvents();
    QCOMPARE(m.undoEventDepth(), 0);
    QVERIFY(!m.isInUndoEvent());
}

void TestUndoManager::pushSkipsFirstRedo()
{
    QGMTLUndoManager m;
    int v = 0;
    SetValueCommand *cmd = nullptr;
    {
        QGMTLUndoGroup group(&m, QStringLiteral("set"));
        v = 5; // the model changes first, then records
        cmd = recordUndoCommand<SetValueCommand>(&m, &v, 0, 5);
        v = 6; // a later change in the same edit; push must not have re-applied 5
    }
    QCOMPARE(cmd->applied, 0);
    QCOMPARE(v, 6);
    m.undoStack()->undo();
    QCOMPARE(v, 0);
    m.undoStack()->redo();
    QCOMPARE(v, 5);
    QCOMPARE(cmd->applied, 1);
}

void TestUndoManager::childUnderPendingParent()
{
    QGMTLUndoManager m;
    int a = 0, b = 0;
    {
        QGMTLUndoGroup group(&m, QStringLiteral("drag"));
        auto *parent = recordUndoCommand<SetValueCommand>(&m, &a, 0, 1);
        a = 1;
        m.setParentCommand(parent);
        auto *child = recordUndoCommand<SetValueCommand>(&m, &b, 0, 2);
        b = 2;
        QVERIFY(child);
        QVERIFY(child->isFirstRedoDone());
        QCOMPARE(parent->childCount(), 1);
        m.setParentCommand(nullptr);
    }
    QCOMPARE(m.undoStack()->count(), 1);
    QCOMPARE(m.undoStack()->command(0)->childCount(), 1); // the macro holds only the parent
    m.undoStack()->undo();
    QCOMPARE(a, 0);
    QCOMPARE(b, 0);
    m.undoStack()->redo();
    QCOMPARE(a, 1);
    QCOMPARE(b, 2);
}

// A group opened while a parent is pending (a drop that adds a track after its clips) records into the parent:
// no empty macro as a step of its own.
void TestUndoManager::groupUnderPendingParentAddsNoStep()
{
    QGMTLUndoManager m;
    int a = 0, b = 0;
    m.undoStack()->push(new SetValueCommand(&a, 0, 1, nullptr));
    QUndoCommand *pending = const_cast<QUndoCommand *>(m.undoStack()->command(0));
    m.setParentCommand(pending);
    {
        QGMTLUndoGroup group(&m, QStringLiteral("Insert Track"));
        QVERIFY(m.isInUndoEvent());
        QVERIFY(recordUndoCommand<SetValueCommand>(&m, &b, 0, 2));
        b = 2;
    }
    m.setParentCommand(nullptr);
    QCOMPARE(m.undoEventDepth(), 0);
    QCOMPARE(pending->childCount(), 1);
    // One step: undo once gives back both values, redo once both again.
    QCOMPARE(m.undoStack()->count(), 1);
    m.undoStack()->undo();
    QCOMPARE(a, 0);
    QCOMPARE(b, 0);
    m.undoStack()->redo();
    QCOMPARE(a, 1);
    QCOMPARE(b, 2);
}

void TestUndoManager::attachedStackSurvives()
{
    QUndoStack first, second;
    QPointer<QUndoStack> own;
    {
        QGMTLUndoManager m;
        own = m.undoStack();
        m.setUndoStack(&first);
        QVERIFY(own.isNull()); // the manager's own stack is gone
        m.setUndoStack(&second);
        QCOMPARE(m.undoStack(), &second);
    }
    // both attached stacks outlive the manager
    first.setClean();
    second.setClean();
    QVERIFY(first.isClean() && second.isClean());
}

void TestUndoManager::stepEndWorkRunsOncePerStep()
{
    QUndoStack shared;
    QGMTLUndoManager m;
    m.setUndoStack(&shared);
    QObject view;
    QStringList log;
    int sent = 0;
    auto *step = new QUndoCommand(QStringLiteral("step"));
    for (const char *name : {"a", "b", "c"})
        new StepWorkCommand(&m, &view, &log, QString::fromLatin1(name), step);
    // A second kind of the same owner runs once too, in the order first asked.
    new StepWorkCommand(&m, &view, &log, QStringLiteral("d"), step);
    m.runAtStepEnd(&view, 1, [&sent] { ++sent; });
    m.runAtStepEnd(&view, 1, [&sent] { ++sent; });

    shared.push(step); // the push runs the children's redo
    QCOMPARE(log, QStringList({"a redone", "b redone", "c redone", "d redone", "refresh from d"}));
    QCOMPARE(sent, 1);

    // Undo runs the children backwards; the work runs once before undo() returns.
    log.clear();
    shared.undo();
    QCOMPARE(log, QStringList({"d undone", "c undone", "b undone", "a undone", "refresh from a"}));

    // An owner that is gone leaves nothing to run.
    auto *gone = new QObject;
    bool ran = false;
    m.runAtStepEnd(gone, 0, [&ran] { ran = true; });
    delete gone;
    m.runStepEndWork();
    QVERIFY(!ran);

    // A command replayed by hand, outside any step, has its work run from the event loop.
    log.clear();
    StepWorkCommand loose(&m, &view, &log, QStringLiteral("loose"));
    loose.undo();
    QCOMPARE(log, QStringList({"loose undone"}));
    QCoreApplication::processEvents();
    QCOMPARE(log, QStringList({"loose undone", "refresh from loose"}));

    // Without a stack there is no step to wait for.
    m.setUndoStack(nullptr);
    log.clear();
    loose.redo();
    QCOMPARE(log, QStringList({"loose redone", "refresh from loose"}));
}

QTEST_MAIN(TestUndoManager)
#include "tst_undo_manager.moc"
