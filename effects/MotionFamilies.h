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
