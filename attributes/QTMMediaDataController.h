// Ties one clip's settings object to the clip through the timeline's counted data controller.
#pragma once

#include "timeline/model/QBaseMediaDataController.h"

class QBaseMediaSettings;

class QTMMediaDataController : public QBaseMediaDataController
{
public:
    // Takes ownership of the settings (null allowed).
    explicit QTMMediaDataController(QBaseMediaSettings *settings);
    ~QTMMediaDataController() override;

    void *data() const override;
    QBaseMediaSettings *mediaSettings() const { return m_settings; }
    // A new holder around a copy of the settings (same kind, both copies of every record); null when
    // this one holds none or the kind cannot be made again.
    QBaseMediaDataController *clone() const override;

private:
    QBaseMediaSettings *m_settings;
};
