/*
 * Ties the project element to the live objects it describes and lets other elements find them by
 * timeline. The constructor adds its three children; setContext stores the objects, enters the
 * element in a process-wide registry and then hands each child its source. One lock guards the
 * registry, since lookups may come from the reading thread.
 */
#include "project/QProjectFile.h"

#include "project/QTLPlayMgrFile.h"
#include "project/QTMMediaFile.h"
#include "project/QTimelineFile.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <vector>

namespace {
// The live project elements whose context is set, oldest first.
QMutex g_registryLock;
std::vector<const QProjectFile *> g_registry;
} // namespace

QProjectContext projectContextOf(const QGMTimeLineWgt *timeline)
{
    QMutexLocker lock(&g_registryLock);
    // Searched from the newest: if A and then B were set for one timeline, B's context is
    // returned.
    for (auto it = g_registry.rbegin(); it != g_registry.rend(); ++it)
        if ((*it)->context().timeline == timeline)
            return (*it)->context();
    return QProjectContext();
}

QProjectFile::QProjectFile()
{
    setElementName(QStringLiteral("Project"));
    m_playInfo = new QTLPlayMgrFile;
    m_library = new QTMMediaFile;
    m_timeline = new QTimelineFile;
    addChild(m_playInfo);
    addChild(m_library);
    addChild(m_timeline);
}

QProjectFile::~QProjectFile()
{
    {
        QMutexLocker lock(&g_registryLock);
        g_registry.erase(std::remove(g_registry.begin(), g_registry.end(), this), g_registry.end());
    }
    delete m_timeline;
    delete m_library;
    delete m_playInfo;
}

void QProjectFile::setContext(QGMTimeLineWgt *timeline, QGMTMTemplateModule *library, QTLPlayManager *playManager)
{
    {
        QMutexLocker lock(&g_registryLock);
        m_context = QProjectContext{timeline, library, playManager};
        // Removing before appending keeps one entry per element and makes a repeated call the
        // newest.
        g_registry.erase(std::remove(g_registry.begin(), g_registry.end(), this), g_registry.end());
        g_registry.push_back(this);
    }
    if (m_playInfo)
        m_playInfo->setSourceData(playManager);
    if (m_library)
        m_library->setSourceData(library);
    if (m_timeline)
        m_timeline->setSourceData(timeline);
}
