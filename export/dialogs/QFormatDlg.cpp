/*
 * Lets the user pick an export format and its quality, and stores that choice before accepting.
 * Control runs along a chain: a category tab filters the list, the row that becomes current is
 * loaded into the settings editor, its stored quality mode is applied, and then the resolution and
 * size texts are computed. Size is estimated in two ways: refreshExportInfo works from stored
 * settings, refreshSettingSizeInfo from the values now in the editor. The format source and the
 * project format are held as plain pointers, so they must stay valid while the dialog uses them.
 * setFormatSource belongs before setVideoMode, which selects among the rows of the source.
 */
#include "export/dialogs/QFormatDlg.h"

#include "editor/common/EditorSkins.h"
#include "editor/common/SettingsStore.h"
#include "export/QVideoSettingXml.h"
#include "export/dialogs/ExportFormatParams.h"
#include "export/dialogs/QExportSettingWgt.h"
#include "export/dialogs/QFormatSettingDlg.h"
#include "export/dialogs/QSettingDlg.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMMessageBox.h"
#include "widgets/QGMScrollBar.h"
#include "widgets/QGMTableView.h"

#include "ui_QFormatDlg.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The two top bits separate video from audio, and the low bits name categories: 0x8000000a is the
// video kind with 0x2 and 0x8. The cast is there because 0x80000000 does not fit a signed int.
const int VideoKind = int(0x80000000);
const int AudioKind = 0x40000000;
const QString FormatGroup = QStringLiteral("FormatSet");

// The encoders take even sizes only: the engine writes an odd width or height one pixel smaller.
int writtenSize(int size) { return size > 0 ? std::max(2, size & ~1) : size; }

} // namespace

QIconTableDelegate::QIconTableDelegate(QObject *parent) : QGMBaseStyleDelegate(parent) {}

void QIconTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QGMBaseStyleDelegate::paint(painter, option, index);
}

