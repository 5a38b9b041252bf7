/*
 * Lets the user tune one output format through two pages of combo boxes filled from the catalogue.
 * setFormatDetails copies the details into m_details and refills the lists from that copy.
 * CmbItemChange handles the user's picks, asks the catalogue again through lookUp when a codec,
 * size or channel changed, and then puts the user's values back. Those values live in m_custom,
 * which captureCustom reads from the lists and selectFromCustom writes into them. m_category and
 * m_formatId name the shown format for later lookups, so a format must be on show before
 * setQualityMode or applyCustomFormat can find its details.
 */
#include "recorder/history/QFormatSettingDlg.h"

#include "export/FormatTextParsers.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/settings/store/OutputFormat.h"
#include "recorder/settings/store/CustomFormatFile.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMComboBox.h"

#include "ui_QFormatSettingDlg.h"

#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <exception>

namespace recorder {

namespace {


QString codecText(const std::string &tag)
{
    QString name;
    if (ProfileDatabase *database = outputFormatCatalogue()) {
        try {
            name = QString::fromStdString(database->codecName(tag));
        } catch (const std::exception &) {
        }
    }
    return name.isEmpty() ? QString::fromStdString(tag) : name;
}

// Decides how fillList shows an entry and how it must be read back: Codec and Channel entries show
// a display name and keep the raw value as entry data, while Value entries carry no data and are
// read through currentText.
enum class EntryText { Value, Codec, Channel };

// Refills the list in catalogue order; the first entry equal to current becomes current.
void fillList(QGMComboBox *list, const std::vector<std::string> &values, const std::string &current,
              EntryText kind)
{
    list->clear();
    // Stays -1 when current is not among the values; the list then keeps the index Qt gave it
    // while filling, normally the first entry.
    int selected = -1;
    for (const std::string &value : values) {
        const QString raw = QString::fromStdString(value);
        if (kind == EntryText::Codec)
            list->addItem(codecText(value), raw);
        else if (kind == EntryText::Channel)
            list->addItem(QString::fromStdString(channelText(value)), raw);
        else
            list->addItem(raw);
        if (selected < 0 && value == current)
            selected = list->count() - 1;
    }
    if (selected >= 0)
        list->setCurrentIndex(selected);
}

void selectText(QComboBox *list, const QString &text)
{
    const int i = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        list->setCurrentIndex(i);
}

void selectData(QComboBox *list, const QString &value)
{
    const int i = list->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        list->setCurrentIndex(i);
}

QString currentData(const QComboBox *list)
{
    return list->currentData(Qt::UserRole).toString();
}

} // namespace

QFormatSettingDlg::QFormatSettingDlg(QWidget *parent)
    : QGMWidget(parent)
    , ui(new Ui::QFormatSettingDlg)
{
    ui->setupUi(this);
    setMinimumSize(0, 0);

    for (QLabel *label : videoLabels() + audioLabels()) {
        setWidgetFont(label, 12);
        setTextColor(label, QPalette::WindowText, Qt::white);
        label->resize(150, 20);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    ui->m_lblAFormat->hide();
    ui->m_cmbAFormat->hide();
    ui->m_btnReset->hide();
    // The widths 80 and 90 appear again in updateDrawLayout, where they set the column spacing, so
    // they have to change together.
    for (QGMComboBox *list : videoLists())
        setComboBoxStyle(list, 80, 22);
    for (QGMComboBox *list : audioLists())
        setComboBoxStyle(list, 90, 22);
    for (QGMComboBox *list : videoLists() + audioLists()) {
        list->setMaxVisibleItems(20);
        // activated is emitted for a user's pick and not for setCurrentIndex, so refilling or
        // restoring the lists from code does not come back into CmbItemChange.
        connect(list, QOverload<int>::of(&QComboBox::activated), this, &QFormatSettingDlg::CmbItemChange);
    }
    fillQualityList();

    ui->m_btnVideo->setStateImageFile(recorderResDir() + QStringLiteral("/image/Format_Dlg/btn_video.png"), 1);
    ui->m_btnAudio->setStateImageFile(recorderResDir() + QStringLiteral("/image/Format_Dlg/btn_audio.png"), 1);
    ui->m_btnVideo->setText(tr("Video"));
    ui->m_btnAudio->setText(tr("Audio"));
    for (QGMBaseButton *tab : {ui->m_btnVideo, ui->m_btnAudio}) {
        tab->setTextColors(Qt::white, Qt::white, QColor(36, 36, 36), Qt::white);
        tab->setCheckable(true);
        setWidgetFont(tab, 12);
    }
    connect(ui->m_btnVideo, &QGMBaseButton::clicked, this, &QFormatSettingDlg::OnClickVideo);
    connect(ui->m_btnAudio, &QGMBaseButton::clicked, this, &QFormatSettingDlg::OnClickAudio);
    ShowVideoSet(true);
    ui->m_btnClose->setStateImageFile(recorderResDir() + QStringLiteral("/image/btn_close.png"), 1);

    ui->m_labCodec->setText(tr("Codec:"));
    ui->m_labReslution->setText(tr("Resolution:"));
    ui->m_labFrame->setText(tr("Frame Rate:"));
    ui->m_labBitRate->setText(tr("Bit Rate:"));
    ui->m_labQuality->setText(tr("Quality:"));
    ui->m_labACodec->setText(tr("Codec:"));
    ui->m_labChannel->setText(tr("Channel:"));
    ui->m_labSampleRate->setText(tr("Sample Rate:"));
    ui->m_labABitRate->setText(tr("Bit Rate:"));
    for (QLabel *label : videoLabels() + audioLabels())
        label->adjustSize();
}

QFormatSettingDlg::~QFormatSettingDlg()
{
    delete m_custom;
    delete ui;
}

// The order must match videoLists, because updateDrawLayout puts label k over list k; the audio
// pair follows the same rule.
QList<QLabel *> QFormatSettingDlg::videoLabels() const
{
    return {ui->m_labCodec, ui->m_labReslution, ui->m_labFrame, ui->m_labBitRate, ui->m_labQuality};
}

QList<QGMComboBox *> QFormatSettingDlg::videoLists() const
{
    return {ui->m_cmbVEncoder, ui->m_cmbVResolution, ui->m_cmbVFrame, ui->m_cmbVBitRate, ui->m_cmbVQuality};
}

QList<QLabel *> QFormatSettingDlg::audioLabels() const
{
    return {ui->m_labACodec, ui->m_labChannel, ui->m_labSampleRate, ui->m_labABitRate};
}

QList<QGMComboBox *> QFormatSettingDlg::audioLists() const
{
    return {ui->m_cmbAEncoder, ui->m_cmbAChannel, ui->m_cmbASample, ui->m_cmbABitRate};
}

// Index 0 is "Auto" and index n is n times 10 percent, so index 3 reads "30 %". fillCustom stores
// these texts as they stand, and a changed spelling would no longer match values stored earlier.
void QFormatSettingDlg::fillQualityList()
{
    ui->m_cmbVQuality->clear();
    ui->m_cmbVQuality->addItem(QStringLiteral("Auto"));
    for (int percent = 10; percent <= 100; percent += 10)
        ui->m_cmbVQuality->addItem(QStringLiteral("%1 %").arg(percent));
}

// A missing catalogue and a thrown std::exception both end as null, which leaves the lists as they
// were. An empty argument leaves that choice to the format's defaults.
const FormatDetails *QFormatSettingDlg::lookUp(const QString &category, const QString &formatId,
                                               const QString &videoEncoder, const QString &size,
                                               const QString &audioEncoder, const QString &channel) const
{
    ProfileDatabase *database = outputFormatCatalogue();
    if (!database)
        return nullptr;
    try {
        return database->formatDetails(category.toStdString(), formatId.toStdString(), videoEncoder.toStdString(),
                                       size.toStdString(), audioEncoder.toStdString(), channel.toStdString());
    } catch (const std::exception &error) {
        qWarning() << "format panel: no details for" << category << formatId << error.what();
        return nullptr;
    }
}

// Drops the identity of the format and the kept values, but leaves m_details and the filled lists
// as they are. With m_formatId empty, saveCustomFormat does nothing until another format is shown.
void QFormatSettingDlg::clearFormat()
{
    m_category.clear();
    m_formatId.clear();
    delete m_custom;
    m_custom = nullptr;
    m_packedSelection = 0;
}

// Null details return before forget is looked at, so a failed lookup leaves the previous format,
// its lists and its kept values in place.
void QFormatSettingDlg::setFormatDetails(const FormatDetails *details, bool forget)
{
    if (!details)
        return;
    if (forget)
        clearFormat();
    if (details != &m_details)
        m_details = *details;
    const bool audioOnly = m_details.audioOnly != 0;
    ui->m_btnVideo->setHidden(audioOnly);
    if (audioOnly)
        ShowVideoSet(false);
    ui->m_cmbVQuality->setEnabled(m_details.autoChoice);
    m_category = QString::fromStdString(m_details.category);
    m_formatId = QString::fromStdString(m_details.formatId);

    const FormatDetails &d = m_details;
    // Refilling selects the values named in the details, so the choices made before are gone here;
    // callers that want them back run selectFromCustom afterwards.
    fillList(ui->m_cmbVEncoder, d.videoEncoders, d.videoEncoder, EntryText::Codec);
    fillList(ui->m_cmbVResolution, d.resolutions, d.resolution, EntryText::Value);
    fillList(ui->m_cmbVFrame, d.frameRates, d.frameRate, EntryText::Value);
    fillList(ui->m_cmbVBitRate, d.videoBitRates, d.videoBitRateHigh, EntryText::Value);
    fillList(ui->m_cmbAEncoder, d.audioEncoders, d.audioEncoder, EntryText::Codec);
    fillList(ui->m_cmbAChannel, d.channelChoices, d.channels, EntryText::Channel);
    fillList(ui->m_cmbASample, d.sampleRates, d.sampleRate, EntryText::Value);
    fillList(ui->m_cmbABitRate, d.audioBitRates, d.audioBitRateHigh, EntryText::Value);
    updateDrawLayout();
}

// Codecs and the channel are taken as raw entry data, the rest as shown text. selectFromCustom
// must look each field up the same way, or a stored value would not be found again.
void QFormatSettingDlg::fillCustom(CustomFormatInfo &custom) const
{
    custom.onlyAudio = m_details.audioOnly != 0;
    custom.videoEncoder = currentData(ui->m_cmbVEncoder);
    custom.videoResolution = ui->m_cmbVResolution->currentText();
    custom.videoFrameRate = ui->m_cmbVFrame->currentText();
    custom.videoBitRate = ui->m_cmbVBitRate->currentText();
    custom.videoQuality = ui->m_cmbVQuality->currentText();
    custom.audioEncoder = currentData(ui->m_cmbAEncoder);
    custom.audioChannels = currentData(ui->m_cmbAChannel);
    custom.audioSampleRate = ui->m_cmbASample->currentText();
    custom.audioBitRate = ui->m_cmbABitRate->currentText();
}

void QFormatSettingDlg::captureCustom()
{
    if (!m_custom)
        m_custom = new CustomFormatInfo;
    fillCustom(*m_custom);
}

// A value that its list does not offer is skipped, so that list keeps the selection it has. For an
// audio-only record the video lists are left alone.
void QFormatSettingDlg::selectFromCustom(const CustomFormatInfo *custom)
{
    if (!custom)
        return;
    if (!custom->onlyAudio) {
        // The codec lists show display names; their cached values are the raw tags kept as entry data.
        selectData(ui->m_cmbVEncoder, custom->videoEncoder);
        selectText(ui->m_cmbVResolution, custom->videoResolution);
        selectText(ui->m_cmbVFrame, custom->videoFrameRate);
        selectText(ui->m_cmbVBitRate, custom->videoBitRate);
        selectText(ui->m_cmbVQuality, custom->videoQuality);
    }
    selectData(ui->m_cmbAEncoder, custom->audioEncoder);
    selectData(ui->m_cmbAChannel, custom->audioChannels);
    selectText(ui->m_cmbASample, custom->audioSampleRate);
    selectText(ui->m_cmbABitRate, custom->audioBitRate);
}

// Finds out which list changed, captures the current values, reloads the details if needed and
// restores the captured values. The list is known through sender(), so a direct call outside a
// signal matches no branch and causes no reload.
void QFormatSettingDlg::CmbItemChange(int)
{
    QString videoEncoder, size, audioEncoder, channel;
    bool reload = false;
    const QObject *list = sender();
    if (list == ui->m_cmbVEncoder) {
        if (ui->m_cmbVEncoder->currentText() != QString::fromStdString(m_details.videoEncoder)) {
            videoEncoder = currentData(ui->m_cmbVEncoder);
            reload = true;
        }
    } else if (list == ui->m_cmbVResolution) {
        size = ui->m_cmbVResolution->currentText();
        reload = size != QString::fromStdString(m_details.resolution);
    } else if (list == ui->m_cmbAEncoder) {
        if (ui->m_cmbAEncoder->currentText() != QString::fromStdString(m_details.audioEncoder)) {
            audioEncoder = currentData(ui->m_cmbAEncoder);
            reload = true;
        }
    } else if (list == ui->m_cmbAChannel) {
        if (ui->m_cmbAChannel->currentText() != QString::fromStdString(m_details.channels)) {
            channel = currentData(ui->m_cmbAChannel);
            reload = true;
        }
    } else if (list == ui->m_cmbVBitRate) {
        // Bit rate and quality displace each other: a pick in one sends the other to its first
        // entry, which is "Auto" for quality. This happens before the capture, so the kept values
        // include it.
        ui->m_cmbVQuality->setCurrentIndex(0);
    } else if (list == ui->m_cmbVQuality) {
        ui->m_cmbVBitRate->setCurrentIndex(0);
    }
    // Must come before the reload, because setFormatDetails overwrites the selections with the
    // catalogue's choices.
    captureCustom();
    if (reload) {
        // The catalogue is asked with the user's current choices of the lists the changed one does not decide
        // (a codec decides the sizes, channels and rates it offers): left empty, they would fall back to the
        // format's defaults and the lists would no longer belong to the codec the user chose.
        if (list != ui->m_cmbVEncoder) {
            // A new resolution is sent with the current video codec, audio codec and channel. A
            // new audio codec goes with the video codec and size while channel stays empty, and a
            // new video codec goes alone.
            videoEncoder = currentData(ui->m_cmbVEncoder);
            if (list != ui->m_cmbVResolution)
                size = ui->m_cmbVResolution->currentText();
            if (list != ui->m_cmbAEncoder) {
                audioEncoder = currentData(ui->m_cmbAEncoder);
                if (list != ui->m_cmbAChannel)
                    channel = currentData(ui->m_cmbAChannel);
            }
        }
        if (const FormatDetails *details = lookUp(m_category, m_formatId, videoEncoder, size, audioEncoder, channel))
            setFormatDetails(details, false);
    }
    selectFromCustom(m_custom);
    emit emitCustomized();
}

// Customized mode returns early once kept or stored values were applied. Without them it goes on
// like high quality, since a mode other than QualitySmallSize takes the high bit rate.
void QFormatSettingDlg::setQualityMode(int mode)
{
    m_qualityMode = mode;
    if (mode == QualityCustomized && applyCustomFormat(m_formatId))
        return;
    const FormatDetails *details = lookUp(m_category, m_formatId, currentData(ui->m_cmbVEncoder),
                                          ui->m_cmbVResolution->currentText(), currentData(ui->m_cmbAEncoder),
                                          currentData(ui->m_cmbAChannel));
    if (details) {
        setFormatDetails(details, false);
        // With autoChoice the mode makes no difference to the lists: they go to their first
        // entries. Otherwise it picks the low or the high bit rate, and a rate missing from the
        // list leaves the selection made by setFormatDetails.
        if (m_details.autoChoice)
            selectFirstEntries();
        else
            selectText(ui->m_cmbVBitRate, QString::fromStdString(mode == QualitySmallSize ? m_details.videoBitRateLow
                                                                                          : m_details.videoBitRateHigh));
    }
    // packSelection ORs into its argument, so without this reset old bits would mix with the new
    // ones.
    m_packedSelection = 0;
    packSelection(m_packedSelection);
}

// formatId is looked up under m_category, so it must belong to the category on show. When the
// lookup fails, the lists keep their entries and the custom values are still selected where they
// match.
bool QFormatSettingDlg::applyCustomFormat(const QString &formatId)
{
    const CustomFormatInfo *stored = m_custom ? m_custom : loadCustomFormat(formatId);
    if (!stored)
        return false;
    // A copy: the store's record is replaced by its next load and the cache by the capture below.
    const CustomFormatInfo custom = *stored;
    setFormatDetails(lookUp(m_category, formatId, custom.videoEncoder, custom.videoResolution, custom.audioEncoder,
                            custom.audioChannels),
                     false);
    selectFromCustom(&custom);
    captureCustom();
    return true;
}

void QFormatSettingDlg::saveCustomFormat()
{
    // Nothing is shown: there is no format to store values for.
    if (m_formatId.isEmpty())
        return;
    // A local record leaves m_custom unchanged. The leading :: below reaches the global function,
    // which the member of the same name would otherwise hide.
    CustomFormatInfo custom;
    fillCustom(custom);
    ::saveCustomFormat(m_formatId, &custom);
}

void QFormatSettingDlg::selectFirstEntries()
{
    for (QGMComboBox *list : videoLists() + audioLists())
        if (list->count() > 0)
            list->setCurrentIndex(0);
}

// Eight lists of four bits fill a 32-bit int, which leaves no room for the quality list. With
// video codec index 1, resolution index 3 and 0 elsewhere, the result is 1 << 28 | 3 << 24, or
// 0x13000000.
void QFormatSettingDlg::packSelection(int &packed) const
{
    const QList<QGMComboBox *> lists = {ui->m_cmbVEncoder, ui->m_cmbVResolution, ui->m_cmbVFrame,
                                        ui->m_cmbVBitRate,  ui->m_cmbAEncoder,    ui->m_cmbAChannel,
                                        ui->m_cmbASample,   ui->m_cmbABitRate};
    int shift = 28;
    for (const QGMComboBox *list : lists) {
        // An empty list (index -1) adds nothing, and no index spills into its neighbour's four bits.
        const int index = qMax(0, list->currentIndex()) & 0xF;
        packed |= index << shift;
        shift -= 4;
    }
}

// The tab of the shown page is checked and disabled, so another click cannot uncheck it; the other
// tab stays enabled to switch over.
void QFormatSettingDlg::ShowVideoSet(bool video)
{
    ui->m_btnVideo->setChecked(video);
    ui->m_btnVideo->setEnabled(!video);
    ui->m_btnAudio->setChecked(!video);
    ui->m_btnAudio->setEnabled(video);
    for (QLabel *label : videoLabels())
        label->setVisible(video);
    for (QGMComboBox *list : videoLists())
        list->setVisible(video);
    for (QLabel *label : audioLabels())
        label->setVisible(!video);
    for (QGMComboBox *list : audioLists())
        list->setVisible(!video);
}

void QFormatSettingDlg::OnClickVideo()
{
    ShowVideoSet(true);
}

void QFormatSettingDlg::OnClickAudio()
{
    ShowVideoSet(false);
}

void QFormatSettingDlg::setAudioDlgCtrl(bool audioOnly)
{
    ui->m_btnVideo->setHidden(audioOnly);
    if (audioOnly)
        ShowVideoSet(false);
}

void QFormatSettingDlg::OnChangeFormat(QString name)
{
    const auto it = m_audioFormats.find(name.toStdString());
    const std::string formatId = it == m_audioFormats.end() ? std::string() : it->second;
    setFormatDetails(lookUp(QStringLiteral("General Audio"), QString::fromStdString(formatId), QString(), QString(),
                            QString(), QString()),
                     true);
    emit emitChangeFormat(formatId);
}

void QFormatSettingDlg::OnBtnReset()
{
    emit emitReset();
    for (const auto &entry : m_audioFormats)
        if (entry.second == DefaultAudioFormatId)
            selectText(ui->m_cmbAFormat, QString::fromStdString(entry.first));
    selectFirstEntries();
}

// Connected by name: setupUi links slots called on_, object name, signal name, so renaming the
// button or this slot breaks the link without a compile error.
void QFormatSettingDlg::on_m_btnClose_clicked()
{
    hide();
}

void QFormatSettingDlg::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    const int w = width();
    QGMBaseButton *videoTab = ui->m_btnVideo;
    QGMBaseButton *audioTab = ui->m_btnAudio;
    // Tabs 20 pixels down, the labels 20 below them, each list 5 below its label; a panel too short for that
    // (the format dialog shows it 88 pixels high) gets tighter gaps, so that its lists stay inside it.
    int tabTop = 20, labelGap = 20, listGap = 5;
    const int labelHeight = ui->m_labCodec->height();
    const int listHeight = ui->m_cmbVEncoder->height();
    if (tabTop + videoTab->height() + labelGap + labelHeight + listGap + listHeight + 4 > height()) {
        tabTop = 4;
        labelGap = 6;
        listGap = 3;
    }
    // Placed even while hidden, because the rows below take their top from its position.
    videoTab->move(w / 2 - videoTab->width(), tabTop);
    if (m_details.audioOnly) {
        audioTab->move((w - audioTab->width()) / 2, tabTop);
        qDebug() << "resetControlLocation" << m_category << m_formatId;
    } else {
        audioTab->move(w / 2, tabTop);
    }
    const int top = videoTab->y() + videoTab->height() + labelGap;
    const auto placeRow = [top, listGap](const QList<QLabel *> &labels, const QList<QGMComboBox *> &lists, int gap,
                                         int listWidth) {
        for (int k = 0; k < labels.size(); ++k) {
            const int x = gap + k * (gap + listWidth);
            labels.at(k)->move(x, top);
            lists.at(k)->move(x, labels.at(k)->y() + labels.at(k)->height() + listGap);
        }
    };
    // Five lists of 80 take 400 pixels and leave six equal gaps: at width 640 the gap is 40 and
    // the columns start at 40, 160, 280, 400 and 520. Four audio lists of 90 take 360 and leave
    // five gaps of 56.
    placeRow(videoLabels(), videoLists(), (w - 400) / 6, 80);
    placeRow(audioLabels(), audioLists(), (w - 360) / 5, 90);
    ui->m_btnClose->move(w - ui->m_btnClose->width() - 2, 0);
}

void QFormatSettingDlg::paintEvent(QPaintEvent *)
{
    paintFrame();
    QPainter painter(this);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), 4, 4);
    QPainterPath corners;
    corners.addRect(QRectF(rect()));
    // Outside the radius of 4 the corners get black with alpha 1 of 255, before antialiasing is
    // switched on for the rounded body.
    painter.fillPath(corners.subtracted(rounded), QColor(0, 0, 0, 1));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(rounded, QColor(36, 36, 36));
}

} // namespace recorder
