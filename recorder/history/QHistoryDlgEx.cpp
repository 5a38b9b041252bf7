/*
 * Drives the history window: a list on the right, a player or picture viewer on the left and
 * buttons below the list. Selections arrive from the list as signals; OnCurrentItemChanged chooses
 * the pane and buttons that apply, and OnPlayFile opens the file or leaves paintEvent to report it
 * missing. Sorting, filtering, deleting and tag writing are passed on to the list. The flags
 * m_fullScreen, m_trimMode and m_fileMissing are set before updateDrawLayout() or update() is
 * called. In full screen a timer shows the control bar while the pointer is over its strip.
 */
#include "recorder/history/QHistoryDlgEx.h"

#include "player/QBaseAudioDataWidget.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/history/QAudioID3TagDlg.h"
#include "recorder/playback/GMInfoManager.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/history/QHistoryListWgt.h"
#include "recorder/history/QHistoryPlayWgt.h"
#include "recorder/history/QImageShowWgt.h"
#include "recorder/playback/QVideoEditingSettings.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/settings/store/RecorderXmlStore.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMMenu.h"
#include "widgets/QGMSDComboBox.h"

#include <QCursor>
#include <QDebug>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWindow>

namespace {

// The constructor reads these keys and OnActSort writes them, so both must keep using the same
// names and value texts.
const QString kSortGroup = QStringLiteral("History_Sort");
const QString kSortModeKey = QStringLiteral("Sort_Mode");
const QString kSortAscendKey = QStringLiteral("Sort_Ascend");

QString res(const char *path)
{
    // Nothing is put between the two parts, so callers pass a path that begins with a slash.
    return recorderResDir() + QLatin1String(path);
}

// Sizes a button from its picture, a strip of four equally wide frames side by side: a strip of
// 120 x 30 pixels gives a button of 30 x 30. If the picture cannot be loaded the button keeps the
// size it had.
void setImageButton(QGMBaseButton *button, const QString &file)
{
    button->setStateImageFile(file, 0);
    const QImage strip(file);
    if (!strip.isNull())
        button->resize(strip.width() / 4, strip.height());
    button->setText(QString());
}

} // namespace

