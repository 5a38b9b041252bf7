#pragma once

#include "project/QMacroFileObject.h"

// "PlayInfo": the project's output format, held by the play manager (the source data).
class QTLPlayMgrFile : public QMacroFileObject
{
public:
    QTLPlayMgrFile();
    bool writeXml(QDomDocument &document, QDomElement &element) override;
    bool readXml(const QDomElement &element) override;
};
