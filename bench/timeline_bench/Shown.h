#pragma once

// What the editor shows around the tracks while the benchmarks paint and
// edit: the track header with named tracks, an image per track and the hide
// and lock buttons drawn from four-frame strips, and a marker every ten
// seconds of the project with its line through the tracks.

#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTimeSignView.h"
#include "timeline/view/QTrackHeaderView.h"
#include "widgets/QGMStyleButton.h"

#include <QFile>
#include <QtGlobal>
#include <ctime>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdio>

// Track images as the advanced editor hands them over: from the header control, held in memory.
class BenchHeaderControl : public QBaseTrackHeaderControl
{
public:
    BenchHeaderControl() : m_image(16, 16, QImage::Format_ARGB32) { m_image.fill(QColor(90, 160, 220)); }
    QImage trackImage(QTrackItemChunk *) override { return m_image; }

private:
    QImage m_image;
};

// CB_TIMELINE_BENCH_BARE=1 leaves header and markers as they come, for comparisons.
inline bool benchBare() { return qEnvironmentVariableIntValue("CB_TIMELINE_BENCH_BARE") == 1; }

inline void showHeaderAndMarkers(QGMTimeLineWgt &timeline, qint64 projectEnd)
{
    if (benchBare())
        return;
    QTrackHeaderView *header = timeline.trackHeaderView();
    for (int i = 0; i < 4; ++i) {
        QImage strip(80, 20, QImage::Format_ARGB32);
        strip.fill(Qt::transparent);
        QPainter p(&strip);
        for (int f = 0; f < 4; ++f)
            p.fillRect(f * 20 + 4, 4, 12, 12, QColor::fromHsv(i * 80, 160, 120 + f * 40));
        p.end();
        header->headerButton(i)->setStateImages(strip, QImage(), false);
    }
    auto *control = new BenchHeaderControl;
    header->setHeaderControl(control);
    control->release();
    QTrackManager *manager = timeline.trackManager(false);
    for (int row = 0; row < manager->trackCount(); ++row)
        manager->trackAt(row)->setTrackName(QStringLiteral("Track %1").arg(row).toStdString());
    QTimeSignView *markers = timeline.timeSignView();
    markers->setShowLines(true);
    const qint64 step = 10 * 1000000LL;
    for (qint64 t = step; t < projectEnd; t += step) {
        QTimeSignInfo info;
        info.name = QStringLiteral("marker %1").arg(t / step);
        info.time = t;
        markers->addSignWithInfo(info);
    }
}

// Processor time of the calling thread in ms: on a shared, loaded machine it
// leaves out the time spent waiting for a processor, which wall time does not.
inline double threadCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Others share the machine: the load puts the numbers in context.
inline void printLoadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (f.open(QIODevice::ReadOnly))
        std::printf("load average: %s", f.readLine().constData());
    if (benchBare())
        std::printf("bare: header and markers left out\n");
}