// Builds the window in an order that matters: the widgets first, then the stored sort, the signal
// connections, the layout and last the list's current item. The waveform widget is created without
// a parent because the player takes it over in setAudioDataWidget.
QHistoryDlgEx::QHistoryDlgEx(QWidget *parent)
    : QGMDialog(parent)
    , m_btnClose(new QGMBaseButton(this))
    , m_btnLocation(new QGMBaseButton(this))
    , m_btnDelete(new QGMBaseButton(this))
    , m_btnSort(new QGMBaseButton(this))
    , m_leSearch(new QGMLineEdit(this))
    , m_cmbType(new QGMSDComboBox(this))
    , m_labType(new QLabel(this))
    , m_btnTag(new QGMBaseButton(this))
    , m_btnMax(new QGMBaseButton(this))
    , m_btnMin(new QGMBaseButton(this))
    , m_btnRestore(new QGMBaseButton(this))
    , m_pHistoryListWgt(new QHistoryListWgt(this))
    , m_wgtPlay(new QHistoryPlayWgt(this))
    , m_wgtPlayControl(new QHistoryPlayControlWgt(this))
    , m_wgtImageView(new QImageShowWgt(this))
    , m_wgtImageViewCtrl(new QImageControlWgt(this))
    , m_sortMenu(new QGMMenu(this))
    , m_cursorTimer(new QTimer(this))
    , m_audioData(new QBaseAudioDataWidget)
{
    setObjectName(QStringLiteral("QHistoryDlgEx"));
    setMouseTracking(true);
    setHistoryDialogFrame(this);
    setWindowIcon(QIcon(res("/image/common/dlg_logo.png")));
    setAttribute(Qt::WA_TranslucentBackground, false);
    setTitleText(tr("History"));
    setWindowTitle(QString::fromLatin1(RecorderTitle));
    setBackgroundCorners(80, 80, 80, 80, 80, 80, 80, 80);
    resize(1052, 512);
    setResizeFlags(0);

    // Buttons.
    setImageButton(m_btnClose, res("/image/btn_close.png"));
    setImageButton(m_btnMin, res("/image/btn_min.png"));
    setImageButton(m_btnMax, res("/image/btn_max.png"));
    setImageButton(m_btnRestore, res("/image/btn_restore.png"));
    // Restore and maximize share one place in the title bar, so one of them has to be hidden; the
    // window starts unmaximized.
    m_btnRestore->hide();
    setImageButton(m_btnDelete, res("/image/history_dlg/btn_del.png"));
    setImageButton(m_btnLocation, res("/image/history_dlg/btn_locate.png"));
    setImageButton(m_btnSort, res("/image/history_dlg/btn_sort.png"));
    setImageButton(m_btnTag, res("/image/history_dlg/btn_tag.png"));
    connect(m_btnClose, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_btnMin, &QAbstractButton::clicked, this, &QWidget::showMinimized);
    connect(m_btnMax, &QAbstractButton::clicked, this, &QHistoryDlgEx::OnMaxShow);
    connect(m_btnRestore, &QAbstractButton::clicked, this, &QHistoryDlgEx::OnRestoreShow);

    // Filter and search.
    setLabelStyle(m_labType, 0, 0, 12, tr("Show"), true);
    setComboBoxListStyle(m_cmbType, 96, 22);
    // The item data are the FileType values of QHistorySortModel, with 0xffff for all files. The
    // row order matters too: setType uses the kind 1, 2 or 3 directly as the row number.
    m_cmbType->addItem(tr("All"), 0xffff);
    m_cmbType->addItem(tr("Video"), 1);
    m_cmbType->addItem(tr("Audio"), 2);
    m_cmbType->addItem(tr("Screenshot"), 3);
    // Connected after the rows are added, because the first addItem already moves the current
    // index from -1 to 0 and would start a filter run.
    connect(m_cmbType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &QHistoryDlgEx::OnChangedType);
    setSearchEditStyle(m_leSearch, 124, 22);
    m_leSearch->setPlaceholder(tr("Search"));
    connect(m_leSearch, &QLineEdit::textChanged, m_pHistoryListWgt, &QHistoryListWgt::OnSearchString);

    // Sort menu and the stored sort.
    m_iconAscend = QIcon(res("/image/history_dlg/sort_ascend.png"));
    m_iconDescend = QIcon(res("/image/history_dlg/sort_decend.png"));
    setScrollBarColors(m_sortMenu);
    const QString titles[3] = {tr("Date"), tr("File name"), tr("File size")};
    for (int mode = 0; mode < 3; ++mode) {
        QAction *action = m_sortMenu->addAction(titles[mode]);
        // The action carries the address of its entry in m_sortItems, which OnActSort casts back.
        // The entries must therefore stay where they are for as long as the actions exist.
        action->setData(QVariant::fromValue<void *>(&m_sortItems[mode]));
        action->setIcon(m_sortItems[mode].ascending ? m_iconAscend : m_iconDescend);
        // Only the active sort mode shows its arrow; showSortIcon turns it on for that one action.
        action->setIconVisibleInMenu(false);
        connect(action, &QAction::triggered, this, &QHistoryDlgEx::OnActSort);
        m_sortActions[mode] = action;
    }
    const QString storedMode = readSettingValue(kSortGroup, kSortModeKey, QStringLiteral("0"));
    // The default "2" stands for no stored direction and leaves the entry's own default alone.
    // Otherwise "1" means ascending and other texts descending: mode "1" with direction "0" sorts
    // by name, descending.
    const QString storedAscend = readSettingValue(kSortGroup, kSortAscendKey, QStringLiteral("2"));
    // An unknown mode text falls back to 0, the date, so m_sortMode is a valid index into both
    // three-element arrays.
    m_sortMode = storedMode == QLatin1String("1") ? 1 : storedMode == QLatin1String("2") ? 2 : 0;
    if (storedAscend != QLatin1String("2"))
        m_sortItems[m_sortMode].ascending = storedAscend == QLatin1String("1");
    showSortIcon(m_sortActions[m_sortMode], m_sortItems[m_sortMode].ascending);
    m_pHistoryListWgt->applySort(m_sortMode, m_sortItems[m_sortMode].ascending);
    // Shown once off-screen-sized so that the menu knows its size before the first real popup.
    m_sortMenu->popup(QRect().bottomRight());
    m_sortMenu->hide();

    // Player and image viewer.
    AudioDataStyle wave;
    wave.barWidth = 11;
    wave.segmentHeight = 3;
    wave.barGap = 2;
    wave.segmentGap = 2;
    wave.peakHold = true;
    wave.peakGravity = 1;
    wave.mode = 1;
    wave.barColor = QColor(253, 94, 105);
    wave.peakColor = QColor(253, 94, 105);
    wave.cornerRadius = 1.3;
    m_audioData->setDataStyle(wave);
    QImage waveBackground(res("/image/PlayerImage/bg_audio.png"));
    // With a ratio of 1 the picture's size in layout units equals its size in pixels, whatever
    // ratio loading gave it.
    waveBackground.setDevicePixelRatio(1.0);
    m_audioData->setBackgroundImage(waveBackground);
    m_audioData->setBackgroundColor(Qt::transparent);
    m_wgtPlay->setBackgroundColor(QColor(24, 24, 24));
    m_wgtPlay->setVideoMargins(8, 8, 8, 8);
    m_wgtPlay->setPlayControl(m_wgtPlayControl);
    m_wgtPlay->setAudioDataWidget(m_audioData);
    m_wgtPlay->setAudioMargins(200, 100, 200, 100);
    RecorderSettings *settings = RecorderSettings::getInstance();
    m_wgtPlay->setSnapshotSettings(settings->outputPaths->snapshotFolder, QStringLiteral("ScreenCapture"),
                                   settings->general->snapshotFormat);
    QPalette barPalette = m_wgtPlayControl->palette();
    barPalette.setColor(QPalette::Window, QColor(34, 34, 34));
    m_wgtPlayControl->setPalette(barPalette);
    m_wgtImageView->setBackgroundColor(QColor(24, 24, 24));
    m_wgtImageView->setMargins(8, 8, 8, 8);
    m_wgtImageView->setControl(m_wgtImageViewCtrl);
    m_wgtImageViewCtrl->setBackgroundColor(QColor(34, 34, 34));

    // Tool tips and connections.
    m_btnClose->setToolTip(tr("Close"));
    m_btnLocation->setToolTip(tr("Open file location"));
    m_btnDelete->setToolTip(tr("Delete"));
    m_btnSort->setToolTip(tr("Sort"));
    m_btnTag->setToolTip(tr("Audio tag"));
    m_btnMax->setToolTip(tr("Maximize"));
    m_btnMin->setToolTip(tr("Minimize"));
    m_btnRestore->setToolTip(tr("Restore"));
    connect(m_btnDelete, &QAbstractButton::clicked, m_pHistoryListWgt, &QHistoryListWgt::ActDeleteFile);
    connect(m_btnLocation, &QAbstractButton::clicked, m_pHistoryListWgt, &QHistoryListWgt::OnLocateCurrentItem);
    connect(m_btnSort, &QAbstractButton::clicked, this, &QHistoryDlgEx::OnBtnSort);
    connect(m_btnTag, &QAbstractButton::clicked, this, &QHistoryDlgEx::OnBtnAudioTag);
    connect(m_pHistoryListWgt, &QHistoryListWgt::emitCurrentItemChanged, this, &QHistoryDlgEx::OnCurrentItemChanged);
    connect(m_pHistoryListWgt, &QHistoryListWgt::emitCancelSelect, this, &QHistoryDlgEx::OnCancelSelect);
    // OnPlayFile and OnActTrimMode are overloaded, so the connections must name the wanted
    // signature.
    connect(m_pHistoryListWgt, &QHistoryListWgt::emitPlayFile, this,
            QOverload<const QString &, bool, bool, qlonglong>::of(&QHistoryDlgEx::OnPlayFile));
    connect(m_pHistoryListWgt, &QHistoryListWgt::emitEdit, this, QOverload<>::of(&QHistoryDlgEx::OnActTrimMode));
    connect(m_pHistoryListWgt, &QHistoryListWgt::emitEditSettings, m_wgtPlayControl,
            &QHistoryPlayControlWgt::OnSetEditSettings);
    connect(m_pHistoryListWgt, &QHistoryListWgt::emitClosePlayFile, this, &QHistoryDlgEx::ClosePlayer);
    connect(m_wgtPlay, &QBasePlayWidget::emitScreenShotsPath, m_pHistoryListWgt, &QHistoryListWgt::OnAddSnapshot);
    connect(m_wgtPlay, &QHistoryPlayWgt::emitFullScreen, this, &QHistoryDlgEx::OnFullScreen);
    connect(m_wgtPlayControl, &QBasePlayControl::emitFullScreen, this, &QHistoryDlgEx::OnFullScreen);
    connect(m_wgtImageView, &QImageShowWgt::emitFullScreen, this, &QHistoryDlgEx::OnFullScreen);
    connect(m_wgtImageViewCtrl, &QImageControlWgt::emitFullScreen, this, &QHistoryDlgEx::OnFullScreen);
    connect(m_wgtPlayControl, &QHistoryPlayControlWgt::emitTrimMode, this, &QHistoryDlgEx::OnShowTrimMode);
    connect(m_wgtPlayControl, &QHistoryPlayControlWgt::emitExport, m_pHistoryListWgt, &QHistoryListWgt::OnExport);

    m_noFileImage.load(res("/image/PlayerImage/bg_no_file.png"));
    m_cursorTimer->setInterval(100);
    connect(m_cursorTimer, &QTimer::timeout, this, &QHistoryDlgEx::OnCheckCursorPos);

    // Needs all child widgets to exist and the buttons to have their sizes, since positions are
    // worked out from one widget to the next.
    updateDrawLayout();
    // The first state is fetched from the list directly instead of waiting for a selection signal.
    // With an empty list the panes are hidden and sorting is disabled; otherwise the current item
    // is opened without starting playback, and the control bar then gets its edit settings.
    if (!m_pHistoryListWgt->hasItems()) {
        OnCancelSelect();
        m_btnSort->setEnabled(false);
    } else {
        QString path;
        bool hasVideo = false;
        bool isImage = false;
        m_pHistoryListWgt->currentItemInfo(path, hasVideo, isImage);
        OnCurrentItemChanged(true, hasVideo, isImage);
        OnPlayFile(path, isImage, false, 0);
        m_wgtPlayControl->OnSetEditSettings(m_pHistoryListWgt->currentEditSettings());
    }
}

