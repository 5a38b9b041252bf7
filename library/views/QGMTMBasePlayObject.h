#pragma once

#include "library/data/PlayObjectInfo.h"

#include <QBasicTimer>
#include <QObject>
#include <QString>

// One engine player of a library preview: opened from a file or taken over from an engine player, with
// play, pause, stop and seek, a 100 ms progress timer that reports the position in percent and the end,
// and optionally a 50 ms timer that hands on the decoded sound.
class QGMTMBasePlayObject : public QObject
{
    Q_OBJECT
public:
    explicit QGMTMBasePlayObject(QObject *parent = nullptr);
    ~QGMTMBasePlayObject() override;

    virtual void setPlayInfo(const PlayObjectInfo &info);
    virtual bool isPlaying() const;
    // Microseconds; 1 without a player.
    virtual qint64 duration() const;

    vl_handle player() const { return m_player; }
    // True once a file or an engine player was opened, until the next open or OnClose.
    bool isOpen() const { return m_open; }
    void *userPointer() const { return m_userPointer; }
    void setAudioDataMode(bool on) { m_audioDataMode = on; }
    bool audioDataMode() const { return m_audioDataMode; }
    bool isProgressTimerActive() const { return m_progressTimer.isActive(); }

signals:
    void emitAudioData(unsigned char *data, int count);
    void emitPlayFinished();
    void emitPlayProgress(double percent);

public slots:
    virtual bool OnPlay();
    virtual bool OnPause();
    virtual bool OnStop();
    virtual void OnClose();
    // Seeks to that fraction (0 to 1) of the duration.
    virtual void progressValueChange(double fraction);
    void playUpdateTimer();
    void updateAudioDataTimer();

protected:
    virtual void openFromHandle(vl_handle source, qint64 startTime);
    virtual bool openFile(const QString &path, int streamMode, int openParam1, int openParam2);
    virtual void onPlayEnd();
    virtual void updateProgress();
    void timerEvent(QTimerEvent *event) override;

private:
    void releasePlayer();

    QBasicTimer m_progressTimer;
    QBasicTimer m_audioDataTimer;
    vl_handle m_player = nullptr;
    vl_handle m_sourcePlayer = nullptr;
    QString m_path;
    int m_openParam1 = 0;
    int m_openParam2 = 0;
    int m_streamMode = 0;
    int m_playerKind = VL_PLAYER_READER;
    qint64 m_startTime = 0;
    void *m_userPointer = nullptr;
    bool m_audioDataMode = false;
    bool m_open = false;
};

class QGMTMDataNode;

// The library's one sound preview: it plays the node of an audio item with its own play object and
// writes the node's "now_playing" and "playing_progress", which the item delegates paint.
class QGMTMPlayerManager : public QObject
{
    Q_OBJECT
public:
    static QGMTMPlayerManager *instance();

    explicit QGMTMPlayerManager(QObject *parent = nullptr);
    ~QGMTMPlayerManager() override;

    // Plays the node; the current node again resumes where it paused, without opening its file again.
    void playNode(QGMTMDataNode *node);
    void pausePlay();
    void stopPlay();
    // Seeks the preview to that fraction (0 to 1) of its duration.
    void seekTo(double fraction);
    // The node playing or paused; null when idle (or when that node was deleted since).
    QGMTMDataNode *currentNode() const;
    QGMTMBasePlayObject *playObject() const { return m_playObject; }

public slots:
    void onPlayFinished();
    void onPlayProgress(double percent);

private:
    void setCurrent(QGMTMDataNode *node);

    QGMTMBasePlayObject *m_playObject = nullptr;
    QGMTMDataNode *m_node = nullptr;
    quint64 m_serial = 0;
};
