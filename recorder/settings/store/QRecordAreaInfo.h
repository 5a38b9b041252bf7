#pragma once

// The recorder's model of what is recorded and how: the screen area, keep-ratio, size presets and recently
// used regions, audio-source switches, cursor effects, auto-stop length and schedule, the single-image
// watermark, the window and game targets and two interface flags.
//
// One instance, created on first use and never freed; data only (no signals). Creation loads the recent
// regions and the cursor and stop-time values from the settings store; saveSettings writes the recent regions
// and the cursor values back. The area itself and the keep-ratio flag are loaded and saved by the main window
// through loadStoredArea / saveStoredArea. GUI thread only.

#include "recorder/capture/devices/QWndInfo.h"
#include "recorder/settings/store/RecorderXmlStore.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSize>

struct WaterMarkInfo
{
    QByteArray imagePath; // UTF-8
    int loop = 0;
    int angle = 0;
    int alpha = 255;
    double scaleX = 100.0;
    double scaleY = 100.0;
    int posX = 0;
    int posY = 0;
    int border = 0;
    int marginV = 0;
    int marginH = 0;
    unsigned int alignment = 0;
};

// "%1*%2_%3*%4" with x, y, width and height, and its reader: false (and the defaults 0, 0, 640 x 480) when
// the text has no "_" or a half has no "*".
QString formatAreaText(const QPoint &pos, const QSize &size);
bool parseAreaText(const QString &text, QPoint &pos, QSize &size);
// The older recent-region form "name_x_y_w_h_name_x_y_w_h…": whole groups of five only, from at most 250 parts.
QList<RecordAreaItem> parseOlderRecentRegions(const QString &text);

class QRecordAreaInfo : public QObject
{
    Q_OBJECT
public:
    enum CursorOption { ShowCursor = 1, Highlight = 2, LeftClick = 3, RightClick = 4 };
    enum AudioSource { SystemSound = 1, Microphone = 2 };

    static QRecordAreaInfo *getInstance();

    void saveSettings();
    // The main window's area value ("XML_RECORD_AREA") and keep-ratio flag ("XML_KEEP_SCALE").
    void loadStoredArea();
    void saveStoredArea();

    QPoint areaPos() const { return m_areaPos; }
    void setAreaPos(int x, int y) { m_areaPos = QPoint(x, y); }
    QSize areaSize() const { return m_areaSize; }
    void setAreaSize(int width, int height) { m_areaSize = QSize(width, height); }
    QPoint previousAreaPos() const { return m_previousPos; }
    void setPreviousAreaPos(int x, int y) { m_previousPos = QPoint(x, y); }
    QSize previousAreaSize() const { return m_previousSize; }
    void setPreviousAreaSize(int width, int height) { m_previousSize = QSize(width, height); }
    void swapWithPreviousArea();
    bool isKeepScale() const { return m_keepScale; }
    void setKeepScale(bool keep) { m_keepScale = keep; }

    QList<RecordAreaItem> sizePresets() const { return m_presets; }
    QList<RecordAreaItem> recentRegions() const { return m_recentRegions; }
    void rememberCurrentArea();

    bool isAudioSourceOn(int mask) const { return (m_audioSources & mask) != 0; }
    void setAudioSourceOn(int mask, bool on);
    bool isAudioSourceValid(int mask) const { return (m_audioDevices & mask) != 0; }
    void setAudioSourceValid(int mask, bool on);
    // The sound server's name of the input the audio panel shows as the microphone, which a recording captures;
    // empty: the server's default input.
    QByteArray microphoneName() const { return m_microphoneName; }
    void setMicrophoneName(const QByteArray &name) { m_microphoneName = name; }

