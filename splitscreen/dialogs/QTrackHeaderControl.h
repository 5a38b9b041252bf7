#pragma once

#include "timeline/view/QTrackHeaderView.h"

// Track icons of the advanced text editor's mini timeline, chosen by the kind of the track's first clip.
class QTrackHeaderControl : public QBaseTrackHeaderControl
{
public:
    QImage trackImage(QTrackItemChunk *track) override;
    // The icon file of a clip kind below the application folder; empty for kinds without an icon.
    static QString iconPath(int mediaType);

protected:
    ~QTrackHeaderControl() override = default;
};
