/*
 * Creates the tool bar's controls once and afterwards only labels and moves them. The constructor
 * runs initUi before retranslate, because the labels go onto buttons that initUi creates.
 * updateDrawLayout walks m_layoutList from the left edge, while placeRightButtons works back from
 * the right edge, starting with Export, whose width follows its translated text. A click on the
 * settings button leaves as emitShowEditor; the other buttons are not connected here and are
 * reached through the getters.
 */
#include "workarea/QTLOperateToolWgt.h"

#include "editor/common/EditorSkins.h"
#include "editor/QUIStTextObj.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "workarea/QBottomToolWgt.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Pixels. Gap separates neighbours in the left row and also the right-hand buttons from one
// another; MinExportWidth is the floor that retranslate applies to the Export button.
const int LeftMargin = 20;
const int RightMargin = 20;
const int Gap = 16;
const int MinExportWidth = 80;

// The button draw mix-in takes rectangles as their edges.
void setTextRect(QGMBaseButton *button, const QRect &r) { button->setTextRect(r.left(), r.top(), r.right(), r.bottom()); }
// QRect::right() is left + width - 1, so a rectangle 50 wide starting at 20 is passed on as the
// edges 20 and 69.
void setIconRect(QGMBaseButton *button, const QRect &r) { button->setIconRect(r.left(), r.top(), r.right(), r.bottom()); }

} // namespace

QLineWgt::QLineWgt(QWidget *parent)
    : QGMWidget(parent)
{
    setBackgroundColor(QColor(24, 24, 24));
    // updateDrawLayout moves widgets but does not size them, so the separator has to bring its own
    // size.
    resize(1, 25);
}

QTLOperateToolWgt::QTLOperateToolWgt(QWidget *parent)
    : QGMWidget(parent)
{
    setBackgroundColor(QColor(49, 49, 49));
    initUi();
    retranslate();
}

QTLOperateToolWgt::~QTLOperateToolWgt()
{
    // Deleting a child by hand takes it out of its parent's child list, so the base destructor
    // does not delete it a second time. The other controls are left to that destructor.
    delete m_settingsButton;
    m_settingsButton = nullptr;
    delete m_exportButton;
    m_exportButton = nullptr;
}