QFormatDlg::QFormatDlg(QWidget *parent) : QGMDialogEx(parent), ui(new Ui::QFormatDlg)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("QFormatDlg"));
    initDialogBg2Style(this);
    setFixedSize(816, 564);
    setTitleText(tr("Export"));
    setBackgroundCorners(80, 80, 80, 80, 80, 80, 80, 80);
    initCloseButton(appFilePath(QStringLiteral("/image/btn_close.png")), true);
    if (closeButton())
        connect(closeButton(), &QGMBaseButton::clicked, this, &QFormatDlg::OnBtnCancel);

    initCommonButton1Style(ui->m_btnCancel, 80, 25);
    initCommonButton2Style(ui->m_btnOk, 80, 25);
    ui->m_btnOk->setFixedSize(90, 30);
    connect(ui->m_btnOk, &QGMBaseButton::clicked, this, &QFormatDlg::OnBtnOk);
    connect(ui->m_btnCancel, &QGMBaseButton::clicked, this, &QFormatDlg::OnBtnCancel);
    ui->m_btnCancel->hide();

    m_exportSetting = new QExportSettingWgt(this);
    connect(m_exportSetting, &QExportSettingWgt::emitShowSetting, this, &QFormatDlg::OnSetting);
    // The editor and the quality selector come from this dialog and are used even while it is
    // closed, since each loaded format goes through them.
    m_settingDlg = new QSettingDlg(this);
    m_editor = m_settingDlg->settingEditor();
    m_quality = m_settingDlg->qualitySelector();
    connect(m_editor, &QFormatSettingDlg::emitCustomized, this, &QFormatDlg::settingValueChanged);
    connect(m_quality, &QQualitySelectWgt::currentIndexChanged, this, &QFormatDlg::OnQualityChange);

    QGMTableView *view = ui->m_tableView;
    view->setStyleSheet(QStringLiteral("QTableView{background:%1;}").arg(QColor(24, 24, 24).name()));
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view works on this proxy, so an index taken from the view must pass through mapToSource
    // before its chunk can be read.
    m_sortModel = new QFormatSortModel(view);
    m_sortModel->setSourceModel(&m_iconModel);
    m_sortModel->setDynamicSortFilter(true);
    m_sortModel->setFilterKeyColumn(-1);
    QFont font = m_iconModel.drawAttribute().font();
    font.setPixelSize(14);
    m_iconModel.drawAttribute().setFont(font);
    m_sortModel->drawAttribute().setRowBackgroundColors(QColor(24, 24, 24), QColor(24, 24, 24));
    m_sortModel->drawAttribute().setRowTextColors(QColor(200, 200, 200), QColor(200, 200, 200));
    m_sortModel->drawAttribute().setHoverColors(QColor(36, 36, 36), QColor(200, 200, 200));
    m_sortModel->drawAttribute().setFont(font);
    view->setModel(m_sortModel);
    m_delegate = new QIconTableDelegate(view);
    m_delegate->setHighlightColor(QColor(64, 64, 64));
    m_delegate->setHighlightedTextColor(QColor(200, 200, 200));
    view->setItemDelegate(m_delegate);
    auto *vertical = new QGMScrollBar(Qt::Vertical, view);
    auto *horizontal = new QGMScrollBar(Qt::Horizontal, view);
    initScrollBarStyle(vertical);
    initScrollBarStyle(horizontal);
    view->setVerticalScrollBar(vertical);
    view->setHorizontalScrollBar(horizontal);
    view->verticalHeader()->setDefaultSectionSize(30);
    view->verticalHeader()->hide();
    view->horizontalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setColumnWidth(0, 25);
    view->setShowGrid(false);
    connect(view, &QGMTableView::emitCurrentChanged, this, &QFormatDlg::itemChange);

    m_categoryBar = new QFormatType(this);
    connect(m_categoryBar, &QFormatType::emitTypeChange, this, &QFormatDlg::changeCategories);
    // These masks must equal the ones categoryMask returns, because selectFormat hands that result
    // to the bar to find the tab.
    m_categories = {{QStringLiteral("Video"), int(0x8000000a)},
                    {QStringLiteral("Device"), int(0x80000001)},
                    {QStringLiteral("Web"), int(0x80000004)},
                    {QStringLiteral("Audio"), 0x40000010}};
    m_categoryBar->setCategories(m_categories);
    m_categoryBar->showKinds(VideoKind);

    ui->m_btnCancel->setText(tr("Cancel"));
    ui->m_btnOk->setText(tr("Export"));
    m_settingDlg->retranslate();
    m_exportSetting->retranslate();
    m_built = true;
}

QFormatDlg::~QFormatDlg()
{
    // The view lets go of the proxy before the proxy is deleted. The proxy in turn goes before
    // m_iconModel, its source, which is a member and is destroyed after this body.
    ui->m_tableView->setModel(nullptr);
    delete m_sortModel;
    delete m_delegate;
    delete m_exportSetting;
    delete ui;
}

QGMTableView *QFormatDlg::formatView() const { return ui->m_tableView; }
QGMBaseButton *QFormatDlg::exportButton() const { return ui->m_btnOk; }
QGMBaseButton *QFormatDlg::cancelButton() const { return ui->m_btnCancel; }

// Two names share one tab: "HD Video" and "General Video" both give 0x8000000a. An unknown or
// empty name gives 0.
int QFormatDlg::categoryMask(const QString &category)
{
    if (category == QLatin1String("Devices"))
        return int(0x80000001);
    if (category == QLatin1String("HD Video") || category == QLatin1String("General Video"))
        return int(0x8000000a);
    if (category == QLatin1String("Web Video"))
        return int(0x80000004);
    if (category == QLatin1String("General Audio"))
        return 0x40000010;
    return 0;
}

