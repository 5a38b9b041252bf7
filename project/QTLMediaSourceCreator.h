// Keeps a combined text as a custom template of the library's text-combiner category: the combined clip's own
// resource with its size, placement and one item per inner clip, each with its description, settings and titles.
#pragma once

#include <QObject>
#include <QString>

class QGMTMTemplateModule;
class QMediaBlockChunk;
class QTLMediaChunk;

class QTLMediaSourceCreator : public QObject
{
    Q_OBJECT
public:
    explicit QTLMediaSourceCreator(QGMTMTemplateModule *library, QObject *parent = nullptr);

    // The project's output size, stored with the template and every item of it.
    void setCanvasSize(int width, int height);
    int canvasWidth() const { return m_width; }
    int canvasHeight() const { return m_height; }

    // True when the library stored the template under a new custom item of that name.
    bool saveAsTemplate(const QString &name, QTLMediaChunk *clip);
    // Builds the template of the clip and stores it into the item configuration at the path.
    bool buildAndStore(const QString &itemPath, QTLMediaChunk *clip);

private:
    QGMTMTemplateModule *m_library;
    int m_width = 0;
    int m_height = 0;
};