void QTLOperateToolWgt::initUi()
{
    // Holds the addresses of the members, so that one loop can create the buttons and a second can
    // style them. A new button belongs in this list before anything below uses it.
    QGMBaseButton **commands[] = {&m_undoButton, &m_redoButton, &m_cutButton, &m_copyButton,
                                  &m_pasteButton, &m_deleteButton, &m_splitButton, &m_cropButton,
                                  &m_advancedEditButton, &m_markerButton, &m_speedButton, &m_reverseButton,
                                  &m_keyframeButton, &m_zoomFitButton, &m_voiceOverButton, &m_saveTemplateButton};
    for (QGMBaseButton **button : commands)
        *button = new QGMBaseButton(this);
    m_zoomBar = new QBottomToolWgt(this);

    // The save-template button is a plain text button.
    for (QGMBaseButton **button : commands)
        if (*button != m_saveTemplateButton)
            initCommonButtonStyle(*button, 25, 25);

    m_zoomBar->setBackgroundColor(QColor(49, 49, 49));
    m_zoomBar->setCompact(true);

    // The table copies the button pointers, so it has to stay after the loop that creates them.
    const struct
    {
        QGMBaseButton *button;
        const char *image;
    } images[] = {{m_undoButton, "/image/toolbar/btn_undo.png"},
                  {m_redoButton, "/image/toolbar/btn_redo.png"},
                  {m_cutButton, "/image/toolbar/btn_shear.png"},
                  {m_copyButton, "/image/toolbar/btn_copy.png"},
                  {m_pasteButton, "/image/toolbar/btn_paste.png"},
                  {m_deleteButton, "/image/toolbar/btn_delete.png"},
                  {m_splitButton, "/image/toolbar/btn_split.png"},
                  {m_speedButton, "/image/toolbar/btn_speed.png"},
                  {m_reverseButton, "/image/toolbar/btn_reverse.png"},
                  {m_keyframeButton, "/image/toolbar/btn_keyframing.png"},
                  {m_cropButton, "/image/toolbar/btn_crop.png"},
                  {m_advancedEditButton, "/image/toolbar/btn_adEdit.png"},
                  {m_voiceOverButton, "/image/toolbar/btn_audioRecord.png"},
                  {m_markerButton, "/image/toolbar/btn_marker.png"},
                  {m_zoomFitButton, "/image/toolbar/btn_zoomFit.png"}};
    for (const auto &entry : images)
        entry.button->setStateImageFile(appFilePath(QLatin1String(entry.image)), 0);

    // The order here is the order on screen from left to right. The save-template, settings and
    // Export buttons are left out because they are placed from the right edge.
    m_layoutList << m_undoButton << m_redoButton << new QLineWgt(this) << m_cutButton << m_copyButton
                 << m_pasteButton << m_deleteButton << m_splitButton << m_speedButton << m_reverseButton
                 << m_keyframeButton << m_cropButton << m_advancedEditButton << new QLineWgt(this)
                 << m_voiceOverButton << m_markerButton << m_zoomFitButton << m_zoomBar;

    // Hidden buttons stay in the layout list. updateDrawLayout skips them without leaving a gap,
    // so showing one again takes no more than a new layout pass.
    m_cutButton->hide();
    m_copyButton->hide();
    m_pasteButton->hide();

    m_settingsButton = new QGMBaseButton(this);
    m_settingsButton->setStateImageFile(appFilePath(QStringLiteral("/image/toolbar/btn_setting.png")), 0);
    m_settingsButton->setCheckable(true);
    connect(m_settingsButton, &QAbstractButton::clicked, this, &QTLOperateToolWgt::OnBtnSetting);

    m_exportButton = new QGMBaseButton(this);
    // The Export button takes its height from the settings button, which therefore has to be set
    // up first.
    initCommonButton2Style(m_exportButton, MinExportWidth, m_settingsButton->height());
    m_exportButton->setIconImageFile(appFilePath(QStringLiteral("/image/toolbar/btn_export_icon.png")));
    m_exportButton->setIconMultiState(true);
    setIconRect(m_exportButton, QRect(5, -1, 0, 0));
    // A provisional text area: retranslate, which the constructor calls next, replaces it with one
    // measured from the translated text.
    setTextRect(m_exportButton, QRect(20, 0, 50, m_settingsButton->height()));

    m_saveTemplateButton->setText(QStringLiteral("Save Template"));
    m_saveTemplateButton->hide();
}

QString QTLOperateToolWgt::toolTipText(int id) const
{
    // The ids for copy, paste, cut, delete and split are the ones
    // QTimelineMenuMgr::setKeybordShortcut takes, so both switches have to agree. With a shortcut
    // text of "Ctrl+Z", id 7 gives "Undo (Ctrl+Z)".
    QString name;
    switch (id) {
    case 7: name = tr("Undo"); break;
    case 8: name = tr("Redo"); break;
    case 9: name = tr("Copy"); break;
    case 10: name = tr("Paste"); break;
    case 11: name = tr("Cut"); break;
    case 12: name = tr("Delete"); break;
    case 14: name = tr("Split"); break;
    case 24: name = tr("Add Marker"); break;
    case 25: name = tr("Zoom To Fit"); break;
    default: return QString();
    }
    QString key = QUIStTextObj::instance()->shortcutText(id);
    if (!key.isEmpty())
        key = QStringLiteral(" (%1)").arg(key);
    // The two-argument arg() fills both places in one pass, so a percent sign inside the name or
    // the key is not taken for another placeholder.
    return QStringLiteral("%1%2").arg(name, key);
}

