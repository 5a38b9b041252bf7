#pragma once

#include "attributes/QMediaGeometryController.h"
#include "engine/QTLPlayManager.h"
#include "library/data/QGMTMBaseConfigExParser.h"
#include "library/data/QGMTMConfigExData.h"

// A project format of the given size.
inline QMediaFormatInfo canvasFormat(int w, int h)
{
    QMediaFormatInfo f;
    f.width = w;
    f.height = h;
    return f;
}

// The geometry converter takes its canvas from a play manager's project format; 0 x 0 removes it.
inline void setGeometryCanvas(int w, int h)
{
    static QTLPlayManager *manager = new QTLPlayManager(nullptr);
    manager->setMediaFormatInfo(canvasFormat(w, h));
    QMediaGeometryController::instance()->setPlayManager(w > 0 && h > 0 ? manager : nullptr);
}

// A resource companion whose record the test fills in.
class CompanionRecord : public QGMTMBaseConfigExParser
{
public:
    QGMTMConfigExData *data() const override { return const_cast<QGMTMConfigExData *>(&record); }
    QGMTMConfigExData record;
};
