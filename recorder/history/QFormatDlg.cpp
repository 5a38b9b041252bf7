/*
 * Lets the user pick an output format and quality, and writes the choice to the settings on OK.
 * The constructor turns the format catalogue into tiles once; the category tabs and the search box
 * then only change the filter of the sort model. A newly current tile goes through itemChange,
 * which loads its details into the settings panel and sets the quality. The panel, the quality box
 * and the "Customized" entry are kept in step by setQualityMode and settingValueChanged. OnBtnOk
 * saves what the panel holds, so the panel and not the grid decides what is stored.
 */
#include "recorder/history/QFormatDlg.h"

#include "recorder/app/common/QIconListModel.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/settings/store/OutputFormat.h"
#include "recorder/history/QFormatChunk.h"
#include "recorder/history/QFormatListDelegate.h"
#include "recorder/history/QFormatSettingDlg.h"
#include "recorder/history/QFormatSortModel.h"
#include "recorder/history/QFormatType.h"
#include "recorder/settings/store/CustomFormatFile.h"
#include "recorder/settings/store/RecorderXmlStore.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMListView.h"
#include "widgets/QGMScrollBar.h"
#include "widgets/QGMStyleButton.h"
#include "widgets/QItemButtonList.h"

#include "ui_QFormatDlg.h"

#include <QDebug>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include <exception>
#include <new>