QHistoryDlgEx::~QHistoryDlgEx()
{
    // The player deletes its waveform widget; the control bar may be a window of its own in full screen.
    m_wgtPlay->closeFile();
}

void QHistoryDlgEx::setType(int kind)
{
    // The kind doubles as the row of the type box; other values, such as 5 or -1, select row 0,
    // all files. A change of row filters the list through OnChangedType.
    int index = (kind == 1 || kind == 2 || kind == 3) ? kind : 0;
    index = qMin(index, m_cmbType->count() - 1);
    m_cmbType->setCurrentIndex(index);
}

void QHistoryDlgEx::selectItem(const QString &path)
{
    // A path that is not in the list selects the first row instead.
    if (!m_pHistoryListWgt->selectItemByPath(path))
        m_pHistoryListWgt->selectItemByRow(0);
}

// ---- layout and painting

void QHistoryDlgEx::updateDrawLayout()
{
    // Three fixed measures shape the window: a title strip 30 high, a bottom band 60 high and a
    // right column 302 wide, made of a separator line and the 301 wide list. At a width of 1052
    // the player covers x 0 to 749, the separator is at 750 and the list begins at 751. paintEvent
    // uses the same numbers, so change them together.
    QGMDialog::updateDrawLayout();
    const int w = width();
    const int h = height();
    m_btnClose->move(w - m_btnClose->width(), 0);
    m_btnMax->move(m_btnClose->x() - m_btnMax->width(), 0);
    // Takes the same place as the maximize button; the window state decides which of the two is
    // visible.
    m_btnRestore->move(m_btnMax->pos());
    m_btnMin->move(m_btnMax->x() - m_btnMin->width(), 0);

    m_leSearch->move(w - m_leSearch->width() - 18, 45);
    m_cmbType->move(m_leSearch->x() - 18 - m_cmbType->width(), 45);
    m_labType->move(w - 293, m_cmbType->y() + (m_cmbType->height() - m_labType->height()) / 2);
    // QRect::bottom() is the last row inside the edit, hence the + 1 before the gap of 12. An edit
    // 22 high at y 45 ends at row 66, so the list starts at 79.
    const int listTop = m_leSearch->geometry().bottom() + 1 + 12;
    // The qMax keeps the height from going negative when the window is too low for the list.
    m_pHistoryListWgt->setGeometry(w - 301, listTop, 301, qMax(0, h - 60 - listTop));

    // Centres a button in the bottom band: with h 512 and a button 30 high, 452 + 15 gives y 467.
    const auto rowY = [h](QWidget *wgt) { return h - 60 + (60 - wgt->height()) / 2; };
    m_btnDelete->move(w - m_btnDelete->width() - 20, rowY(m_btnDelete));
    m_btnLocation->move(m_btnDelete->x() - 16 - m_btnLocation->width(), rowY(m_btnLocation));
    m_btnSort->move(m_btnLocation->x() - 16 - m_btnSort->width(), rowY(m_btnSort));
    m_btnTag->move(m_btnSort->x() - 16 - m_btnTag->width(), rowY(m_btnTag));

    const int t = trimHeight();
    // In full screen the panes fill the whole window. The picture viewer's bar is placed in window
    // coordinates, while the floating play bar needs the screen coordinates of floatingBarRect().
    if (m_fullScreen) {
        m_wgtPlay->setGeometry(0, 0, w, h);
        m_wgtImageView->setGeometry(0, 0, w, h);
        m_wgtImageViewCtrl->setGeometry(0, h - 60, w, 60);
        // From the window's own geometry, which follows what the window manager reports: mapToGlobal asks the X
        // server, which can still answer with the old place while the manager makes the window full screen.
        m_wgtPlayControl->setGeometry(floatingBarRect());
    } else {
        m_wgtPlay->setGeometry(0, 30, w - 302, h - t - 30);
        m_wgtImageView->setGeometry(0, 30, w - 302, h - t - 30);
        m_wgtPlayControl->setGeometry(0, h - t, w - 302, t);
        m_wgtImageViewCtrl->setGeometry(0, h - t, w - 302, t);
    }
}