    bool isCursorOptionOn(int option) const;
    void setCursorOptionOn(int option, bool on);
    int cursorImageIndex(int option) const;
    void setCursorImageIndex(int option, int index);
    int highlightStyle() const { return m_highlightStyle; }
    void setHighlightStyle(int style) { m_highlightStyle = style; }
    int leftClickStyle() const { return m_leftStyle; }
    void setLeftClickStyle(int style) { m_leftStyle = style; }
    int rightClickStyle() const { return m_rightStyle; }
    void setRightClickStyle(int style) { m_rightStyle = style; }
    QColor highlightColor() const { return m_highlightColor; }
    void setHighlightColor(const QColor &color) { m_highlightColor = color; }
    QColor leftClickColor() const { return m_leftColor; }
    void setLeftClickColor(const QColor &color) { m_leftColor = color; }
    QColor rightClickColor() const { return m_rightColor; }
    void setRightClickColor(const QColor &color) { m_rightColor = color; }
    int cursorSize() const { return m_cursorSize; }
    void setCursorSize(int size) { m_cursorSize = size; }
    int cursorOpacity() const { return m_cursorOpacity; }
    void setCursorOpacity(int opacity) { m_cursorOpacity = opacity; }

    bool isStopAfterTime() const { return m_stopAfterTime; }
    void setStopAfterTime(bool on) { m_stopAfterTime = on; }
    qint64 stopTimeLength() const { return m_stopLength; }
    void setStopTimeLength(qint64 microseconds) { m_stopLength = microseconds; }
    bool isScheduleOn() const { return m_scheduleOn; }
    void setScheduleOn(bool on) { m_scheduleOn = on; }
    qint64 scheduleStartTime() const { return m_scheduleStart; }
    void setScheduleStartTime(qint64 microseconds) { m_scheduleStart = microseconds; }
    qint64 scheduleEndTime() const { return m_scheduleEnd; }
    void setScheduleEndTime(qint64 microseconds) { m_scheduleEnd = microseconds; }

    WaterMarkInfo waterMark() const { return m_waterMark; }
    void setWaterMark(const WaterMarkInfo &info) { m_waterMark = info; }
    QWndInfo &windowTarget() { return m_windowTarget; }
    QWndInfo &gameTarget() { return m_gameTarget; }
    void setWindowTarget(const QWndInfo &info) { m_windowTarget.assign(info); }
    void setGameTarget(const QWndInfo &info) { m_gameTarget.assign(info); }
    bool isCameraOn() const { return m_cameraOn; }
    void setCameraOn(bool on) { m_cameraOn = on; }
    bool isTopmostWindowShown() const { return m_topmostShown; }
    void setTopmostWindowShown(bool shown) { m_topmostShown = shown; }

    // Reads everything the model persists from the store again (creation does this once).
    void loadSettings();

private:
    QRecordAreaInfo();
    void fillPresets();
    void loadRecentRegionList();

    QList<RecordAreaItem> m_presets;
    QList<RecordAreaItem> m_recentRegions;
    QPoint m_areaPos;
    QSize m_areaSize{0, 0};
    QPoint m_previousPos;
    QSize m_previousSize{0, 0};
    bool m_keepScale = false;
    int m_audioSources = 0;
    int m_audioDevices = 0;
    QByteArray m_microphoneName;
    bool m_showCursor = true;
    bool m_highlightOn = false;
    int m_highlightStyle = 0;
    bool m_leftOn = false;
    int m_leftStyle = 0;
    bool m_rightOn = false;
    int m_rightStyle = 0;
    QColor m_highlightColor{252, 202, 0, 255};
    QColor m_leftColor{217, 37, 43, 255};
    QColor m_rightColor{55, 136, 228, 255};
    int m_highlightImage = 0;
    int m_leftImage = 0;
    int m_rightImage = 0;
    int m_cursorSize = 500;
    int m_cursorOpacity = 255;
    bool m_stopAfterTime = false;
    qint64 m_stopLength = 0;
    bool m_scheduleOn = false;
    qint64 m_scheduleStart = 0;
    qint64 m_scheduleEnd = 0;
    bool m_topmostShown = false;
    WaterMarkInfo m_waterMark;
    bool m_cameraOn = false;
    QWndInfo m_windowTarget;
    QWndInfo m_gameTarget;
};
