#pragma once

// The editors of the track view for the items attached to clips, one pair of
// files each; this header gathers them for the callers that use several.

#include "timeline/edit/QTLAudioEventFilter.h"
#include "timeline/edit/QTLBaseTrackViewEventFilter.h"
#include "timeline/edit/QTLHeadTailEventFilter.h"
#include "timeline/edit/QTLKeyframeEventFilter.h"
#include "timeline/edit/QTLMediaSignEventFilter.h"
#include "timeline/edit/QTLMotionEventFilter.h"
#include "timeline/edit/QTLSpeedRateEventFilter.h"
#include "timeline/edit/QTLTransitionEventFilter.h"
