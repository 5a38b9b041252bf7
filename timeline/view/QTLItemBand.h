#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPair>
#include <QPalette>
#include <QRect>

class QPainter;

// The rounded band of an item attached to a clip (a transition, an opening
// or closing item): a 20 x 20 badge with the outline, the fill and cleared
// corners, stretched over the band as nine parts. Badges and composed bands
// are kept by their parameters and size, so a band seen before costs one
// image draw.
class QTLItemBand
{
public:
    void paint(QPainter *painter, const QRect &band, int radius, int penWidth, const QColor &outline,
               const QColor &fill);

private:
    QHash<QPair<quint64, quint64>, QImage> m_badges;
    QHash<QPair<QPair<quint64, quint64>, quint64>, QImage> m_bands;
};

// The colours of item bands (transitions, opening and closing items) set on
// a palette: fills, drop-hint edge, outlines of selected, other and dragged items.
QPalette itemBandPalette(QPalette palette);

// The body of an item band by the item's state, from those colours.
void paintItemBody(QPainter *painter, QTLItemBand &band, const QRect &rect, const QPalette &palette, int cornerRadius,
                   int penWidth, bool selected, bool dragItem, bool movePreview);

// The corner radius of a band or border of the given width: narrower than
// the radius gives width - 1, at most 6 pixels gives 3; 0 stays 0.
int bandRadius(int radius, int width);

// The hint on a clip that can take a dragged item: the edge colour at both
// ends fading to nothing, each coloured edge at most 50 pixels wide.
void paintDropHintGradient(QPainter *painter, int x1, int y1, int x2, int y2, const QColor &edge);
