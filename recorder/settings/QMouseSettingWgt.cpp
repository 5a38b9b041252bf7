/*
 * Edits the cursor, highlight and click effect options, with a preview that follows the controls.
 * Values flow from the QRecordAreaInfo model into the controls and the preview in loadFromModel,
 * from the controls to the preview through the slots, and back to the model in apply alone. Reset
 * therefore changes what the page shows, not the model. The three effects share code through an
 * effect number that indexes the picker, picture index and default colour arrays. Picture indexes
 * are kept in m_pictureIndex, since the picture buttons merely display an image.
 */
#include "recorder/settings/QMouseSettingWgt.h"

#include "recorder/app/common/QCursorSelectDlg.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/app/common/QColorButton.h"
#include "recorder/settings/QCursorPreviewWidget.h"
#include "recorder/settings/store/QRecordAreaInfo.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMComboBox.h"

#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// In effect order: highlight, left click, right click. QCursorPreviewWidget::reset holds the same
// three colours, and ResetDefault needs them equal for swatches and preview to agree.
const QColor kDefaultColors[3] = {QColor(252, 202, 0), QColor(217, 37, 43), QColor(55, 136, 228)};

// Must name the same folders as cursorEffectPicturePath, because an index chosen in the picker is
// turned into a file by that function.
QString pickerFolder(bool highlight)
{
    return recorderResDir() + (highlight ? QStringLiteral("/Cursor/Hightlight/") : QStringLiteral("/Cursor/Click/"));
}

// The handle is a picture of its own, so its greyed look has to be set by swapping the file. A
// slider without a handle gets one created here.
void setHandlePicture(QGMBaseSlider *slider, bool enabled)
{
    const QString path = recorderResDir() + (enabled ? QStringLiteral("/image/common/slider_top.png")
                                                     : QStringLiteral("/image/common/slider_top_dis.png"));
    if (slider->handleButton())
        slider->handleButton()->setStateImageFile(path, 1);
    else
        slider->createHandleButton(path);
}

} // namespace

QImage pictureButtonImage(const QImage &picture, bool highlight, int index)
{
    // Highlight indexes 4 to 6, the files 5.png to 7.png, are cropped for the small button; other
    // pictures, click pictures and null images pass unchanged.
    if (picture.isNull() || !highlight || index < 4 || index > 6)
        return picture;
    // Keeps the lower right 60 percent: a 100 by 100 picture gives the 60 by 60 part starting at
    // (40, 40).
    return picture.copy(int(picture.width() * 0.4), int(picture.height() * 0.4), int(picture.width() * 0.6),
                        int(picture.height() * 0.6));
}

