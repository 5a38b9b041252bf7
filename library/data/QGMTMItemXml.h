#pragma once

#include "library/common/EffectParam.h"

class QDomDocument;
class QDomElement;
class QGMTMIObjectData;
class QString;

// The project-file item forms of the library's element, picture, text, title and text-combiner instances. Only the
// project's resource item dispatch (readResourceItem, writeResourceItem) calls them; each writer writes
// "resourcesType" first and ignores an instance of another class, each reader returns a new instance. The kinds
// that take a folder copy their media and thumbnail into a non-empty one and read "?/" paths back against it.

// Element (4) and animated element (256) share one writer.
void writeElementItem(QDomDocument &document, QDomElement &item, QGMTMIObjectData *instance);
QGMTMIObjectData *readElementItem(const QDomElement &item);
QGMTMIObjectData *readElementAniItem(const QDomElement &item);

void writePictureItem(QDomDocument &document, QDomElement &item, QGMTMIObjectData *instance, const QString &folder);
QGMTMIObjectData *readPictureItem(const QDomElement &item, const QString &folder);

void writeTextCombinerItem(QDomDocument &document, QDomElement &item, QGMTMIObjectData *instance);
QGMTMIObjectData *readTextCombinerItem(const QDomElement &item);

void writeHeadTailTextItem(QDomDocument &document, QDomElement &item, QGMTMIObjectData *instance,
                           const QString &folder);
QGMTMIObjectData *readHeadTailTextItem(const QDomElement &item, const QString &folder);
void writeCommonTextItem(QDomDocument &document, QDomElement &item, QGMTMIObjectData *instance,
                         const QString &folder);
QGMTMIObjectData *readCommonTextItem(const QDomElement &item, const QString &folder);
// Subtitle-effect (8194) and animated-effect (8196) texts share one writer.
void writeEffectTextItem(QDomDocument &document, QDomElement &item, QGMTMIObjectData *instance,
                         const QString &folder);
QGMTMIObjectData *readSubEffTextItem(const QDomElement &item, const QString &folder);
QGMTMIObjectData *readPhasorTextItem(const QDomElement &item, const QString &folder);

// A "params" child with one "param" per entry in key order ("datatype", "showname", "key", "value"), and back:
// every child of every "params" child is one parameter, a later one replacing an earlier one of the same key.
void writeEffectParams(QDomDocument &document, QDomElement &item, const EffectParamMap &params);
void readEffectParams(const QDomElement &item, EffectParamMap &params);
