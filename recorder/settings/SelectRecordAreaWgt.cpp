/*
 * Lets the user choose the size of the recording area and the screen it lies on. Typed sizes,
 * presets, recent regions and full screen go into the shared QRecordAreaInfo, and emitAreaChange,
 * which carries no values, tells listeners to read it again. The chosen screen is kept apart from
 * it, behind currentScreenRect and currentScreenName, and is announced by emitScreenGeometry; its
 * size also limits what the edits accept. Free selection and the large button leave the model
 * alone and only send a signal for others to act on.
 */
#include "recorder/settings/SelectRecordAreaWgt.h"

#include "recorder/app/common/QGASender.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/capture/devices/CurrentScreen.h"
#include "recorder/capture/devices/QMultiMonitorEnumerator.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "widgets/QCheckboxCombobox.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMMenu.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace {

// Lower limit in pixels for a typed side, and for the other side when keep-ratio works it out.
constexpr int kMinimumSide = 60;
// Width in pixels beyond which the text of the area button is cut off with an ellipsis.
constexpr int kAreaTextWidth = 102;
constexpr int kRecentShown = 10;
constexpr int kPanelMargin = 8;
constexpr int kLabelGap = 2;
constexpr int kRatioGap = 3;

QString image(const char *name)
{
    return recorderResDir() + QLatin1String(name);
}

