#pragma once

#include "attributes/QMediaGeometryController.h"

#include <QtGlobal>

// Units the attribute pages and their controllers share.
namespace attributeunits {

// Positions are kept in tenths of a canvas pixel.
constexpr int PositionFactor = 10;

inline QMediaGeometryController *geometry() { return QMediaGeometryController::instance(); }

// Spin-box values in hundredths, rounded: a shown 2.3 is 229.99... and must not become 229.
inline int hundredths(double value) { return int(qRound64(value * 100)); }

} // namespace attributeunits
