#pragma once

#include "project/QMacroFileObject.h"

// "Library": the media the user imported into the library's media bin. The source data is the library module; the
// bin page writes and reads the element's content, this element runs the GUI steps around the reading.
class QTMMediaFile : public QMacroFileObject
{
public:
    QTMMediaFile();
    bool writeXml(QDomDocument &document, QDomElement &element) override;
    bool readXml(const QDomElement &element) override;
};