void QHistoryDlgEx::paintEvent(QPaintEvent *event)
{
    QGMDialog::paintEvent(event);
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.fillRect(QRect(0, h - 60, w, 60), QColor(34, 34, 34));
    painter.setPen(QColor(64, 64, 64));
    painter.drawLine(w - 302, 30, w - 302, h);
    // OnPlayFile sets this flag and hides both panes along with it, so the message drawn below is
    // not covered by them.
    if (!m_fileMissing)
        return;

    const int t = trimHeight();
    const QRect area = m_fullScreen ? QRect(0, 30, w, h) : QRect(0, 30, w - 301, h - 30 - t);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(QColor(153, 153, 153));
    const QFontMetrics metrics(font);
    const QString text = tr("This file might have been renamed, moved, or deleted.");
    const int textWidth = metrics.horizontalAdvance(text);
    // Without the picture the text is placed in the area alone.
    if (m_noFileImage.isNull()) {
        painter.drawText(area.left() + (area.width() - textWidth) / 2,
                         area.top() + (area.height() - metrics.height()) / 2, text);
        return;
    }
    // Picture, gap and text are centred as one block. For an area 392 high, a picture of 200 and a
    // text height of 15, (392 - 200 - 15 - 28) / 2 puts the picture 74 below the area's top.
    // drawText takes a baseline, so the 28 is measured from the picture to the text's baseline.
    const int pictureY = area.top() + (area.height() - m_noFileImage.height() - metrics.height() - 28) / 2;
    painter.drawImage(area.left() + (area.width() - m_noFileImage.width()) / 2, pictureY, m_noFileImage);
    painter.drawText(area.left() + (area.width() - textWidth) / 2, pictureY + m_noFileImage.height() + 28, text);
}

