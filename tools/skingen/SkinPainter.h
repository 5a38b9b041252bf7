// Draws one skin image of the manifest in its program's palette.
#pragma once

#include "SkinManifest.h"

#include <QImage>

// glyphDir holds NAME.svg pictograms for entries with glyph=NAME; without one an entry that shows a
// pictogram gets a neutral frame of its geometry.
// placeholder tells whether the entry fell back to that neutral frame.
QImage drawSkinEntry(const SkinEntry &entry, const SkinPalette &palette, const QString &glyphDir,
                     bool *placeholder = nullptr);

// Loads the font files the skin's labels are drawn with, so every run draws the same pixels.
void loadSkinFonts();
