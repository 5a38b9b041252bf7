// The level display a player shows in place of the picture for media without video: segmented bars,
// a line or a symmetric level meter drawn from the engine's sound blocks.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QVector>
#include <QWidget>

// The look of a level display, copied as a whole. In line mode (2) a copy has no gaps.
struct AudioDataStyle {
    int barWidth = 1;
    int segmentHeight = 1;
    int barGap = 0;
    int segmentGap = 0;
    bool peakHold = false;
    int peakGravity = 0;
    double cornerRadius = 0.0; // -1: twice the bar width
    QColor barColor = Qt::white;
    QColor peakColor = Qt::white;
    int mode = 0; // 0 nothing, 1 segmented bars, 2 line, 3 level meter
    int levelHeight = 80;
    int logBase = 3;
    QColor levelEdgeColor = QColor(0, 0, 255, 255);
    QColor levelCenterColor = Qt::white;

    AudioDataStyle() = default;
    AudioDataStyle(const AudioDataStyle &other);
    AudioDataStyle &operator=(const AudioDataStyle &other);
};

class QBaseAudioDataWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QBaseAudioDataWidget(QWidget *parent = nullptr);

    void setDataStyle(const AudioDataStyle &style);
    const AudioDataStyle &dataStyle() const { return m_style; }
    void setBackgroundImage(const QImage &image);
    void setBackgroundColor(const QColor &color);

    // Bar i gets the mean of values [i·n/m, (i+1)·n/m) (the value at the start of an empty range),
    // scaled to rows when rows > 0. Returns whether the block is flat (flatTest: no value further than
    // 10 from the first) or silent (no mean above 0). No values: every bar 0, silent.
    static bool computeBars(const quint16 *values, int n, int *bars, int m, int rows, bool flatTest);
    // Width of the meter's bar profile and the height of its bar at x (see the paint code).
    static int levelExtent(int step, int height, int logBase);
    static int levelBarHeight(int x, int height, int width, int logBase);

    // Read back by the tests and the recorder's display.
    const QVector<int> &bars() const { return m_bars; }
    const QVector<int> &peaks() const { return m_peaks; }
    int barCount() const { return m_barCount; }
    int rowCount() const { return m_rowCount; }
    uint level() const { return m_level; }
    int levelWidth() const { return m_levelWidth; }
    int levelStep() const { return m_levelStep; }
    bool hasData() const { return m_hasData; }

public slots:
    // A block of the engine (rate figure at byte 24, byte count at 40, 16-bit values from 44) and its
    // sample rate; null clears. Returns true for a silent block.
    bool setAudioData(unsigned char *block, int rate);

protected:
    virtual void updateLayout();
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateLevelGeometry();
    QImage levelImage() const;

    QRect m_drawRect = QRect(0, 0, 400, 100);
    uint m_level = 0;
    bool m_hasData = false;
    QVector<int> m_bars;
    QVector<int> m_peaks;
    QVector<int> m_peakVelocity;
    int m_barCount = 0;
    int m_rowCount = 0;
    int m_levelStep = 1;
    int m_levelWidth = 0;
    QImage m_backgroundImage;
    QColor m_backgroundColor = Qt::transparent;
    AudioDataStyle m_style;
};
