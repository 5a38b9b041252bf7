// Transition and behaviour-animation items: the motion, its optional alpha mask and its parameters.
#include "project/ResourceItemKinds.h"
#include "project/ResourceItemXml.h"

#include "library/data/QGMTMItemXml.h"
#include "library/data/QGMTMTransitionsRes.h"

#include <QDomDocument>

using namespace itemxml;

namespace {

// Shared by writeTransition and writeBehaviour, so an attribute added here lands in both kinds and
// needs its counterpart in readTransitionPart. The "resourcesType" value is the exception: it is
// written but not read back there.
void writeTransitionPart(QDomDocument &doc, QDomElement &e, const QGMTMTransitionsData &d)
{
    e.setAttribute("fileName", d.name());
    e.setAttribute("thumbnail", d.thumbnail());
    setInt(e, "resourcesType", d.resourceType());
    e.setAttribute("motionName", d.motionName);
    setUInt(e, "duration", quint64(d.motionDuration));
    setDouble(e, "acceleration", d.acceleration);
    // Left out when empty, so that on reading the field keeps what the new object started with;
    // alphaFile follows the same rule.
    if (!d.alphaDataId.isEmpty())
        e.setAttribute("alphaDataId", d.alphaDataId);
    if (!d.alphaFile.isEmpty())
        e.setAttribute("alphaFile", d.alphaFile);
    setInt(e, "alphaFileType", d.alphaFileType);
    writeEffectParams(doc, e, d.params);
}

// Fills an object the caller has just made. Only the thumbnail goes through rebased(); the name
// and alphaFile are taken as stored.
void readTransitionPart(const QDomElement &e, QGMTMTransitionsData &d)
{
    d.setThumbnail(rebased(e, "thumbnail"));
    d.setName(e.attribute("fileName"));
    d.motionName = e.attribute("motionName");
    // Undoes the writer's cast: quint64(-1) is 18446744073709551615, and casting that to qint64
    // gives -1 again.
    d.motionDuration = qint64(readUInt64(e, "duration"));
    d.acceleration = readDouble(e, "acceleration");
    if (e.hasAttribute("alphaDataId"))
        d.alphaDataId = e.attribute("alphaDataId");
    if (e.hasAttribute("alphaFile"))
        d.alphaFile = e.attribute("alphaFile");
    readKept(e, "alphaFileType", d.alphaFileType, readInt);
    readEffectParams(e, d.params);
}

void writeTransition(QDomDocument &doc, QDomElement &e, QGMTMIObjectData *instance, const QString &)
{
    // A behaviour animation is written by its own writer even when reached as a transition.
    auto *d = dynamic_cast<QGMTMTransitionsData *>(instance);
    // A null instance or an unrelated class fails the cast as well; in each case the element is
    // left untouched.
    if (!d || d->resourceType() != 512)
        return;
    writeTransitionPart(doc, e, *d);
}

// The new object is handed out as a raw pointer and not kept here, so the caller has to take it
// over.
QGMTMIObjectData *readTransition(const QDomElement &e, const QString &)
{
    auto *d = new QGMTMTransitionsData;
    readTransitionPart(e, *d);
    return d;
}

// Relies on the class alone, without the type number check that writeTransition makes.
void writeBehaviour(QDomDocument &doc, QDomElement &e, QGMTMIObjectData *instance, const QString &)
{
    auto *d = dynamic_cast<QGMTMBehaviourAniData *>(instance);
    if (!d)
        return;
    writeTransitionPart(doc, e, *d);
    setFlag(e, "bdurtionend", d->bdurtionend);
    setInt(e, "startTime", d->startTime);
    setFlag(e, "bloop", d->bloop);
    setInt(e, "loopcount", d->loopcount);
    setUInt(e, "delay", quint64(d->delay));
    setFlag(e, "bReverseStart", d->bReverseStart);
    setFlag(e, "bBuiltIn", d->bBuiltIn);
}

QGMTMIObjectData *readBehaviour(const QDomElement &e, const QString &)
{
    auto *d = new QGMTMBehaviourAniData;
    // The common attributes come first, then those of the behaviour alone. Attributes are found by
    // name, so the order here need not match the writer's.
    readTransitionPart(e, *d);
    d->bdurtionend = readFlag(e, "bdurtionend");
    d->startTime = qint64(readUInt64(e, "startTime"));
    d->bloop = readFlag(e, "bloop");
    d->loopcount = readInt(e, "loopcount");
    d->delay = qint64(readUInt64(e, "delay"));
    readKept(e, "bBuiltIn", d->bBuiltIn, readFlag);
    readKept(e, "bReverseStart", d->bReverseStart, readFlag);
    return d;
}

} // namespace

namespace itemxml {

// Ties each type number to its writer and reader. The 512 is repeated in writeTransition's check,
// so the two must change together.
const ItemKind kMotionKinds[2] = {
    {512, writeTransition, readTransition},
    {1024, writeBehaviour, readBehaviour},
};

} // namespace itemxml