QMouseSettingWgt::QMouseSettingWgt(QWidget *parent) : QBaseSettingWgt(parent)
{
    setObjectName(QStringLiteral("Form"));
    resize(521, 260);
    setBackgroundColor(QColor(24, 24, 24));

    m_chkShowCursor = new QGMCheckBox(this);
    m_chkShowCursor->setObjectName(QStringLiteral("m_chkShowCursor"));
    m_chkHighlightShow = new QGMCheckBox(this);
    m_chkHighlightShow->setObjectName(QStringLiteral("m_chkHighlightShow"));
    // makeGroup sets the four member pointers through its reference parameters, so they are valid
    // from here on.
    m_groupShow = makeGroup(m_radioShowColor, m_btnShowColor, m_radioShowImage, m_cmbShowImage);
    m_groupShow->setObjectName(QStringLiteral("m_groupShow"));
    m_labSize = new QLabel(this);
    m_labSize->setObjectName(QStringLiteral("m_labSize"));
    m_sliderSize = new QGMBaseSlider(this);
    m_sliderSize->setObjectName(QStringLiteral("m_sliderSize"));
    m_labOpacity = new QLabel(this);
    m_labOpacity->setObjectName(QStringLiteral("m_labOpacity"));
    m_sliderOpacity = new QGMBaseSlider(this);
    m_sliderOpacity->setObjectName(QStringLiteral("m_sliderOpacity"));
    m_labHighlightClick = new QLabel(this);
    m_labHighlightClick->setObjectName(QStringLiteral("m_labHighlightClick"));
    m_chkLClick = new QGMCheckBox(this);
    m_chkLClick->setObjectName(QStringLiteral("m_chkLClick"));
    m_groupLClick = makeGroup(m_radioLColor, m_btnLColor, m_radioLImage, m_cmbLImage);
    m_groupLClick->setObjectName(QStringLiteral("m_groupLClick"));
    m_chkRClick = new QGMCheckBox(this);
    m_chkRClick->setObjectName(QStringLiteral("m_chkRClick"));
    m_groupRClick = makeGroup(m_radioRColor, m_btnRColor, m_radioRImage, m_cmbRImage);
    m_groupRClick->setObjectName(QStringLiteral("m_groupRClick"));
    m_wgtPreview = new QCursorPreviewWidget(this);
    m_wgtPreview->setObjectName(QStringLiteral("m_wgtPreview"));
    // A fixed square puts the centre of the drawn effects at (50, 50).
    m_wgtPreview->setFixedSize(100, 100);

    for (QGMBaseSlider *slider : {m_sliderSize, m_sliderOpacity}) {
        setSliderStyle(slider);
        slider->setFixedSize(151, 16);
    }
    // These ranges match the arithmetic of the preview, which maps 0 to 1000 onto scales 0.5 to
    // 1.5 and divides the opacity by 255.
    m_sliderSize->setRange(0, 1000);
    m_sliderOpacity->setRange(0, 255);
    for (QGMCheckBox *box : {m_chkShowCursor, m_chkHighlightShow, m_chkLClick, m_chkRClick})
        setCheckBoxStyle(box);
    for (QLabel *label : {m_labSize, m_labOpacity, m_labHighlightClick}) {
        setWidgetFont(label, 12);
        setTextColor(label, QPalette::WindowText, Qt::white);
    }
    m_labHighlightClick->setText(tr("Highlight clicks:"));
    m_labSize->setText(tr("Size:"));
    m_labOpacity->setText(tr("Opacity:"));

    // Connected after all controls and the preview exist, because loadFromModel below already
    // triggers these slots and they use both.
    connect(m_chkShowCursor, &QCheckBox::toggled, this, &QMouseSettingWgt::OnIsShowChanged);
    connect(m_chkHighlightShow, &QCheckBox::toggled, this, &QMouseSettingWgt::OnIsHighlightMouseChanged);
    connect(m_chkLClick, &QCheckBox::toggled, this, &QMouseSettingWgt::OnIsHighlightLClickChanged);
    connect(m_chkRClick, &QCheckBox::toggled, this, &QMouseSettingWgt::OnIsHighlightRClickChanged);
    // Both buttons of a pair are connected, so one choice calls OnRadioButton twice with the same
    // outcome.
    for (QGMRadioButton *radio :
         {m_radioShowColor, m_radioShowImage, m_radioLColor, m_radioLImage, m_radioRColor, m_radioRImage})
        connect(radio, &QRadioButton::toggled, this, &QMouseSettingWgt::OnRadioButton);
    for (QColorButton *swatch : {m_btnShowColor, m_btnLColor, m_btnRColor})
        connect(swatch, &QPushButton::clicked, this, &QMouseSettingWgt::OnBtnColor);
    connect(m_cmbShowImage, &QGMComboBox::emitClicked, this, &QMouseSettingWgt::OnCursorShowedImageDlg);
    connect(m_cmbLImage, &QGMComboBox::emitClicked, this, &QMouseSettingWgt::OnCursorLClickImageDlg);
    connect(m_cmbRImage, &QGMComboBox::emitClicked, this, &QMouseSettingWgt::OnCursorRClickImageDlg);
    connect(m_sliderSize, &QGMBaseProgress::valueChanged, this, &QMouseSettingWgt::OnSliderPosChanged);
    connect(m_sliderOpacity, &QGMBaseProgress::valueChanged, this, &QMouseSettingWgt::OnSliderPosChanged);
    connect(resetButton(), &QGMBaseButton::clicked, this, &QMouseSettingWgt::ResetDefault);

    loadFromModel();
    retranslate();
}

