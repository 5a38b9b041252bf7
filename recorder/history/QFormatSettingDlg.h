#pragma once

// The panel in which the user adjusts the encoder values of one recorder output format: a video page (codec,
// resolution, frame rate, bit rate, quality) and an audio page (codec, channel, sample rate, bit rate). The lists
// come from the format's catalogue details; a codec, size or channel choice asks the catalogue again, since it
// changes what the other lists offer. The user's values are kept while the format stays shown and stored as the
// format's custom values on request. A child widget: the format dialog slides it in under its grid.

#include "export/ProfileDatabase.h"
#include "widgets/QGMWidget.h"

#include <QString>

#include <map>
#include <string>

struct CustomFormatInfo;
class QGMComboBox;
class QLabel;

namespace recorder {

namespace Ui {
class QFormatSettingDlg;
}

class QFormatSettingDlg : public QGMWidget
{
    Q_OBJECT
public:
    explicit QFormatSettingDlg(QWidget *parent = nullptr);
    ~QFormatSettingDlg() override;

    // Shows a copy of the details (nothing without them); forget starts a new format: the shown format and
    // the kept values are dropped first.
    void setFormatDetails(const FormatDetails *details, bool forget);
    // 1 high quality, 0 small size, 2 customized (the kept or stored custom values; as 1 without any).
    void setQualityMode(int mode);
    // Shows the kept values, else the stored custom values of the format; false without either.
    bool applyCustomFormat(const QString &formatId);
    // Stores the current values as the shown format's custom values.
    void saveCustomFormat();
    void clearFormat();
    // Every list that has entries goes to its first one ("Auto" where the format offers it).
    void selectFirstEntries();
    // ORs the current list indexes into packed, four bits each: video codec at bit 28, resolution 24, frame
    // rate 20, video bit rate 16, audio codec 12, channel 8, sample rate 4, audio bit rate 0.
    void packSelection(int &packed) const;

    QString category() const { return m_category; }
    QString formatId() const { return m_formatId; }
    int qualityMode() const { return m_qualityMode; }
    int packedSelection() const { return m_packedSelection; }
    const FormatDetails &details() const { return m_details; }
    // The values as last captured from the lists; null before the first capture or after a forget.
    const CustomFormatInfo *customCache() const { return m_custom; }
    Ui::QFormatSettingDlg *form() const { return ui; }

    void updateDrawLayout() override;

signals:
    void emitCustomized();
    void emitChangeFormat(std::string formatId);
    void emitReset();

public slots:
    void CmbItemChange(int index);
    void setAudioDlgCtrl(bool audioOnly);
    void ShowVideoSet(bool video);
    void OnClickVideo();
    void OnClickAudio();
    void OnChangeFormat(QString name);
    void OnBtnReset();
    void on_m_btnClose_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fillQualityList();
    void fillCustom(CustomFormatInfo &custom) const;
    void captureCustom();
    void selectFromCustom(const CustomFormatInfo *custom);
    // The catalogue's details for the format with these choices, or null when it cannot answer.
    const FormatDetails *lookUp(const QString &category, const QString &formatId, const QString &videoEncoder,
                                const QString &size, const QString &audioEncoder, const QString &channel) const;
    QList<QLabel *> videoLabels() const;
    QList<QGMComboBox *> videoLists() const;
    QList<QLabel *> audioLabels() const;
    QList<QGMComboBox *> audioLists() const;

    Ui::QFormatSettingDlg *ui;
    FormatDetails m_details;
    QString m_category;
    QString m_formatId;
    int m_qualityMode = 1;
    CustomFormatInfo *m_custom = nullptr;
    int m_packedSelection = 0;
    std::map<std::string, std::string> m_audioFormats;
};

} // namespace recorder
