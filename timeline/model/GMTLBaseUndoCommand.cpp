/*
 * Holds the flag that separates a command's first redo, run by the push, from later ones, and the
 * timeline pointer that media commands use.
 */
#include "timeline/model/GMTLBaseUndoCommand.h"

GMTLBaseUndoCommand::GMTLBaseUndoCommand(QUndoCommand *parent)
    : QUndoCommand(parent)
{
}

GMTLBaseUndoCommand::~GMTLBaseUndoCommand() = default;

bool GMTLBaseUndoCommand::passFirstRedo()
{
    if (!m_firstRedoDone) {
        m_firstRedoDone = true;
        return false;
    }
    return true;
}

GMTLBaseMediaCommand::GMTLBaseMediaCommand(QGMTimeLineWgt *timeline, QUndoCommand *parent)
    : GMTLBaseUndoCommand(parent), m_timeline(timeline)
{
}
