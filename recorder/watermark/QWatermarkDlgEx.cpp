/*
 * Builds the watermark editor and keeps the two parameter pages, the preview and the handle window
 * over the preview in step. An edit on a page goes by signal to the gesture subject and the
 * preview. A drag on the handles comes back from the subject, refreshes the page's controls and
 * repaints the preview. The running settings are read in the constructor and written from here
 * only in OnBtnOK. The handle window is a window of its own, so it is tied to the dialog after
 * each show and placed again whenever the dialog moves or is laid out.
 */
#include "recorder/watermark/QWatermarkDlgEx.h"

#include "player/QGMGOGestureManager.h"
#include "player/QGestureEditWindow.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/capture/devices/FitSizeInRect.h"
#include "recorder/settings/store/RecorderSettings.h"
#include "recorder/watermark/QGestureSubject.h"
#include "recorder/watermark/QImageWatermarkWgt.h"
#include "recorder/watermark/QTextWatermarkWgt.h"
#include "recorder/watermark/QWatermarkViewWgt.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QWindow>

namespace recorder {

namespace {

QGMBaseButton *makeButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QGMBaseButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    return button;
}

QGMRadioButton *makeRadio(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QGMRadioButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    setRadioButtonStyle(button);
    setWidgetFont(button, 12);
    // Sized after the text and font are set, because updateDrawLayout places the next radio button
    // 30 px from the right edge of this one.
    button->adjustSize();
    return button;
}

} // namespace