QMouseSettingWgt::~QMouseSettingWgt()
{
    // The pickers are also children of this page. Deleting them here takes them off the child
    // list, so the base destructor does not delete them again.
    for (QCursorSelectDlg *picker : m_pickers)
        delete picker;
}

// Builds one line of controls for an effect: colour button with swatch, then picture button with
// its selector. The pointers are handed back through the references.
QGroupBox *QMouseSettingWgt::makeGroup(QGMRadioButton *&colorRadio, QColorButton *&swatch,
                                       QGMRadioButton *&imageRadio, QGMComboBox *&pictureButton)
{
    // Radio buttons exclude one another among siblings, so a parent of its own for each pair keeps
    // the three effects independent. It also lets a whole line be disabled with one call.
    auto *group = new QGroupBox(this);
    group->setStyleSheet(QStringLiteral("QGroupBox{border:0px;}"));
    colorRadio = new QGMRadioButton(group);
    swatch = new QColorButton(group);
    imageRadio = new QGMRadioButton(group);
    pictureButton = new QGMComboBox(group);
    setRadioButtonStyle(colorRadio);
    setRadioButtonStyle(imageRadio);
    swatch->setFixedSize(22, 22);
    swatch->setFrameColor(QColor(72, 72, 72), false);
    swatch->setInset(4);
    // The small combo face is a four-state strip with its arrow, as the toolkit's combo styles draw it.
    setAltComboBoxStyle(pictureButton, 55, 23);
    pictureButton->setFixedSize(55, 23);
    pictureButton->setSecondImageRect(6, -1, 6 + 20, -1 + 20);
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(colorRadio);
    row->addSpacing(8);
    row->addWidget(swatch);
    row->addSpacing(20);
    row->addWidget(imageRadio);
    row->addSpacing(8);
    row->addWidget(pictureButton);
    return group;
}

QGMComboBox *QMouseSettingWgt::pictureButton(int effect) const
{
    // A value other than highlight or left falls through to the right click button.
    return effect == HighlightEffect ? m_cmbShowImage : (effect == LeftEffect ? m_cmbLImage : m_cmbRImage);
}

void QMouseSettingWgt::showPicture(int effect)
{
    const int index = m_pictureIndex[effect];
    const bool highlight = effect == HighlightEffect;
    // Read from disk again on each call, so a picture file that was replaced under the same index
    // shows its new content.
    const QImage picture(cursorEffectPicturePath(highlight, index));
    pictureButton(effect)->setSecondImage(pictureButtonImage(picture, highlight, index));
    pictureButton(effect)->update();
}

