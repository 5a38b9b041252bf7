// The skin manifest: every skin image of both programs with its kind, geometry and look, read from
// resources/skin/manifest.txt. The generator draws from it and the tests check the generated tree against it.
#pragma once

#include <QColor>
#include <QHash>
#include <QSize>
#include <QString>
#include <QVector>

struct SkinEntry
{
    QString tree;  // "editor" (installation folder) or "recorder" (its recorder_res folder)
    QString path;  // relative to the tree, e.g. "image/common/btn_common.png"
    QString kind;  // strip4, check2, check1, frame, slice3, image, ico
    QSize size;    // one frame for strip4 and check2, else the whole image
    QHash<QString, QString> options; // look, corner, band, margin, axis, glyph

    QString option(const QString &key, const QString &fallback = QString()) const
    {
        return options.value(key, fallback);
    }
    int intOption(const QString &key, int fallback) const
    {
        bool ok = false;
        const int v = options.value(key).toInt(&ok);
        return ok ? v : fallback;
    }
    int frameCount() const;
    // Size of the file the generator writes.
    QSize imageSize() const;
    // Path below the installation folder.
    QString installPath() const;
};

// Reads the manifest; on a malformed line returns false and names the line in error.
bool readSkinManifest(const QString &file, QVector<SkinEntry> *entries, QString *error);

// A program's palette from the style file.
struct SkinPalette
{
    QHash<QString, QColor> colors;
    int radius = 3;
    int line = 1;
    int shadow = 8;
    QColor color(const QString &name) const { return colors.value(name, Qt::magenta); }
};

bool readSkinStyle(const QString &file, QHash<QString, SkinPalette> *palettes, QString *error);

// WCAG relative luminance and contrast ratio, used to keep texts legible on their faces.
double relativeLuminance(const QColor &c);
double contrastRatio(const QColor &a, const QColor &b);
