// Keeps the views of one timeline block in step: a subject knows the block being edited and its
// observers; an observer that changed something tells the subject, which calls the matching hook
// of every other observer. One subject serves the picture and text side of a block, one its
// sound; QTLAudioDataObserver ties the sound side to the timeline's volume, fade and mute edits.
#pragma once

#include <QList>
#include <QObject>

class QBaseMediaSettings;
class QBaseSubject;
class QGMTimeLineWgt;
class QMediaBlockChunk;
class QTLAudioEventFilter;
class QTLMediaChunk;
class QTrackMediaDelegate;

class QBaseObserver
{
public:
    virtual ~QBaseObserver() = default;
    // The subject's current block changed.
    virtual void update() = 0;
    virtual QBaseSubject *subject() const { return m_subject; }
    virtual QBaseSubject *setSubject(QBaseSubject *subject) { return m_subject = subject; }

private:
    QBaseSubject *m_subject = nullptr;
};

// Hooks take no arguments: an observer that reacts reads the block and its settings from its subject.
class QMediaSettingObserver : public QBaseObserver
{
public:
    void update() override {}
    virtual void geometryChanged() {}
    virtual void rotateChanged() {}
    virtual void textGeometryChanged() {}
    virtual void mirrorFlipChanged() {}
    virtual void textContentChanged() {}
    virtual void keyframeGeometryChanged() {}
};

class QMediaAudioObserver : public QBaseObserver
{
public:
    void update() override {}
    virtual void volumeChanged() {}
    virtual void fadeInChanged() {}
    virtual void fadeOutChanged() {}
    virtual void enableChanged() {}
    virtual void muteChanged() {}
};

class QBaseSubject
{
public:
    virtual ~QBaseSubject() = default;
    virtual void attach(QBaseObserver *observer) = 0;
    virtual void detach(QBaseObserver *observer) = 0;
    virtual int notifyAll() = 0;
};

class QBaseObserverSubject : public QBaseSubject
{
public:
    // Appends (also an observer already attached); the caller sets the observer's subject.
    void attach(QBaseObserver *observer) override;
    // Removes the first occurrence.
    void detach(QBaseObserver *observer) override;
    // update() on every observer in attach order; the number of observers.
    int notifyAll() override;
    const QList<QBaseObserver *> &observers() const { return m_observers; }

protected:
    // The hook of the given position (1-based) on every observer but the sender (compared by
    // address); the list is re-read at every step, so an observer may detach itself meanwhile.
    int notifyPosition(int position, QBaseObserver *sender);

private:
    QList<QBaseObserver *> m_observers;
};

class QMediaChunkSubject : public QBaseObserverSubject
{
public:
    virtual void setTrackMediaDelegate(QTrackMediaDelegate *delegate) { m_delegate = delegate; }
    // Stores the block (null allowed) and tells every observer.
    virtual void setCurrentBlock(QTLMediaChunk *block);
    virtual QTLMediaChunk *currentBlock() const { return m_block; }
    // Null until both a delegate and a block are set.
    virtual QBaseMediaSettings *currentSettings() const;
    bool isKeyframeMode() const { return m_keyframeMode; }
    void setKeyframeMode(bool on) { m_keyframeMode = on; }

private:
    QTLMediaChunk *m_block = nullptr;
    QTrackMediaDelegate *m_delegate = nullptr;
    bool m_keyframeMode = false;
};

class QMediaSettingsSubject : public QMediaChunkSubject
{
public:
    virtual int notifyGeometryChanged(QBaseObserver *sender) { return notifyPosition(1, sender); }
    virtual int notifyRotateChanged(QBaseObserver *sender) { return notifyPosition(2, sender); }
    virtual int notifyTextGeometryChanged(QBaseObserver *sender) { return notifyPosition(3, sender); }
    virtual int notifyMirrorFlipChanged(QBaseObserver *sender) { return notifyPosition(4, sender); }
    virtual int notifyTextContentChanged(QBaseObserver *sender) { return notifyPosition(5, sender); }
    virtual int notifyKeyframeGeometryChanged(QBaseObserver *sender) { return notifyPosition(6, sender); }
};

class QMediaAudioSubject : public QMediaChunkSubject
{
public:
    virtual int notifyVolumeChanged(QBaseObserver *sender) { return notifyPosition(1, sender); }
    virtual int notifyFadeInChanged(QBaseObserver *sender) { return notifyPosition(2, sender); }
    virtual int notifyFadeOutChanged(QBaseObserver *sender) { return notifyPosition(3, sender); }
    virtual int notifyEnableChanged(QBaseObserver *sender) { return notifyPosition(4, sender); }
    virtual int notifyMuteChanged(QBaseObserver *sender) { return notifyPosition(5, sender); }
};

// Copies volume, fade and mute edits made on the timeline into the block's sound record (and on
// to the other sound observers), and volume and fade edits made elsewhere back onto the timeline.
class QTLAudioDataObserver : public QObject, public QMediaAudioObserver
{
    Q_OBJECT

public:
    explicit QTLAudioDataObserver(QObject *parent = nullptr) : QObject(parent) {}

    void setTimeline(QGMTimeLineWgt *timeline);
    QGMTimeLineWgt *timeline() const { return m_timeline; }

    void volumeChanged() override;
    void fadeInChanged() override;
    void fadeOutChanged() override;

signals:
    void emitRefreshMedia(QMediaBlockChunk *block);

public slots:
    void tlVolumeEdited(QMediaBlockChunk *block);
    void tlFadeInEdited(QMediaBlockChunk *block);
    void tlFadeOutEdited(QMediaBlockChunk *block);
    void tlEnableEdited(QMediaBlockChunk *block);
    void tlAudioMuteEdited(QMediaBlockChunk *block);

private:
    enum Field { Volume = 1, FadeIn, FadeOut, Enable, Mute };
    void timelineEdited(QMediaBlockChunk *block, Field field);
    void settingsEdited(Field field);
    QTLAudioEventFilter *filter() const;

    QGMTimeLineWgt *m_timeline = nullptr;
};
