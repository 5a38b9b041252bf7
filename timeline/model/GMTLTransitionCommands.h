#pragma once

#include "timeline/model/GMTLBaseUndoCommand.h"

class QTransitionBlockChunk;
class QTransitionBridgeChunk;
class QMediaBlockChunk;

// One transition half of a bridge: its side (0 left, 1 right), the start of
// the clip that carries it, its length and offset.
struct QTLTransitionSideInfo
{
    char side = 0;
    qint64 clipStart = -1;
    qint64 duration = 0;
    qint64 offset = 0;
};

class GMTLSetTransBridgeCheckCommand : public GMTLBaseMediaCommand
{
public:
    GMTLSetTransBridgeCheckCommand(QGMTimeLineWgt *timeline, QTransitionBridgeChunk *bridge, bool checked,
                                   QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    QTransitionBridgeChunk *findBridge() const;
    int m_trackIndex = -1;
    qint64 m_clipStart = 0;
    char m_side = -1;
    bool m_checked;
};

// A whole bridge added; undo removes it again, redo rebuilds it from the
// private copy and the side infos.
class GMTLAddTransBridgeCommand : public GMTLBaseMediaCommand
{
public:
    GMTLAddTransBridgeCommand(QGMTimeLineWgt *timeline, QTransitionBridgeChunk *bridge,
                              QUndoCommand *parent = nullptr);
    ~GMTLAddTransBridgeCommand() override;
    void undo() override;
    void redo() override;

protected:
    GMTLAddTransBridgeCommand(QGMTimeLineWgt *timeline, QTransitionBridgeChunk *bridge, bool anchors,
                              QUndoCommand *parent);
    void removeAgain();
    void rebuild();

    QTransitionBridgeChunk *m_copy = nullptr;
    int m_trackIndex = -1;
    QTLTransitionSideInfo *m_left = nullptr;
    QTLTransitionSideInfo *m_right = nullptr;
};

// A whole bridge removed. With the anchor flag a half that was dragged away
// from its anchor clip is recorded at the place next to the anchor.
class GMTLRemoveTransitionCommand : public GMTLAddTransBridgeCommand
{
public:
    GMTLRemoveTransitionCommand(QGMTimeLineWgt *timeline, QTransitionBridgeChunk *bridge, bool anchors,
                                QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
};

// The length of a bridge (both halves), found by child index.
class GMTLTrimTransitionCommand : public GMTLBaseMediaCommand
{
public:
    GMTLTrimTransitionCommand(QGMTimeLineWgt *timeline, QTransitionBlockChunk *half, qint64 newDuration,
                              QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

protected:
    void apply(qint64 duration, bool restoreCheck);
    bool m_mouse = false;
    int m_bridgeCheckState = 0;
    int m_trackIndex = -1;
    int m_childIndex = -1;
    char m_side = 0;
    qint64 m_oldDuration = 0;
    qint64 m_newDuration = 0;
};

// Every step of a mouse trim; the steps of one drag merge.
class GMTLMoveTransitionCommand : public GMTLTrimTransitionCommand
{
public:
    GMTLMoveTransitionCommand(QGMTimeLineWgt *timeline, QTransitionBlockChunk *half, qint64 oldDuration,
                              qint64 newDuration, int id, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
    int id() const override { return m_id; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    int m_id;
    QString m_moveName;
};

// One half added to (or removed from) a bridge.
class GMTLBridgeAddTransCommand : public GMTLBaseMediaCommand
{
public:
    GMTLBridgeAddTransCommand(QGMTimeLineWgt *timeline, QTransitionBridgeChunk *bridge, QTransitionBlockChunk *half,
                              bool select, QUndoCommand *parent = nullptr);
    ~GMTLBridgeAddTransCommand() override;
    void undo() override;
    void redo() override;

protected:
    void putHalfIn();
    void takeHalfOut(bool restorePartner);

    QTransitionBridgeChunk *m_copy = nullptr;
    int m_trackIndex = -1;
    QTLTransitionSideInfo *m_first = nullptr;
    QTLTransitionSideInfo *m_second = nullptr;
    bool m_select;
};

class GMTLBridgeRemoveTransCommand : public GMTLBridgeAddTransCommand
{
public:
    GMTLBridgeRemoveTransCommand(QGMTimeLineWgt *timeline, QTransitionBlockChunk *half, bool select,
                                 QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;
};
