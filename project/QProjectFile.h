#pragma once

#include "project/QMacroFileObject.h"

#include <memory>

class QGMTimeLineWgt;
class QGMTMTemplateModule;
class QTLPlayManager;

// The live objects a project describes, shared by every project element of the process; deeper elements that get
// no source data for them look here.
struct QProjectContext
{
    QGMTimeLineWgt *timeline = nullptr;
    QGMTMTemplateModule *library = nullptr;
    QTLPlayManager *playManager = nullptr;
};

// Null until the first project element has been made.
QProjectContext *projectContext();

// "Project": the output format, the library's media and the timeline, in that order. Owns the three elements.
class QProjectFile : public QMacroFileObject
{
public:
    QProjectFile();
    ~QProjectFile() override;

    // Fills the shared context and hands each object to the element that writes it.
    void setContext(QGMTimeLineWgt *timeline, QGMTMTemplateModule *library, QTLPlayManager *playManager);

    QMacroFileObject *playInfoFile() const { return m_playInfo; }
    QMacroFileObject *libraryFile() const { return m_library; }
    QMacroFileObject *timelineFile() const { return m_timeline; }

private:
    QMacroFileObject *m_playInfo = nullptr;
    QMacroFileObject *m_library = nullptr;
    QMacroFileObject *m_timeline = nullptr;
    // What this element last put into the context; cleared from it when the element goes.
    std::unique_ptr<QProjectContext> m_contextSet;
};
