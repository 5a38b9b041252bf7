/*
 * Turns a catalogue record into a set of linked drop-down lists, and the user's picks back into
 * export settings. setFormat copies a record into m_details and fills the lists from it; a pick
 * arrives in CmbItemChange, which keeps the selections in m_kept, fetches a new record if needed
 * and puts the kept selections back. lookup reads m_category and m_formatId, so a format must be
 * loaded before quality modes or custom settings are used. m_expanded, fixed at construction,
 * decides between two tabs and two stacked frames for both visibility and layout.
 */
#include "export/dialogs/QFormatSettingDlg.h"

#include "editor/common/EditorSkins.h"
#include "editor/common/LanguageTables.h"
#include "export/dialogs/ExportFormatParams.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMSDComboBox.h"

#include "ui_QFormatSettingDlg.h"

#include <QDebug>
#include <QGroupBox>
#include <QLabel>

#include <exception>

namespace {

// Null when the profile file cannot be read: the exception ends here as a warning, so callers have
// to test the pointer instead of catching.
ProfileDatabase *catalogue()
{
    try {
        return ProfileDatabase::instance(appFilePath(QStringLiteral("/profile/profiles_win.plist")).toStdString());
    } catch (const std::exception &error) {
        qWarning("Export format catalogue not readable: %s", error.what());
        return nullptr;
    }
}

// Falls back to the raw code when the catalogue is missing, throws or returns an empty name, so a
// codec entry still has a visible text whenever its code is not empty.
QString codecText(const std::string &code)
{
    ProfileDatabase *db = catalogue();
    QString name;
    if (db) {
        try {
            name = QString::fromStdString(db->codecName(code));
        } catch (const std::exception &) {
        }
    }
    return name.isEmpty() ? QString::fromStdString(code) : name;
}

// Clears the list and fills it; items equal to current become current (the last one wins).
void fillList(QComboBox *list, const std::vector<std::string> &values, const std::string &current, int kind)
{
    list->clear();
    for (const std::string &value : values) {
        const QString v = QString::fromStdString(value);
        // Kinds 1 and 2 show a readable text and carry the raw value as item data, so they are
        // read with currentData and selected with selectByData. Kind 0 has only the text, which is
        // itself the value, and goes with currentText and selectByText.
        if (kind == 1)
            list->addItem(codecText(value), v);
        else if (kind == 2)
            list->addItem(QFormatSettingDlg::channelText(v), v);
        else
            list->addItem(v);
        if (value == current)
            list->setCurrentIndex(list->count() - 1);
    }
}

// A value the list does not hold leaves the selection as it is. After a refill this means the
// format's own default stays selected when an earlier choice is no longer offered.
void selectByData(QComboBox *list, const QString &value)
{
    const int i = list->findData(value);
    if (i >= 0)
        list->setCurrentIndex(i);
}

void selectByText(QComboBox *list, const QString &value)
{
    const int i = list->findText(value, Qt::MatchExactly);
    if (i >= 0)
        list->setCurrentIndex(i);
}

} // namespace