// Reads the low bits and ignores the kind bits: 0x8000000a has 0x2 and 0x8 set and yields "HD
// Video" and "General Video". The spelling must match the category names in categoryMask.
QStringList QFormatDlg::categoryNames(int mask)
{
    QStringList names;
    if (mask & 0x1)
        names << QStringLiteral("Devices");
    if (mask & 0x2)
        names << QStringLiteral("HD Video");
    if (mask & 0x4)
        names << QStringLiteral("Web Video");
    if (mask & 0x8)
        names << QStringLiteral("General Video");
    if (mask & 0x10)
        names << QStringLiteral("General Audio");
    return names;
}

void QFormatDlg::setFormatSource(QFormatSourceMgr *source)
{
    m_source = source;
    m_iconModel.setRows(source ? &source->formatChunks() : nullptr);
    resetModel(&m_iconModel);
    // With an empty id selectFormatById returns at once, so this call itself asks for a tab but
    // for no particular row.
    selectFormat(QStringLiteral("HD Video"), QString());
}

// Formats hundredths of a second: 83,450,000 µs is 83450 ms and reads 00:01:23.45. The size text
// is not recomputed here; the next refresh picks up the new duration.
void QFormatDlg::setDuration(qint64 microseconds)
{
    m_duration = microseconds;
    const qint64 ms = microseconds / 1000;
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    m_exportSetting->setMediaDurtion(QStringLiteral("%1:%2:%3.%4")
                                         .arg(two(ms / 3600000), two(ms / 60000 % 60), two(ms / 1000 % 60),
                                              two(ms % 1000 / 10)));
}

// Used by refreshExportInfo where a format gives 0 for its width or height. The displayed
// resolution changes at the next refresh, not here.
void QFormatDlg::setProjectSize(int width, int height)
{
    m_projectWidth = width;
    m_projectHeight = height;
}

void QFormatDlg::setProjectFormat(const QMediaFormatInfo *format) { m_projectFormat = format; }

// A choice passed in takes precedence over the saved settings, which in turn fall back to a fixed
// category and id. m_videoMode also decides under which keys OnBtnOk saves, so video and audio
// keep separate choices.
void QFormatDlg::setVideoMode(bool video, const ExportFormatChoice *stored)
{
    m_categoryBar->showKinds(video ? VideoKind : AudioKind);
    m_videoMode = video;
    QString category, formatId;
    if (stored) {
        category = stored->category;
        formatId = stored->formatId;
    } else if (video) {
        category = readSetting(FormatGroup, QStringLiteral("Video_Categories"), QStringLiteral("General Video"));
        formatId = readSetting(FormatGroup, QStringLiteral("Video_Id"), QStringLiteral("4000"));
    } else {
        category = readSetting(FormatGroup, QStringLiteral("Audio_Categories"), QStringLiteral("General Audio"));
        formatId = readSetting(FormatGroup, QStringLiteral("Audio_Id"), QStringLiteral("5000"));
    }
    selectFormat(category, formatId);
}

void QFormatDlg::selectFormat(const QString &category, const QString &formatId)
{
    // The tab comes first because selectFormatById searches just the rows that the category filter
    // lets through.
    m_categoryBar->selectCategory(categoryMask(category));
    selectFormatById(formatId);
}

void QFormatDlg::changeCategories(int mask)
{
    m_sortModel->setCategories(categoryNames(mask));
    // The filter has just changed the rows, so the last loaded format is looked up again. If the
    // new category lacks it, nothing is selected here.
    selectFormatById(m_currentFormatId);
}

// Compares ids as text over the filtered rows. The loop runs to the end, so with duplicate ids the
// last row wins; without a match the current row stays. Making a row current is what leads on to
// itemChange.
void QFormatDlg::selectFormatById(const QString &formatId)
{
    if (formatId.isEmpty())
        return;
    QModelIndex match;
    for (int row = 0; row < m_sortModel->rowCount(); ++row) {
        const QModelIndex index = m_sortModel->index(row, 0);
        auto *chunk = static_cast<IBaseChunk *>(m_sortModel->mapToSource(index).internalPointer());
        if (chunk && QString::number(chunk->number()) == formatId)
            match = index;
    }
    if (match.isValid())
        ui->m_tableView->setCurrentIndex(match);
}