// ---- sorting

void QHistoryDlgEx::showSortIcon(QAction *action, bool ascending)
{
    // Marks one action as the active sort mode. It leaves the other actions alone, so OnActSort
    // hides their icons first.
    action->setIcon(ascending ? m_iconAscend : m_iconDescend);
    action->setIconVisibleInMenu(true);
}

void QHistoryDlgEx::OnBtnSort()
{
    // The button sits at the window's bottom, so the menu opens upwards with its lower edge at the
    // button's top: a button top at y 900 and a menu 90 high give 810. The height has to be known
    // before popup(), hence sizeHint().
    const QSize menuSize = m_sortMenu->sizeHint();
    const QPoint topLeft = m_btnSort->mapToGlobal(QPoint(-20, 0));
    m_sortMenu->popup(QPoint(topLeft.x(), topLeft.y() - menuSize.height()));
}

void QHistoryDlgEx::OnActSort()
{
    auto *action = qobject_cast<QAction *>(sender());
    // sender() is null when the slot is called directly and not through an action's signal.
    if (!action || !m_pHistoryListWgt || !m_sortMenu)
        return;
    auto *item = static_cast<SortItem *>(action->data().value<void *>());
    if (!item)
        return;
    for (QAction *a : m_sortActions)
        a->setIconVisibleInMenu(false);
    // Choosing the active mode again reverses its direction, while another mode comes up with the
    // direction it had last. After date is reversed to ascending, going to name and back to date
    // is still ascending. The test must run before m_sortMode is overwritten.
    if (item->mode == m_sortMode)
        item->ascending = !item->ascending;
    m_sortMode = item->mode;
    showSortIcon(action, item->ascending);
    m_pHistoryListWgt->applySort(item->mode, item->ascending);
    writeSettingValue(kSortGroup, kSortModeKey, QString::number(item->mode));
    // One direction is stored, that of the active mode. The other two modes begin with their
    // defaults the next time the window is built.
    writeSettingValue(kSortGroup, kSortAscendKey, item->ascending ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---- selection and preview

void QHistoryDlgEx::OnChangedType(int index)
{
    // The list gets the row's data and not its number: row 0 passes 0xffff, row 3 passes 3.
    m_pHistoryListWgt->showFileType(m_cmbType->itemData(index, Qt::UserRole).toInt());
}

void QHistoryDlgEx::OnCurrentItemChanged(bool single, bool hasVideo, bool isImage)
{
    // Finding the file's location needs exactly one selected item, while deleting also works on
    // several.
    m_btnLocation->setEnabled(single);
    m_btnDelete->setEnabled(true);
    m_btnTag->setEnabled(single && !hasVideo);
    m_wgtPlay->setHidden(isImage);
    m_wgtPlayControl->setHidden(isImage);
    m_wgtImageView->setHidden(!isImage);
    m_wgtImageViewCtrl->setHidden(!isImage);
    m_wgtPlayControl->setSnapshotEnabled(hasVideo);
    m_wgtPlayControl->setEnabled(true);
    // Must come after the panes are switched, because in full screen it derives the bars'
    // visibility from which pane is hidden.
    updateFullScreenVisibility();
}

// The state without a selection: both panes disappear and the play bar stays as a disabled strip,
// so the bottom is not left bare. It only hides the panes; closing the open file is ClosePlayer's
// work.
void QHistoryDlgEx::OnCancelSelect()
{
    m_wgtImageView->hide();
    m_wgtImageViewCtrl->hide();
    m_wgtPlay->hide();
    m_wgtPlayControl->show();
    m_wgtPlayControl->setEnabled(false);
    m_btnDelete->setEnabled(false);
    m_btnLocation->setEnabled(false);
    m_btnTag->setEnabled(false);
}

void QHistoryDlgEx::OnDeleteAll()
{
    OnCancelSelect();
    m_btnSort->setEnabled(false);
}

void QHistoryDlgEx::OnPlayFile(const QString &path, bool isImage, bool play)
{
    OnPlayFile(path, isImage, play, 0);
}

void QHistoryDlgEx::OnPlayFile(const QString &path, bool isImage, bool play, qlonglong start)
{
    // Decides the whole display. An existing video or audio file shows the player and its bar, an
    // existing picture the viewer and its bar. A missing file hides both panes and paintEvent
    // draws the notice in their place.
    m_fileMissing = !QFileInfo::exists(path);
    const bool exists = !m_fileMissing;
    m_wgtPlay->setHidden(isImage || m_fileMissing);
    // A missing picture still shows the play bar, disabled by the next line, since the viewer's
    // own bar is hidden in that case.
    m_wgtPlayControl->setHidden(isImage && exists);
    m_wgtPlayControl->setEnabled(exists);
    m_wgtImageView->setHidden(!isImage || m_fileMissing);
    m_wgtImageViewCtrl->setHidden(!isImage || m_fileMissing);
    m_wgtImageViewCtrl->setEnabled(exists);
    if (!isImage)
        m_wgtPlayControl->setTrimMode(false);
    // A newly opened item starts outside trim mode. The flag is cleared before the layout runs,
    // and update() makes the missing-file notice appear or vanish.
    m_trimMode = false;
    updateDrawLayout();
    update();

    if (!exists || isImage) {
        // Nothing plays: the trim range must not be scaled by the last file's length.
        m_wgtPlay->closeFile();
        if (exists)
            m_wgtImageView->setImageFile(path);
        return;
    }
    m_wgtPlay->openFile(path);
    // Seeking has to follow openFile and comes before OnPlay, so playback begins at the requested
    // position. Zero or a negative start means the beginning, and the test also keeps negative
    // values out of the unsigned cast.
    if (start > 0) {
        m_wgtPlay->seekTo(start);
        m_wgtPlayControl->setStartTime(quint64(start));
    }
    if (play)
        m_wgtPlay->OnPlay();
}

void QHistoryDlgEx::ClosePlayer(bool keepTime)
{
    // The position has to be read while the file is still open. The list keeps it for the current
    // item if keepTime is set.
    if (keepTime)
        m_pHistoryListWgt->OnSetCurrentPlayTime(m_wgtPlay->position());
    m_wgtPlay->closeFile();
    m_wgtImageView->OnClose();
}

// ---- trim mode

void QHistoryDlgEx::OnActTrimMode()
{
    OnActTrimMode(true);
}

void QHistoryDlgEx::OnActTrimMode(bool on)
{
    // Used when the list asks for editing: the dialog switches the bar into trim mode and then
    // follows with its own layout.
    m_wgtPlayControl->setTrimMode(on);
    m_trimMode = on;
    updateDrawLayout();
    update();
}

void QHistoryDlgEx::OnShowTrimMode(bool on)
{
    // The opposite direction to OnActTrimMode: the bar has already changed its mode and reports
    // it, so the dialog only adapts its layout and does not call setTrimMode again.
    m_trimMode = on;
    updateDrawLayout();
    update();
}

// ---- window states

void QHistoryDlgEx::OnMaxShow()
{
    m_wgtPlayControl->setMaximized(true);
    showMaxRestore();
    // The buttons follow the state isMaximized() reports after the switch, not the state that was
    // asked for.
    m_btnRestore->setVisible(isMaximized());
    m_btnMax->setVisible(!isMaximized());
}

void QHistoryDlgEx::OnRestoreShow()
{
    m_wgtPlayControl->setMaximized(false);
    showMaxRestore();
    m_btnRestore->setVisible(isMaximized());
    m_btnMax->setVisible(!isMaximized());
}

void QHistoryDlgEx::OnFullScreen()
{
    if (!m_fullScreen) {
        // The flag changes before the window does, because showFullScreen() can lead to move
        // events, and moveEvent and the layout read it.
        m_fullScreen = true;
        // The timer runs only in full screen, where OnCheckCursorPos needs it to show and hide the
        // play bar.
        m_cursorTimer->start(100);
        // The bar becomes a floating window only while the player is showing; for a picture the
        // viewer's bar stays inside the window.
        if (m_wgtPlay->isVisible()) {
            m_wgtPlayControl->setFullScreenLook(true);
            m_wgtPlayControl->setFloating(true);
        }
        showFullScreen();
    } else {
        m_fullScreen = false;
        m_cursorTimer->stop();
        if (m_wgtPlay->isVisible()) {
            m_wgtPlayControl->setFullScreenLook(false);
            m_wgtPlayControl->setFloating(false);
        }
        showNormal();
    }
    // Visibility is settled first, then everything is placed for the new mode.
    updateFullScreenVisibility();
    updateDrawLayout();
    qDebug() << "isMaximized: " << QBaseDrawWidget::isMaximized() << "isMaxSize: " << QWidget::isMaximized();
}

void QHistoryDlgEx::updateFullScreenVisibility()
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_btnDelete, m_btnLocation, m_btnSort, m_btnTag,
                                                        m_pHistoryListWgt})
        w->setVisible(!m_fullScreen);
    if (m_fullScreen) {
        // isHidden() reflects the widget's own hide state, whereas isVisible() would also be false
        // while the dialog itself is not on screen.
        m_wgtImageViewCtrl->setVisible(!m_wgtImageView->isHidden());
        m_wgtPlayControl->setVisible(!m_wgtPlay->isHidden());
    }
}

