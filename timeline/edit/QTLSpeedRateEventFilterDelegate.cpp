/*
 * Finds the speed painter by walking from the view through its track and block delegates; a
 * missing link anywhere gives null.
 */
#include "timeline/edit/QTLAttachedItemFilters.h"

#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"
#include "timeline/view/QTrackView.h"

QTLSpeedRateDelegate *QTLSpeedRateEventFilter::speedRateDelegate() const
{
    QTrackDelegate *rows = m_view ? m_view->trackDelegate() : nullptr;
    QTrackBlockDelegate *blocks = rows ? rows->blockDelegate() : nullptr;
    return blocks ? blocks->speedRateDelegate() : nullptr;
}