// Font and palette are changed in copies and set back, so the label keeps its other font and
// colour settings.
void styleLabel(QLabel *label, const QString &text, int pixelSize, const QColor &color)
{
    label->setText(text);
    QFont font = label->font();
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

SelectRecordAreaWgt::SelectRecordAreaWgt(QWidget *parent) : QGMWidget(parent)
{
    setObjectName(QStringLiteral("Form"));
    setWindowTitle(QStringLiteral("Form"));
    resize(450, 117);

    m_btnAddArea = new QGMBaseButton(this);
    m_btnAddArea->setObjectName(QStringLiteral("m_btnAddArea"));
    m_cmbAraeCustom = new QGMComboBox(this);
    m_cmbAraeCustom->setObjectName(QStringLiteral("m_cmbAraeCustom"));
    m_labW = new QLabel(this);
    m_labW->setObjectName(QStringLiteral("m_labW"));
    m_labH = new QLabel(this);
    m_labH->setObjectName(QStringLiteral("m_labH"));
    m_editW = new QGMLineEdit(this);
    m_editW->setObjectName(QStringLiteral("m_editW"));
    m_editH = new QGMLineEdit(this);
    m_editH->setObjectName(QStringLiteral("m_editH"));
    m_btnKeepRatio = new QGMBaseButton(this);
    m_btnKeepRatio->setObjectName(QStringLiteral("m_btnKeepRatio"));
    m_labArea = new QLabel(this);
    m_labArea->setObjectName(QStringLiteral("m_labArea"));
    m_widgetH = new QGMWidget(this);
    m_widgetH->setObjectName(QStringLiteral("m_widgetH"));
    m_widgetW = new QGMWidget(this);
    m_widgetW->setObjectName(QStringLiteral("m_widgetW"));
    m_cmbScreen = new QCheckboxCombobox(this);
    m_cmbScreen->setObjectName(QStringLiteral("m_cmbScreen"));
    m_btnRecordArea = new QGMBaseButton(this);
    m_btnRecordArea->setObjectName(QStringLiteral("m_btnRecordArea"));

    // Has to come before the connections below, since one of them needs m_areaMenu to exist.
    buildMenus();

    QRecordAreaInfo *model = QRecordAreaInfo::getInstance();
    m_btnAddArea->setStateImageFile(image("/image/btn_addArae.png"), 1);
    updateRatioPicture();
    m_cmbAraeCustom->hide();
    setMenuButtonStyle(m_btnRecordArea, m_btnRecordArea->width(), m_btnRecordArea->height());
    m_btnRecordArea->setCheckable(true);
    m_btnRecordArea->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter);
    m_btnRecordArea->setTextRect(8, 0, 8 + kAreaTextWidth, m_btnRecordArea->height());

    // Without the full-screen test, because that compares with currentScreenRect, which
    // fillScreenList sets only further down.
    showAreaName(false);

    connect(m_btnKeepRatio, &QGMBaseButton::clicked, this, &SelectRecordAreaWgt::OnBtnRatio);
    connect(m_btnAddArea, &QGMBaseButton::clicked, this, &SelectRecordAreaWgt::OnBtnAddArea);
    connect(m_btnRecordArea, &QGMBaseButton::clicked, this, &SelectRecordAreaWgt::OnPopUpMenu);
    connect(m_areaMenu, &QMenu::aboutToHide, this, &SelectRecordAreaWgt::OnMenuHide);

    m_cmbScreen->setFixedSize(9, 9);
    m_cmbScreen->setFaceImageFile(image("/image/cmb_screen.png"));
    m_cmbScreen->setArrowImageFile(image("/image/btn_bottomright.png"));
    m_cmbScreen->setCheckImageFile(image("/image/check_monitor.png"));
    m_monitors = new QMultiMonitorEnumerator;
    // Filled before currentIndexChanged is connected, so OnCurScreenChanged does not run for this
    // first choice. That is why the check mark is set by hand in the next step.
    fillScreenList();
    m_cmbScreen->checkOnly(m_cmbScreen->currentIndex());
    connect(m_cmbScreen, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SelectRecordAreaWgt::OnCurScreenChanged);
    connect(m_monitors, &QMultiMonitorEnumerator::emitMonitorChanged, this, &SelectRecordAreaWgt::OnRefreshScreensInfo);

    m_widgetW->hide();
    m_widgetH->hide();
    m_labArea->hide();
    styleLabel(m_labW, QStringLiteral("W:"), 11, Qt::white);
    styleLabel(m_labH, QStringLiteral("H:"), 11, Qt::white);
    m_labW->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labH->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    styleLabel(m_labArea, tr("Capture Area"), 12, QColor(153, 153, 153));
    setLineEditStyle(m_editW, 50, 22);
    setLineEditStyle(m_editH, 50, 22);
    m_editW->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_editH->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // editingFinished comes on Return and also when the edit loses the focus, so leaving the field
    // is enough to apply its value.
    connect(m_editW, &QLineEdit::editingFinished, this, &SelectRecordAreaWgt::EditReturnPressed);
    connect(m_editH, &QLineEdit::editingFinished, this, &SelectRecordAreaWgt::EditReturnPressed);

    m_btnAddArea->setToolTip(tr("Select Area"));
    m_btnKeepRatio->setToolTip(tr("Keep ratio"));
    // The panel filters its own events; eventFilter thus sees window blocking before the normal
    // handling does.
    installEventFilter(this);
}

SelectRecordAreaWgt::~SelectRecordAreaWgt()
{
    // An edit losing its focus while the panel goes away would otherwise call back into the half-gone panel.
    m_editW->disconnect(this);
    m_editH->disconnect(this);
    // The enumerator and both menus were created without a parent, and addMenu does not take
    // ownership of a submenu, so each one is deleted by hand.
    delete m_monitors;
    delete m_recentMenu;
    delete m_areaMenu;
}

