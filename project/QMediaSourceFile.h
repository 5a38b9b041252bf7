#pragma once

#include "project/QMacroFileObject.h"

class QGMTMResourceData;

// "MediaSource": one library resource instance inside a clip or an attached item, as a resource item. The element
// owns the instance unless it was handed over as borrowed.
class QMediaSourceFile : public QMacroFileObject
{
public:
    QMediaSourceFile();
    ~QMediaSourceFile() override;

    // Deletes the instance held before when it was owned.
    void setResource(QGMTMResourceData *resource, bool borrowed);
    QGMTMResourceData *resource() const { return m_resource; }
    // A package folder; empty in ordinary saving and reading.
    void setFolder(const QString &folder) { m_folder = folder; }

    bool writeXml(QDomDocument &document, QDomElement &element) override;
    bool readXml(const QDomElement &element) override;

private:
    bool m_borrowed = false;
    QGMTMResourceData *m_resource = nullptr;
    QString m_folder;
};