void QFormatDlg::itemChange(QModelIndex index)
{
    if (!index.isValid())
        return;
    auto *chunk = static_cast<QFormatChunk *>(m_sortModel->mapToSource(index).internalPointer());
    // Must run before refreshExportInfo, which takes the category and id from the editor that this
    // call fills.
    refreshFormatChunk(chunk);
    refreshExportInfo();
}

void QFormatDlg::refreshFormatChunk(QFormatChunk *chunk)
{
    if (!chunk || !m_editor || !m_source)
        return;
    const QString id = QString::number(chunk->formatId());
    const FormatDetails *details =
        m_source->formatDetails(chunk->category(), id, QString(), QString(), QString(), QString());
    m_currentFormatId = id;
    m_editor->setFormat(details, true);
    // The mode is remembered per format, so moving to another row can also change the quality
    // selection. The editor must already hold the format when the mode is applied.
    applyQualityMode(storedQualityMode(id));
}

void QFormatDlg::applyQualityMode(int mode)
{
    if (mode != SmallFile && mode != HighQuality && mode != Custom)
        return;
    m_editor->applyQualityMode(mode);
    // Mode and radio index differ: SmallFile is mode 0 but radio 1, HighQuality is mode 1 but
    // radio 0. Moving the selector can call back through OnQualityChange, which then arrives with
    // the same mode.
    m_quality->setCurrentIndex(radioIndexOfQualityMode(mode));
}

void QFormatDlg::refreshExportInfo()
{
    if (!m_editor || !m_quality)
        return;
    const QString id = m_editor->formatId();
    ExportFormatParams params;
    // Based on the stored mode and settings, so edits must be saved before this runs if they are
    // to show in the panel.
    computeExportParams(m_editor->category(), id, storedQualityMode(id), &params, m_projectFormat);
    // A size of 0 stands for the project's, and the result is rounded down to even numbers as the
    // written file will be: a project of 1921 by 1081 reads 1920*1080.
    m_exportSetting->setMediaResolution(QStringLiteral("%1*%2")
                                            .arg(writtenSize(params.width != 0 ? params.width : m_projectWidth))
                                            .arg(writtenSize(params.height != 0 ? params.height : m_projectHeight)));
    const FormatDetails *details = m_editor->formatDetails();
    m_exportSetting->setResolutionShown(!details || details->audioOnly == 0);
    m_exportSetting->setMediaSize(estimatedSizeText(params, m_duration));
}

// Estimates from the unsaved editor values and the radio button now chosen, so the settings dialog
// can show the effect of an edit before it is accepted.
void QFormatDlg::refreshSettingSizeInfo()
{
    if (!m_editor || !m_quality)
        return;
    VideoFormatSettings current;
    m_editor->currentSettings(current);
    const FormatDetails *details = m_editor->formatDetails();
    if (!details)
        return;
    ExportFormatParams params;
    fillExportParams(details, qualityModeOfRadioIndex(m_quality->currentIndex()), &current, &params,
                     m_projectFormat);
    m_settingDlg->setSizeText(estimatedSizeText(params, m_duration));
}

void QFormatDlg::OnQualityChange(int index)
{
    refreshSettingSizeInfo();
    // The flag serves one change: settingValueChanged moved the selector to Custom, and applying
    // the mode now would replace the value just edited.
    if (m_customSwitch) {
        m_customSwitch = false;
        return;
    }
    applyQualityMode(qualityModeOfRadioIndex(index));
}

void QFormatDlg::settingValueChanged()
{
    refreshSettingSizeInfo();
    // Index 2 is Custom. When it is already selected the flag must stay clear: no index change
    // would follow to consume it, and the next preset picked by the user would be skipped. It is
    // set before setCurrentIndex because the signal arrives during that call.
    if (m_quality->currentIndex() != 2) {
        // A manual change makes the choice custom without the presets overwriting it.
        m_customSwitch = true;
        m_quality->setCurrentIndex(2);
    }
}