void QHistoryDlgEx::OnCheckCursorPos()
{
    // Pictures are left out: their bar stays visible in full screen.
    if (!m_fullScreen || m_wgtPlay->isHidden())
        return;
    // The bar belongs along the bottom of the screen; a window manager may place a newly shown window by its own
    // rule, so the strip counts as well as where the bar is, and a shown bar is put back on the strip.
    const QRect strip = floatingBarRect();
    const QPoint pointer = QCursor::pos();
    const bool over = m_wgtPlayControl->isCursorOver(pointer) || strip.contains(pointer);
    m_wgtPlayControl->setVisible(over);
    QWindow *bar = m_wgtPlayControl->windowHandle();
    // A bar without a native window has no handle yet, and one embedded in the dialog must not be
    // moved in screen coordinates. Comparing with the strip first avoids a geometry request every
    // 100 ms when the bar is already in place.
    if (over && bar && m_wgtPlayControl->isWindow()
        && QRect(m_wgtPlayControl->mapToGlobal(QPoint(0, 0)), m_wgtPlayControl->size()) != strip)
        bar->setGeometry(strip);
}

QRect QHistoryDlgEx::floatingBarRect() const
{
    // The bottom 60 rows of the window in screen coordinates. A 1920 x 1080 window at (1920, 0),
    // on a second screen, gives (1920, 1020) with a size of 1920 x 60.
    return QRect(geometry().topLeft() + QPoint(0, height() - 60), QSize(width(), 60));
}