// Fills controls, pickers and preview from the model. toggled is emitted only when a state really
// changes, so the slots cannot be relied on to bring dependent parts into line; those are set
// directly as well.
void QMouseSettingWgt::loadFromModel()
{
    QRecordAreaInfo *model = QRecordAreaInfo::getInstance();
    m_chkShowCursor->setChecked(model->isCursorOptionOn(QRecordAreaInfo::ShowCursor));
    const bool highlight = model->isCursorOptionOn(QRecordAreaInfo::Highlight);
    m_chkHighlightShow->setChecked(highlight);
    // Called by hand because a box that already has this state emits nothing, and the enabled
    // states and slider handles would stay as they were.
    OnIsHighlightMouseChanged(highlight);
    (model->highlightStyle() == 1 ? m_radioShowImage : m_radioShowColor)->setChecked(true);

    const int options[3] = {QRecordAreaInfo::Highlight, QRecordAreaInfo::LeftClick, QRecordAreaInfo::RightClick};
    // One slot per effect, in the order of the effect numbers, so that the loop can connect the
    // pickers by index.
    void (QMouseSettingWgt::*const changedSlots[3])(int, bool) = {&QMouseSettingWgt::OnCursorShowedImageChanged,
                                                                  &QMouseSettingWgt::OnCursorLClickImageChanged,
                                                                  &QMouseSettingWgt::OnCursorRClickImageChanged};
    for (int effect = HighlightEffect; effect <= RightEffect; ++effect) {
        if (effect == LeftEffect) {
            const bool on = model->isCursorOptionOn(QRecordAreaInfo::LeftClick);
            m_chkLClick->setChecked(on);
            // Set directly for the same reason as the highlight group: an unchanged check box
            // would not call its slot.
            m_groupLClick->setEnabled(on);
            (model->leftClickStyle() == 1 ? m_radioLImage : m_radioLColor)->setChecked(true);
        } else if (effect == RightEffect) {
            const bool on = model->isCursorOptionOn(QRecordAreaInfo::RightClick);
            m_chkRClick->setChecked(on);
            m_groupRClick->setEnabled(on);
            (model->rightClickStyle() == 1 ? m_radioRImage : m_radioRColor)->setChecked(true);
        }
        // Created on the first load and kept, so a repeated load neither leaks a dialog nor
        // connects it twice.
        if (!m_pickers[effect]) {
            m_pickers[effect] = new QCursorSelectDlg(pickerFolder(effect == HighlightEffect), this);
            connect(m_pickers[effect], &QCursorSelectDlg::emitCurrIndex, this, changedSlots[effect]);
        }
        // A negative index from the model becomes 0, the first picture.
        m_pictureIndex[effect] = qMax(0, model->cursorImageIndex(options[effect]));
        showPicture(effect);
        // m_pictureIndex is set before this, so a report of the same index coming back from the
        // picker is ignored by pictureChanged unless it is flagged as replaced.
        m_pickers[effect]->setCurrentIndex(m_pictureIndex[effect]);
    }

    m_btnShowColor->setColor(model->highlightColor());
    m_btnLColor->setColor(model->leftClickColor());
    m_btnRColor->setColor(model->rightClickColor());
    m_sliderSize->setValue(double(model->cursorSize()));
    m_sliderOpacity->setValue(double(model->cursorOpacity()));

    // The preview gets the full state explicitly, as controls that kept their value sent no
    // signal. The repaint is requested by the last setter, once everything is in place.
    m_wgtPreview->setBackgroundColor(Qt::gray);
    m_wgtPreview->setShowCursor(m_chkShowCursor->isChecked());
    m_wgtPreview->setHighlightOn(m_chkHighlightShow->isChecked());
    m_wgtPreview->setLeftClickOn(m_chkLClick->isChecked());
    m_wgtPreview->setRightClickOn(m_chkRClick->isChecked());
    m_wgtPreview->setHighlightColorMode(model->highlightStyle() == 0);
    m_wgtPreview->setLeftClickColorMode(model->leftClickStyle() == 0);
    m_wgtPreview->setRightClickColorMode(model->rightClickStyle() == 0);
    m_wgtPreview->setHighlightColor(model->highlightColor());
    m_wgtPreview->setLeftClickColor(model->leftClickColor());
    m_wgtPreview->setRightClickColor(model->rightClickColor());
    m_wgtPreview->setEffectSize(model->cursorSize());
    m_wgtPreview->setEffectOpacity(model->cursorOpacity());
    m_wgtPreview->setHighlightPicture(m_pictureIndex[HighlightEffect]);
    m_wgtPreview->setLeftClickPicture(m_pictureIndex[LeftEffect]);
    m_wgtPreview->setRightClickPicture(m_pictureIndex[RightEffect], true);
}

