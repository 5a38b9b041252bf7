/*
 * Builds the options panel and its three pages, whose constructors do the main work: they read
 * stored settings, fill their widgets and hand the values to the shared QRecordAreaInfo model. The
 * time page also corrects contradictory stored flags on the way, and the basic page stores the
 * record folder it has just read. After construction, the watermark dialog changes settings and
 * model together, and Reset goes through the basic page to show the default format and signal it.
 * Settings are kept as text, so numbers are parsed and limited to zero or more before use.
 */
#include "recorder/settings/QOptionsMainDlg.h"

#include "recorder/app/common/QCursorSelectDlg.h"
#include "recorder/app/common/QGlobalShortCut.h"
#include "recorder/app/common/QKeyListenerLineEdit.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/settings/store/OutputFormat.h"
#include "recorder/settings/QCursorPreviewWidget.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/settings/store/RecorderXmlStore.h"
#include "recorder/watermark/QWatermarkDlg.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMDateTimeEdit.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/XmlFileLock.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>

namespace {

// Group names in the settings file; a changed name would leave values already stored under the old
// one unread.
const QString kOptionsTimeGroup = QStringLiteral("RECORD_TIME_INFO");
const QString kScheduleGroup = QStringLiteral("RECORD_SCHEDULE_INFO");
const QString kOptionsCursorGroup = QStringLiteral("CURSOR_OPTION");
// Flags are stored as these texts and compared exactly, so any other stored text, a lower-case
// letter included, counts as off.
const QString kYes = QStringLiteral("Y");
const QString kNo = QStringLiteral("N");

// Serves the pages' labels as makeCheck and makeEdit serve their boxes and fields. The parent
// passed in owns the new widget, so no page deletes it. The object name is taken as Latin-1 and
// should stay plain ASCII.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QGMCheckBox *makeCheck(QWidget *parent, const char *name, const QString &text)
{
    auto *box = new QGMCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setText(text);
    return box;
}

QGMLineEdit *makeEdit(QWidget *parent, const char *name)
{
    auto *edit = new QGMLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// The picture watermark's group, written in one save so that no half-updated record is left behind.
void saveWaterMarkItem(const WaterMarkInfo &info)
{
    const QString path = settingsFilePath();
    // Held like every write of the file, so that another process writing meanwhile loses nothing.
    XmlFileLock lock(path);
    // The file is opened only once the lock is held, because the whole document is written back
    // below and must start from the latest contents. If either step fails, nothing is written and
    // the caller gets no result to check.
    QDomDocument document;
    if (!lock.isLocked() || !openStoreDocument(path, document))
        return;
    QDomElement root = document.documentElement();
    // An existing group is reused and its attributes overwritten in place, so everything else in
    // the document is kept. The group is created only when the file has none yet.
    QDomElement group = firstChildNamed(root, QStringLiteral("WaterMark_Item"));
    if (group.isNull())
        group = root.appendChild(document.createElement(QStringLiteral("WaterMark_Item"))).toElement();
    // The record holds the path as UTF-8 bytes, while the XML document takes a QString, hence the
    // conversion; OnWaterMark converts it the same way for the button.
    group.setAttribute(QStringLiteral("WaterMark_Image"), QString::fromUtf8(info.imagePath));
    group.setAttribute(QStringLiteral("WaterMark_Loop"), QString::number(info.loop));
    group.setAttribute(QStringLiteral("WaterMark_Angle"), QString::number(info.angle));
    group.setAttribute(QStringLiteral("WaterMark_Alpha"), QString::number(info.alpha));
    group.setAttribute(QStringLiteral("WaterMark_Scale_x"), QString::number(info.scaleX));
    group.setAttribute(QStringLiteral("WaterMark_Scale_y"), QString::number(info.scaleY));
    group.setAttribute(QStringLiteral("WaterMark_Pos_x"), QString::number(info.posX));
    group.setAttribute(QStringLiteral("WaterMark_Pos_y"), QString::number(info.posY));
    group.setAttribute(QStringLiteral("WaterMark_Border"), QString::number(info.border));
    group.setAttribute(QStringLiteral("WaterMark_Margin_v"), QString::number(info.marginV));
    group.setAttribute(QStringLiteral("WaterMark_Margin_h"), QString::number(info.marginH));
    group.setAttribute(QStringLiteral("WaterMark_Align"), QString::number(info.alignment));
    // The lock object is still in scope here, so reading, changing and writing form one step.
    writeOperateXml(path, document);
}

// Gives a QTime that is always valid, since each part is limited on its own. Only the hours can
// run over for a length of zero or more: 91800000000 microseconds split into 25:30:00 and become
// 23:30:00, the minutes being kept.
QTime timeOfDay(qint64 microseconds)
{
    int hours = 0, minutes = 0, seconds = 0;
    splitMicroseconds(microseconds, hours, minutes, seconds);
    return QTime(qBound(0, hours, 23), qBound(0, minutes, 59), qBound(0, seconds, 59));
}

// Falls back to a folder under the user's documents when no default is set, and creates that
// folder at once. The basic page passes the result as a default argument, so this runs each time
// the page is built, even if a path is already stored.
QString recordFolderDefault()
{
    QString folder = defaultRecordFolder();
    if (folder.isEmpty()) {
        folder = QDir::fromNativeSeparators(userDocumentsPath(QStringLiteral("Quorvel Cutbench"), QString()))
                 + QStringLiteral("/Recorded/");
        QDir().mkpath(folder);
    }
    return folder;
}

} // namespace

// Works in whole milliseconds and drops the rest. For 3725500000 microseconds, 3725500 ms give 1
// hour, 62 - 60 = 2 minutes and 3725 - 3720 = 5 seconds. Hours are not wrapped at 24, which suits
// a recording length; timeOfDay limits them for clock times. The callers here pass zero or more.
void splitMicroseconds(qint64 microseconds, int &hours, int &minutes, int &seconds)
{
    const qint64 ms = microseconds / 1000;
    hours = int(ms / 3600000);
    minutes = int(ms / 60000 - qint64(hours) * 60);
    seconds = int(ms / 1000 - (ms / 60000) * 60);
}

QBaseOptionsWgt::QBaseOptionsWgt(QWidget *parent) : QGMWidget(parent)
{
    // The same grey as the panel paints behind the pages, so that their edges do not show.
    setBackgroundColor(QColor(24, 24, 24));
    setTextColor(this, QPalette::WindowText, QColor(153, 153, 153));
    setWidgetFont(this, 12);
}

// ---- basic page

QBasicOptions::QBasicOptions(QWidget *parent) : QBaseOptionsWgt(parent)
{
    setTitleText(tr("Basic recording options"));
    m_labSave = makeLabel(this, "m_labSave", tr("Save to:"));
    m_labFormat = makeLabel(this, "m_labFormat", tr("Format:"));
    m_labShortcut = makeLabel(this, "m_labShortcut", tr("Shortcuts:"));
    m_labKey = makeLabel(this, "m_labKey", tr("Keys:"));
    m_labWaterMark = makeLabel(this, "m_labWaterMark", tr("Watermark:"));
    m_btnFolder = new QGMBaseButton(this);
    m_btnFolder->setObjectName(QStringLiteral("m_btnFolder"));
    m_btnFolder->setIconImageFile(recorderResDir() + QStringLiteral("/image/common/ico_folder.png"));
    m_btnFormat = new QGMBaseButton(this);
    m_btnFormat->setObjectName(QStringLiteral("m_btnFormat"));
    // Signal connected to signal: the page only passes the click on, and choosing a format is left
    // to whoever listens.
    connect(m_btnFormat, &QGMBaseButton::clicked, this, &QBasicOptions::emitOnFormat);
    m_btnWaterMark = new QGMBaseButton(this);
    m_btnWaterMark->setObjectName(QStringLiteral("m_btnWaterMark"));
    m_btnWaterMark->setIconImageFile(recorderResDir() + QStringLiteral("/image/common/ico_watermark.png"));
    m_btnWaterMark->setText(tr("Add image file"));
    connect(m_btnWaterMark, &QGMBaseButton::clicked, this, &QBasicOptions::OnWaterMark);
    m_cmbShortcuts = new QGMComboBox(this);
    m_cmbShortcuts->setObjectName(QStringLiteral("m_cmbShortcuts"));
    m_editShortcuts = new QKeyListenerLineEdit(this);
    m_editShortcuts->setObjectName(QStringLiteral("m_editShortcuts"));
    m_labConflict = new QLabel(this);
    m_labConflict->setPixmap(QPixmap(recorderResDir() + QStringLiteral("/image/conflicting.png")));

    QShortCutManager *manager = QShortCutManager::getInstance();
    // One entry is added for each shortcut, in the manager's order, so that a row number matches
    // the index for shortCutAt. An id without a label here still gets its row, with empty text,
    // which keeps the two in step.
    for (int i = 0; i < manager->count(); ++i) {
        QGlobalShortCut *shortcut = manager->shortCutAt(i);
        QString label;
        switch (shortcut->id()) {
        case 1: label = tr("Pause/Resume Recording:"); break;
        case 2: label = tr("Start/Stop Recording:"); break;
        case 3: label = tr("Take a Screenshot:"); break;
        case 4: label = tr("Start a New File:"); break;
        default: break;
        }
        m_cmbShortcuts->addItem(label, shortcut->id());
    }
    // The key field starts with the first shortcut, matching the first row. The conflict picture
    // appears only if that shortcut could not be registered; without shortcuts it is hidden and
    // the manager is not asked for an entry.
    if (manager->count() > 0) {
        QGlobalShortCut *first = manager->shortCutAt(0);
        m_editShortcuts->setText(first->shortcutText());
        m_labConflict->setVisible(!first->isRegistered());
    } else {
        m_labConflict->hide();
    }

    // Must come after m_btnFolder is created, as setSavePath writes on it. The path read is also
    // stored again, so on a first start the default folder becomes the stored one.
    setSavePath(RecorderSettings::readEditorSetting(QStringLiteral("Record_Path_Key"),
                                                    QStringLiteral("Record_Path_Value"), recordFolderDefault()));
    OnFormatChange(true);
}

void QBasicOptions::setSavePath(const QString &path)
{
    // The button shows only the last folder name, "Recorded" for "D:/Work/Recorded", and the
    // tooltip has the full path. A drive root such as "D:/" has no such name, so its first two
    // characters, "D:", are shown instead.
    QString name = QDir(path).dirName();
    if (name.isEmpty() || name == QLatin1String("."))
        name = path.left(2);
    m_btnFolder->setText(name);
    m_btnFolder->setToolTip(path);
    // The running program and the stored setting are updated together, so the folder in use is
    // also the one read at the next start.
    setOptionsOutputFolder(path);
    RecorderSettings::writeEditorSetting(QStringLiteral("Record_Path_Key"), QStringLiteral("Record_Path_Value"), path);
}

void QBasicOptions::OnFormatChange(bool video)
{
    // The format button names the chosen format of the mode (its id while the catalogue has no title for it).
    const FormatChoice *choice = currentFormatChoice(video);
    // Without a choice for this mode, the button keeps the text and tooltip it already has.
    if (!choice)
        return;
    m_btnFormat->setText(choice->title.isEmpty() ? choice->formatId : choice->title);
    m_btnFormat->setToolTip(choice->category);
}

// The dialog starts from the model's current watermark and works on its own record until it is
// accepted. Cancelling therefore leaves the settings file, the model and the button as they were.
void QBasicOptions::OnWaterMark()
{
    QRecordAreaInfo *model = QRecordAreaInfo::getInstance();
    recorder::QWatermarkDlg dialog(this);
    dialog.setWatermarkInfo(model->waterMark());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const WaterMarkInfo info = dialog.watermarkInfo();
    saveWaterMarkItem(info);
    model->setWaterMark(info);
    const QString path = QString::fromUtf8(info.imagePath);
    // An accepted record without a picture path puts the button back to its initial prompt and
    // clears the old tooltip.
    if (path.isEmpty()) {
        m_btnWaterMark->setText(tr("Add image file"));
        m_btnWaterMark->setToolTip(QString());
    } else {
        m_btnWaterMark->setText(QFileInfo(path).fileName());
        m_btnWaterMark->setToolTip(path);
    }
}

// ---- time page

QTimeOptions::QTimeOptions(QWidget *parent) : QBaseOptionsWgt(parent)
{
    setTitleText(tr("Recording time options"));
    m_chkManually = makeCheck(this, "m_chkManually", tr("Start manually and end after"));
    m_editHr = makeEdit(this, "m_editHr");
    m_editMin = makeEdit(this, "m_editMin");
    m_editSec = makeEdit(this, "m_editSec");
    m_labHr = makeLabel(this, "m_labHr", tr("hr"));
    m_labMin = makeLabel(this, "m_labMin", tr("min"));
    m_labSec = makeLabel(this, "m_labSec", tr("sec"));
    m_chkSchedule = makeCheck(this, "m_chkSchedule", tr("Start and end on schedule"));
    m_labStart = makeLabel(this, "m_labStart", tr("Start time:"));
    m_labStop = makeLabel(this, "m_labStop", tr("Stop time:"));
    m_timeEditStart = new QGMDateTimeEdit(this);
    m_timeEditStart->setObjectName(QStringLiteral("m_timeEditStart"));
    m_timeEditStop = new QGMDateTimeEdit(this);
    m_timeEditStop->setObjectName(QStringLiteral("m_timeEditStop"));
    m_lblSchedule = makeLabel(this, "m_lblSchedule", QStringLiteral("Start and end on schedule"));
    for (QGMDateTimeEdit *edit : {m_timeEditStart, m_timeEditStop})
        edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));

    QRecordAreaInfo *model = QRecordAreaInfo::getInstance();
    bool stopAfter = readSettingValue(kOptionsTimeGroup, QStringLiteral("Bool_Stop_After_Time"), kNo) == kYes;
    // Text that is not a number parses as 0, and negative values are raised to 0, so the code
    // below can treat 0 as "no length set".
    const qint64 length =
        qMax<qint64>(0, readSettingValue(kOptionsTimeGroup, QStringLiteral("Stop_time_lenght"), QStringLiteral("0")).toLongLong());
    // Stopping after no time at all makes no sense, so the flag is switched off in the file as
    // well as here. This has to happen before the flag is read again for the schedule below, or a
    // stop time of zero would still block the schedule.
    if (stopAfter && length == 0) {
        writeSettingValue(kOptionsTimeGroup, QStringLiteral("Bool_Stop_After_Time"), kNo);
        stopAfter = false;
    }
    m_chkManually->setChecked(stopAfter);
    int hours = 0, minutes = 0, seconds = 0;
    splitMicroseconds(length, hours, minutes, seconds);
    m_editHr->setText(QString::number(hours));
    m_editMin->setText(QString::number(minutes));
    m_editSec->setText(QString::number(seconds));
    // The model receives the stored length in microseconds, not the figures in the three fields,
    // so fractions of a second are not lost.
    model->setStopTimeLength(length);
    model->setStopAfterTime(m_chkManually->isChecked());
    for (QGMLineEdit *edit : {m_editHr, m_editMin, m_editSec})
        edit->setEnabled(m_chkManually->isChecked());

    const QString stopAfterText = readSettingValue(kOptionsTimeGroup, QStringLiteral("Bool_Stop_After_Time"), kNo);
    const QString startText = readSettingValue(kScheduleGroup, QStringLiteral("Schedule_Start_Time"), QStringLiteral("0"));
    const QString endText = readSettingValue(kScheduleGroup, QStringLiteral("Schedule_End_Time"), QStringLiteral("0"));
    const qint64 start = qMax<qint64>(0, startText.toLongLong());
    const qint64 end = qMax<qint64>(0, endText.toLongLong());
    // Stopping after a time takes precedence over the schedule, and equal start and end times
    // leave nothing to record. With nothing stored both are 0, so the schedule is off. With 09:00
    // to 10:00 and no stop-after time, the stored flag decides.
    if (stopAfterText == kYes || start == end) {
        // Written only when it changes: opening the options must not rewrite the settings file.
        if (readSettingValue(kScheduleGroup, QStringLiteral("Bool_Schedule"), kNo) != kNo)
            writeSettingValue(kScheduleGroup, QStringLiteral("Bool_Schedule"), kNo);
        m_chkSchedule->setChecked(false);
    } else {
        m_chkSchedule->setChecked(readSettingValue(kScheduleGroup, QStringLiteral("Bool_Schedule"), kNo) == kYes);
    }
    m_timeEditStart->setTime(timeOfDay(start));
    m_timeEditStop->setTime(timeOfDay(end));
    // The model gets the times as stored, while the edits above show them limited to one day: a
    // stored 25:30:00 appears as 23:30:00 but reaches the model unchanged.
    model->setScheduleStartTime(start);
    model->setScheduleEndTime(end);
    model->setScheduleOn(m_chkSchedule->isChecked());
    m_timeEditStart->setEnabled(m_chkSchedule->isChecked());
    m_timeEditStop->setEnabled(m_chkSchedule->isChecked());
}

