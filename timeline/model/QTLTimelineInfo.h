#pragma once

#include <QString>
#include "widgets/QWriteCount.h"
#include <QtGlobal>

class QFont;
class QScrollBar;

// The timeline's scale: converts between microseconds and pixel columns.
// The timeline widget owns exactly one and replaces the scale when the ruler
// zooms; items take a pointer to it when they compute their rectangles.
class QTLTimelineInfo
{
public:
    QTLTimelineInfo() = default;

    void setPixelsPerSecond(double pps) { modelwrites::note(); m_pixelsPerSecond = pps; }
    double pixelsPerSecond() const { return m_pixelsPerSecond; }

    void setScrollBar(QScrollBar *bar) { modelwrites::note(); m_scrollBar = bar; }
    QScrollBar *scrollBar() const { return m_scrollBar; }

    void setFixedTime(qint64 t) { modelwrites::note(); m_fixedTime = t; }
    qint64 fixedTime() const { return m_fixedTime; }

    // The 0.01 us nudge keeps x * 1e6 / pps from truncating one below an exact value.
    qint64 posToTime(int x) const
    {
        return static_cast<qint64>((1.0 / m_pixelsPerSecond) * x * 1000000.0 + 0.01);
    }
    double timeToPosF(qint64 t) const
    {
        return static_cast<double>(t) * m_pixelsPerSecond / 1000000.0;
    }
    // Truncates toward zero after adding a half: negative times round toward zero.
    int timeToPos(qint64 t) const
    {
        return static_cast<int>(static_cast<double>(t) * m_pixelsPerSecond / 1000000.0 + 0.5);
    }

private:
    double m_pixelsPerSecond = 2.0;
    QScrollBar *m_scrollBar = nullptr;
    qint64 m_fixedTime = 0;
};

// "hh:mm:ss.zzz"; hours are not reduced modulo 24, negative times read as 0.
QString formatTimeText(qint64 t);
// Keeps at most maxLines lines and marks the cut with "...".
QString elideText(const QString &text, int maxLines);
// Breaks a tool-tip text into lines of at most 200 px in the given font.
QString wrapTextToWidth(const QString &text, const QFont &font);
