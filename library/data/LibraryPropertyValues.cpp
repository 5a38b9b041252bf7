/*
 * Turns "params" elements into typed parameters: readEffectParams walks the children and
 * readEffectParam converts the attributes of each, with the kind deciding how the value text is
 * read.
 */
#include "library/data/LibraryPropertyValues.h"

namespace libraryvalues {

EffectParam readEffectParam(const QDomElement &element)
{
    EffectParam p;
    p.name = element.attribute(QStringLiteral("key"));
    p.showName = element.attribute(QStringLiteral("showname"));
    if (p.showName.isEmpty())
        p.showName = p.name;
    // A missing "datatype" reads as 0 and so means Double.
    p.kind = toInt(element.attribute(QStringLiteral("datatype")));
    const QString value = element.attribute(QStringLiteral("value"));
    switch (p.kind) {
    case EffectParam::Double:
        p.value = toDouble(value);
        break;
    // "2.5" is no whole number and gives 0 here, but 2.5 as Double.
    case EffectParam::Int:
        p.value = toInt(value);
        break;
    case EffectParam::Bool:
        p.value = toBool(value) ? 1.0 : 0.0;
        break;
    default:
        p.value = 0.0;
    }
    return p;
}

void readEffectParams(const QDomElement &params, EffectParamMap &out)
{
    for (QDomElement child = params.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const EffectParam p = readEffectParam(child);
        out.insert(p.name, p);
    }
}

} // namespace libraryvalues
