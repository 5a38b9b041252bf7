#pragma once

#include "timeline/model/QBaseMediaDataController.h"
#include "timeline/model/QEffectController.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTLAudioController.h"
#include "timeline/model/QTLMotionController.h"
#include "timeline/model/QTLSpeedRateController.h"
#include "timeline/model/QTLTransitionManager.h"
#include "timeline/model/QTransitionBridgeChunk.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

// A 16:9 thumbnail with a diagonal orange-to-blue gradient: every cell of a clip's film strip differs.
inline QImage gradientThumbnail(QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(160, 90, format);
    QPainter p(&image);
    QLinearGradient g(0, 0, 160, 90);
    g.setColorAt(0, QColor(250, 180, 60));
    g.setColorAt(1, QColor(40, 90, 200));
    p.fillRect(image.rect(), g);
    return image;
}

// Keyframe values told apart by a number: copied and compared as the media settings' values are,
// so neighbours with different numbers get a link and an undo can be checked by the number.
class NumberKeyframeValues : public QBaseMediaDataController
{
public:
    explicit NumberKeyframeValues(int value) : QBaseMediaDataController(nullptr), m_value(value) {}
    QBaseMediaDataController *clone() const override { return new NumberKeyframeValues(m_value); }
    bool isEqual(const QBaseMediaDataController *other) const override
    {
        auto *o = dynamic_cast<const NumberKeyframeValues *>(other);
        return o && o->m_value == m_value;
    }
    int value() const { return m_value; }

private:
    int m_value;
};

// What a clip carries besides itself, by kind, so that every item painter has work: three
// keyframes (two values) on a video and a speed change on every fifth, fades on an audio clip,
// opening and closing items and a motion on any other.
inline void addClipItems(QMediaBlockChunk *clip, int n)
{
    const qint64 S = 1000000;
    if (clip->mediaType() == TLMediaVideo) {
        for (int k = 0; k < 3; ++k) {
            auto *keyframe = new QKeyframeChunk;
            keyframe->setStartTime(k * S);
            auto *values = new NumberKeyframeValues(k / 2);
            keyframe->setMediaDataController(values);
            values->release();
            clip->keyframeController()->appendKeyframe(keyframe);
        }
        if (n % 5 == 0)
            clip->speedRateController()->setSpeedList({{S, S}, {0, S / 2}, {4 * S, 2 * S}});
    } else if (clip->mediaType() == TLMediaAudio) {
        clip->audioController()->setFadeIn(S / 2);
        clip->audioController()->setFadeOut(S);
    } else {
        clip->effectController()->createHeadChunk(S / 2);
        clip->effectController()->createTailChunk(S / 2);
        clip->motionController()->appendMotion(new QMotionBlockChunk);
    }
}

// Half a second of transition on each side of the cut between two clips, its bridge showing the picture; nothing
// when either side refuses one.
inline void bridgeClips(QTLTransitionManager *transitions, QMediaBlockChunk *left, QMediaBlockChunk *right,
                        const QImage &picture)
{
    const qint64 S = 1000000;
    QTransitionBridgeChunk *bridge = transitions->createBridge();
    QTransitionBlockChunk *leftSide = transitions->createTransition(left, S / 2, 0, false);
    QTransitionBlockChunk *rightSide = transitions->createTransition(right, S / 2, 0, true);
    if (leftSide && rightSide) {
        transitions->attachTransitionToBridge(bridge, leftSide);
        transitions->attachTransitionToBridge(bridge, rightSide);
        bridge->setThumbnail(picture, false);
        transitions->addBridge(bridge);
    } else {
        transitions->removeTransition(leftSide, false);
        transitions->removeTransition(rightSide, false);
        delete bridge;
    }
}
