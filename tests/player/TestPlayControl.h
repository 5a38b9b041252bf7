// A control bar for tests: remembers what the player widget showed on it and sends the user's
// commands through its signals.
#pragma once

#include "player/QBasePlayControl.h"

#include <QList>

class TestPlayControl : public QBasePlayControl
{
public:
    void showPlayOrPause(bool p) override { playing = p; }
    void setPlayProSlider(double p) override
    {
        percent = p;
        percents << p;
    }
    void setPlayLabelTime(qulonglong p, qulonglong d) override
    {
        labelPosition = p;
        labelDuration = d;
        labelPositions << p;
    }
    void setPlayVolumeSlider(uint v) override { volume = v; }
    void showFullScreen(bool) override {}
    // The int keeps three states: -1 until the first call, then 1 for disabled and 0 for enabled.
    void setFrameBtnEnable(bool disable) override { frameButtonsDisabled = disable ? 1 : 0; }
    void playFinished() override
    {
        // Counted before the base call, so whatever the base triggers synchronously already sees
        // the new count.
        ++finished;
        QBasePlayControl::playFinished();
    }
    void setPlayerOpenStart() override { ++openStarts; }
    void setPlayerOpenFinish() override { ++openFinishes; }

    bool playing = false;
    // -1 tells an untouched slider from one set to 0. Only the latest value stays here, while
    // percents keeps the whole sequence in call order.
    double percent = -1;
    QList<double> percents;
    qulonglong labelPosition = 0;
    qulonglong labelDuration = 0;
    QList<qulonglong> labelPositions;
    uint volume = 0;
    int frameButtonsDisabled = -1;
    int finished = 0;
    int openStarts = 0;
    int openFinishes = 0;
};
