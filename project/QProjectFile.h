#pragma once

#include "project/QMacroFileObject.h"

class QGMTimeLineWgt;
class QGMTMTemplateModule;
class QTLPlayManager;

// The live objects a project describes. Each project element has its own, so that two editors in one process
// each write their own clips' settings; deeper elements find theirs by the timeline they read or write.
struct QProjectContext
{
    QGMTimeLineWgt *timeline = nullptr;
    QGMTMTemplateModule *library = nullptr;
    QTLPlayManager *playManager = nullptr;
};

// The context of the live project element that describes this timeline (the one set last when several do); an
// empty context when none does. Safe from the reading thread.
QProjectContext projectContextOf(const QGMTimeLineWgt *timeline);

// "Project": the output format, the library's media and the timeline, in that order. Owns the three elements.
class QProjectFile : public QMacroFileObject
{
public:
    QProjectFile();
    ~QProjectFile() override;

    // Fills this project's context and hands each object to the element that writes it.
    void setContext(QGMTimeLineWgt *timeline, QGMTMTemplateModule *library, QTLPlayManager *playManager);

    QMacroFileObject *playInfoFile() const { return m_playInfo; }
    QMacroFileObject *libraryFile() const { return m_library; }
    QMacroFileObject *timelineFile() const { return m_timeline; }
    const QProjectContext &context() const { return m_context; }

private:
    QMacroFileObject *m_playInfo = nullptr;
    QMacroFileObject *m_library = nullptr;
    QMacroFileObject *m_timeline = nullptr;
    QProjectContext m_context;
};
