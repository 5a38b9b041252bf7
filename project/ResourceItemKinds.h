#pragma once

// The item writers and readers of the project's own kinds, one pair per kind, called through the dispatch of
// ResourceItemXml. Writers ignore an instance of another class; readers return a new instance.

class QDomDocument;
class QDomElement;
class QGMTMIObjectData;
class QString;

namespace itemxml {

using ItemWriter = void (*)(QDomDocument &, QDomElement &, QGMTMIObjectData *, const QString &folder);
using ItemReader = QGMTMIObjectData *(*)(const QDomElement &, const QString &folder);

struct ItemKind
{
    int code;
    ItemWriter write;
    ItemReader read;
};

// Regional and colour effects (0x8000001 ... 0x8000200).
extern const ItemKind kRegionalKinds[10];
// Background (2), sound effect (128), audio (257) and video (260).
extern const ItemKind kMediaKinds[4];
// Transition (512) and behaviour animation (1024).
extern const ItemKind kMotionKinds[2];
// Filter (8) and frame (16) overlays.
extern const ItemKind kOverlayKinds[2];
// Split screen (64).
extern const ItemKind kSplitScreenKind;

} // namespace itemxml
