#pragma once

#include "timeline/edit/QTLBaseTrackViewEventFilter.h"

#include <QModelIndex>
#include <QRect>

class QMediaBlockChunk;
class QMouseEvent;
class QTLAudioDelegate;
class QTrackView;

// Edits the sound of clips on the tracks: the volume line is dragged up and
// down, the fade handles at the top corners of the audio area sideways. It
// also owns the clip-level audio operations that menus, undo commands and the
// settings observer call. The geometry (audio area, line band, handles) is
// the audio painter's, so that what is drawn is what is hit; the hover state
// lives in the clip's audio controller, where the painter reads it.
class QTLAudioEventFilter : public QTLBaseTrackViewEventFilter
{
    Q_OBJECT
public:
    explicit QTLAudioEventFilter(QTrackView *view);
    ~QTLAudioEventFilter() override;

    QTLAudioDelegate *audioDelegate() const;

    // Value setters; a null clip or one without audio changes nothing and gives false.
    bool applyVolume(QMediaBlockChunk *clip, double volume, bool notify);
    bool applyFadeIn(QMediaBlockChunk *clip, qint64 length, bool notify);
    bool applyFadeOut(QMediaBlockChunk *clip, qint64 length, bool notify);
    bool applyMute(QMediaBlockChunk *clip, bool mute, bool notify);
    // Called back by the undo commands.
    bool setVolumeValue(QMediaBlockChunk *clip, double volume, bool repaint);
    bool setFadeInValue(QMediaBlockChunk *clip, qint64 length, bool repaint);
    bool setFadeOutValue(QMediaBlockChunk *clip, qint64 length, bool repaint);
    // Edits made in the attribute panel shown here: no edit signal goes back.
    bool syncVolume(QMediaBlockChunk *clip, double volume);
    bool syncFadeIn(QMediaBlockChunk *clip, qint64 length);
    bool syncFadeOut(QMediaBlockChunk *clip, qint64 length);
    bool setLineHover(QMediaBlockChunk *clip, bool on);
    bool refreshWaveform(QMediaBlockChunk *clip);
    bool setAudioMute(QMediaBlockChunk *clip, bool mute, bool notify, bool ownGroup);
    bool setAudioEnable(QMediaBlockChunk *clip, bool enable, bool ownGroup);
    // Moves the clip's sound into an audio clip of its own on the track below.
    bool detachAudio(QMediaBlockChunk *clip);
    bool fitFadesToDuration(QMediaBlockChunk *clip, bool fadeOutFirst);
    void fitFadesAfterTrim(bool fadeOutFirst);

    void resetEditState() override;
    void showBlockTip(bool show, const QPoint &position, const QString &text) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The drag running now, for the value tip and tests.
    QMediaBlockChunk *volumeClip() const;
    QMediaBlockChunk *fadeClip() const;
    QMediaBlockChunk *hoverClip() const;
    QMediaBlockChunk *lineHoverClip() const;

signals:
    void emitVolumeEdited(QMediaBlockChunk *clip);
    void emitFadeInEdited(QMediaBlockChunk *clip);
    void emitFadeOutEdited(QMediaBlockChunk *clip);
    void emitAudioMuteEdited(QMediaBlockChunk *clip);
    void emitAudioEnableChange(QMediaBlockChunk *clip);

public slots:
    void deletedBlockChunk(QMediaBlockChunk *clip, bool deleted) override;

private:
    struct Hit
    {
        QMediaBlockChunk *clip = nullptr;
        bool fade = false;
        bool fadeIn = false;
        int grabOffset = 0;
        QRect zone;
    };
    bool hitTest(const QPoint &p, bool withHandles, Hit &hit) const;
    QMediaBlockChunk *hoverClipAt(const QPoint &p) const;
    bool clipGeometry(QMediaBlockChunk *clip, const QRect &rowRect, int &left, int &width, QRect &clipRect) const;
    bool mousePress(QMouseEvent *event);
    bool mouseMove(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    void showValueTip(const QPoint &cursor);
    void repaint();

    struct Private;
    Private *d;
};