// The order matters: the pages come first because they supply the items, the preview and the
// subject take those items, and the handle window is then bound to the subject. The signals are
// connected near the end, so the set-up calls above them don't run the slots.
QWatermarkDlgEx::QWatermarkDlgEx(QWidget *parent) : QGMDialog(parent)
{
    setObjectName(QStringLiteral("QWatermarkDlgEx"));
    const QString res = recorderResDir();
    m_btnOK = makeButton(this, "m_btnOK", tr("OK"));
    m_btnCancel = makeButton(this, "m_btnCancel", tr("Cancel"));
    m_btnClose = makeButton(this, "m_btnClose", QString());
    m_btnRemove = makeButton(this, "m_btnRemove", tr("Remove all"));
    m_btnFullScreen = makeButton(this, "m_btnFullScreen", QString());
    m_btnText = makeButton(this, "m_btnText", tr("Text"));
    m_btnImage = makeButton(this, "m_btnImage", tr("Image"));
    m_btnMin = makeButton(this, "m_btnMin", QString());
    m_btnRestore = makeButton(this, "m_btnRestore", QString());
    m_btnMax = makeButton(this, "m_btnMax", QString());
    m_wgtTextWMParams = new QTextWatermarkWgt(this);
    m_wgtTextWMParams->setObjectName(QStringLiteral("m_wgtTextWMParams"));
    m_wgtImgWMParams = new QImageWatermarkWgt(this);
    m_wgtImgWMParams->setObjectName(QStringLiteral("m_wgtImgWMParams"));
    m_labPreview = new QLabel(tr("Preview:"), this);
    m_labPreview->setObjectName(QStringLiteral("m_labPreview"));
    setTextColor(m_labPreview, QPalette::WindowText, Qt::white);
    setWidgetFont(m_labPreview, 12);
    // m_rbTransparent is placed below this label's bottom edge, so the label needs its final
    // height before the layout runs.
    m_labPreview->adjustSize();
    m_wgtView = new QWatermarkViewWgt(this);
    m_wgtView->setObjectName(QStringLiteral("m_wgtView"));
    m_rbTransparent = makeRadio(this, "m_rbTransparent", tr("Transparent Mode"));
    m_rbLight = makeRadio(this, "m_rbLight", tr("Light Mode"));
    m_rbDark = makeRadio(this, "m_rbDark", tr("Dark Mode"));

    setDialogBackground(this);
    setTitleText(tr("Watermark"));
    // OnBtnFullScreen sets the same size again on the way back from full screen, so the two must
    // be changed together.
    setFixedSize(850, 620);

    // These three stay hidden: updateDrawLayout gives them no place, and SetCtrlsHidden leaves
    // them out of its list.
    m_btnMax->hide();
    m_btnRestore->hide();
    m_btnMin->hide();
    setCommonButtonStyleSized(m_btnOK, 80, 24);
    setCommonButtonStyleSized(m_btnCancel, 80, 24);
    setCommonButtonStyleSized(m_btnRemove, 90, 24);
    m_btnClose->setStateImageFile(res + QStringLiteral("/image/btn_close.png"), 1);
    m_btnClose->setToolTip(tr("Close"));
    m_btnClose->resize(20, 20);
    m_btnFullScreen->setStateImageFile(res + QStringLiteral("/image/WatermarkDlg/btn_fullscreen.png"), 1);
    m_btnFullScreen->setToolTip(tr("Full screen"));
    m_btnFullScreen->resize(24, 24);
    m_btnText->setStateImageFile(res + QStringLiteral("/image/SettingDlg/btn_tab_left.png"), 1);
    m_btnImage->setStateImageFile(res + QStringLiteral("/image/SettingDlg/btn_tab_right.png"), 1);
    for (QGMBaseButton *tab : {m_btnText, m_btnImage}) {
        tab->resize(112, 22);
        tab->setCheckable(true);
        setWidgetFont(tab, 12);
    }
    // Sets by hand the state that showTab(true) gives. The text page needs no call, as a child
    // that was not hidden appears together with its parent.
    m_btnText->setChecked(true);
    m_btnText->setEnabled(false);
    m_wgtImgWMParams->hide();

    m_wgtImgWMParams->setPreviewSize(m_wgtView->previewSize());

    WatermarkSettings *design = RecorderSettings::getInstance()->watermark;
    const int mode = design->previewBackground;
    // A stored value other than 1 or 2 counts as 0, so a 7 would select the transparent mode and
    // its button.
    setMode(mode == 1 || mode == 2 ? mode : 0, mode == 1 ? m_rbLight : mode == 2 ? m_rbDark : m_rbTransparent);

    m_wgtView->setImageItem(m_wgtImgWMParams->item());
    m_wgtView->setTextItem(m_wgtTextWMParams->item());
    m_wgtView->OnNeedUpdate();

    // The recorded area is fitted into the 530 by 309 preview size that updateDrawLayout also
    // uses. If the result is empty, the whole preview size stands in, so the subject does not get
    // a canvas without an area.
    QRect canvas = fitSizeInRect(QRect(0, 0, 530, 309), RecorderSettings::getInstance()->captureRect().size());
    if (canvas.isEmpty())
        canvas = QRect(0, 0, 530, 309);
    // It has no parent, so the destructor has to delete it.
    m_subject = new QGestureSubject();
    m_subject->setCanvasSize(canvas.width(), canvas.height());
    m_subject->setTextItem(m_wgtTextWMParams->item());
    m_subject->setImageItem(m_wgtImgWMParams->item());

    m_gesture = new QGestureEditWindow(this);
    // Key presses go to the handle window while it has the focus; with this filter, eventFilter
    // sees Escape there too.
    m_gesture->installEventFilter(this);
    m_gesture->gestureManager()->setSnapEnabled(false);
    m_gesture->bindGestureWidget(m_subject);
    m_wgtView->setGestureWidget(m_gesture);

    connect(m_btnOK, &QAbstractButton::clicked, this, &QWatermarkDlgEx::OnBtnOK);
    // Both buttons leave through reject() and bypass OnBtnOK, so nothing is saved from here.
    connect(m_btnClose, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_btnCancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_btnText, &QAbstractButton::clicked, this, &QWatermarkDlgEx::OnBtnTabs);
    connect(m_btnImage, &QAbstractButton::clicked, this, &QWatermarkDlgEx::OnBtnTabs);
    connect(m_btnRemove, &QAbstractButton::clicked, this, &QWatermarkDlgEx::OnBtnRemoveAll);
    connect(m_btnFullScreen, &QAbstractButton::clicked, this, &QWatermarkDlgEx::OnBtnFullScreen);
    connect(m_wgtTextWMParams, &QTextWatermarkWgt::emitUpdateTextGeometry, this,
            &QWatermarkDlgEx::OnUpdateGestureGeometry);
    connect(m_wgtImgWMParams, &QImageWatermarkWgt::emitUpdateImageGeometry, this,
            &QWatermarkDlgEx::OnUpdateGestureGeometry);
    connect(m_wgtTextWMParams, &QTextWatermarkWgt::emitUpdateTextRotate, this,
            &QWatermarkDlgEx::OnUpdateGestureRotate);
    connect(m_wgtImgWMParams, &QImageWatermarkWgt::emitUpdateImageRotate, this,
            &QWatermarkDlgEx::OnUpdateGestureRotate);
    connect(m_wgtTextWMParams, &QTextWatermarkWgt::emitShowTextGestureRect, this,
            &QWatermarkDlgEx::OnShowTextGestureRect);
    connect(m_wgtTextWMParams, &QTextWatermarkWgt::emitUpdateWatermarkText, m_wgtView,
            &QWatermarkViewWgt::OnNeedUpdate);
    connect(m_wgtImgWMParams, &QImageWatermarkWgt::emitUpdateWatermarkImage, m_wgtView,
            &QWatermarkViewWgt::OnNeedUpdate);
    connect(m_wgtImgWMParams, &QImageWatermarkWgt::emitNewAddImage, this, &QWatermarkDlgEx::OnNewAddImageWatermark);
    // The way back from the handles to the controls. The bool these signals carry is true for the
    // text item and false for the image item.
    connect(m_subject, &QGestureSubject::emitSelectItem, this, &QWatermarkDlgEx::OnSelectWatermarkGestureRect);
    connect(m_subject, &QGestureSubject::emitOperateItem, this, &QWatermarkDlgEx::OnWatermarkGestureOperated);
    connect(m_subject, &QGestureSubject::emitOperateEnd, this, &QWatermarkDlgEx::OnWatermarkGestureOperatedEnd);
    connect(m_rbTransparent, &QAbstractButton::clicked, this, &QWatermarkDlgEx::on_m_rbTransparent_clicked);
    connect(m_rbLight, &QAbstractButton::clicked, this, &QWatermarkDlgEx::on_m_rbLight_clicked);
    connect(m_rbDark, &QAbstractButton::clicked, this, &QWatermarkDlgEx::on_m_rbDark_clicked);

    // Runs after the controls have their sizes and the handle window is bound, because it ends by
    // placing the handles.
    updateDrawLayout();
    // The handle window is shown once the dialog is on the screen (linkHandleWindow).
    m_wgtView->setFocus();
}

