#pragma once

// A segmented level meter: segments of m_lumpSize px with m_spacing px gaps, lit from the left
// (horizontal) or the bottom (vertical) in proportion to the level, drawn as coloured rounded rectangles
// or, once both segment pictures are loaded, as those pictures.

#include <QColor>
#include <QImage>
#include <QWidget>

class QLumpProgress : public QWidget
{
    Q_OBJECT
public:
    enum { Horizontal = 1, Vertical = 2 };

    explicit QLumpProgress(QWidget *parent = nullptr);

    int valuePercent() const; // the level x 100, rounded
    double value() const { return m_value; }
    void setSpacing(int spacing);
    void setLumpSize(int size);
    void setRadius(int radius);
    void setOrientation(int orientation);
    void setColors(const QColor &back, const QColor &lump);
    void setBackImageFile(const QString &path);
    void setLumpImageFile(const QString &path);
    // Only with both pictures: the segment size and the fixed thickness follow the larger picture.
    void updateFixedSize();

    // The number of segments and of lit ones for the current size and level (0 when a step is 0 px).
    int segmentCount() const;
    int litCount() const;

public slots:
    void setValue(double level);
    void setValue(int percent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect segmentRect(int index) const;

    int m_orientation = Horizontal;
    QColor m_backColor{0, 0, 0};
    QColor m_lumpColor{255, 0, 0};
    double m_value = 0.0;
    int m_spacing = 2;
    int m_lumpSize = 5;
    int m_radius = 0;
    QImage m_backImage;
    QImage m_lumpImage;
};
