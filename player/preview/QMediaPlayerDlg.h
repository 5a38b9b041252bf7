#pragma once

// The window in which the editor plays one media file of the library before it is used: player, control
// bar, full screen, snapshots, and for video and audio a trim mode whose Add hands the trimmed resource
// back to the work area. The window stays alive between resources.

#include "editor/common/QGMStandardDialog.h"
#include "platform/vidloom/vidloom.h"

#include <QList>
#include <QSize>

class QBasePlayWidget;
class QGMTMBaseResources;
class QGMTMIObjectData;
class QGMTMIResources;
class QMediaPlayControlWgt;
class QPlayAreaWgt;

class QMediaPlayerDlg : public QGMDialogEx
{
    Q_OBJECT
public:
    explicit QMediaPlayerDlg(QWidget *parent = nullptr);
    ~QMediaPlayerDlg() override;

    void setSnapshotFolder(const QString &folder);
    void setResource(QGMTMBaseResources *resource);

    QGMTMBaseResources *resource() const { return m_resource; }
    vl_handle playHandle() const { return m_playHandle; }
    QPlayAreaWgt *playArea() const { return m_playArea; }
    QMediaPlayControlWgt *controlBar() const { return m_control; }
    QBasePlayWidget *player() const { return m_player; }

    // "hh:mm:ss.ms" of the trim tips (milliseconds at least two digits).
    static QString timeText(qint64 microseconds);
    // The window size that shows a w x h video with the given chrome around it; current when no rule applies.
    static QSize fittedSize(const QSize &video, const QSize &chrome, const QSize &minimum, const QSize &current);

    void updateDrawLayout() override;

signals:
    void emitClosed();
    void emitAddTimeline(QList<QGMTMIResources *> resources);
    void emitSnapshot(const QString &path);

public slots:
    void playFullScreen();
    void playExitFullScreen();
    void onTrimValue(double in, double out);
    void startProgressValue(double fraction);
    void endProgressValue(double fraction);
    void trimUnfold(bool unfolded);
    void onClose();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showResourceTrim();
    void fitToVideo(int width, int height);
    void releasePlayObject();

    QPlayAreaWgt *m_playArea = nullptr;
    QMediaPlayControlWgt *m_control = nullptr;
    QBasePlayWidget *m_player = nullptr;
    QGMTMIObjectData *m_data = nullptr;
    QGMTMBaseResources *m_resource = nullptr;
    vl_handle m_playHandle = nullptr;
};