void SelectRecordAreaWgt::buildMenus()
{
    m_areaMenu = new QGMMenu;
    m_recentMenu = new QGMMenu;
    setScrollBarColors(m_areaMenu);
    setScrollBarColors(m_recentMenu);
    QAction *full = m_areaMenu->addAction(tr("Full Screen"));
    // A click reaches both receivers, this panel first, as Qt calls slots in the order in which
    // they were connected.
    connect(full, &QAction::triggered, this, &SelectRecordAreaWgt::OnSizeItemChanged);
    connect(full, &QAction::triggered, QGASender::instance(), &QGASender::OnRecordAreaFullScreen);
    QAction *select = m_areaMenu->addAction(tr("Select area to record"));
    connect(select, &QAction::triggered, this, &SelectRecordAreaWgt::OnSizeItemChanged);
    connect(select, &QAction::triggered, QGASender::instance(), &QGASender::OnRecordAreaSelect);
    m_areaMenu->addSeparator();
    for (const RecordAreaItem &preset : QRecordAreaInfo::getInstance()->sizePresets()) {
        QAction *action = m_areaMenu->addAction(preset.name);
        // The rectangle travels with the action, so that one slot can serve the presets and the
        // recent regions alike.
        action->setData(preset.rect);
        connect(action, &QAction::triggered, this, &SelectRecordAreaWgt::OnSizeItemChanged);
    }
    m_areaMenu->addSeparator();
    m_recentMenu->setTitle(tr("Recently used region"));
    m_areaMenu->addMenu(m_recentMenu);
    rebuildRecentMenu();
}

// Has to be called again whenever the list of recent regions changes, since the menu holds copies
// of names and rectangles. At most the first kRecentShown regions get an entry.
void SelectRecordAreaWgt::rebuildRecentMenu()
{
    // Also deletes the old actions, which belong to the menu, and with them their connections.
    m_recentMenu->clear();
    const QList<RecordAreaItem> regions = QRecordAreaInfo::getInstance()->recentRegions();
    for (int i = 0; i < regions.size() && i < kRecentShown; ++i) {
        QAction *action = m_recentMenu->addAction(regions.at(i).name);
        action->setData(regions.at(i).rect);
        connect(action, &QAction::triggered, this, &SelectRecordAreaWgt::OnSizeItemChanged);
    }
}

// Chooses the first screen. The one under the mouse cursor goes before the primary one, and if
// several monitors qualify the first in the list is taken.
void SelectRecordAreaWgt::fillScreenList()
{
    m_cmbScreen->clear();
    m_monitors->refresh();
    const QList<MonitorInfo *> monitors = m_monitors->monitors();
    int primary = -1;
    int underCursor = -1;
    const QPoint cursor = QCursor::pos();
    for (int i = 0; i < monitors.size(); ++i) {
        // The item data holds the monitor's rectangle; OnCurScreenChanged and screenRects read it
        // from there.
        m_cmbScreen->addItem(monitors.at(i)->name, monitors.at(i)->rect);
        if (monitors.at(i)->primary && primary < 0)
            primary = i;
        if (underCursor < 0 && monitors.at(i)->rect.contains(cursor))
            underCursor = i;
    }
    if (underCursor >= 0) {
        setCurrentScreenRect(monitors.at(underCursor)->rect);
        setCurrentScreenName(monitors.at(underCursor)->name);
        m_cmbScreen->setCurrentIndex(underCursor);
    } else if (primary >= 0) {
        m_cmbScreen->setCurrentIndex(primary);
    }
}