// The handle window goes first because it is bound to the subject. Both are gone before the base
// destructor deletes the child pages that supplied the subject's items.
QWatermarkDlgEx::~QWatermarkDlgEx()
{
    delete m_gesture;
    // changeEvent tests this pointer for null, so it must not keep the address of a deleted
    // window.
    m_gesture = nullptr;
    delete m_subject;
}

// The tab in front is checked and disabled; a click on it would otherwise toggle the checkable
// button off and leave no tab checked. setChecked does not emit clicked, so OnBtnTabs is not run
// again. Telling the subject is left to the caller.
void QWatermarkDlgEx::showTab(bool text)
{
    m_btnText->setChecked(text);
    m_btnText->setEnabled(!text);
    m_btnImage->setChecked(!text);
    m_btnImage->setEnabled(text);
    m_wgtTextWMParams->setVisible(text);
    m_wgtImgWMParams->setVisible(!text);
}

// Switches the page, then tells the subject to select the matching item. Outside a signal sender()
// is null, and the test returns before anything changes.
void QWatermarkDlgEx::OnBtnTabs()
{
    QObject *from = sender();
    if (from != m_btnText && from != m_btnImage)
        return;
    const bool text = from == m_btnText;
    showTab(text);
    m_subject->OnBlockSelectChange(text);
}

