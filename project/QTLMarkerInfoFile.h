#pragma once

#include "project/QMacroFileObject.h"

#include <QString>

// What the reader hands to the GUI thread for one timeline marker.
struct QTLMarkerRecord
{
    QString name;
    qint64 time = 0;
    QString comment;
};

// The markers of the timeline's marker ruler: "MarkerInfo" with one "MarkerItem" ("Name", "Time" in µs,
// "Comment") per marker, in the ruler's order. Source data: the timeline widget.
class QTLMarkerInfoFile : public QMacroFileObject
{
public:
    QTLMarkerInfoFile();
    bool writeXml(QDomDocument &document, QDomElement &element) override;
    bool readXml(const QDomElement &element) override;

    // More markers than this in one file are not read: each one is a round trip to the GUI thread.
    static constexpr int kMaxMarkers = 100000;
};
