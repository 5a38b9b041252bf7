#pragma once

#include "editor/common/QGMStandardDialog.h"
#include "engine/records/QBaseMediaInfo.h"
#include "platform/vidloom/vidloom.h"

class QBaseMediaSettings;
class QBasePlayWidget;
class QGMTMIObjectData;
class QMediaBlockChunk;

// Base of the media edit dialogs: holds the project format, the clip and its settings object; OK writes the
// edit back, every other close restores the preview.
class QBaseSettingDlg : public QGMDialogEx
{
    Q_OBJECT
public:
    QBaseSettingDlg(const QMediaFormatInfo &format, QWidget *parent = nullptr);

    virtual void setMediaData(QMediaBlockChunk *chunk, QBaseMediaSettings *settings);
    virtual QMediaBlockChunk *mediaChunk() const { return m_chunk; }
    virtual QBaseMediaSettings *mediaSettings() const { return m_settings; }
    virtual const QMediaFormatInfo *formatInfo() const { return &m_format; }
    virtual void setVolume(int volume);
    virtual int volume() const { return m_volume; }
    virtual void applyPlayerSettings(vl_handle player);
    virtual QGMTMIObjectData *resourceData() const;
    virtual QBasePlayWidget *playerWidget() const = 0;

public slots:
    // Every close but OK ends here (Cancel, the close button, Escape): the preview is restored first.
    void reject() override;
    virtual void OnBtnOk();
    virtual void mediaDataChanged() = 0;
    virtual void mediaDataApply() {}
    virtual void mediaDataRestore() {}
    virtual void playInfoSetChange();

protected:
    // Return in an editor's field finishes that field; it never presses a button of the dialog.
    void keyPressEvent(QKeyEvent *event) override;
    // Places the hosted widget and the OK / Cancel pair in the bottom band of 50 px.
    void placeBody(QWidget *body, int top, QWidget *ok, QWidget *cancel);
    // The painted title becomes the resource's display name, when it has one.
    void showResourceName(QGMTMIObjectData *resource);
    // Reads the clip's hue into the engine player (both hosts do).
    void applyHue(vl_handle player);

private:
    QMediaFormatInfo m_format;
    QMediaBlockChunk *m_chunk = nullptr;
    QBaseMediaSettings *m_settings = nullptr;
    int m_volume = 100;
};