void QMouseSettingWgt::retranslate()
{
    QBaseSettingWgt::retranslate();
    m_chkShowCursor->setText(tr("Show Cursor"));
    m_chkHighlightShow->setText(tr("Hightlight Cursor:"));
    m_labSize->setText(tr("Size:"));
    m_labOpacity->setText(tr("Opacity:"));
    m_labHighlightClick->setText(tr("Hightlight Clicks"));
    m_chkLClick->setText(tr("Left Button click effect:"));
    m_chkRClick->setText(tr("Right Button click effect:"));
    resetButton()->setText(tr("Reset"));
    // The boxes and labels are fitted to the new texts because updateDrawLayout positions the
    // groups by their right and bottom edges.
    for (QGMCheckBox *box : {m_chkShowCursor, m_chkHighlightShow, m_chkLClick, m_chkRClick})
        box->adjustToText();
    m_labHighlightClick->adjustSize();
    m_labSize->adjustSize();
    m_labOpacity->adjustSize();
}

QString QMouseSettingWgt::title() const
{
    return tr("Mouse");
}

void QMouseSettingWgt::apply()
{
    QRecordAreaInfo *model = QRecordAreaInfo::getInstance();
    model->setCursorOptionOn(QRecordAreaInfo::ShowCursor, m_chkShowCursor->isChecked());
    model->setCursorOptionOn(QRecordAreaInfo::Highlight, m_chkHighlightShow->isChecked());
    // Testing the colour button is enough, since the picture button of the pair is its opposite.
    // Style 0 is colour and 1 is picture, as loadFromModel reads them.
    model->setHighlightStyle(m_radioShowColor->isChecked() ? 0 : 1);
    model->setHighlightColor(m_btnShowColor->color());
    model->setCursorImageIndex(QRecordAreaInfo::Highlight, m_pictureIndex[HighlightEffect]);
    model->setCursorOptionOn(QRecordAreaInfo::LeftClick, m_chkLClick->isChecked());
    model->setCursorOptionOn(QRecordAreaInfo::RightClick, m_chkRClick->isChecked());
    model->setLeftClickStyle(m_radioLColor->isChecked() ? 0 : 1);
    model->setRightClickStyle(m_radioRColor->isChecked() ? 0 : 1);
    model->setLeftClickColor(m_btnLColor->color());
    model->setRightClickColor(m_btnRColor->color());
    model->setCursorImageIndex(QRecordAreaInfo::LeftClick, m_pictureIndex[LeftEffect]);
    model->setCursorImageIndex(QRecordAreaInfo::RightClick, m_pictureIndex[RightEffect]);
    // The slider's fraction is cut off: 499.8 is stored as 499. OnSliderPosChanged cuts in the
    // same way, so the preview shows the stored value.
    model->setCursorSize(int(m_sliderSize->value()));
    model->setCursorOpacity(int(m_sliderOpacity->value()));
}

void QMouseSettingWgt::OnIsShowChanged(bool on)
{
    m_wgtPreview->setShowCursor(on, true);
}

void QMouseSettingWgt::OnIsHighlightMouseChanged(bool on)
{
    // The list type is spelled out because the widgets have different classes, from which no
    // common element type would be deduced.
    for (QWidget *widget : std::initializer_list<QWidget *>{m_groupShow, m_labSize, m_labOpacity, m_sliderSize,
                                                            m_sliderOpacity})
        widget->setEnabled(on);
    // Disabling a slider does not change its handle picture here, so the handles are switched
    // separately.
    setHandlePicture(m_sliderSize, on);
    setHandlePicture(m_sliderOpacity, on);
    m_wgtPreview->setHighlightOn(on, true);
}

void QMouseSettingWgt::OnIsHighlightLClickChanged(bool on)
{
    m_groupLClick->setEnabled(on);
    // Switching the effect off also ends a left click animation still running in the preview.
    m_wgtPreview->setLeftClickOn(on, true);
}

void QMouseSettingWgt::OnIsHighlightRClickChanged(bool on)
{
    m_groupRClick->setEnabled(on);
    // As with the left button, switching off ends a running right click animation.
    m_wgtPreview->setRightClickOn(on, true);
}

