#pragma once
// The panel in which one export format's encoding choices are changed: video codec, resolution, frame rate, bit
// rate and quality; audio codec, channels, sample rate and bit rate. Each list is filled from the format's
// catalogue details; a codec, resolution or channel change asks the catalogue again. The user's last choices are
// kept while the format stays loaded and are written as the format's custom settings on request.

#include "export/ProfileDatabase.h"
#include "export/QVideoSettingXml.h"
#include "widgets/QGMWidget.h"

#include <QMap>

#include <memory>
#include <string>

namespace Ui {
class QFormatSettingDlg;
}
class QGMSDComboBox;
class QGroupBox;
class QLabel;

class QFormatSettingDlg : public QGMWidget
{
    Q_OBJECT
public:
    // expanded: the settings dialog's variant, video and audio in two framed groups; otherwise two tabs.
    QFormatSettingDlg(QWidget *parent, bool expanded);
    ~QFormatSettingDlg() override;

    // Loads a copy of the details; clear first forgets the format and the kept choices.
    void setFormat(const FormatDetails *details, bool clear);
    void applyQualityMode(int mode);
    // The kept choices, else the stored custom settings of the format, applied; false without either.
    bool loadCustomFormat(const QString &formatId);
    void currentSettings(VideoFormatSettings &out) const;
    void saveCustomSettings();
    void resetToFirst();
    void applySettings(const VideoFormatSettings *settings);
    void snapshotSettings();
    void clearFormat();
    void retranslate();

    QString category() const { return m_category; }
    QString formatId() const { return m_formatId; }
    const FormatDetails *formatDetails() const { return m_details.get(); }
    bool isAudioOnly() const { return m_audioOnly; }
    bool isExpanded() const { return m_expanded; }
    Ui::QFormatSettingDlg *form() const { return ui; }
    QGroupBox *videoFrame() const { return m_videoFrame; }
    QGroupBox *audioFrame() const { return m_audioFrame; }

    static QString channelText(const QString &value);

    void updateDrawLayout() override;

signals:
    void emitCustomized();
    void emitChangeFormat(std::string formatId);
    void emitReset();
    void emitLayoutChange();

public slots:
    void CmbItemChange(int index);
    void currentCmbItemChanged(int index);
    void setAudioDlgCtrl(bool audioOnly);
    void ShowVideoSet(bool video);
    void OnClickVideo();
    void OnClickAudio();
    void OnChangeFormat(QString name);
    void OnBtnReset();

private:
    // The catalogue's details for the choices, or null when it cannot answer.
    const FormatDetails *lookup(const QString &videoCodec, const QString &resolution, const QString &audioCodec,
                                const QString &channels) const;
    void styleLabel(QLabel *label);
    QList<QLabel *> videoLabels() const;
    QList<QGMSDComboBox *> videoLists() const;
    QList<QLabel *> audioLabels() const;
    QList<QGMSDComboBox *> audioLists() const;
    void applyExpandedVisibility();

    Ui::QFormatSettingDlg *ui;
    QString m_category;
    QString m_formatId;
    std::unique_ptr<FormatDetails> m_details;
    std::unique_ptr<VideoFormatSettings> m_kept;
    bool m_audioOnly = false;
    bool m_expanded = false;
    bool m_built = false;
    QLabel *m_videoTitle = nullptr;
    QLabel *m_audioTitle = nullptr;
    QGroupBox *m_videoFrame = nullptr;
    QGroupBox *m_audioFrame = nullptr;
    QMap<std::string, std::string> m_audioFormatNames;
};
