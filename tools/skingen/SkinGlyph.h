// Pictogram glyphs: small SVGs on a 16-unit grid, one stroke weight, drawn as masks in up to two inks.
// Black parts take the main ink, pure red parts the second ink; antialiased seams blend between them.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// Side of the symbol for a free square of `box` pixels: whole multiples of the 16-unit grid so strokes stay
// on pixels; boxes under 16 px get the grid shrunk to leave a pixel of margin, strokes kept 1 px wide.
int glyphSide(int box);

// The SVG text of resources/skin/glyphs/NAME.svg, empty when missing.
QByteArray readGlyph(const QString &glyphDir, const QString &name);

// Renders the whole view box into `size`, tinted. A null image when the SVG does not load.
QImage renderGlyph(const QByteArray &svg, const QSize &size, const QColor &ink, const QColor &ink2);

// The view box size of a glyph (16 x 16 for pictograms; painters' glyphs carry their cell size).
QSize glyphViewBox(const QByteArray &svg);