// Choosing the picture button makes the colour button report false and the picture button true.
// The first passes false and the second the inverse of true, so the preview gets the same mode
// whichever signal comes first.
void QMouseSettingWgt::OnRadioButton(bool checked)
{
    QObject *radio = sender();
    if (radio == m_radioShowColor)
        m_wgtPreview->setHighlightColorMode(checked, true);
    else if (radio == m_radioShowImage)
        m_wgtPreview->setHighlightColorMode(!checked, true);
    else if (radio == m_radioLColor)
        m_wgtPreview->setLeftClickColorMode(checked, true);
    else if (radio == m_radioLImage)
        m_wgtPreview->setLeftClickColorMode(!checked, true);
    else if (radio == m_radioRColor)
        m_wgtPreview->setRightClickColorMode(checked, true);
    else if (radio == m_radioRImage)
        m_wgtPreview->setRightClickColorMode(!checked, true);
}

void QMouseSettingWgt::OnSliderPosChanged(double value)
{
    // The two sliders share this slot and are told apart by sender(), so it has to be reached
    // through their signals.
    if (sender() == m_sliderSize)
        m_wgtPreview->setEffectSize(int(value), true);
    else if (sender() == m_sliderOpacity)
        m_wgtPreview->setEffectOpacity(int(value), true);
}

void QMouseSettingWgt::OnBtnColor()
{
    auto *swatch = qobject_cast<QColorButton *>(sender());
    if (!swatch)
        return;
    const QColor color =
        QColorDialog::getColor(QColor(252, 202, 0), this, QString(), QColorDialog::DontUseNativeDialog);
    // Cancelling the dialog returns an invalid colour, which leaves swatch and preview as they
    // were.
    if (!color.isValid())
        return;
    // The swatch holds the chosen colour until apply reads it; the model is not touched here.
    swatch->setColor(color, true);
    if (swatch == m_btnShowColor)
        m_wgtPreview->setHighlightColor(color, true);
    else if (swatch == m_btnLColor)
        m_wgtPreview->setLeftClickColor(color, true);
    else
        m_wgtPreview->setRightClickColor(color, true);
}

void QMouseSettingWgt::showPicker(int effect)
{
    QCursorSelectDlg *picker = m_pickers[effect];
    if (!picker)
        return;
    QGMComboBox *button = pictureButton(effect);
    // The button's geometry is relative to its group box, so the group box does the mapping to
    // screen coordinates. The picker opens at the button's lower left corner.
    const QPoint corner = button->parentWidget()->mapToGlobal(button->geometry().bottomLeft());
    // Without the flag the picker could open behind a window that stays on top. Changing window
    // flags hides a widget in Qt, so this has to come before show().
    if (QRecordAreaInfo::getInstance()->isTopmostWindowShown())
        picker->setWindowFlags(picker->windowFlags() | Qt::WindowStaysOnTopHint);
    picker->move(corner);
    picker->show();
}

void QMouseSettingWgt::OnCursorShowedImageDlg()
{
    showPicker(HighlightEffect);
}

void QMouseSettingWgt::OnCursorLClickImageDlg()
{
    showPicker(LeftEffect);
}

void QMouseSettingWgt::OnCursorRClickImageDlg()
{
    showPicker(RightEffect);
}

// Common end of the three picker slots: records the index, then refreshes the button and the
// preview.
void QMouseSettingWgt::pictureChanged(int effect, int index, bool replaced)
{
    // A negative index means no choice. The same index again matters only when replaced is set,
    // because then the picture behind it has to be loaded anew.
    if (index < 0 || (index == m_pictureIndex[effect] && !replaced))
        return;
    m_pictureIndex[effect] = index;
    showPicture(effect);
    if (effect == HighlightEffect)
        m_wgtPreview->setHighlightPicture(index, true);
    else if (effect == LeftEffect)
        m_wgtPreview->setLeftClickPicture(index, true);
    else
        m_wgtPreview->setRightClickPicture(index, true);
}

void QMouseSettingWgt::OnCursorShowedImageChanged(int index, bool replaced)
{
    pictureChanged(HighlightEffect, index, replaced);
}

void QMouseSettingWgt::OnCursorLClickImageChanged(int index, bool replaced)
{
    pictureChanged(LeftEffect, index, replaced);
}

