// The preset families the descriptor table dispatches to; each takes the row whose behaviour it runs.
#pragma once

class CWatermarkMotioner;

void runSwitchTransition(CWatermarkMotioner &motioner, int row);
void runMotionPreset(CWatermarkMotioner &motioner, int row);
void runTransformPreset(CWatermarkMotioner &motioner, int row);
void runTickMotion(CWatermarkMotioner &motioner, int row);
// Hard-edged mask transitions: bands, wipes, grids, shutters, inserts, crosses, staircase.
void runMaskTransition(CWatermarkMotioner &motioner, int row);
// Shaped and random masks: diamonds, oblique band, X cross, pile, grating, test wipes, random blocks.
void runShapedMask(CWatermarkMotioner &motioner, int row);
// Wipes with a soft edge: the four straight ones and the diagonal band.
void runSoftWipe(CWatermarkMotioner &motioner, int row);
// Circles and edges turning about a point: round zooms, sectors, sweep, scans.
void runRoundWipe(CWatermarkMotioner &motioner, int row);
// Shuffled blocks opening with a growing or shrinking square.
void runBlockRandomZoom(CWatermarkMotioner &motioner, int row);
// Plain and grey fades, the ripple fade and the alpha-map reveal.
void runFadeTransition(CWatermarkMotioner &motioner, int row);
// Reveals inside a title's or sticker's own box.
void runTextReveal(CWatermarkMotioner &motioner, int row);
