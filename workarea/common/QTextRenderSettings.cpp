/*
 * Holds text settings as process globals; only the default font file is computed, on first
 * request, by asking fontconfig.
 */
#include "workarea/common/QTextRenderSettings.h"

#include <fontconfig/fontconfig.h>

namespace {

int g_factor = 1;
QString g_fontFile;
bool g_fontFileSet = false;
bool g_arialInstalled = true;

QString matchFontFile(const char *family)
{
    QString path;
    FcConfig *config = FcInitLoadConfigAndFonts();
    if (!config)
        return path;
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(family));
    // Both substitutions must precede FcFontMatch, which expects a pattern already completed with
    // configured rules and defaults.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern *match = FcFontMatch(config, pattern, &result)) {
        FcChar8 *file = nullptr;
        // The file string belongs to the match, so it is copied into path before the match is
        // destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            path = QString::fromUtf8(reinterpret_cast<const char *>(file));
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return path;
}

} // namespace

int textRenderFactor() { return g_factor; }
void setTextRenderFactor(int factor) { g_factor = factor; }

QString defaultFontFile()
{
    // The separate flag, not an empty path, marks the lookup as done, so a failed match is not
    // retried and a path set earlier skips fontconfig.
    if (!g_fontFileSet) {
        g_fontFile = matchFontFile("DejaVu Sans");
        g_fontFileSet = true;
    }
    return g_fontFile;
}

void setDefaultFontFile(const QString &path)
{
    g_fontFile = path;
    g_fontFileSet = true;
}

bool arialUnicodeInstalled() { return g_arialInstalled; }
void setArialUnicodeInstalled(bool installed) { g_arialInstalled = installed; }

namespace {
QString g_defaultFamily;
}

QString defaultFontFamily() { return g_defaultFamily; }
void setDefaultFontFamily(const QString &family) { g_defaultFamily = family; }