// The selection came from the subject, so only the tabs follow. Calling OnBlockSelectChange here,
// as OnBtnTabs does, would send the choice back to where it started.
void QWatermarkDlgEx::OnSelectWatermarkGestureRect(bool text)
{
    showTab(text);
}

// Finds the edited page by sender(), so it has to be reached through the pages' signals; with
// another sender it does nothing. The flag passed on is true for text and false for the image.
void QWatermarkDlgEx::OnUpdateGestureGeometry()
{
    if (!m_subject)
        return;
    if (sender() == m_wgtTextWMParams)
        m_subject->OnUpdateItemGeometry(true);
    else if (sender() == m_wgtImgWMParams)
        m_subject->OnUpdateItemGeometry(false);
}

void QWatermarkDlgEx::OnUpdateGestureRotate()
{
    if (!m_subject)
        return;
    if (sender() == m_wgtTextWMParams)
        m_subject->OnUpdateItemRotate(true);
    else if (sender() == m_wgtImgWMParams)
        m_subject->OnUpdateItemRotate(false);
}

// Selects the text item but leaves the tabs alone, since the signal comes from the text page
// itself.
void QWatermarkDlgEx::OnShowTextGestureRect()
{
    m_subject->OnBlockSelectChange(true);
}

void QWatermarkDlgEx::OnNewAddImageWatermark()
{
    m_subject->OnBlockSelectChange(false);
}

// Refreshes the controls of the page concerned and then the preview, which is repainted whichever
// item was operated.
void QWatermarkDlgEx::OnWatermarkGestureOperated(bool text)
{
    if (text)
        m_wgtTextWMParams->OnUpdateCtrlsVal();
    else
        m_wgtImgWMParams->OnUpdateCtrlsVal();
    m_wgtView->OnNeedUpdate();
}

// Only text has work left when an operation ends: its font size value is updated here and not at
// each step in OnWatermarkGestureOperated.
void QWatermarkDlgEx::OnWatermarkGestureOperatedEnd(bool text)
{
    if (text)
        m_wgtTextWMParams->OnUpdateFontSizeVal();
}

// setColor without a group writes all the colour groups, so the grey for disabled buttons has to
// follow the white. The later calls change only the active and inactive groups, so the checked
// button also turns grey while disabled.
void QWatermarkDlgEx::highlightMode(QGMRadioButton *checked)
{
    QPalette palette = m_rbTransparent->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(102, 102, 102));
    for (QGMRadioButton *b : {m_rbTransparent, m_rbLight, m_rbDark})
        b->setPalette(palette);
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor(33, 242, 215));
    palette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(33, 242, 215));
    checked->setPalette(palette);
}

// The two arguments must belong together: 0 with m_rbTransparent, 1 with m_rbLight, 2 with
// m_rbDark. setChecked does not emit clicked, so the click slots below are not run again.
void QWatermarkDlgEx::setMode(int mode, QGMRadioButton *button)
{
    button->setChecked(true);
    m_wgtView->setBackgroundMode(mode);
    highlightMode(button);
}

void QWatermarkDlgEx::on_m_rbTransparent_clicked() { setMode(0, m_rbTransparent); }
void QWatermarkDlgEx::on_m_rbLight_clicked() { setMode(1, m_rbLight); }
void QWatermarkDlgEx::on_m_rbDark_clicked() { setMode(2, m_rbDark); }

// Resets both pages, whichever tab is in front. Saving still waits for OnBtnOK.
void QWatermarkDlgEx::OnBtnRemoveAll()
{
    m_wgtImgWMParams->resetItem();
    m_wgtTextWMParams->resetItem();
}

