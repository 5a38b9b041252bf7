#pragma once

#include "library/data/QGMTMBaseManager.h"

class QGMTMBaseTextInfo;
class QGMTMCommonTextInfo;
class QGMTMSubEffTextInfo;

// The managers of the text styles and of the opening and closing titles. Neither stores itself as the owner of
// its descriptors.
class QGMTMTextManager : public QGMTMBaseManager
{
public:
    using QGMTMBaseManager::QGMTMBaseManager;
    int resourceType() const override { return 32; }
    // "tag" "Common", "SubEff" or "Phasor"; any other tag rejects the item.
    QGMTMBaseResources *parseProperty(const QDomElement &property, const QString &folder, const QString &id) override;

    static QGMTMCommonTextInfo *parseCommonText(const QDomElement &element, const QString &folder,
                                                const QString &id);
    static void parseEffectText(const QDomElement &element, const QString &folder, QGMTMSubEffTextInfo *info);
    static void parseTextMotions(QGMTMBaseTextInfo *info, const QDomElement &motions, const QString &folder,
                                 const QString &id);
    // ((a << 8 | r) << 8 | g) << 8 | b as written: components are not clamped.
    static quint32 parseColor(const QDomElement &element);
    // Registers the style's background box under its title; the first box under a name stays.
    static void registerTextBackground(const QGMTMCommonTextInfo *info);
};

class QMTMTextHeadTailManager : public QGMTMBaseManager
{
public:
    using QGMTMBaseManager::QGMTMBaseManager;
    int resourceType() const override { return 8192; }
    QGMTMBaseResources *parseProperty(const QDomElement &property, const QString &folder, const QString &id) override;
};
