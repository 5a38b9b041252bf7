#include "project/QProjectFile.h"

#include "project/QTLPlayMgrFile.h"
#include "project/QTMMediaFile.h"
#include "project/QTimelineFile.h"

namespace {
QProjectContext *g_context = nullptr;
}

QProjectContext *projectContext() { return g_context; }

QProjectFile::QProjectFile()
{
    setElementName(QStringLiteral("Project"));
    if (!g_context)
        g_context = new QProjectContext;
    m_playInfo = new QTLPlayMgrFile;
    m_library = new QTMMediaFile;
    m_timeline = new QTimelineFile;
    addChild(m_playInfo);
    addChild(m_library);
    addChild(m_timeline);
}

QProjectFile::~QProjectFile()
{
    // The context outlives every project element: it must not keep pointing at what this one described.
    if (g_context && m_contextSet) {
        if (g_context->timeline == m_contextSet->timeline)
            g_context->timeline = nullptr;
        if (g_context->library == m_contextSet->library)
            g_context->library = nullptr;
        if (g_context->playManager == m_contextSet->playManager)
            g_context->playManager = nullptr;
    }
    delete m_timeline;
    delete m_library;
    delete m_playInfo;
}

void QProjectFile::setContext(QGMTimeLineWgt *timeline, QGMTMTemplateModule *library, QTLPlayManager *playManager)
{
    g_context->timeline = timeline;
    g_context->library = library;
    g_context->playManager = playManager;
    m_contextSet.reset(new QProjectContext(*g_context));
    if (m_playInfo)
        m_playInfo->setSourceData(playManager);
    if (m_library)
        m_library->setSourceData(library);
    if (m_timeline)
        m_timeline->setSourceData(timeline);
}