namespace recorder {

QFormatDlg *QFormatDlg::s_instance = nullptr;

namespace {

const QString kFormatSet = QStringLiteral("FormatSet");
// The full grid ends at 75 + 301 = 376, where the hidden panel waits with height 0. When the panel
// is in, the grid is 80 pixels shorter and ends at 296, so the panel, starting at 291, covers its
// last five pixels.
const QRect kGridFull(20, 75, 661, 301);
const QRect kGridShort(20, 75, 661, 221);
const QRect kPanelOut(21, 376, 648, 0);
const QRect kPanelIn(21, 291, 648, 88);
constexpr int kSlideMs = 150;


// Quality box index of a quality mode and back: "High Quality" (1), "Small Size" (0), "Customized" (2).
int indexOfMode(int mode)
{
    // An unknown mode also lands on index 2, so this result alone does not prove the mode valid.
    // setQualityMode converts it back to find out.
    return mode == QualityHigh ? 0 : mode == QualitySmallSize ? 1 : 2;
}

// The -1 covers the index a combo box reports when nothing is selected; OnQualityChange ignores
// it.
int modeOfIndex(int index)
{
    return index == 0 ? QualityHigh : index == 1 ? QualitySmallSize : index == 2 ? QualityCustomized : -1;
}

} // namespace

// The parent counts only when the dialog is created; later calls return the existing dialog and
// ignore the argument. Callers must allow for null, because the allocation does not throw when
// memory runs out.
QFormatDlg *QFormatDlg::instance(QWidget *parent)
{
    if (!s_instance)
        s_instance = new (std::nothrow) QFormatDlg(parent);
    return s_instance;
}

void QFormatDlg::release()
{
    // Deleting null does nothing, so release() may be called before any dialog exists. Pointers
    // taken from instance() earlier are invalid afterwards.
    delete s_instance;
    s_instance = nullptr;
}

QFormatDlg::QFormatDlg(QWidget *parent)
    : QGMDialogEx(parent)
    , ui(new Ui::QFormatDlg)
    , m_listModel(new QIconListModel)
{
    ui->setupUi(this);
    setDialogBackground(this);
    setFixedSize(693, 446);
    setTitleText(tr("Format Setting"));
    setBackgroundCorners(80, 80, 80, 80, 80, 80, 80, 80);
    installEventFilter(this);
    initCloseButton(recorderResDir() + QStringLiteral("/image/btn_close.png"), true);
    if (closeButton())
        connect(closeButton(), &QAbstractButton::clicked, this, &QFormatDlg::OnBtnCancel);

    for (QGMBaseButton *button : {ui->m_btnOk, ui->m_btnCancel}) {
        setAltButtonStyle(button, 80, 24);
        setWidgetFont(button, 12);
        button->resize(80, 24);
    }
    m_formatType = new QFormatType(this);
    connect(m_formatType, &QFormatType::emitTypeChange, this, &QFormatDlg::changeCategories);
    connect(ui->m_btnOk, &QAbstractButton::clicked, this, &QFormatDlg::OnBtnOk);
    connect(ui->m_btnCancel, &QAbstractButton::clicked, this, &QFormatDlg::OnBtnCancel);

    setComboBoxStyle(ui->m_cmbQuality, 100, 25);
    ui->m_cmbQuality->setDrawTextMargins(5, 0, 17, 1);
    setWidgetFont(ui->m_cmbQuality, 11);
    // The entries are added before the signal is connected, because the first one added becomes
    // current and would call OnQualityChange. Their order must match indexOfMode and modeOfIndex,
    // and "Customized" must stay last because it is added and removed at index 2.
    ui->m_cmbQuality->addItem(tr("High Quality"));
    ui->m_cmbQuality->addItem(tr("Small Size"));
    ui->m_cmbQuality->addItem(tr("Customized"));
    connect(ui->m_cmbQuality, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QFormatDlg::OnQualityChange);
    connect(panel(), &QFormatSettingDlg::emitCustomized, this, &QFormatDlg::settingValueChanged);
    connect(panel(), &QFormatSettingDlg::emitChangeFormat, this, &QFormatDlg::OnChangeFormat);

    setSearchEditStyle(ui->m_editSearch, 175, 20);
    ui->m_editSearch->setPlaceholder(tr("Search"));
    connect(ui->m_editSearch, &QLineEdit::textChanged, this, &QFormatDlg::OnSearchString);
    ui->m_lblPreset->hide();

    // The categories come first: loadFormatChunks walks m_categories and would make no tiles from
    // an empty list.
    loadCategories();
    m_formatType->showCategoriesFor(true);
    loadFormatChunks();

    // The grid of format tiles.
    QGMListView *grid = ui->m_listView;
    grid->setStyleSheet(QStringLiteral("QListView{background:%1;}QScrollBar:vertical {width:10px;}")
                            .arg(QColor(24, 24, 24).name()));
    grid->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_sortModel = new QFormatSortModel(grid);
    m_sortModel->setDynamicSortFilter(true);
    m_sortModel->setFilterKeyColumn(-1);
    m_sortModel->drawAttribute().setRowBackgroundColors(QColor(49, 49, 49), QColor(49, 49, 49));
    m_sortModel->drawAttribute().setRowTextColors(QColor(255, 255, 255), QColor(255, 255, 255));
    m_sortModel->drawAttribute().setHoverColors(QColor(40, 40, 40), QColor(255, 255, 255));
    // The models form a chain: the list model holds the tiles, the sort model filters and orders
    // them, and the grid shows the result. Grid rows are therefore sort model rows and need
    // mapToSource before recordAt.
    m_sortModel->setSourceModel(m_listModel);
    grid->setModel(m_sortModel);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listModel->setRows(&m_items);
    m_listModel->drawAttribute().setItemSize(128, 95);
    // The cell is two pixels larger than the 128 by 95 tile in both directions, which leaves a gap
    // between neighbours.
    grid->setGridSize(QSize(130, 97));
    grid->setResizeMode(QListView::Adjust);
    m_scrollBar = new QGMScrollBar(Qt::Vertical, grid);
    setDarkScrollBarStyle(m_scrollBar);
    grid->setVerticalScrollBar(m_scrollBar);

    m_delegate = new QFormatListDelegate(grid);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    m_delegate->setFont(font);
    // The icon fills the upper 68 pixels of a tile, the title the band from 70 to 8 above the bottom.
    m_delegate->setImageMargins(0, 0, 0, 95 - 68);
    m_delegate->setTextMargins(1, 70, 1, 8);
    m_delegate->setImageBackground(QColor(24, 24, 24));
    m_delegate->setSelectedTextColor(QColor(255, 255, 255));
    m_settingButton = new QGMStyleButton(nullptr);
    const QString settingImage = recorderResDir() + QStringLiteral("/image/Format_Dlg/btn_setting.png");
    m_settingButton->setStateImageFiles(settingImage, settingImage, false);
    m_settingButton->setText(tr("Settings"));
    // The button's right edge falls at 126, two pixels inside the 128 wide tile, whatever width
    // its image and text give it.
    m_settingButton->setCellOffset(126 - m_settingButton->width(), 2);
    m_settingButton->setUseCellOffset(true);
    connect(m_settingButton, &QGMStyleButton::emitClickIndex, this, &QFormatDlg::OnSetting);
    m_hoverButtons = new QItemButtonList(0);
    m_hoverButtons->addWidget(m_settingButton);
    m_delegate->setItemButtonList(m_hoverButtons);
    grid->setItemDelegate(m_delegate);
    grid->setStyleDelegate(m_delegate);
    grid->setSortModel(m_sortModel);
    grid->setDetailsModel(m_listModel);
    connect(grid, &QAbstractItemView::doubleClicked, this, &QFormatDlg::doubleClickItemView);
    connect(grid, &QGMListView::emitCurrentChanged, this, &QFormatDlg::itemChange);

    grid->setGeometry(kGridFull);
    panel()->setGeometry(20, 376, 653, 0);
    panel()->hide();
    ui->m_btnCancel->setText(tr("Cancel"));
    ui->m_btnOk->setText(tr("OK"));
}

QFormatDlg::~QFormatDlg()
{
    // The dialog may also be deleted by its parent without release(). Clearing the pointer here
    // keeps instance() from returning a deleted object.
    if (s_instance == this)
        s_instance = nullptr;
    if (m_slide)
        m_slide->stop();
    // The grid lives until the QWidget destructor removes the children, so it has to let go of the
    // delegate and the model before they are deleted. The sort model goes before the list model it
    // reads from, and the tiles go only after the grid and the sort model can no longer ask for
    // them.
    ui->m_listView->setItemDelegate(nullptr);
    ui->m_listView->setModel(nullptr);
    delete m_formatType;
    delete m_sortModel;
    delete m_delegate;
    // The scroll bar belongs to the grid since it was set on it and goes with it.
    delete m_hoverButtons;
    delete m_settingButton;
    qDeleteAll(m_items);
    m_items.clear();
    delete m_listModel;
    delete ui;
}

QFormatSettingDlg *QFormatDlg::panel() const
{
    return ui->m_settingDlg;
}

// Without a catalogue the list stays empty and the tabs get no names; loadFormatChunks then has
// nothing to show.
void QFormatDlg::loadCategories()
{
    m_categories.clear();
    if (ProfileDatabase *database = outputFormatCatalogue())
        m_categories = database->categories();
    QStringList names;
    for (const std::string &name : m_categories)
        names << QString::fromStdString(name);
    m_formatType->setCategories(names);
}

// Makes one tile per format and category, so a format listed in two categories gets two tiles with
// the same id. The tiles are appended and owned by m_items until the destructor; a second call
// would add them all again.
void QFormatDlg::loadFormatChunks()
{
    ProfileDatabase *database = outputFormatCatalogue();
    if (!database)
        return;
    for (const std::string &category : m_categories) {
        const std::vector<FormatBaseInfo> *formats = nullptr;
        try {
            formats = database->formatsOfCategory(category);
        } catch (const std::exception &error) {
            // A category that cannot be read is logged and skipped, so the others still get their
            // tiles.
            qWarning() << "format dialog: no formats for" << category.c_str() << error.what();
        }
        if (!formats)
            continue;
        for (const FormatBaseInfo &format : *formats) {
            auto *item = new QFormatChunk;
            item->setName(QByteArray::fromStdString(format.title));
            // The id is kept as a number and turned back into text for comparisons and catalogue
            // lookups. It must therefore be plain decimal: "007" would come back as "7", and text
            // that is not a number becomes 0.
            item->setFormatId(QString::fromStdString(format.id).toInt());
            const QString icon = recorderResDir() + QStringLiteral("/image/Format/icon_%1.png")
                                                        .arg(QString::fromStdString(format.icon));
            item->setThumbnailPath(icon.toUtf8());
            item->setString(QFormatChunk::CategoryKey, QByteArray::fromStdString(category));
            item->setString(QFormatChunk::ExtensionKey, QByteArray::fromStdString(format.ext));
            // The tile painter draws the icon it finds under these keys.
            item->setString(QFormatListDelegate::NormalIconKey, icon.toUtf8());
            item->setString(QFormatListDelegate::SelectedIconKey, icon.toUtf8());
            m_items.append(item);
        }
    }
}

bool QFormatDlg::eventFilter(QObject *, QEvent *)
{
    return false;
}

void QFormatDlg::updateDrawLayout()
{
    QGMDialogEx::updateDrawLayout();
    const int w = width();
    const int h = height();
    // The tabs are created after setFixedSize in the constructor, so a layout pass before that
    // finds a null pointer here.
    if (m_formatType)
        m_formatType->setGeometry(8, 38, w - 16, 25);
    QGMBaseButton *ok = ui->m_btnOk;
    QGMBaseButton *cancel = ui->m_btnCancel;
    ui->m_editSearch->move(28, h + (50 - ui->m_editSearch->height()) / 2 - 58);
    // The bottom controls are centred in a band 50 high that starts 58 above the lower edge. With
    // a height of 446 and a button of 24, y is 446 + 13 - 58 = 401. At width 693 and buttons of
    // 80, OK starts at 489 and Cancel at 585, 16 pixels apart.
    ok->move(w - cancel->width() - ok->width() - 44, h + (50 - ok->height()) / 2 - 58);
    cancel->move(w - cancel->width() - 28, ok->y());
    ui->m_cmbQuality->move(ok->x() - 16 - ui->m_cmbQuality->width(),
                           ok->y() + (ok->height() - ui->m_cmbQuality->height()) / 2);
}

void QFormatDlg::setVideoMode(bool video)
{
    m_video = video;
    m_formatType->showCategoriesFor(video);
    const QString category = video ? readSettingValue(kFormatSet, QStringLiteral("Video_Categories"),
                                                      QLatin1String(DefaultVideoCategory))
                                   : readSettingValue(kFormatSet, QStringLiteral("Audio_Categories"),
                                                      QLatin1String(DefaultAudioCategory));
    // The category has to be chosen before the tile: changeCategories sets the filter when the
    // tabs report a change, and selectFormatById looks only at rows that pass it.
    m_formatType->selectCategory(category);
    const QString formatId = video
        ? readSettingValue(kFormatSet, QStringLiteral("Video_Id"), QLatin1String(DefaultVideoFormatId))
        : readSettingValue(kFormatSet, QStringLiteral("Audio_Id"), QLatin1String(DefaultAudioFormatId));
    selectFormatById(formatId);
}

// Searches the filtered rows only, so a format hidden by the category or the search text is not
// found, and the current tile then stays as it is. The loop runs to the end on purpose, since a
// later match replaces an earlier one.
void QFormatDlg::selectFormatById(const QString &formatId)
{
    QModelIndex last;
    for (int row = 0; row < m_sortModel->rowCount(); ++row) {
        const QModelIndex index = m_sortModel->index(row, 0);
        const IBaseChunk *item = m_listModel->recordAt(m_sortModel->mapToSource(index).row());
        if (item && QString::number(item->number()) == formatId)
            last = index;
    }
    if (last.isValid())
        ui->m_listView->setCurrentIndex(last);
}

// The panel belongs to the current tile, which the new filter may hide, so it slides out on a
// change of category.
void QFormatDlg::changeCategories(QString name)
{
    m_sortModel->setCategoryFilter(name);
    showSettingPanel(false);
}

void QFormatDlg::itemChange(QModelIndex index)
{
    if (!index.isValid())
        return;
    // Indexes of the sort model and of the list model are both accepted; only the former need
    // mapping.
    const QModelIndex source = index.model() == m_sortModel ? m_sortModel->mapToSource(index) : index;
    const IBaseChunk *item = m_listModel->recordAt(source.row());
    if (!item)
        return;
    const QString category = QString::fromUtf8(item->getString(QFormatChunk::CategoryKey));
    const QString formatId = QString::number(item->number());
    if (ProfileDatabase *database = outputFormatCatalogue()) {
        try {
            panel()->setFormatDetails(
                database->formatDetails(category.toStdString(), formatId.toStdString(), "", "", "", ""), true);
        } catch (const std::exception &error) {
            // A failed lookup is logged and must not escape, because this runs as a slot and Qt
            // does not support exceptions thrown through signal delivery.
            qWarning() << "format dialog: no details for" << category << formatId << error.what();
        }
    }
    // The entry is updated before the mode is set, because mode 2 selects box index 2, which has
    // to exist by then. Removing "Customized" while it is selected moves the box to another entry
    // and so runs OnQualityChange; the call below then sets the mode of this format.
    updateCustomizedItem(formatId);
    setQualityMode(qualityIndexOf(formatId));
}

void QFormatDlg::OnSetting(QModelIndex index)
{
    if (!index.isValid())
        return;
    // A click on the current tile's button opens or closes the panel. On another tile it only
    // makes that tile current, so opening the panel from there takes a second click; a panel
    // already open stays open.
    if (index.row() == ui->m_listView->currentIndex().row())
        showSettingPanel(!m_panelShown);
    else
        ui->m_listView->setCurrentIndex(index);
}

void QFormatDlg::doubleClickItemView(QModelIndex)
{
    OnBtnOk();
}

void QFormatDlg::showSettingPanel(bool show)
{
    if (show == m_panelShown)
        return;
    m_panelShown = show;
    // A slide still running is cut short, so its end cannot hide a panel that is sliding in again.
    if (m_slide) {
        m_slide->stop();
        m_slide->deleteLater();
    }
    m_slide = new QParallelAnimationGroup(this);
    // Both slides run in one group, so the grid gives way while the panel moves. They start from
    // the fixed rectangles and not from the current geometry, even when an earlier slide was cut
    // short.
    auto *panelSlide = new QPropertyAnimation(panel(), "geometry", m_slide);
    auto *gridSlide = new QPropertyAnimation(ui->m_listView, "geometry", m_slide);
    for (QPropertyAnimation *slide : {panelSlide, gridSlide})
        slide->setDuration(kSlideMs);
    panelSlide->setStartValue(show ? kPanelOut : kPanelIn);
    panelSlide->setEndValue(show ? kPanelIn : kPanelOut);
    gridSlide->setStartValue(show ? kGridFull : kGridShort);
    gridSlide->setEndValue(show ? kGridShort : kGridFull);
    // The panel must be visible before it slides in, but when sliding out it may be hidden only at
    // the end, or the movement would not be seen.
    if (show)
        panel()->show();
    else
        connect(m_slide, &QAbstractAnimation::finished, panel(), &QWidget::hide);
    m_slide->start();
}

void QFormatDlg::setQualityMode(int mode)
{
    // Converting to an index and back rejects unknown modes: 7 gives index 2, which gives mode 2,
    // not 7.
    if (modeOfIndex(indexOfMode(mode)) != mode)
        return;
    panel()->setQualityMode(mode);
    // A changed index calls OnQualityChange, which calls this method again with the same mode. The
    // second call finds the index already set, so no further signal follows and the loop ends.
    ui->m_cmbQuality->setCurrentIndex(indexOfMode(mode));
}

void QFormatDlg::OnQualityChange(int index)
{
    if (m_swallowQualityChange) {
        m_swallowQualityChange = false;
        return;
    }
    const int mode = modeOfIndex(index);
    if (mode >= 0)
        setQualityMode(mode);
}

void QFormatDlg::settingValueChanged()
{
    setCustomizedItem(true);
    if (ui->m_cmbQuality->currentIndex() != 2) {
        // The flag makes OnQualityChange skip the change that follows, so the panel is not given a
        // new mode while it holds the values just edited. It is set only when the index really
        // changes; otherwise no signal would clear it and the user's next choice would be lost.
        m_swallowQualityChange = true;
        ui->m_cmbQuality->setCurrentIndex(2);
    }
}

// The count tells whether the entry is there, so repeated calls neither add it twice nor remove
// one of the two fixed entries.
void QFormatDlg::setCustomizedItem(bool present)
{
    QGMComboBox *box = ui->m_cmbQuality;
    if (present && box->count() <= 2)
        box->addItem(tr("Customized"));
    else if (!present && box->count() > 2)
        box->removeItem(2);
}

void QFormatDlg::updateCustomizedItem(const QString &formatId)
{
    setCustomizedItem(loadCustomFormat(formatId) != nullptr);
}

// Does the last two steps of itemChange for a format chosen inside the panel, whose details are
// therefore not loaded again here.
void QFormatDlg::OnChangeFormat(std::string formatId)
{
    const QString id = QString::fromStdString(formatId);
    updateCustomizedItem(id);
    setQualityMode(qualityIndexOf(id));
}

// Searching keeps the category filter, as only the search text is replaced. Case is ignored, so
// "mp" also finds "MP".
void QFormatDlg::OnSearchString(QString text)
{
    if (m_items.isEmpty())
        return;
    showSettingPanel(false);
    m_sortModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_sortModel->setCustomFilterFixedString(text);
}

void QFormatDlg::OnBtnOk()
{
    hide();
    QFormatSettingDlg *settings = panel();
    // The custom values and both selection keys are written first, because loadCurrentFormat
    // rebuilds the format for the mode and has to come after them. The mode picks the keys, so the
    // video and audio choices do not overwrite each other.
    settings->saveCustomFormat();
    setCustomFormatAttribute(settings->formatId(), QStringLiteral("QUALITY_VALUE"),
                             QString::number(ui->m_cmbQuality->currentIndex()));
    writeSettingValue(kFormatSet, m_video ? QStringLiteral("Video_Categories") : QStringLiteral("Audio_Categories"),
                      settings->category());
    writeSettingValue(kFormatSet, m_video ? QStringLiteral("Video_Id") : QStringLiteral("Audio_Id"),
                      settings->formatId());
    loadCurrentFormat(m_video);
}

void QFormatDlg::OnBtnCancel()
{
    // The dialog is only hidden, so unsaved panel edits live on in the instance until release()
    // deletes it.
    hide();
}

void QFormatDlg::OnReset()
{
    resetFormatsToDefault();
    const QString formatId =
        readSettingValue(kFormatSet, QStringLiteral("Audio_Id"), QLatin1String(DefaultAudioFormatId));
    setQualityMode(qualityIndexOf(formatId));
}

} // namespace recorder
