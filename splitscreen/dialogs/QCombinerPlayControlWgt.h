#pragma once

#include "player/preview/QMediaPlayControlWgt.h"

class QLabel;

// The small control bar of the advanced text editor: transport buttons above, current time, progress and total
// time below; no detach, full-screen, volume or snapshot buttons.
class QCombinerPlayControlWgt : public QMediaPlayControlWgt
{
    Q_OBJECT
public:
    explicit QCombinerPlayControlWgt(QWidget *parent = nullptr);

    QLabel *currentTimeLabel() const { return timeLabel(); }
    QLabel *totalTimeLabel() const { return m_total; }
    // "hh:mm:ss.mmm" of a time in microseconds.
    static QString timeText(qulonglong us);

public slots:
    void setPlayLabelTime(qulonglong position, qulonglong duration) override;
    void updateLayout() override;

private:
    QLabel *m_total = nullptr;
};
