#pragma once

#include "timeline/model/QEffectBlockChunk.h"
#include "widgets/QWriteCount.h"

#include <QMetaType>

// A motion preset applied to a clip; the effect parameter holds the motion kind.
class QMotionBlockChunk : public QEffectBlockChunk
{
public:
    QMotionBlockChunk();
    ~QMotionBlockChunk() override;

    virtual void copyMotionFrom(QMotionBlockChunk *source);

    void setActive(bool on) { modelwrites::note(); m_active = on; }
    bool isActive() const { return m_active; }
    // Hidden motions do not count for the clip's motion indicator.
    void setHidden(bool on) { modelwrites::note(); m_hidden = on; }
    bool isHidden() const { return m_hidden; }

private:
    bool m_active = false;
    bool m_hidden = false;
};

// Made for a clip when a project is read.
class QFileMotionBlockChunk : public QMotionBlockChunk
{
};

Q_DECLARE_METATYPE(QMotionBlockChunk *)