void QWatermarkDlgEx::OnBtnOK()
{
    WatermarkSettings *design = RecorderSettings::getInstance()->watermark;
    // Uses the same numbers that the constructor reads back: 1 for light, 2 for dark, 0 otherwise.
    design->previewBackground = m_rbLight->isChecked() ? 1 : m_rbDark->isChecked() ? 2 : 0;
    m_wgtTextWMParams->saveToDesign(design);
    m_wgtImgWMParams->saveToDesign(design);
    // Comes last, so the settings are complete when the caller sees the dialog accepted.
    accept();
}

void QWatermarkDlgEx::SetCtrlsHidden(bool hidden)
{
    for (QWidget *w : {static_cast<QWidget *>(m_btnOK), static_cast<QWidget *>(m_btnCancel),
                       static_cast<QWidget *>(m_btnClose), static_cast<QWidget *>(m_btnText),
                       static_cast<QWidget *>(m_btnImage), static_cast<QWidget *>(m_labPreview),
                       static_cast<QWidget *>(m_rbTransparent), static_cast<QWidget *>(m_rbLight),
                       static_cast<QWidget *>(m_rbDark), static_cast<QWidget *>(m_btnRemove),
                       static_cast<QWidget *>(m_btnFullScreen)})
        w->setHidden(hidden);
    // Only the page of the checked tab may come back: both pages share one geometry and would
    // cover each other.
    m_wgtTextWMParams->setVisible(!hidden && m_btnText->isChecked());
    m_wgtImgWMParams->setVisible(!hidden && m_btnImage->isChecked());
}

// Toggles by the state the window is in. SetCtrlsHidden also hides the button that calls this, so
// Escape is the way back, through keyPressEvent or eventFilter.
void QWatermarkDlgEx::OnBtnFullScreen()
{
    if (isFullScreen()) {
        showNormal();
        setFixedSize(850, 620);
        SetCtrlsHidden(false);
        m_wgtView->setFullScreen(false);
    } else {
        // The fixed size of the normal dialog would keep it from filling the screen.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        showFullScreen();
        SetCtrlsHidden(true);
        m_wgtView->setFullScreen(true);
    }
    // Must follow the state change, because updateDrawLayout picks the preview's geometry by
    // isFullScreen().
    updateDrawLayout();
    m_wgtView->update();
}

void QWatermarkDlgEx::keyPressEvent(QKeyEvent *event)
{
    // In full screen Escape stops here; passed on, it would reach QDialog, which rejects the
    // dialog on that key.
    if (event->key() == Qt::Key_Escape && isFullScreen()) {
        OnBtnFullScreen();
        return;
    }
    QGMDialog::keyPressEvent(event);
}

// Watches the dialog's QWindow for its first Expose after a show, and the handle window for Escape
// in full screen. The Expose is not consumed and goes on to the base class.
bool QWatermarkDlgEx::eventFilter(QObject *watched, QEvent *event)
{
    // The first comparison also proves that windowHandle() is not null before isExposed() is
    // called on it. Qt sends Expose events when a window goes out of view too, hence that last
    // test.
    if (watched == windowHandle() && event->type() == QEvent::Expose && !m_handlesLinked && isVisible()
        && windowHandle()->isExposed())
        linkHandleWindow();
    if (watched == m_gesture && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && isFullScreen()) {
        OnBtnFullScreen();
        // Consumed, so the handle window does not process the same key as well.
        return true;
    }
    return QGMDialog::eventFilter(watched, event);
}

void QWatermarkDlgEx::moveEvent(QMoveEvent *event)
{
    QGMDialog::moveEvent(event);
    m_wgtView->OnUpdateGestureOperatorPos();
}

// Clearing the flag makes the next Expose link the handles again, for instance after the dialog
// was hidden. Installing the same filter twice only moves it to the front, so events are not
// filtered double.
void QWatermarkDlgEx::showEvent(QShowEvent *event)
{
    QGMDialog::showEvent(event);
    m_handlesLinked = false;
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
}