void QTLOperateToolWgt::retranslate()
{
    // The shortcut texts are read at this moment, so the tool tips show a changed shortcut only
    // after another call.
    m_undoButton->setToolTip(toolTipText(7));
    m_redoButton->setToolTip(toolTipText(8));
    m_cutButton->setToolTip(toolTipText(11));
    m_copyButton->setToolTip(toolTipText(9));
    m_pasteButton->setToolTip(toolTipHtml(toolTipText(10), tr("Paste the selected media in the playhead location.")));
    m_deleteButton->setToolTip(toolTipHtml(toolTipText(12), tr("Delete all selected media.")));
    m_splitButton->setToolTip(toolTipHtml(toolTipText(14), tr("Split the selected media in the playhead location.")));
    m_speedButton->setToolTip(toolTipHtml(tr("Speed"), tr("Adjust the speed of your media.")));
    m_reverseButton->setToolTip(tr("Reverse"));
    m_keyframeButton->setToolTip(toolTipHtml(
        tr("Keyframing"),
        tr("Keyframing lets you animate changes to the position, rotation, scale, and opacity of clips and other media.")));
    m_cropButton->setToolTip(tr("Crop and Zoom"));
    m_advancedEditButton->setToolTip(tr("Advanced Edit"));
    m_voiceOverButton->setToolTip(tr("Record a Voiceover"));
    m_markerButton->setToolTip(toolTipText(24));
    m_zoomFitButton->setToolTip(toolTipText(25));
    m_settingsButton->setToolTip(tr("Properties"));

    const QString exportText = tr("Export");
    m_exportButton->setText(exportText);
    m_exportButton->setToolTip(exportText);
    const int textWidth = QFontMetrics(m_exportButton->font()).horizontalAdvance(exportText);
    // The text starts at 25 and the width below adds 30 to it, which leaves at least 5 px free on
    // its right. A text 40 px wide keeps the minimum of 80; one of 70 px makes the button 100
    // wide.
    setTextRect(m_exportButton, QRect(25, 0, textWidth, m_settingsButton->height()));
    // The skin fixes the button's size; a longer translation needs a wider one.
    m_exportButton->setFixedWidth(qMax(MinExportWidth, textWidth + 30));
    // The width may just have changed, and both positions depend on it.
    placeRightButtons();

    m_zoomBar->retranslate();
}

void QTLOperateToolWgt::placeRightButtons()
{
    const int h = height();
    // Export goes first because the settings button is placed from its x. In a bar 1000 wide, an
    // 80 px Export button lands at 900 and a 25 px settings button at 900 - 25 - 16 = 859.
    m_exportButton->move(width() - m_exportButton->width() - RightMargin, (h - m_exportButton->height()) / 2);
    m_settingsButton->move(m_exportButton->x() - m_settingsButton->width() - Gap, (h - m_settingsButton->height()) / 2);
}

void QTLOperateToolWgt::updateDrawLayout()
{
    const int h = height();
    int x = LeftMargin;
    for (QWidget *widget : qAsConst(m_layoutList)) {
        // isHidden() is true for widgets hidden explicitly, not for those whose window is not
        // shown yet, so the row can be laid out before the bar appears.
        if (widget->isHidden())
            continue;
        widget->move(x, (h - widget->height()) / 2);
        // After a 25 px button at 20 the next widget starts at 61.
        x += widget->width() + Gap;
    }
    // The loop copes with an empty list, but the code below needs both right-hand buttons.
    if (!m_exportButton || !m_settingsButton)
        return;
    placeRightButtons();
    m_saveTemplateButton->move(m_settingsButton->x() - m_saveTemplateButton->width() - Gap,
                               (h - m_saveTemplateButton->height()) / 2);
}

void QTLOperateToolWgt::OnBtnSetting()
{
    // The signal carries no state, so a receiver that needs the toggle's position has to read it
    // from settingsButton().
    emit emitShowEditor();
}

void QTLOperateToolWgt::paintEvent(QPaintEvent *event)
{
    // The base class paints first; otherwise its background would cover the line along the bottom
    // edge.
    QGMWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(24, 24, 24));
    painter.drawLine(0, height() - 1, width(), height() - 1);
}