// Needs a loaded format; both callers check for an empty id first. The value written is the radio
// index, not the mode, so High Quality is stored as "0".
void QFormatDlg::storeFormatSettings()
{
    m_editor->saveCustomSettings();
    QVideoSettingXml::SetFormatAttribute(m_editor->formatId(), QStringLiteral("QUALITY_VALUE"),
                                         QString::number(m_quality->currentIndex()));
}

void QFormatDlg::OnSetting()
{
    if (!m_settingDlg)
        return;
    centerWidget(m_settingDlg);
    refreshSettingSizeInfo();
    if (m_settingDlg->exec() == QDialog::Accepted) {
        // Saved before the refresh, because refreshExportInfo reads the stored settings.
        if (!m_editor->formatId().isEmpty())
            storeFormatSettings();
        refreshExportInfo();
        return;
    }
    // After a cancel the current row is loaded again, which replaces the abandoned edits with the
    // stored settings.
    const QModelIndex current = ui->m_tableView->currentIndex();
    if (current.isValid())
        itemChange(current);
}

void QFormatDlg::OnBtnOk()
{
    if (m_exportSetting->outputName().isEmpty()) {
        QGMMessageBox::showMessage(this, tr("Output name is empty!"), QString(), 4, 1);
        return;
    }
    // Without a loaded format (an unreadable catalogue) the stored choice stays as it was.
    if (!m_editor->formatId().isEmpty()) {
        storeFormatSettings();
        // The format's own category is saved, not the tab, since one tab can cover two categories.
        // setVideoMode reads the same keys back.
        writeSetting(FormatGroup, m_videoMode ? QStringLiteral("Video_Categories") : QStringLiteral("Audio_Categories"),
                     m_editor->category());
        writeSetting(FormatGroup, m_videoMode ? QStringLiteral("Video_Id") : QStringLiteral("Audio_Id"),
                     m_editor->formatId());
    }
    accept();
}

void QFormatDlg::OnBtnCancel() { close(); }

// Swallows the keys that reach the dialog, so Escape does not reject it and Enter does not press a
// default button.
void QFormatDlg::keyPressEvent(QKeyEvent *event) { event->accept(); }

void QFormatDlg::paintEvent(QPaintEvent *event)
{
    QGMDialogEx::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(24, 24, 24));
    painter.setBrush(Qt::NoBrush);
    // The frame repeats the 8, 38 and 273 that updateDrawLayout uses for the category bar and the
    // list; change them together.
    painter.drawRect(8, 38, 273, height() - 47);
    const int y = m_categoryBar->geometry().bottom() + 1;
    painter.drawLine(8, y, 281, y);
}

void QFormatDlg::updateDrawLayout()
{
    QGMDialogEx::updateDrawLayout();
    if (!m_built)
        return;
    const int w = width(), h = height();
    m_categoryBar->setGeometry(8, 38, 273, 38);
    const QRect bar = m_categoryBar->geometry();
    QGMTableView *view = ui->m_tableView;
    // The list starts 2 pixels under the bar, leaving room for the line drawn in paintEvent. With
    // a height of 564 it runs from 78 to 555, where the frame ends.
    view->setGeometry(bar.left(), bar.bottom() + 1 + 2, 273, h - (bar.bottom() + 1) - 11);
    const int listRight = view->geometry().right() + 1;
    m_exportSetting->setGeometry(listRight + 1, 38, w - listRight - 9, h - 96);
    QGMBaseButton *ok = ui->m_btnOk;
    QGMBaseButton *cancel = ui->m_btnCancel;
    // With the 90 by 30 button this gives y = 564 + 10 - 68 = 506, exactly where the settings
    // panel ends (38 + 468).
    ok->move(w - ok->width() - 28, h + (50 - ok->height()) / 2 - 68);
    cancel->move(w - cancel->width() - ok->width() - 44, h + (50 - cancel->height()) / 2 - 58);
}
