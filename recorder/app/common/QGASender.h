#pragma once

// The recorder's usage events: one slot per event, each handing its fixed event number and label to the
// analytics manager, which drops numbers missing from the event list (recorderResDir + "/GAConfigure.dat").
// GUI thread.

#include <QObject>
#include <QString>

class QGASender : public QObject
{
    Q_OBJECT
public:
    static QGASender *instance();
    static void releaseInstance();

public slots:
    void OnScreenRecord();            // 1: screen-area mode chosen
    void OnSoundRecord();             // 2: audio-only mode
    void OnCameraRecord();            // 3: webcam mode
    void OnWindowRecord();            // 4: window mode
    void OnGameRecord();              // 5: game mode
    void OnRecordAreaFullScreen();    // 15
    void OnRecordAreaSelect();        // 16
    void OnScreenModeCameraAlign();   // 17
    void OnScreenModeCameraSetting(); // 18
    void OnCameraModeCameraSetting(); // 19
    void OnCameraModeBtnRecord();     // 20
    void OnCameraModeMax();           // 21
    void OnCameraModeMin();           // 22
    void OnCameraModeMaxBtnRecord();  // 23
    void OnGameTipsDontShow();        // 24
    void OnGameInfo(const QString &game); // 25, labelled with the game's text

private:
    QGASender() = default;
    void send(int event, const QString &label = QString());
};