void QHistoryDlgEx::moveEvent(QMoveEvent *event)
{
    QGMDialog::moveEvent(event);
    // The floating bar is a window of its own: it follows the full-screen window wherever that lands.
    if (m_fullScreen)
        updateDrawLayout();
}

void QHistoryDlgEx::keyPressEvent(QKeyEvent *event)
{
    // Escape is accepted even outside full screen, so it does not reach QDialog, which would close
    // the window.
    if (event->key() == Qt::Key_Escape) {
        if (m_fullScreen)
            OnFullScreen();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space) {
        if (m_wgtPlay->isPlaying())
            m_wgtPlay->OnPause();
        else
            m_wgtPlay->OnPlay();
        event->accept();
        return;
    }
    // Other keys are not handed to the base class either, so QDialog's default handling of Enter
    // does not run.
    event->ignore();
}

// ---- audio tags

void QHistoryDlgEx::OnBtnAudioTag()
{
    QVideoEditingSettings *settings = m_pHistoryListWgt->currentEditSettings();
    if (!settings)
        return;
    // The file's tags are read once per settings object, so tags changed in the dialog are not
    // overwritten when it is opened again.
    if (!settings->audioTagRead()) {
        // The writer replaces every tag of the file: start from what the file holds, not from empty tags.
        QString path;
        bool hasVideo = false;
        bool isImage = false;
        m_pHistoryListWgt->currentItemInfo(path, hasVideo, isImage);
        VEAudioTagInfo tags;
        if (GMInfoManager::readTags(path, tags))
            settings->setAudioTag(tags);
        // Set even when reading failed: the settings then keep the tags they had, and the next
        // opening does not try again.
        settings->setAudioTagRead(true);
    }
    QAudioID3TagDlg dialog(this);
    dialog.setSettings(settings);
    centerWidget(&dialog);
    // 1 is QDialog::Accepted. With other results the list is not asked to write, and the file
    // keeps its tags.
    if (dialog.exec() == 1)
        m_pHistoryListWgt->writeEditItemTags();
}
