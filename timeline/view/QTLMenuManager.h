#pragma once

#include <QList>
#include <QObject>
#include <QPoint>

class QAction;
class QGMMenu;
class QGMTimeLineWgt;
class QMediaBlockChunk;
class QMenu;
class QTLMediaChunk;
class QTLMenuManager;
struct QTimeSignInfo;
class QTrackItemChunk;

// A hook that replaces the timeline's menus: each hook returns the menu to
// show or null. The last argument is reserved and always 0.
class QTLMenuManagerDelegate : public QObject
{
    Q_OBJECT
public:
    explicit QTLMenuManagerDelegate(QObject *parent = nullptr);
    QTLMenuManager *menuManager() const { return m_manager; }
    void setMenuManager(QTLMenuManager *manager) { m_manager = manager; }

    virtual QMenu *trackMenu(const QPoint &point, QTrackItemChunk *track, QTLMediaChunk *clip, int reserved);
    virtual QMenu *headerMenu(const QPoint &point, QTrackItemChunk *track, int reserved);
    virtual QMenu *areaMenu(const QPoint &point, int flag, int reserved);
    virtual QMenu *speedMenu(const QPoint &point, QMediaBlockChunk *clip, qint64 segmentStart, qint64 sourceLength,
                             qint64 length, int reserved);
    virtual QMenu *markerMenu(const QPoint &point, QMediaBlockChunk *clip, QTimeSignInfo *marker, int reserved);

private:
    QTLMenuManager *m_manager = nullptr;
};

// The timeline's context menus: built once, chosen and enabled per request,
// carried out through the slots below. Without a delegate the built-in menus
// show (the combining window's inner timeline); the work area installs one.
class QTLMenuManager : public QObject
{
    Q_OBJECT
public:
    // 0 bring to front, 1 bring forward, 2 send backward, 3 send to back.
    enum TrackLevelsOperate { BringToFront = 0, BringForward = 1, SendBackward = 2, SendToBack = 3 };

    QTLMenuManager(QGMTimeLineWgt *timeline, QObject *parent);
    ~QTLMenuManager() override;

    virtual void retranslate();
    virtual QMenu *trackMenu(const QPoint &point, QTrackItemChunk *track, QTLMediaChunk *clip);
    virtual QMenu *headerMenu(const QPoint &point, QTrackItemChunk *track);
    virtual QMenu *areaMenu(const QPoint &point, int flag);
    virtual QMenu *speedMenu(const QPoint &point, QMediaBlockChunk *clip, qint64 segmentStart, qint64 sourceLength,
                             qint64 length);
    virtual QMenu *markerMenu(const QPoint &point, QMediaBlockChunk *clip, QTimeSignInfo *marker);

    // Each stores the point and pops the chosen menu up there; no menu, no popup.
    void popupTrackMenu(const QPoint &point);
    void popupHeaderMenu(const QPoint &point);
    void popupTransitionMenu(const QPoint &point);
    void popupSpeedMenu(const QPoint &point);
    void popupMarkerMenu(const QPoint &point);

    void setDelegate(QTLMenuManagerDelegate *delegate);
    QTLMenuManagerDelegate *delegate() const;
    // The eight menus for the owner's styling.
    QList<QGMMenu *> shortcutMenus() const;
    QPoint menuPoint() const;
    QTrackItemChunk *menuTrack() const;

    // The entries by their slot names, for the owner and the tests.
    QAction *action(const char *name) const;

signals:
    void emitSpeedCustom(QMediaBlockChunk *clip, qlonglong segmentStart, qlonglong sourceLength, qlonglong length);
    void emitFrameDuration(QMediaBlockChunk *clip, qlonglong segmentStart, qlonglong length);

public slots:
    void actTrackPasteBkChunk();
    void actAddTrack();
    void actInsetTrackTop();
    void actInsetTrackBottom();
    void actDelectEmptyTrack();
    void actDelectThisTrack();
    void actTrackRename();
    void actTrackSelectAll();
    void actChangeTrackDisable();
    void actChangeTrackLocked();
    void actChangeTrackLevels();
    void changeTrackLevels(QTrackItemChunk *track, int operation);
    void actSeekNextMedia();
    void actSeekPreMedia();
    void copySelectBkChunk();
    void pasteBkChunk();
    void shearBkChunk();
    void deleteSelectBkChunk();
    void deleteSelectTransChunk();
    void changeSpeedCustom();
    void changeMediaSpeed();
    void changeSpeedNarmal();
    void changeFrameDuration();
    void deleteFrameFreezeFrame();
    void actEditMediaSign();
    void actDeleteMediaSign();
    void actClearAllSign();

private:
    void popupAt(QMenu *menu, const QPoint &point, QWidget *from);
    void insertTrackAt(bool above);
    QMenu *builtInTrackMenu(const QPoint &point, QTrackItemChunk *track, QTLMediaChunk *clip);
    struct Segment
    {
        QMediaBlockChunk *clip = nullptr;
        qint64 start = 0;
        qint64 sourceLength = 0;
        qint64 length = 0;
    };
    // The speed segment (or the clip marker) at the menu point; false without the editor or an item there.
    bool segmentAt(const QPoint &point, Segment &out) const;
    QTimeSignInfo *markerAt(const QPoint &point, QMediaBlockChunk **clip) const;

    struct Private;
    Private *d;
};