void QMouseSettingWgt::OnCursorRClickImageChanged(int index, bool replaced)
{
    pictureChanged(RightEffect, index, replaced);
}

// Sets the controls to their defaults and lets their signals carry the changes to the preview. The
// model keeps its values until apply.
void QMouseSettingWgt::ResetDefault()
{
    m_chkShowCursor->setChecked(true);
    m_chkHighlightShow->setChecked(false);
    // Clearing the click boxes also stops a click animation in the preview, through setLeftClickOn
    // and setRightClickOn.
    m_chkLClick->setChecked(false);
    m_chkRClick->setChecked(false);
    m_btnShowColor->setColor(kDefaultColors[0], true);
    m_btnLColor->setColor(kDefaultColors[1], true);
    m_btnRColor->setColor(kDefaultColors[2], true);
    // The middle of the range, at which the highlight is drawn at scale 1.0.
    m_sliderSize->setValue(500.0);
    m_sliderOpacity->setValue(255.0);
    for (int effect = HighlightEffect; effect <= RightEffect; ++effect) {
        if (m_pickers[effect])
            m_pickers[effect]->setCurrentIndex(0);
        // Tested after the picker was moved: if its signal has already brought the index to 0, the
        // picture is not loaded a second time.
        if (m_pictureIndex[effect] != 0)
            pictureChanged(effect, 0, true);
    }
    m_radioShowColor->setChecked(true);
    m_radioLColor->setChecked(true);
    m_radioRColor->setChecked(true);
    // Comes last so that the preview ends at its defaults whatever the signals above did,
    // including for controls that did not change and sent none.
    m_wgtPreview->reset();
}

// Places the controls from top to bottom, each row starting from the bottom edge of an earlier
// one. It relies on the texts having been fitted by retranslate. The added 1 makes up for
// QRect::bottom() and right() lying inside the rectangle.
void QMouseSettingWgt::updateDrawLayout()
{
    QBaseSettingWgt::updateDrawLayout();
    const int top = titleLabel()->geometry().bottom() + 1 + 30;
    m_chkShowCursor->move(60, top);
    m_chkHighlightShow->move(60, m_chkShowCursor->geometry().bottom() + 1 + 15);
    // The group needs its final size before its height is used to centre it on the check box.
    m_groupShow->adjustSize();
    m_groupShow->move(m_chkHighlightShow->geometry().right() + 1 + 8,
                      m_chkHighlightShow->geometry().center().y() - m_groupShow->height() / 2);
    const int sizeY = m_chkHighlightShow->geometry().bottom() + 1 + 22;
    m_labSize->move(90, sizeY);
    // Centres the slider on its label: with a label 20 high and the slider's 16, it sits 2 pixels
    // lower than the label's top.
    m_sliderSize->move(145, sizeY + (m_labSize->height() - m_sliderSize->height()) / 2);
    const int opacityY = m_labSize->geometry().bottom() + 1 + 15;
    m_labOpacity->move(90, opacityY);
    m_sliderOpacity->move(145, opacityY + (m_labOpacity->height() - m_sliderOpacity->height()) / 2);
    m_labHighlightClick->move(60, m_labOpacity->geometry().bottom() + 1 + 30);
    m_chkLClick->move(90, m_labHighlightClick->geometry().bottom() + 1 + 30);
    m_groupLClick->adjustSize();
    m_groupLClick->move(m_chkLClick->geometry().right() + 1 + 24,
                        m_chkLClick->geometry().center().y() - m_groupLClick->height() / 2);
    m_chkRClick->move(90, m_chkLClick->geometry().bottom() + 1 + 20);
    m_groupRClick->adjustSize();
    // Takes the x of the left click group, so both groups line up although their check box texts
    // differ in width. The left group must therefore be placed first.
    m_groupRClick->move(m_groupLClick->x(), m_chkRClick->geometry().center().y() - m_groupRClick->height() / 2);
    // The preview stands in a column of its own, level with the first check box.
    m_wgtPreview->move(440, top);
}