// Builds the widgets of both pages once; formats loaded later change only list contents,
// visibility and positions.
QFormatSettingDlg::QFormatSettingDlg(QWidget *parent, bool expanded)
    : QGMWidget(parent), ui(new Ui::QFormatSettingDlg), m_expanded(expanded)
{
    ui->setupUi(this);
    setBackgroundColor(QColor(0, 255, 0, 1));
    if (!expanded)
        setBackgroundImageFile(appFilePath(QStringLiteral("/image/Format_Dlg/bg_setting.png")), false);
    setMinimumSize(0, 0);

    for (QLabel *label : videoLabels() + audioLabels())
        styleLabel(label);
    // The audio format row and the reset button are in neither the label nor the list groups, so
    // the visibility methods never show them again.
    styleLabel(ui->m_lblAFormat);
    ui->m_lblAFormat->hide();
    ui->m_cmbAFormat->hide();
    ui->m_btnReset->hide();

    // Titles and frames are created together, which lets retranslate test just one of the four
    // pointers. The titles stay hidden as long as the frames exist.
    if (expanded) {
        m_videoTitle = new QLabel(this);
        m_audioTitle = new QLabel(this);
        for (QLabel *title : {m_videoTitle, m_audioTitle}) {
            initLabelStyle(title, 13);
            title->resize(150, 20);
            title->hide();
        }
        m_videoFrame = new QGroupBox(this);
        m_audioFrame = new QGroupBox(this);
        for (QGroupBox *frame : {m_videoFrame, m_audioFrame}) {
            initGroupBoxStyle(frame);
            // The frames were created after the form's widgets and cover the same area as the
            // rows, so they go to the bottom of the stacking order; otherwise they would lie over
            // the labels and lists.
            frame->lower();
        }
    }

    // The compact layout puts five video columns but only four audio columns in the same width,
    // hence the narrower video lists.
    const int videoWidth = expanded ? 170 : 100;
    const int audioWidth = expanded ? 170 : 130;
    for (QGMSDComboBox *list : videoLists())
        initSDComboBoxStyle(list, videoWidth, 22);
    for (QGMSDComboBox *list : audioLists())
        initSDComboBoxStyle(list, audioWidth, 22);

    // Eleven fixed entries, "Auto" and then "10 %" to "100 %". setFormat does not refill this
    // list, so index 0 stays "Auto", which CmbItemChange relies on. The text, including the space
    // before the percent sign, is also the stored value.
    ui->m_cmbVQuality->addItem(QStringLiteral("Auto"));
    for (int q = 10; q <= 100; q += 10)
        ui->m_cmbVQuality->addItem(QStringLiteral("%1 %").arg(q));

    // activated is emitted for a user's pick but not for setCurrentIndex. Refilling lists or
    // applying settings therefore does not re-enter CmbItemChange; with currentIndexChanged each
    // refill would count as a customization.
    for (QGMSDComboBox *list : videoLists() + audioLists())
        connect(list, QOverload<int>::of(&QComboBox::activated), this, &QFormatSettingDlg::CmbItemChange);

    const QColor text(240, 240, 240);
    ui->m_btnVideo->setStateImageFile(appFilePath(QStringLiteral("/image/Format_Dlg/btn_video.png")), 0);
    ui->m_btnAudio->setStateImageFile(appFilePath(QStringLiteral("/image/Format_Dlg/btn_audio.png")), 0);
    for (QGMBaseButton *tab : {ui->m_btnVideo, ui->m_btnAudio}) {
        tab->setCheckable(true);
        tab->setTextColors(text, text, QColor(50, 49, 56), text);
        initTahomaFont(tab, 13);
    }
    connect(ui->m_btnVideo, &QGMBaseButton::clicked, this, &QFormatSettingDlg::OnClickVideo);
    connect(ui->m_btnAudio, &QGMBaseButton::clicked, this, &QFormatSettingDlg::OnClickAudio);

    retranslate();
    // updateDrawLayout returns early until this is set, because it needs the complete set of
    // widgets.
    m_built = true;
    ShowVideoSet(true);
}

// Only the form object is deleted here; the widgets are children of the panel and go with it.
QFormatSettingDlg::~QFormatSettingDlg() { delete ui; }

