#pragma once

#include "platform/vidloom/vidloom.h"

#include <QImage>
#include <QObject>
#include <QString>

class QTimer;

// Plays an animation file as a series of images: after a start delay it shows the first picture, then
// one picture per frame interval; after the last one it rests, then starts again from the first.
class QGMTMAnimationFrames : public QObject
{
    Q_OBJECT
public:
    explicit QGMTMAnimationFrames(QObject *parent = nullptr);
    ~QGMTMAnimationFrames() override;

    void setAnimationPath(const QString &path);
    QString animationPath() const { return m_path; }
    // Starts the start delay unless the path is empty or a delay is already running.
    void startAnimation();
    // Back to idle: the player released, every timer stopped, no current frame.
    void stopAnimation();

    int frameInterval() const { return m_frameInterval; }
    QImage currentFrame() const { return m_currentFrame; }
    bool isPlaying() const;

    // Milliseconds per picture for a frame rate of num / den: 100 when either is 0 or the rate is 1000 / 1.
    static int intervalForRate(unsigned num, unsigned den);

signals:
    void emitCurrentFrames(QImage frame);

private slots:
    void onSpcaeTimer();
    void onTimer();
    void onCenterSpcaeTimer();

private:
    void releasePlayer();

    QTimer *m_startTimer = nullptr;
    QTimer *m_frameTimer = nullptr;
    QString m_path;
    vl_handle m_player = nullptr;
    QImage m_currentFrame;
    QTimer *m_loopTimer = nullptr;
    int m_frameInterval = 100;
    qint64 m_startDelay = 500;
    qint64 m_loopPause = 1000;
};

class QGMTMDataNode;

// The one animation of the library: it plays the animation of the item under the mouse and hands each
// frame to that item's node (its thumbnail image, which the item delegates paint over the thumbnail).
class QGMTMAniFramesManager : public QObject
{
    Q_OBJECT
public:
    static QGMTMAniFramesManager *instance();

    explicit QGMTMAniFramesManager(QObject *parent = nullptr);
    ~QGMTMAniFramesManager() override;

    void playNodeAnimation(QGMTMDataNode *node);
    void stopNodeAnimation();
    // Null when nothing animates or the node was deleted since.
    QGMTMDataNode *currentNode() const;
    QGMTMAnimationFrames *frames() const { return m_frames; }

public slots:
    void currentFrames(QImage frame);

private:
    QGMTMAnimationFrames *m_frames = nullptr;
    QGMTMDataNode *m_node = nullptr;
    quint64 m_serial = 0;
};