// Rebuilds the list after a change of monitors and tries to stay on the same screen. The old
// choice is looked up by name, then by index, then the primary screen is taken and last the first
// entry.
void SelectRecordAreaWgt::OnRefreshScreensInfo()
{
    const int rememberedIndex = m_cmbScreen->currentIndex();
    const QString rememberedText = m_cmbScreen->currentText();
    // clear and the first addItem both move the current index. Blocked signals keep these passing
    // states away from OnCurScreenChanged, which would take them for a choice of the user.
    m_cmbScreen->blockSignals(true);
    m_cmbScreen->clear();
    const QList<MonitorInfo *> monitors = m_monitors->monitors();
    int primary = -1;
    for (int i = 0; i < monitors.size(); ++i) {
        m_cmbScreen->addItem(monitors.at(i)->name, monitors.at(i)->rect);
        if (monitors.at(i)->primary) {
            setPrimaryScreenRect(monitors.at(i)->rect);
            if (primary < 0)
                primary = i;
        }
    }
    // The name goes first because a monitor may have another place in the new list.
    int chosen = m_cmbScreen->findText(rememberedText, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (chosen < 0)
        chosen = rememberedIndex;
    if (chosen < 0) {
        if (primary >= 0)
            chosen = primary;
        else if (m_cmbScreen->count() > 0)
            chosen = 0;
        else {
            // With no screens left the signals must still be released, or the chooser would stay
            // silent for good.
            m_cmbScreen->blockSignals(false);
            return;
        }
    }
    m_cmbScreen->setCurrentIndex(chosen);
    m_cmbScreen->blockSignals(false);
    // Called directly, as the index changed while signals were blocked. It announces the screen if
    // its name or rectangle differs, for example when the same monitor now has another resolution.
    OnCurScreenChanged(chosen);
}

// Makes the entry the current screen for the whole recorder and announces it. An index outside the
// list, such as the -1 of an emptied chooser, is ignored.
void SelectRecordAreaWgt::OnCurScreenChanged(int index)
{
    if (index < 0 || index >= m_cmbScreen->count())
        return;
    // Done before the comparison, so the check mark is right even when the screen itself has not
    // changed.
    m_cmbScreen->checkOnly(index);
    const QRect geometry = m_cmbScreen->itemData(index).toRect();
    const QString name = m_cmbScreen->itemText(index);
    // Both name and rectangle have to match, as either can change without the other. Returning
    // here spares listeners a signal without news.
    if (name == currentScreenName() && geometry == currentScreenRect())
        return;
    setCurrentScreenName(name);
    setCurrentScreenRect(geometry);
    emit emitScreenGeometry(geometry);
}

// Brings the chooser in line with a current screen that was set elsewhere. Unlike selectScreen it
// sends no signal, so the check mark has to be moved here as well. An unknown name changes
// nothing.
void SelectRecordAreaWgt::selectCurrentScreenByName()
{
    const int index = m_cmbScreen->findText(currentScreenName(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return;
    m_cmbScreen->blockSignals(true);
    m_cmbScreen->setCurrentIndex(index);
    m_cmbScreen->checkOnly(index);
    m_cmbScreen->blockSignals(false);
}

// Acts like a choice by the user: a new index runs OnCurScreenChanged through the combo box's
// signal. The current index or one outside the list has no effect.
void SelectRecordAreaWgt::selectScreen(int index)
{
    if (index >= 0 && index < m_cmbScreen->count())
        m_cmbScreen->setCurrentIndex(index);
}

// In the order of the chooser, so a position in this list can be passed to selectScreen.
QList<QRect> SelectRecordAreaWgt::screenRects() const
{
    QList<QRect> rects;
    for (int i = 0; i < m_cmbScreen->count(); ++i)
        rects << m_cmbScreen->itemData(i).toRect();
    return rects;
}

// Changes only what is shown, not the model. setText does not raise editingFinished, so this can
// be called from within applyEditedSize without starting it again.
void SelectRecordAreaWgt::setSizeEdits(const QSize &size)
{
    m_editW->setText(QString::number(size.width()));
    m_editH->setText(QString::number(size.height()));
    // For 1280 by 720 the tooltip reads "1280*720"; a side below 1 gives none.
    m_btnRecordArea->setToolTip((size.width() < 1 || size.height() < 1)
                                    ? QString()
                                    : QStringLiteral("%1*%2").arg(size.width()).arg(size.height()));
}

void SelectRecordAreaWgt::setAreaButtonText(const QString &text)
{
    m_areaButtonText = text;
    // The button may show a shortened text, while m_areaButtonText keeps the full one.
    m_btnRecordArea->setText(m_btnRecordArea->fontMetrics().elidedText(text, Qt::ElideRight, kAreaTextWidth));
}

void SelectRecordAreaWgt::showAreaName(bool fullScreenByName)
{
    QRecordAreaInfo *model = QRecordAreaInfo::getInstance();
    QString name;
    // The area position counts from the screen's own corner, so (0, 0) with the screen's size
    // means the whole screen, on a second monitor too.
    if (fullScreenByName && model->areaPos() == QPoint(0, 0) && model->areaSize() == currentScreenRect().size())
        name = tr("Full Screen");
    for (const RecordAreaItem &preset : model->sizePresets()) {
        // Only the size is compared, not the position. Once a name is found later entries are
        // passed over, so presets go before recent regions.
        if (name.isEmpty() && preset.rect.size() == model->areaSize())
            name = preset.name;
    }
    for (const RecordAreaItem &region : model->recentRegions()) {
        if (name.isEmpty() && region.rect.size() == model->areaSize())
            name = region.name;
    }
    if (name.isEmpty())
        resetAreaButtonText();
    else
        setAreaButtonText(name);
}

void SelectRecordAreaWgt::resetAreaButtonText()
{
    setAreaButtonText(tr("Select area to record"));
}

void SelectRecordAreaWgt::setAddAreaBlink(bool on)
{
    if (on)
        m_btnAddArea->startBlink(500);
    else
        m_btnAddArea->stopBlink();
}

void SelectRecordAreaWgt::updateRatioPicture()
{
    m_btnKeepRatio->setStateImageFile(QRecordAreaInfo::getInstance()->isKeepScale()
                                          ? image("/image/btn_ratio_lock.png")
                                          : image("/image/btn_ratio_unlock.png"),
                                      1);
}

// The flag lives in the model; it is switched there first and the picture and the signal then take
// their state from it.
void SelectRecordAreaWgt::OnBtnRatio()
{
    QRecordAreaInfo *model = QRecordAreaInfo::getInstance();
    model->setKeepScale(!model->isKeepScale());
    updateRatioPicture();
    m_btnKeepRatio->update();
    emit emitKeepScaleChange(model->isKeepScale());
}

void SelectRecordAreaWgt::OnBtnAddArea()
{
    emit emitOnShowAreaDlg();
}

// Takes the size of the current screen, so the result depends on the chooser. If the area already
// covers that screen, nothing is written and no signal is sent.
void SelectRecordAreaWgt::OnBtnFullScreen()
{
    QRecordAreaInfo *model = QRecordAreaInfo::getInstance();
    const QSize size = currentScreenRect().size();
    if (size == model->areaSize() && model->areaPos() == QPoint(0, 0))
        return;
    model->setAreaPos(0, 0);
    setSizeEdits(size);
    // The model is complete, position and size, before the signal goes out, because listeners get
    // no values with it.
    model->setAreaSize(size.width(), size.height());
    emit emitAreaChange();
}

// Shared slot of all menu entries; sender() tells which one was clicked, so a direct call from
// other code does nothing.
void SelectRecordAreaWgt::OnSizeItemChanged()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    setAreaButtonText(action->text());
    // The two fixed entries are recognised by their text, which therefore has to stay the same as
    // in buildMenus.
    if (action->text() == tr("Select area to record")) {
        emit emitShowPointAreaDlg();
        return;
    }
    if (action->text() == tr("Full Screen")) {
        OnBtnFullScreen();
        return;
    }
    // Only the size of the stored rectangle is passed on.
    applyPresetSize(action->data().toRect().size());
}

void SelectRecordAreaWgt::applyPresetSize(const QSize &size)
{
    QRecordAreaInfo *model = QRecordAreaInfo::getInstance();
    if (size == model->areaSize() && model->areaPos() == QPoint(0, 0)) {
        // An unchanged area is announced all the same, unlike in OnBtnFullScreen, so choosing the
        // same entry again still reaches the listeners.
        emit emitAreaChange();
        return;
    }
    // A recent region's stored position is not used: presets and regions start at the screen's corner.
    model->setAreaPos(0, 0);
    setSizeEdits(size);
    model->setAreaSize(size.width(), size.height());
    emit emitAreaChange();
}

// Acts only when called through the signal of one of the two edits.
void SelectRecordAreaWgt::EditReturnPressed()
{
    if (sender() == m_editW)
        applyEditedSize(true);
    else if (sender() == m_editH)
        applyEditedSize(false);
}

// Applies the value typed into one edit. The side is raised to the minimum, cut at the screen's
// edge and, with keep-ratio on, used to work out the other side. A result that breaks the limits
// puts the old size back into both edits and leaves the model as it was.
void SelectRecordAreaWgt::applyEditedSize(bool widthEdit)
{
    QRecordAreaInfo *model = QRecordAreaInfo::getInstance();
    const QRect screen = currentScreenRect();
    const QPoint pos = model->areaPos();
    const QSize current = model->areaSize();
    QGMLineEdit *edit = widthEdit ? m_editW : m_editH;
    // Empty or non-numeric text counts as 0 and so becomes 60.
    int v = qMax(kMinimumSide, edit->text().toInt());
    int width = current.width();
    int height = current.height();
    // With a side of 0 the ratio is unknown: the edit then acts as with keep-ratio off.
    const bool keepRatio = model->isKeepScale() && current.width() > 0 && current.height() > 0;
    if (widthEdit) {
        // The area keeps its left edge, so it can only reach to the right side of the screen: at x
        // 1000 on a screen 1920 wide, a typed 1200 becomes 920.
        if (pos.x() + v > screen.width())
            v = screen.width() - pos.x();
        if (keepRatio) {
            // With 1280 x 720, a typed width of 640 gives 640 * 720 / 1280 = 360. Multiplying
            // first keeps the precision, in 64 bits so that the product cannot overflow; a
            // fraction is dropped.
            const int newHeight = int(qint64(v) * current.height() / current.width());
            // With 1920 x 1080, a typed width of 100 gives a height of 56, below the minimum, so
            // the entry is refused.
            if (newHeight < kMinimumSide || newHeight > screen.height()) {
                setSizeEdits(current);
                return;
            }
            height = newHeight;
            m_editH->setText(QString::number(height));
        }
        width = v;
        // Written back because the value may have been raised or cut above.
        m_editW->setText(QString::number(v));
    } else {
        if (pos.y() + v > screen.height())
            v = screen.height() - pos.y();
        if (keepRatio) {
            // The same rule the other way round: with 1920 x 1080, a typed height of 720 gives a
            // width of 1280.
            const int newWidth = int(qint64(v) * current.width() / current.height());
            if (newWidth < kMinimumSide || newWidth > screen.width()) {
                setSizeEdits(current);
                return;
            }
            width = newWidth;
            m_editW->setText(QString::number(width));
        }
        height = v;
        m_editH->setText(QString::number(v));
    }
    // A typed size gets the general text, even if it equals a preset.
    resetAreaButtonText();
    model->setAreaSize(width, height);
    emit emitAreaChange();
}

// QWidget::setEnabled is not virtual, so this version hides it: a call through a QWidget pointer
// would leave the button's picture unchanged.
void SelectRecordAreaWgt::setEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
    m_btnAddArea->setStateImageFile(enabled ? image("/image/btn_addArae.png") : image("/image/btn_addArae_dis.png"),
                                    1);
    // A new image gives the button the image's size again.
    updateDrawLayout();
}

// The button is checkable and works as a switch: the click that checks it opens the menu, and
// OnMenuHide clears the check when the menu goes.
void SelectRecordAreaWgt::OnPopUpMenu(bool checked)
{
    if (!checked || !m_areaMenu || !m_recentMenu)
        return;
    // bottomLeft is still inside the button, so one pixel more puts the menu directly below it.
    // popup returns at once, without waiting for a choice.
    m_areaMenu->popup(m_btnRecordArea->mapToGlobal(m_btnRecordArea->rect().bottomLeft() + QPoint(0, 1)));
}

void SelectRecordAreaWgt::OnMenuHide()
{
    m_btnRecordArea->setChecked(false);
}

// Keeps track of whether a modal window blocks this one, for isWindowBlocked. The blocking event
// is swallowed here, while the unblocking event goes on to the base class.
bool SelectRecordAreaWgt::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        if (event->type() == QEvent::WindowBlocked) {
            m_windowBlocked = true;
            return true;
        }
        if (event->type() == QEvent::WindowUnblocked)
            m_windowBlocked = false;
    }
    return QGMWidget::eventFilter(watched, event);
}

