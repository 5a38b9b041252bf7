#pragma once

// The process-wide scale of texts drawn by the split-screen text layers (the main work area sets 5).
unsigned int textScaleFactor();
void setTextScaleFactor(unsigned int factor);
