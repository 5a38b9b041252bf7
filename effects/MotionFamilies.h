// The preset families the descriptor table dispatches to; each takes the row whose behaviour it runs.
#pragma once

class CWatermarkMotioner;

void runSwitchTransition(CWatermarkMotioner &motioner, int row);
void runMotionPreset(CWatermarkMotioner &motioner, int row);
void runTransformPreset(CWatermarkMotioner &motioner, int row);
void runTickMotion(CWatermarkMotioner &motioner, int row);
void runRoundWipe(CWatermarkMotioner &motioner, int row);
void runBlockRandomZoom(CWatermarkMotioner &motioner, int row);
void runFadeTransition(CWatermarkMotioner &motioner, int row);
void runTextReveal(CWatermarkMotioner &motioner, int row);
