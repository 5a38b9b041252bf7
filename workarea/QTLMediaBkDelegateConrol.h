#pragma once

// How the editor's timeline colours its clips and marks their kind: the block painter asks this
// control for every clip it draws.

#include "timeline/view/QTrackBlockDelegate.h"

#include <QImage>
#include <QString>

class QTLMediaChunk;

class QTLMediaBkDelegateConrol : public QTrackBlockDelegateControl
{
public:
    QTLMediaBkDelegateConrol();
    ~QTLMediaBkDelegateConrol() override;

    QColor backgroundColor(QTLMediaChunk *clip) override;
    QColor frameColor(QTLMediaChunk *clip) override;
    const QImage *kindIcon(QTLMediaChunk *clip) override;

    // The kind a clip is painted as: its resource's instance type when it has one, and the kind of
    // its media description (0 when the clip has no description).
    static int instanceTypeOf(QTLMediaChunk *clip);
    static int descriptionKindOf(QTLMediaChunk *clip);

private:
    // Loaded once: painting asks for them for every clip. A missing file leaves a null image, which
    // the painter draws as no icon.
    QImage m_audio;
    QImage m_areaTool;
    QImage m_filter;
    QImage m_text;
    QImage m_element;
};

// The name the track view gives a clip's kind, from its media type bits.
QString mediaKindName(QTLMediaChunk *clip);
