// Waits for a core, sampled along a recording's clock, for the recorder tests' timed checks.
#pragma once

#include <QPair>
#include <QVector>
#include <QtGlobal>

struct WaitLog
{
    QVector<QPair<qint64, qint64>> samples; // recorded time, waited so far (microseconds)

    // Waited between two times of the recording, widened to the samples around them.
    qint64 between(qint64 from, qint64 to) const
    {
        if (samples.isEmpty())
            return 0;
        qint64 first = samples.first().second, last = samples.last().second;
        for (const auto &sample : samples)
            if (sample.first <= from)
                first = sample.second;
        for (auto it = samples.crbegin(); it != samples.crend(); ++it)
            if (it->first >= to)
                last = it->second;
        return qMax<qint64>(0, last - first);
    }
    qint64 total() const { return samples.isEmpty() ? 0 : samples.last().second - samples.first().second; }
};
