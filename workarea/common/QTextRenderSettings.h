// Process-wide text settings of the work area that the engine bridge reads: the text-render factor
// and the default font file used when a text asks for a family that is not installed.
#pragma once

#include <QString>

// Multiplies the text scale sent to the engine and the script size of text effects; 1 at start,
// set to 5 by the work area before it creates its track media delegate.
int textRenderFactor();
void setTextRenderFactor(int factor);

// The default font file: the installation's own when set, else fontconfig's match for "DejaVu Sans".
QString defaultFontFile();
void setDefaultFontFile(const QString &path);

// Whether the family "Arial Unicode MS" is installed (true at start; the work area clears it when
// the family is missing).
bool arialUnicodeInstalled();
void setArialUnicodeInstalled(bool installed);

// The cached default font family of text clips: empty until clip creation first resolves it.
QString defaultFontFamily();
void setDefaultFontFamily(const QString &family);
