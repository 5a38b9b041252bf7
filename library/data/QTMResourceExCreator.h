#pragma once

#include "library/data/QGMTMBaseResourceFileCreator.h"

// Keeps a resource's companion in the project file, as two more children of its item element: "MediaSettings"
// (every value of the edited clip's settings, with the play size "PlayWidth" x "PlayHeight" it was made for) and,
// when there are any, "HeadTailArray" with one "HeadTail" per opening ("IsHaed" 1) or closing ("IsHaed" 0) item.
class QTMResourceExCreator : public QGMTMBaseResourceFileCreator
{
public:
    // Reads a companion for the instance from the item's last "MediaSettings" and "HeadTailArray" and attaches it.
    // False, and the instance left without a new companion, when there is no settings element with a play size,
    // the resource cannot be described for that size, or the settings cannot be read.
    bool readResource(const QDomElement &item, QGMTMIObjectData *instance, const QString &folder) override;
    // Writes the companion under the item. Resets the companion's initial picture and text copies to their defaults.
    bool saveResource(int type, QDomDocument &document, QDomElement &item, QGMTMBaseConfigExParser *companion,
                      const QString &folder) override;

    // The work area's timeline context; without it no play size is written (and such an element reads back as none).
    void setContext(void *context) { m_context = context; }
    void *context() const { return m_context; }

private:
    void *m_context = nullptr;
};