void SelectRecordAreaWgt::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    QPainter painter(this);
    // Fills the corners that the rounded rectangle leaves open.
    painter.fillRect(rect(), QColor(24, 24, 24));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(49, 49, 49));
    // With RelativeSize the radii are percentages of half the width and half the height, so the
    // corners stretch with the panel.
    painter.drawRoundedRect(rect(), 5, 5, Qt::RelativeSize);
}

void SelectRecordAreaWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    const int w = width();
    const int h = height();
    // The drop-down button spans the panel but for a margin; the edit row above it has the same width: "W:" and
    // its edit at the left, "H:" and its edit at the right, the ratio lock between them. Narrow panels (the main
    // window's is 160 px wide) get narrower edits, so that no label is covered.
    const int buttonWidth = qBound(100, w - 2 * kPanelMargin, 180);
    const int buttonHeight = 26;
    // Restyled only when the size differs. Text flags and rectangle are set after the style, in
    // the same order as in the constructor.
    if (m_btnRecordArea->size() != QSize(buttonWidth, buttonHeight)) {
        setMenuButtonStyle(m_btnRecordArea, buttonWidth, buttonHeight);
        m_btnRecordArea->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter);
        m_btnRecordArea->setTextRect(8, 0, 8 + kAreaTextWidth, buttonHeight);
    }
    // The rows are placed from the bottom up: in a panel 117 high the button starts at 78 and the
    // edits at 78 - 5 - 22 = 51.
    m_btnRecordArea->move((w - buttonWidth) / 2, h - 13 - buttonHeight);
    const int left = m_btnRecordArea->x();
    const int right = left + buttonWidth; // one past the button's right edge
    const int editHeight = 22;
    const int editY = m_btnRecordArea->y() - 5 - editHeight;
    const int labelWWidth = m_labW->fontMetrics().horizontalAdvance(m_labW->text()) + 1;
    const int labelHWidth = m_labH->fontMetrics().horizontalAdvance(m_labH->text()) + 1;
    const int ratioSide = editHeight;
    const int spare = buttonWidth - labelWWidth - labelHWidth - 2 * kLabelGap - ratioSide - 2 * kRatioGap;
    // Both edits share what the labels, gaps and ratio button leave. A button 144 wide with labels
    // of 15 and 13 leaves 84, so 42 each; one 180 wide leaves 120, and the edits stop at 50.
    const int editWidth = qBound(24, spare / 2, 50);
    m_labW->setGeometry(left, editY, labelWWidth, editHeight);
    m_editW->setGeometry(left + labelWWidth + kLabelGap, editY, editWidth, editHeight);
    m_editH->setGeometry(right - editWidth, editY, editWidth, editHeight);
    m_labH->setGeometry(m_editH->x() - kLabelGap - labelHWidth, editY, labelHWidth, editHeight);
    // QRect::right() is the last pixel inside, hence the 1. Width the edits do not use ends up in
    // this gap, and the ratio button sits in its middle.
    const int gapLeft = m_editW->geometry().right() + 1;
    const int gapRight = m_labH->x();
    m_btnKeepRatio->setGeometry(gapLeft + (gapRight - gapLeft - ratioSide) / 2, editY, ratioSide, ratioSide);
    // The select button is square and fills the space above the edits (its image is drawn at any size).
    const int side = qBound(24, qMin(editY - 8, w - 2 * kPanelMargin), 96);
    // In a panel of 160 x 117 the square has a side of 51 - 8 = 43 and lies at (58, 4).
    m_btnAddArea->setGeometry((w - side) / 2, (editY - side) / 2, side, side);
    // The chooser stands 9 pixels to the right of the square and reaches one pixel below its lower
    // edge. It depends on the square's geometry, so it has to be placed last.
    m_cmbScreen->move(m_btnAddArea->geometry().right() + 1 + 9,
                      m_btnAddArea->geometry().bottom() + 1 + 1 - m_cmbScreen->height());
}