void QFormatSettingDlg::styleLabel(QLabel *label)
{
    const int language = languageType();
    const bool wide = language == 3 || language == 4 || language == 5;
    initTahomaFont(label, language == 3 ? 11 : 13);
    initTextColor(label, QPalette::WindowText, QColor(240, 240, 240));
    label->setFixedSize(wide ? 150 : 120, 20);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Sets texts only. The titles and frames exist just in the expanded variant, hence the test.
void QFormatSettingDlg::retranslate()
{
    ui->m_labCodec->setText(tr("Codec:"));
    ui->m_labReslution->setText(tr("Resolution:"));
    ui->m_labFrame->setText(tr("Frame Rate:"));
    ui->m_labBitRate->setText(tr("Bit Rate:"));
    ui->m_labQuality->setText(tr("Quality:"));
    ui->m_labACodec->setText(tr("Codec:"));
    ui->m_labChannel->setText(tr("Channel:"));
    ui->m_labSampleRate->setText(tr("Sample Rate:"));
    ui->m_labABitRate->setText(tr("Bit Rate:"));
    ui->m_lblAFormat->setText(tr("Format:"));
    ui->m_btnVideo->setText(tr("Video"));
    ui->m_btnAudio->setText(tr("Audio"));
    ui->m_btnReset->setText(tr("Reset"));
    if (m_videoTitle) {
        m_videoTitle->setText(tr("Video"));
        m_audioTitle->setText(tr("Audio"));
        m_videoFrame->setTitle(tr("Video"));
        m_audioFrame->setTitle(tr("Audio"));
    }
}

// The order has to match videoLists: the layout pairs label i with list i. The same holds for
// audioLabels and audioLists.
QList<QLabel *> QFormatSettingDlg::videoLabels() const
{
    return {ui->m_labCodec, ui->m_labReslution, ui->m_labFrame, ui->m_labBitRate, ui->m_labQuality};
}

QList<QGMSDComboBox *> QFormatSettingDlg::videoLists() const
{
    return {ui->m_cmbVEncoder, ui->m_cmbVResolution, ui->m_cmbVFrame, ui->m_cmbVBitRate, ui->m_cmbVQuality};
}

QList<QLabel *> QFormatSettingDlg::audioLabels() const
{
    return {ui->m_labACodec, ui->m_labChannel, ui->m_labSampleRate, ui->m_labABitRate};
}

QList<QGMSDComboBox *> QFormatSettingDlg::audioLists() const
{
    return {ui->m_cmbAEncoder, ui->m_cmbAChannel, ui->m_cmbASample, ui->m_cmbABitRate};
}

// Maps a channel count to its display text; "0" and "Auto" both read "Auto", and a count without a
// name of its own, such as "4", is shown unchanged.
QString QFormatSettingDlg::channelText(const QString &value)
{
    if (value == QLatin1String("Auto") || value == QLatin1String("0"))
        return QStringLiteral("Auto");
    if (value == QLatin1String("1"))
        return QStringLiteral("Mono");
    if (value == QLatin1String("2"))
        return QStringLiteral("Stereo");
    if (value == QLatin1String("6"))
        return QStringLiteral("5.1 Surround");
    return value;
}

// Asks for the format named by m_category and m_formatId, so both must be set before the call.
// Arguments may be empty, as when CmbItemChange passes only the value that changed. The result has
// to be copied before the next lookup, which setFormat does.
const FormatDetails *QFormatSettingDlg::lookup(const QString &videoCodec, const QString &resolution,
                                               const QString &audioCodec, const QString &channels) const
{
    ProfileDatabase *db = catalogue();
    if (!db)
        return nullptr;
    try {
        return db->formatDetails(m_category.toStdString(), m_formatId.toStdString(), videoCodec.toStdString(),
                                 resolution.toStdString(), audioCodec.toStdString(), channels.toStdString());
    } catch (const std::exception &error) {
        qWarning("Export format %s/%s: no details for %s %s %s %s: %s", qUtf8Printable(m_category),
                 qUtf8Printable(m_formatId), qUtf8Printable(videoCodec), qUtf8Printable(resolution),
                 qUtf8Printable(audioCodec), qUtf8Printable(channels), error.what());
        return nullptr;
    }
}

void QFormatSettingDlg::setFormat(const FormatDetails *details, bool clear)
{
    // Tested before clearing, so the result of a failed lookup can be passed straight in and
    // leaves the panel as it was.
    if (!details)
        return;
    // This frees m_details before the record is read, so with clear set the argument must not be
    // the pointer from formatDetails().
    if (clear)
        clearFormat();
    // The caller's record is the catalogue's and is replaced by its next lookup.
    const FormatDetails copy = *details;
    if (!m_details)
        m_details = std::make_unique<FormatDetails>();
    *m_details = copy;
    const FormatDetails &d = *m_details;
    setAudioDlgCtrl(d.audioOnly != 0);
    ui->m_cmbVQuality->setEnabled(d.autoChoice);
    m_category = QString::fromStdString(d.category);
    m_formatId = QString::fromStdString(d.formatId);
    fillList(ui->m_cmbVEncoder, d.videoEncoders, d.videoEncoder, 1);
    fillList(ui->m_cmbVResolution, d.resolutions, d.resolution, 0);
    fillList(ui->m_cmbVFrame, d.frameRates, d.frameRate, 0);
    // The high bit rate is the preselected one; applyQualityMode moves the selection to the low
    // one for SmallFile.
    fillList(ui->m_cmbVBitRate, d.videoBitRates, d.videoBitRateHigh, 0);
    fillList(ui->m_cmbAEncoder, d.audioEncoders, d.audioEncoder, 1);
    fillList(ui->m_cmbAChannel, d.channelChoices, d.channels, 2);
    fillList(ui->m_cmbASample, d.sampleRates, d.sampleRate, 0);
    fillList(ui->m_cmbABitRate, d.audioBitRates, d.audioBitRateHigh, 0);
}

// Custom without usable settings falls through and is treated like the remaining modes. The
// current selections are looked up again; then a format with autoChoice gets the first entry of
// each list, while others get the low video bit rate for SmallFile and the high one for any other
// mode.
void QFormatSettingDlg::applyQualityMode(int mode)
{
    if (mode == Custom && loadCustomFormat(m_formatId))
        return;
    const FormatDetails *details =
        lookup(ui->m_cmbVEncoder->currentData().toString(), ui->m_cmbVResolution->currentText(),
               ui->m_cmbAEncoder->currentData().toString(), ui->m_cmbAChannel->currentData().toString());
    if (!details)
        return;
    setFormat(details, false);
    if (m_details->autoChoice)
        resetToFirst();
    else
        selectByText(ui->m_cmbVBitRate, QString::fromStdString(mode == SmallFile ? m_details->videoBitRateLow
                                                                                  : m_details->videoBitRateHigh));
}

bool QFormatSettingDlg::loadCustomFormat(const QString &formatId)
{
    VideoFormatSettings source;
    // Kept choices win over stored ones whatever formatId says, since they belong to the loaded
    // format: loading another with clear set drops them. The source is copied because
    // snapshotSettings below overwrites m_kept.
    if (m_kept) {
        source = *m_kept;
    } else if (const VideoFormatSettings *stored = QVideoSettingXml::GetDefaultFormat(formatId)) {
        source = *stored;
    } else {
        return false;
    }
    // Settings naming what the format no longer offers are not applied.
    const FormatDetails *details =
        lookup(source.videoEncoder, source.videoResolution, source.audioEncoder, source.audioChannel);
    if (!details)
        return false;
    // The lists are refilled first so that the settings can find their entries. The snapshot comes
    // last and records what is really selected, including defaults that stand in for values not
    // found.
    setFormat(details, false);
    applySettings(&source);
    snapshotSettings();
    return true;
}

// Codecs and channels are read as codes and the rest as shown text, mirroring applySettings;
// changing one side alone would break the round trip. onlyAudio is false while no details are
// loaded.
void QFormatSettingDlg::currentSettings(VideoFormatSettings &out) const
{
    out.onlyAudio = m_details && m_details->audioOnly != 0;
    out.videoEncoder = ui->m_cmbVEncoder->currentData().toString();
    out.videoResolution = ui->m_cmbVResolution->currentText();
    out.videoFrameRate = ui->m_cmbVFrame->currentText();
    out.videoBitRate = ui->m_cmbVBitRate->currentText();
    out.videoQuality = ui->m_cmbVQuality->currentText();
    out.audioEncoder = ui->m_cmbAEncoder->currentData().toString();
    out.audioChannel = ui->m_cmbAChannel->currentData().toString();
    out.audioSampleRate = ui->m_cmbASample->currentText();
    out.audioBitRate = ui->m_cmbABitRate->currentText();
}

// Writes what the lists show now, not m_kept, under m_formatId, so a format has to be loaded.
void QFormatSettingDlg::saveCustomSettings()
{
    VideoFormatSettings settings;
    currentSettings(settings);
    qDebug() << "QVideoSettingXml::SetDefaultFormat(m_formatID,&tmpSet);------" << settings.onlyAudio
             << (m_details ? QString::fromStdString(m_details->formatId) : QString());
    QVideoSettingXml::SetDefaultFormat(m_formatId, settings);
}

void QFormatSettingDlg::resetToFirst()
{
    for (QGMSDComboBox *list : videoLists() + audioLists())
        if (list->count() > 0)
            list->setCurrentIndex(0);
}

// Audio-only settings leave the video lists alone. Each value is applied on its own, so one that
// is missing from its list does not stop the others.
void QFormatSettingDlg::applySettings(const VideoFormatSettings *settings)
{
    if (!settings)
        return;
    if (!settings->onlyAudio) {
        selectByData(ui->m_cmbVEncoder, settings->videoEncoder);
        selectByText(ui->m_cmbVResolution, settings->videoResolution);
        selectByText(ui->m_cmbVFrame, settings->videoFrameRate);
        selectByText(ui->m_cmbVBitRate, settings->videoBitRate);
        selectByText(ui->m_cmbVQuality, settings->videoQuality);
    }
    selectByData(ui->m_cmbAEncoder, settings->audioEncoder);
    selectByData(ui->m_cmbAChannel, settings->audioChannel);
    selectByText(ui->m_cmbASample, settings->audioSampleRate);
    selectByText(ui->m_cmbABitRate, settings->audioBitRate);
}

void QFormatSettingDlg::snapshotSettings()
{
    if (!m_kept)
        m_kept = std::make_unique<VideoFormatSettings>();
    currentSettings(*m_kept);
}

// Leaves the old items in the lists. With m_details gone, CmbItemChange ignores picks until
// setFormat loads a record again.
void QFormatSettingDlg::clearFormat()
{
    m_category.clear();
    m_formatId.clear();
    m_details.reset();
    m_kept.reset();
}

void QFormatSettingDlg::CmbItemChange(int)
{
    if (!m_details)
        return;
    // The branch depends on sender(), so this has to be reached through the signal connection.
    // Frame rate, sample rate and audio bit rate match no branch: they are only kept and reported.
    QObject *list = sender();
    QString videoCodec, resolution, audioCodec, channels;
    bool again = false;
    if (list == ui->m_cmbVEncoder) {
        const QString code = ui->m_cmbVEncoder->currentData().toString();
        // Compared with the loaded record, so picking the codec already in use causes no new
        // lookup.
        if (code != QString::fromStdString(m_details->videoEncoder)) {
            videoCodec = code;
            again = true;
        }
    } else if (list == ui->m_cmbVResolution) {
        resolution = ui->m_cmbVResolution->currentText();
        again = resolution != QString::fromStdString(m_details->resolution);
    } else if (list == ui->m_cmbAEncoder) {
        const QString code = ui->m_cmbAEncoder->currentData().toString();
        if (code != QString::fromStdString(m_details->audioEncoder)) {
            audioCodec = code;
            again = true;
        }
    } else if (list == ui->m_cmbAChannel) {
        const QString count = ui->m_cmbAChannel->currentData().toString();
        if (count != QString::fromStdString(m_details->channels)) {
            channels = count;
            again = true;
        }
    } else if (list == ui->m_cmbVBitRate) {
        // A bit rate and a quality exclude each other.
        if (ui->m_cmbVQuality->count() > 0)
            ui->m_cmbVQuality->setCurrentIndex(0);
    } else if (list == ui->m_cmbVQuality) {
        if (ui->m_cmbVBitRate->count() > 0)
            ui->m_cmbVBitRate->setCurrentIndex(0);
    }
    // The snapshot must precede setFormat, which resets the lists to the new record's defaults.
    // Say the codec changes from A to B with a frame rate of 25 chosen: the snapshot holds B and
    // 25, the lists are refilled for B, and applySettings selects 25 again if B offers it,
    // otherwise B's default stays.
    snapshotSettings();
    if (again)
        setFormat(lookup(videoCodec, resolution, audioCodec, channels), false);
    applySettings(m_kept.get());
    emit emitCustomized();
}

// Only logs, and only when the sending widget has the keyboard focus; no state changes.
void QFormatSettingDlg::currentCmbItemChanged(int index)
{
    auto *list = qobject_cast<QWidget *>(sender());
    if (list && list->hasFocus())
        qDebug() << "=-----currentCmbItemChanged=-----" << index;
}

// The compact variant leaves the audio page open when a format with video follows, and merely
// shows the video tab again. The expanded one has to be laid out anew, because the audio group
// moves up when the video group disappears, and its owner is told through emitLayoutChange.
void QFormatSettingDlg::setAudioDlgCtrl(bool audioOnly)
{
    m_audioOnly = audioOnly;
    if (m_expanded) {
        applyExpandedVisibility();
        updateDrawLayout();
        emit emitLayoutChange();
        return;
    }
    ui->m_btnVideo->setVisible(!audioOnly);
    if (audioOnly)
        ShowVideoSet(false);
}

// The audio group is shown for every format; only the video group depends on m_audioOnly. The tabs
// have no use here because both groups are visible together.
void QFormatSettingDlg::applyExpandedVisibility()
{
    ui->m_btnVideo->hide();
    ui->m_btnAudio->hide();
    QWidget *videoHead = m_videoFrame ? static_cast<QWidget *>(m_videoFrame) : m_videoTitle;
    QWidget *audioHead = m_audioFrame ? static_cast<QWidget *>(m_audioFrame) : m_audioTitle;
    videoHead->setVisible(!m_audioOnly);
    for (QLabel *label : videoLabels())
        label->setVisible(!m_audioOnly);
    for (QGMSDComboBox *list : videoLists())
        list->setVisible(!m_audioOnly);
    audioHead->setVisible(true);
    for (QLabel *label : audioLabels())
        label->setVisible(true);
    for (QGMSDComboBox *list : audioLists())
        list->setVisible(true);
}

void QFormatSettingDlg::ShowVideoSet(bool video)
{
    // The argument has no effect in the expanded variant.
    if (m_expanded) {
        applyExpandedVisibility();
        return;
    }
    // The open page's tab is checked and disabled, so a second click cannot uncheck it and leave
    // neither tab marked.
    ui->m_btnVideo->setChecked(video);
    ui->m_btnVideo->setEnabled(!video);
    ui->m_btnAudio->setChecked(!video);
    ui->m_btnAudio->setEnabled(video);
    for (QLabel *label : videoLabels())
        label->setVisible(video);
    for (QGMSDComboBox *list : videoLists())
        list->setVisible(video);
    for (QLabel *label : audioLabels())
        label->setVisible(!video);
    for (QGMSDComboBox *list : audioLists())
        list->setVisible(!video);
}

void QFormatSettingDlg::OnClickVideo() { ShowVideoSet(true); }

void QFormatSettingDlg::OnClickAudio() { ShowVideoSet(false); }

void QFormatSettingDlg::OnChangeFormat(QString name)
{
    const std::string id = m_audioFormatNames.value(name.toStdString());
    const QString category = m_category;
    // lookup takes the format from these two members, so they are switched before the call.
    m_category = QStringLiteral("General Audio");
    m_formatId = QString::fromStdString(id);
    const FormatDetails *details = lookup(QString(), QString(), QString(), QString());
    if (!details) {
        m_category = category;
        return;
    }
    // Clearing drops the choices kept for the previous format. The signal follows the load, so
    // receivers already see the new format.
    setFormat(details, true);
    emit emitChangeFormat(id);
}

void QFormatSettingDlg::OnBtnReset()
{
    emit emitReset();
    for (auto it = m_audioFormatNames.constBegin(); it != m_audioFormatNames.constEnd(); ++it)
        if (it.value() == "5000")
            selectByText(ui->m_cmbAFormat, QString::fromStdString(it.key()));
    resetToFirst();
}

void QFormatSettingDlg::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    if (!m_built)
        return;
    const int w = width();
    const QList<QLabel *> vLabels = videoLabels(), aLabels = audioLabels();
    const QList<QGMSDComboBox *> vLists = videoLists(), aLists = audioLists();
    if (!m_expanded) {
        // A lone audio tab is centred; otherwise the two tabs meet at the middle of the panel.
        if (m_audioOnly) {
            ui->m_btnAudio->move((w - ui->m_btnAudio->width()) / 2, 1);
        } else {
            ui->m_btnVideo->move(w / 2 - ui->m_btnVideo->width(), 1);
            ui->m_btnAudio->move(w / 2, 1);
        }
        for (int i = 0; i < vLabels.size(); ++i) {
            // Multiplying before dividing keeps rounding from adding up: at width 602 the fifth
            // column starts at 4 * 602 / 5 + 13 = 494. QRect::bottom() is the last pixel row
            // inside, hence the + 1 before the 5 px gap.
            vLabels[i]->move(i * w / 5 + 13, 25);
            vLists[i]->move(vLabels[i]->x(), vLabels[i]->geometry().bottom() + 1 + 5);
        }
        for (int i = 0; i < aLabels.size(); ++i) {
            aLabels[i]->move(i * w / 4 + 18, 25);
            aLists[i]->move(aLabels[i]->x(), aLabels[i]->geometry().bottom() + 1 + 5);
        }
        return;
    }
    // Rows of label and list inside a frame (or under a title), 15 px apart.
    auto placeRows = [](const QList<QLabel *> &labels, const QList<QGMSDComboBox *> &lists, int top) {
        // Each list is centred on its label, and the taller of the two sets the next row. With a
        // 20 px label at y = 20 and a 22 px list, the list covers 19 to 40 and the next row starts
        // at 40 + 1 + 15 = 56. The return value is the first free pixel row below the last list.
        int y = top;
        for (int i = 0; i < labels.size(); ++i) {
            labels[i]->move(20, y);
            lists[i]->move(labels[i]->geometry().right() + 1 + 15,
                           labels[i]->y() + (labels[i]->height() - lists[i]->height()) / 2);
            y = std::max(labels[i]->geometry().bottom(), lists[i]->geometry().bottom()) + 1 + 15;
        }
        return lists.last()->geometry().bottom() + 1;
    };
    const int gap = m_videoFrame ? 20 : 15;
    int nextTop = 0;
    if (!m_audioOnly) {
        QWidget *head = m_videoFrame ? static_cast<QWidget *>(m_videoFrame) : m_videoTitle;
        head->move(20, m_videoFrame ? 0 : 10);
        const int bottom = placeRows(vLabels, vLists, head->y() + (m_videoFrame ? 20 : head->height() + gap));
        // Fitted after the rows are placed, since their height decides the frame's. Five such rows
        // from y = 20 end at 185, so a frame at 0 becomes 205 high and the audio group starts at
        // 225. The 40 leaves a margin of 20 px on both sides.
        if (m_videoFrame)
            m_videoFrame->resize(w - 40, bottom + 20 - m_videoFrame->y());
        nextTop = (m_videoFrame ? m_videoFrame->geometry().bottom() : bottom) + 1 + 20;
    }
    QWidget *head = m_audioFrame ? static_cast<QWidget *>(m_audioFrame) : m_audioTitle;
    // Without a video group the audio group takes the top of the panel.
    head->move(20, m_audioOnly ? 0 : nextTop);
    const int bottom = placeRows(aLabels, aLists, head->y() + (m_audioFrame ? 20 : head->height() + gap));
    if (m_audioFrame)
        m_audioFrame->resize(w - 40, bottom + 20 - m_audioFrame->y());
}