// Until linkHandleWindow has run there are no linked handles to keep on top, so m_handlesLinked is
// part of the test.
void QWatermarkDlgEx::changeEvent(QEvent *event)
{
    QGMDialog::changeEvent(event);
    // The window manager raises the dialog when it gets the focus, at times over its transient handle window
    // (seen when the focus arrives after the handles were mapped): the handles go back on top.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_handlesLinked && m_gesture
        && m_gesture->isVisible())
        m_gesture->raise();
}

void QWatermarkDlgEx::linkHandleWindow()
{
    // Mapped before the window manager manages the dialog, the handle window would be taken for a window of its
    // own, placed where the dialog was before the manager placed it, and stacked under the dialog. Mapped as the
    // dialog's transient once the dialog is on the screen, it lies over the preview and is kept above the dialog.
    m_handlesLinked = true;
    // Hidden first, so that the show() below maps it anew with the transient parent in place. The
    // flag is already set, so an Expose arriving meanwhile does not start this again.
    m_gesture->hide();
    if (QWindow *handles = m_gesture->windowHandle())
        handles->setTransientParent(windowHandle());
    // Placed while still hidden, so it appears at the right spot at once.
    m_wgtView->OnUpdateGestureOperatorPos();
    m_gesture->show();
}

// Places the controls by absolute coordinates worked out from the window size. QRect's right() and
// bottom() name the last pixel inside, hence the + 1 for the first pixel beyond an edge. At 850 by
// 620, p ends at x 576 and y 561.
void QWatermarkDlgEx::updateDrawLayout()
{
    QGMDialog::updateDrawLayout();
    if (!m_wgtView)
        return;
    const int W = width(), H = height();
    const QRect p(8, 38, W - 281, H - 96);
    m_btnClose->move(W - m_btnClose->width() - 8, 8);
    // Centres the button row in the 50 px band below p: at a window height of 620 a button 24 px
    // high lands at 562 + 13 = 575.
    const int lineY = p.bottom() + 1 + (50 - m_btnRemove->height()) / 2;
    m_btnRemove->move(28, lineY);
    m_btnCancel->move(W - 28 - m_btnCancel->width(), lineY);
    m_btnOK->move(m_btnCancel->x() - 16 - m_btnOK->width(), lineY);
    m_btnText->move(p.right() + 1 + 21, 58);
    m_btnImage->move(m_btnText->geometry().right() + 1, 58);
    const int tabBottom = m_btnText->geometry().bottom() + 1;
    m_labPreview->move(28, tabBottom + 20);
    m_rbTransparent->move(28, m_labPreview->geometry().bottom() + 1 + 15);
    // One row above the preview, 30 px between the buttons.
    m_rbLight->move(m_rbTransparent->geometry().right() + 1 + 30, m_rbTransparent->y());
    m_rbDark->move(m_rbLight->geometry().right() + 1 + 30, m_rbTransparent->y());
    // Both pages get the same place. At 850 by 620 tabBottom is 80, so a page starts at (577, 100)
    // and is 462 px high; it ends at y 562, where the button band begins.
    for (QWidget *page : {static_cast<QWidget *>(m_wgtTextWMParams), static_cast<QWidget *>(m_wgtImgWMParams)})
        page->setGeometry(p.right() + 1, tabBottom + 20, 265, H - tabBottom - 78);
    if (isFullScreen()) {
        m_wgtView->setGeometry(0, 0, W, H);
    } else {
        m_wgtView->setGeometry(28, 161, 530, 309);
        // Height of the strip between the preview and the bottom 58 px: 620 - 470 - 58 = 92, which
        // puts a button 24 px high at y 504.
        const int below = H - (m_wgtView->geometry().bottom() + 1) - 58;
        m_btnFullScreen->move(m_wgtView->geometry().right() + 1 - m_btnFullScreen->width(),
                              m_wgtView->geometry().bottom() + 1 + (below - m_btnFullScreen->height()) / 2);
    }
    // Comes last because the handles are positioned over the preview, whose geometry has just been
    // set.
    m_wgtView->OnUpdateGestureOperatorPos();
}

} // namespace recorder
