#pragma once

#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMElementImage.h"

#include <QByteArray>

class QGMTMElementData;

// Descriptors of the installed picture-like items: backgrounds, elements, layered filters and frame overlays.

class QGMTMBackgroundInfo : public QGMTMBaseResources
{
public:
    enum Kind { Picture = 0, PlainColour = 1 };

    QGMTMIObjectData *createData() override;
    int resourceType() const override { return 2; }

    QString imagePath;
    QByteArray imageData; // no parser fills it; copied into the instance
    int kind = Picture;
    int width = 0;
    int height = 0;
    double scale = 1.0;
    int colour = -1; // -1: no colour chosen
    int colourIndex = -1; // "Customize Color" only: the entry a split-screen background chose; -1 none
};

class QGMTMElementInfo : public QGMTMBaseResources
{
public:
    QGMTMIObjectData *createData() override;
    int resourceType() const override { return 4; }

    QString imagePath;
    QByteArray imageData;
    int width = 0;
    int height = 0;
    double scale = 1.0;
    int mixMode = 0;

protected:
    // The element fields and what every instance takes, into an element instance or an animated one.
    void fillElement(QGMTMElementData &data);
};

class QGMTMFilterInfo : public QGMTMBaseResources
{
public:
    QGMTMIObjectData *createData() override;
    int resourceType() const override { return 8; }

    QGMTMElementImageList layers;
};

class QGMTMRahmenInfo : public QGMTMBaseResources
{
public:
    QGMTMIObjectData *createData() override;
    int resourceType() const override { return 16; }

    QGMTMElementImageList layers;
};
