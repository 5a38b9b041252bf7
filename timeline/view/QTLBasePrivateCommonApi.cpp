/*
 * Keeps what a timeline painter shares with the painters nested in it and passes the timeline
 * widget down the tree. setTimelineWidget() reaches only the children present at the call, so one
 * added later does not get the widget until it is called again. Without a widget, timelineInfo()
 * gives null and isTrackEditable() gives false. Children are held as plain pointers and are not
 * deleted here.
 */
#include "timeline/view/QTLBasePrivateCommonApi.h"
#include "widgets/QWriteCount.h"

#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"

#include <QDebug>

namespace {
bool g_speedRateEnabled = false;
} // namespace

QTLBasePrivateCommonApi::QTLBasePrivateCommonApi(const QString &name)
    : m_name(name)
{
}

QTLBasePrivateCommonApi::~QTLBasePrivateCommonApi() = default;

QFont QTLBasePrivateCommonApi::font() const { return m_font; }
void QTLBasePrivateCommonApi::setFont(const QFont &font) { modelwrites::note(); m_font = font; }
QPalette QTLBasePrivateCommonApi::palette() const { return m_palette; }
void QTLBasePrivateCommonApi::setPalette(const QPalette &palette) { modelwrites::note(); m_palette = palette; }
void QTLBasePrivateCommonApi::setFlag(bool on) { modelwrites::note(); m_flag = on; }
bool QTLBasePrivateCommonApi::flag() const { return m_flag; }

void QTLBasePrivateCommonApi::addChild(QTLBasePrivateCommonApi *child)
{
    if (child) {
        modelwrites::note();
        // Duplicates are not checked: a child added twice is told of the timeline twice, and
        // removeChild() takes out both entries.
        m_children.append(child);
    }
}

void QTLBasePrivateCommonApi::setTimelineWidget(QGMTimeLineWgt *timeline)
{
    modelwrites::note();
    m_timeline = timeline;
    for (QTLBasePrivateCommonApi *child : m_children)
        child->setTimelineWidget(timeline);
}

QTLTimelineInfo *QTLBasePrivateCommonApi::timelineInfo() const
{
    return m_timeline ? m_timeline->timelineInfo() : nullptr;
}

bool QTLBasePrivateCommonApi::isTrackEditable(QTrackItemChunk *track) const
{
    if (!m_timeline) {
        qDebug() << "PrivateCommon m_tlWgt is empty!";
        return false;
    }
    QTrackView *view = m_timeline->trackView();
    return view && view->isTrackEditable(track);
}

void QTLBasePrivateCommonApi::setSpeedRateEnabled(bool on) { g_speedRateEnabled = on; }
bool QTLBasePrivateCommonApi::isSpeedRateEnabled() { return g_speedRateEnabled; }