// ---- cursor page

QCursorOptions::QCursorOptions(QWidget *parent) : QBaseOptionsWgt(parent)
{
    setTitleText(tr("Cursor options"));
    m_chkShow = makeCheck(this, "m_chkShow", tr("Show Cursor"));
    m_chkHighCursor = makeCheck(this, "m_chkHighCursor", tr("Hightlight Cursor:"));
    m_chkHighClick = makeCheck(this, "m_chkHighClick", tr("Left Button click effect:"));
    m_cmbCursor = new QGMComboBox(this);
    m_cmbCursor->setObjectName(QStringLiteral("m_cmbCursor"));
    m_cmbClick = new QGMComboBox(this);
    m_cmbClick->setObjectName(QStringLiteral("m_cmbClick"));
    m_labPtCursor = makeLabel(this, "m_labPtCursor", tr("Pointer:"));
    m_labPtClick = makeLabel(this, "m_labPtClick", tr("Pointer:"));

    QRecordAreaInfo *model = QRecordAreaInfo::getInstance();
    // A missing cursor setting counts as on, unlike the flags of the time page, which default to
    // off.
    const auto flag = [](const char *key) {
        return readSettingValue(kOptionsCursorGroup, QLatin1String(key), kYes) == kYes;
    };
    m_chkShow->setChecked(flag("Cursor_Show_Value"));
    m_chkHighCursor->setChecked(flag("Cursor_Hight_Value"));
    m_chkHighClick->setChecked(flag("Cursor_Hight_Click_Value"));
    model->setCursorOptionOn(QRecordAreaInfo::ShowCursor, m_chkShow->isChecked());
    model->setCursorOptionOn(QRecordAreaInfo::Highlight, m_chkHighCursor->isChecked());
    model->setCursorOptionOn(QRecordAreaInfo::LeftClick, m_chkHighClick->isChecked());
    m_cmbCursor->setEnabled(m_chkHighCursor->isChecked());
    m_labPtCursor->setEnabled(m_chkHighCursor->isChecked());
    m_cmbClick->setEnabled(m_chkHighClick->isChecked());
    m_labPtClick->setEnabled(m_chkHighClick->isChecked());

    // Negative or unreadable text becomes 0, the first picture. The same index then goes to the
    // button picture, the picker and the model, so that all three agree from the start.
    const int cursorIndex = qMax(0, readSettingValue(kOptionsCursorGroup, QStringLiteral("Cursor_Hight_Index"),
                                                     QStringLiteral("0")).toInt());
    m_cursorPicker = new QCursorSelectDlg(recorderResDir() + QStringLiteral("/Cursor/Hightlight/"), this);
    m_cmbCursor->setSecondImage(QImage(cursorEffectPicturePath(true, cursorIndex)));
    m_cursorPicker->setCurrentIndex(cursorIndex);
    model->setCursorImageIndex(QRecordAreaInfo::Highlight, cursorIndex);

    const int clickIndex = qMax(0, readSettingValue(kOptionsCursorGroup, QStringLiteral("Cursor_Hight_Click_Index"),
                                                    QStringLiteral("0")).toInt());
    m_clickPicker = new QCursorSelectDlg(recorderResDir() + QStringLiteral("/Cursor/Click/"), this);
    // The first argument selects the picture set: false for clicks, true for the highlight above.
    // It has to match the folder given to the picker.
    m_cmbClick->setSecondImage(QImage(cursorEffectPicturePath(false, clickIndex)));
    m_clickPicker->setCurrentIndex(clickIndex);
    model->setCursorImageIndex(QRecordAreaInfo::LeftClick, clickIndex);
}

