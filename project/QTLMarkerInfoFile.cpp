/*
 * Writes the markers of the timeline's ruler to XML and puts them back on reading. Both directions
 * need the timeline widget as source data first and fail without it. The reader turns one element
 * at a time into a record and hands it through refreshUi to addMarkersUi, which adds the sign to
 * the ruler with undo recording off.
 */
#include "project/QTLMarkerInfoFile.h"

#include "project/ResourceItemXml.h"

#include "project/QProjectFileThread.h"
#include "project/QUIFileDelegate.h"
#include "timeline/model/QGMTLUndoManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTimeSignView.h"

#include <QDomDocument>
#include <QDomElement>

namespace {

const QString itemTag = QStringLiteral("MarkerItem");
const QString nameAttribute = QStringLiteral("Name");
const QString timeAttribute = QStringLiteral("Time");
const QString commentAttribute = QStringLiteral("Comment");

void addMarkersUi(void *source, void *param)
{
    // These casts check nothing, so "addMarkers" must be fired with a QTLMarkerRecord and from a
    // timeline widget.
    auto *timeline = static_cast<QGMTimeLineWgt *>(source);
    auto *record = static_cast<QTLMarkerRecord *>(param);
    if (!timeline || !record || !timeline->timeSignView())
        return;
    QTimeSignInfo info;
    info.name = record->name;
    info.time = record->time;
    info.comment = record->comment;
    // Markers of an opened project are no edit the user could undo. A negative time adds nothing.
    QGMTLRecordingOff off(timeline->undoManager());
    timeline->timeSignView()->addSignWithInfo(info);
}

} // namespace

QTLMarkerInfoFile::QTLMarkerInfoFile()
{
    setElementName(QStringLiteral("MarkerInfo"));
    fileDelegate()->registerRefresh(QStringLiteral("addMarkers"), addMarkersUi);
}

// An empty ruler still succeeds and leaves the element without children.
bool QTLMarkerInfoFile::writeXml(QDomDocument &document, QDomElement &element)
{
    auto *timeline = static_cast<QGMTimeLineWgt *>(sourceData());
    if (!timeline || !timeline->timeSignView())
        return false;
    for (const QTimeSignInfo *sign : timeline->timeSignView()->signList()) {
        QDomElement item = document.createElement(itemTag);
        item.setAttribute(nameAttribute, sign->name);
        item.setAttribute(timeAttribute, QString::number(sign->time));
        item.setAttribute(commentAttribute, sign->comment);
        element.appendChild(item);
    }
    return true;
}

bool QTLMarkerInfoFile::readXml(const QDomElement &element)
{
    if (element.isNull() || !sourceData())
        return false;
    int count = 0;
    // Any element is a marker, whatever its tag; comments and text between them are not.
    for (QDomElement item = element.firstChildElement(); !item.isNull() && count < kMaxMarkers;
         item = item.nextSiblingElement(), ++count) {
        // A stop fails the read, but markers already handed over are not taken back.
        if (QProjectFileThread::stopRequested())
            return false;
        QTLMarkerRecord record;
        record.name = item.attribute(nameAttribute);
        // Missing or unreadable text gives 0 from toLongLong; the clamp comes after.
        record.time = itemxml::clampedPlace(item.attribute(timeAttribute).toLongLong());
        record.comment = item.attribute(commentAttribute);
        // The handler gets the address of a record local to this round, so it must be done with it
        // before the next one.
        if (fileDelegate())
            fileDelegate()->refreshUi(QStringLiteral("addMarkers"), &record);
    }
    setProgress(100);
    return true;
}