QCursorOptions::~QCursorOptions()
{
    delete m_cursorPicker;
    delete m_clickPicker;
}

// ---- the panel

QOptionsMainDlg::QOptionsMainDlg(QWidget *parent) : QGMWidget(parent)
{
    setObjectName(QStringLiteral("QOptionsMainDlg"));
    resize(406, 257);
    m_btnReset = new QGMBaseButton(this);
    m_btnReset->setObjectName(QStringLiteral("m_btnReset"));
    m_basic = new QBasicOptions(this);
    m_basic->setGeometry(2, 20, 298, 200);
    m_time = new QTimeOptions(this);
    m_time->setGeometry(310, 20, 290, 200);
    m_cursor = new QCursorOptions(this);
    m_cursor->setGeometry(610, 20, 175, 200);
    setCommonButtonStyleSized(m_btnReset, 72, 24);
    connect(m_btnReset, &QGMBaseButton::clicked, this, &QOptionsMainDlg::OnReset);
    m_btnReset->setText(tr("Reset"));
}

// The pages are also children of this panel. Deleting a child takes it off its parent's list, so
// the base class does not delete it a second time.
QOptionsMainDlg::~QOptionsMainDlg()
{
    delete m_basic;
    delete m_time;
    delete m_cursor;
}

void QOptionsMainDlg::OnReset()
{
    // The defaults are restored first, so that the button text and everyone receiving the signal
    // see the new formats. The button goes to the video format, whichever mode it showed before.
    resetFormatsToDefault();
    m_basic->OnFormatChange(true);
    emit m_basic->emitResetFormat();
}

void QOptionsMainDlg::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    QPainter painter(this);
    // Covers the whole area, including what the base class has just painted, so the separators
    // must be drawn after it.
    painter.fillRect(rect(), QColor(24, 24, 24));
    painter.setPen(QColor(49, 49, 49));
    // The lines stand in the gaps between the pages: the first page ends at 2 + 298 = 300 and the
    // second at 310 + 290 = 600. They need to move along with the page geometry set in the
    // constructor.
    painter.drawLine(300, 20, 300, 220);
    painter.drawLine(601, 20, 601, 220);
    // Placed on each paint, so the button follows the lower right corner when the size changes. At
    // 406 by 257, a 72 by 24 button lands at 314, 221. Moving it to where it already is changes
    // nothing, so this does not set off endless repainting.
    m_btnReset->move(width() - m_btnReset->width() - 20, height() - m_btnReset->height() - 12);
}
