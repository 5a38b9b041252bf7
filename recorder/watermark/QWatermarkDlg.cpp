/*
 * Edits a picture watermark's settings on a working copy and passes each change to a preview
 * widget. setWatermarkInfo loads a record into m_working, fills the controls from it and keeps the
 * same state in m_loaded. From then on the sliders, value fields, position buttons and picture
 * commands write to m_working, bring the paired control into line and hand the record to the
 * preview. Closing the dialog only reports accepted or rejected; the caller fetches the result
 * with watermarkInfo. The sliders are set in their own ranges but report a fraction from 0 to 1,
 * so the two directions use different conversions.
 */
#include "recorder/watermark/QWatermarkDlg.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/watermark/QGMLineEditEx.h"
#include "recorder/watermark/QImageViewButton.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMCheckBox.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>

namespace recorder {

namespace {

QLabel *whiteLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    setTextColor(label, QPalette::WindowText, Qt::white);
    setWidgetFont(label, 12);
    // Sized after the font is set, because updateDrawLayout places the labels by their width and
    // height.
    label->adjustSize();
    return label;
}

} // namespace

QWatermarkDlg::QWatermarkDlg(QWidget *parent) : QGMDialogEx(parent)
{
    setObjectName(QStringLiteral("QWatermarkDlg"));
    resize(750, 264);
    m_lblWatermarkImage = whiteLabel(this, "m_lblWatermarkImage", tr("Image:"));
    m_imageView = new QImageViewButton(this);
    m_imageView->setObjectName(QStringLiteral("m_imageView"));
    m_imageView->resize(125, 125);
    m_btnDelete = new QGMBaseButton(this);
    m_btnDelete->setObjectName(QStringLiteral("m_btnDelete"));
    m_lblPosition = whiteLabel(this, "m_lblPosition", tr("Position:"));
    // Row by row from left to right. The index in this order is the stored alignment, 0 for left
    // top and 8 for right bottom, and updateDrawLayout finds a button as row x 3 + column, so
    // reordering the names would change the meaning of saved records.
    static const char *const names[9] = {"m_rbtnLTop",    "m_rbtnTop",    "m_rbtnRTop",
                                         "m_rbtnLMiddle", "m_rbtnMiddle", "m_rbtnRMiddle",
                                         "m_rbtnLBottom", "m_rbtnBottom", "m_rbtnRBottom"};
    const QStringList texts = {tr("Left Top"),    tr("Middle Top"),    tr("Right Top"),
                               tr("Left Middle"), tr("Middle"),        tr("Right Middle"),
                               tr("Left Bottom"), tr("Middle Bottom"), tr("Right Bottom")};
    for (int i = 0; i < 9; ++i) {
        auto *button = new QGMRadioButton(this);
        button->setObjectName(QLatin1String(names[i]));
        button->setText(texts[i]);
        m_positions.append(button);
    }
    m_lblXMargin = whiteLabel(this, "m_lblXMargin", tr("X Margin"));
    m_lblYMargin = whiteLabel(this, "m_lblYMargin", tr("Y Margin"));
    m_lblTransparency = whiteLabel(this, "m_lblTransparency", tr("Transparency"));
    m_lblScale = whiteLabel(this, "m_lblScale", tr("Scale"));
    auto makeSlider = [this](const char *name) {
        auto *slider = new QGMBaseSlider(this);
        slider->setObjectName(QLatin1String(name));
        return slider;
    };
    m_sliderXMargin = makeSlider("m_sliderXMargin");
    m_sliderYMargin = makeSlider("m_sliderYMargin");
    m_sliderAlpha = makeSlider("m_sliderAlpha");
    m_sliderScale = makeSlider("m_sliderScale");
    auto makeEdit = [this](const char *name) {
        auto *edit = new QGMLineEditEx(this);
        edit->setObjectName(QLatin1String(name));
        edit->setText(QStringLiteral("0"));
        return edit;
    };
    m_leXMarginValue = makeEdit("m_leXMarginValue");
    m_leYMarginValue = makeEdit("m_leYMarginValue");
    m_leAlphaValue = makeEdit("m_leAlphaValue");
    m_leScaleValue = makeEdit("m_leScaleValue");
    m_btnOK = new QGMBaseButton(this);
    m_btnOK->setObjectName(QStringLiteral("m_btnOK"));
    m_btnOK->setText(tr("OK"));
    m_btnCancel = new QGMBaseButton(this);
    m_btnCancel->setObjectName(QStringLiteral("m_btnCancel"));
    m_btnCancel->setText(tr("Cancel"));

    QWidget *order[] = {m_btnDelete,      m_positions[0],   m_positions[1], m_positions[2], m_positions[3],
                        m_positions[4],   m_positions[5],   m_positions[6], m_positions[7], m_positions[8],
                        m_leXMarginValue, m_leYMarginValue, m_leAlphaValue, m_leScaleValue, m_btnCancel,
                        m_btnOK};
    // Each call links just one pair, so the chain is built from neighbours; every widget in it
    // must exist by now.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);

    setDialogBackground(this);
    setTitleText(tr("Watermark Setting"));
    // Needs the widgets created above: it styles them, sets their ranges and connects them.
    initControls();
    setFixedSize(796, 300);
    m_loaded = WaterMarkInfo();
    m_working = WaterMarkInfo();
}

void QWatermarkDlg::initControls()
{
    initCloseButton(recorderResDir() + QStringLiteral("/image/btn_close.png"), true);
    connect(closeButton(), &QAbstractButton::clicked, this, &QWatermarkDlg::onClose);

    m_imageView->setStateImageFile(recorderResDir() + QStringLiteral("/image/EditDlg/btn_add_conver.png"), 1);
    m_imageView->setToolTip(tr("Click here to add an image"));
    connect(m_imageView, &QAbstractButton::clicked, this, &QWatermarkDlg::SetTagImage);
    m_btnDelete->setStateImageFile(recorderResDir() + QStringLiteral("/image/EditDlg/btn_delete.png"), 1);
    m_btnDelete->setToolTip(tr("Delete"));
    m_btnDelete->resize(20, 20);
    m_btnDelete->hide();
    connect(m_btnDelete, &QAbstractButton::clicked, this, &QWatermarkDlg::OnDeleteImage);

    for (QGMRadioButton *button : qAsConst(m_positions)) {
        setRadioButtonStyle(button);
        setWidgetFont(button, 12);
        setTextColor(button, QPalette::WindowText, Qt::white);
        button->adjustSize();
        // clicked comes from the user and not from setChecked, so checking a button in code, as
        // below and in checkPosition, does not write an alignment.
        connect(button, &QAbstractButton::clicked, this, &QWatermarkDlg::onRadioButton);
    }
    m_positions[0]->setChecked(true);

    setCommonButtonStyleSized(m_btnOK, 80, 24);
    setCommonButtonStyleSized(m_btnCancel, 80, 24);
    connect(m_btnOK, &QAbstractButton::clicked, this, &QWatermarkDlg::onOk);
    connect(m_btnCancel, &QAbstractButton::clicked, this, &QWatermarkDlg::onClose);

    // Ranges in stored units for margins and alpha; scale uses positions 0 to 200 with 100 % in
    // the middle at 100.
    const struct {
        QGMBaseSlider *slider;
        double max, value;
    } sliders[] = {{m_sliderXMargin, 100, 0}, {m_sliderYMargin, 100, 0}, {m_sliderAlpha, 255, 255},
                   {m_sliderScale, 200, 100}};
    for (const auto &s : sliders) {
        setSliderStyle(s.slider);
        s.slider->setRange(0, s.max);
        // Set before the connection is made, so the starting values cannot reach sliderChange.
        s.slider->setValue(s.value);
        connect(s.slider, &QGMBaseSlider::sendProgressValue, this, &QWatermarkDlg::sliderChange);
    }
    for (QGMLineEditEx *edit : {m_leXMarginValue, m_leYMarginValue, m_leAlphaValue, m_leScaleValue})
        styleValueEdit(edit);
}

void QWatermarkDlg::styleValueEdit(QGMLineEditEx *edit)
{
    setLineEditStyle(edit, 40, 24);
    setWidgetFont(edit, 12);
    edit->setAlignment(Qt::AlignCenter);
    edit->setSuffixText(QStringLiteral("%"));
    edit->setSuffixColor(Qt::white);
    edit->setSuffixFont(edit->font());
    edit->setSuffixMargins(0, 0, 2, 0);
    edit->setTextMargins(0, 0, 9, 0);
    // textEdited is sent for typing but not for setText, so the slots can rewrite a field without
    // calling themselves again.
    connect(edit, &QLineEdit::textEdited, this, &QWatermarkDlg::valueTextEdited);
}

// Two straight lines that meet at 100 %: 10 gives 0, 55 gives 50, 250 gives 150 and 400 gives 200,
// with 0.5 added to round. The input is not clamped here; valueTextEdited bounds it to 10 .. 400
// first.
int QWatermarkDlg::scaleToSlider(double s)
{
    if (s > 100)
        return int((s - 100) * 100 / 300 + 100 + 0.5);
    if (s < 100)
        return int((s - 10) * 100 / 90 + 0.5);
    return 100;
}

// The reverse of scaleToSlider, but from a fraction: 0 gives 10, 0.25 gives 55, 0.75 gives 250 and
// 1 gives 400. Between 0.49 and 0.51 the result is exactly 100, which makes that value easy to
// hit; at the ends of this band it steps to 98.2 and 106.
double QWatermarkDlg::sliderToScale(double v)
{
    if (v <= 0.49)
        return 100 - (0.5 - v) * 180;
    if (v >= 0.51)
        return (v - 0.5) * 600 + 100;
    return 100;
}

void QWatermarkDlg::checkPosition(int align)
{
    if (align >= 0 && align < m_positions.size()) {
        m_positions[align]->setChecked(true);
        return;
    }
    // A stored value with no button: show none checked and keep the value as it is.
    for (QGMRadioButton *button : qAsConst(m_positions)) {
        // An auto-exclusive group does not let its checked button be unchecked, so the rule is
        // lifted for the change and restored at once.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
}

// Fills the controls from a stored record; call it before showing the dialog for a record, since
// it replaces all edits made so far.
void QWatermarkDlg::setWatermarkInfo(const WaterMarkInfo &info)
{
    m_working = info;
    m_sliderAlpha->setValue(m_working.alpha);
    // Whole-number arithmetic: 100 % must give 255, which 100 x 2.55 in floating point does not.
    m_leAlphaValue->setText(QString::number(m_working.alpha * 100 / 255));
    m_sliderYMargin->setValue(m_working.marginV);
    m_leYMarginValue->setText(QString::number(m_working.marginV));
    m_sliderXMargin->setValue(m_working.marginH);
    m_leXMarginValue->setText(QString::number(m_working.marginH));
    m_sliderScale->setValue(scaleToSlider(m_working.scaleX));
    m_leScaleValue->setText(QString::number(m_working.scaleX, 'f', 0));
    checkPosition(int(m_working.alignment));
    m_btnDelete->hide();
    if (!m_working.imagePath.isEmpty()) {
        // The path is held as UTF-8 bytes, the form SetTagImage stores. A picture that is gone
        // from disk is dropped from the working copy, and the dialog then looks as if none had
        // been chosen.
        if (QFileInfo::exists(QString::fromUtf8(m_working.imagePath))) {
            m_imageView->setWatermarkSettingSource(&m_working);
            m_btnDelete->show();
        } else {
            m_working.imagePath.clear();
        }
    }
    // Reached both for a record without a picture and for one whose path was just cleared, so the
    // preview loses the picture of an earlier record.
    if (m_working.imagePath.isEmpty())
        m_imageView->setWatermarkSettingSource(&m_working);
    // Copied last, after the path check, so both records agree until the user edits something and
    // a vanished picture does not count as a change.
    m_loaded = m_working;
}

void QWatermarkDlg::onOk()
{
    accept();
}

void QWatermarkDlg::onClose()
{
    // m_working is not rolled back. After a rejection watermarkInfo still returns the edits, and
    // loadedInfo has the state from before them.
    reject();
}

void QWatermarkDlg::sliderChange(double v)
{
    // One slot serves four sliders, told apart by sender(), which is set only while a signal is
    // being delivered. A direct call matches none of them and merely refreshes the preview.
    QObject *from = sender();
    if (from == m_sliderAlpha) {
        const double a = v * 255;
        if (a != m_working.alpha) {
            // The stored alpha is truncated, while the field shows the percentage from the
            // fraction itself: 0.5 stores 127 and shows 50.
            m_working.alpha = int(a);
            m_leAlphaValue->setText(QString::number(int(v * 100)));
        }
    } else if (from == m_sliderYMargin) {
        m_working.marginV = int(v * 100);
        m_leYMarginValue->setText(QString::number(m_working.marginV));
    } else if (from == m_sliderXMargin) {
        m_working.marginH = int(v * 100);
        m_leXMarginValue->setText(QString::number(m_working.marginH));
    } else if (from == m_sliderScale) {
        const double s = sliderToScale(v);
        if (s != m_working.scaleX) {
            // Both axes take the same scale, so the picture keeps its proportions;
            // setWatermarkInfo reads back scaleX alone.
            m_working.scaleX = m_working.scaleY = s;
            m_leScaleValue->setText(QString::number(s, 'f', 0));
        }
    }
    m_imageView->setWatermarkSetting(&m_working);
}

void QWatermarkDlg::valueTextEdited(const QString &text)
{
    QObject *from = sender();
    // Empty or non-numeric text converts to 0.
    int n = text.toInt();
    if (from == m_leAlphaValue) {
        if (n > 100) {
            n = 100;
            m_leAlphaValue->setText(QString::number(n));
        }
        // Percent to 0 .. 255 in whole numbers: 100 gives 255 and 50 gives 127.
        m_working.alpha = n * 255 / 100;
        m_sliderAlpha->setValue(m_working.alpha);
    } else if (from == m_leXMarginValue || from == m_leYMarginValue) {
        n = qMin(n, 100);
        auto *edit = static_cast<QGMLineEditEx *>(from);
        // Written back on each edit, so the field shows the number in use: 250 turns into 100, 07
        // into 7 and an emptied field into 0.
        edit->setText(QString::number(n));
        if (from == m_leXMarginValue) {
            m_sliderXMargin->setValue(n);
            m_working.marginH = n;
        } else {
            m_sliderYMargin->setValue(n);
            m_working.marginV = n;
        }
    } else if (from == m_leScaleValue) {
        // The limits are the scales at the two ends of the slider, 10 at position 0 and 400 at
        // position 200.
        n = qBound(10, n, 400);
        m_sliderScale->setValue(scaleToSlider(n));
        m_leScaleValue->setText(QString::number(n));
        m_working.scaleX = m_working.scaleY = n;
    }
    m_imageView->setWatermarkSetting(&m_working);
}

void QWatermarkDlg::onRadioButton()
{
    // The button's index becomes the alignment, 4 for the middle one. The sender has to be one of
    // the nine buttons: for anything else indexOf gives -1, which turns into a huge unsigned
    // value.
    m_working.alignment = static_cast<unsigned int>(m_positions.indexOf(qobject_cast<QGMRadioButton *>(sender())));
    m_imageView->setWatermarkSetting(&m_working);
}

void QWatermarkDlg::SetTagImage()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      tr("Image (*.jpg *.png *.gif *.bmp *.tiff)"));
    // A cancelled file dialog returns an empty path; the current picture then stays.
    if (path.isEmpty())
        return;
    m_working.imagePath = path.toUtf8();
    m_btnDelete->show();
    // A changed picture goes through setWatermarkSettingSource; changes to position, margins,
    // alpha or scale use setWatermarkSetting.
    m_imageView->setWatermarkSettingSource(&m_working);
}

void QWatermarkDlg::OnDeleteImage()
{
    // Clears only the path in the working copy; the file on disk and the other settings are kept.
    m_working.imagePath.clear();
    m_btnDelete->hide();
    m_imageView->setWatermarkSettingSource(&m_working);
}

void QWatermarkDlg::updateDrawLayout()
{
    QGMDialogEx::updateDrawLayout();
    const int W = width(), H = height();
    m_lblWatermarkImage->move(28, 58);
    // QRect's bottom() and right() name the last row and column inside the rectangle, so the + 1
    // steps outside it and the second number is the gap.
    m_imageView->move(28, m_lblWatermarkImage->geometry().bottom() + 1 + 10);
    m_btnDelete->move(m_imageView->geometry().right() + 1 - m_btnDelete->width(), m_imageView->y());

    const QList<QGMLineEditEx *> edits = {m_leXMarginValue, m_leYMarginValue, m_leAlphaValue, m_leScaleValue};
    const QList<QGMBaseSlider *> sliders = {m_sliderXMargin, m_sliderYMargin, m_sliderAlpha, m_sliderScale};
    const QList<QLabel *> labels = {m_lblXMargin, m_lblYMargin, m_lblTransparency, m_lblScale};
    int y = m_lblWatermarkImage->geometry().bottom() + 1 + 10;
    for (int i = 0; i < edits.size(); ++i) {
        edits[i]->move(W - edits[i]->width() - 28, y);
        // Sliders line up on the first edit and labels on the first slider, so these have to be
        // placed first, in the opening pass. Labels subtract their own width and so end at a
        // common right side.
        sliders[i]->move(edits[0]->x() - 8 - sliders[i]->width(), y + (edits[i]->height() - sliders[i]->height()) / 2);
        labels[i]->move(sliders[0]->x() - 8 - labels[i]->width(), y + (edits[i]->height() - labels[i]->height()) / 2);
        y = edits[i]->geometry().bottom() + 1 + 12;
    }

    const int left = m_imageView->geometry().right() + 1 + 40;
    m_lblPosition->move(left, 58);
    int rowY = m_lblPosition->geometry().bottom() + 1 + 10;
    for (int row = 0; row < 3; ++row) {
        int x = left;
        int rowBottom = rowY;
        for (int column = 0; column < 3; ++column) {
            QGMRadioButton *button = m_positions[row * 3 + column];
            button->move(x, rowY);
            rowBottom = qMax(rowBottom, button->geometry().bottom() + 1);
            // A column is as wide as its widest button, so the three rows stay aligned whatever
            // length the translated texts have.
            int columnRight = 0;
            for (int r = 0; r < 3; ++r)
                columnRight = qMax(columnRight, m_positions[r * 3 + column]->width());
            x += columnRight + 8;
        }
        rowY = rowBottom + 39;
    }

    // Centres the button in a 50-pixel strip that starts 58 above the bottom: with height 300 and
    // a 24-pixel button, y = 300 + 13 - 58 = 255.
    m_btnCancel->move(W - m_btnCancel->width() - 28, H + (50 - m_btnCancel->height()) / 2 - 58);
    m_btnOK->move(m_btnCancel->x() - 12 - m_btnOK->width(), m_btnCancel->y());
}

void QWatermarkDlg::paintEvent(QPaintEvent *event)
{
    // The base class paints first; in the other order its painting could cover the lines.
    QGMDialogEx::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(49, 49, 49));
    // The dividers are placed from widget geometry, so they follow updateDrawLayout. This one
    // starts 30 above the preview and is 155 long, which takes it down to the lower side of the
    // 125-pixel preview.
    const QPoint a = m_imageView->geometry().topRight() + QPoint(1 + 20, -30);
    painter.drawLine(a, a + QPoint(0, 155));
    const QPoint b = m_positions[2]->geometry().topRight() + QPoint(1 + 14, -30);
    painter.drawLine(b, b + QPoint(0, 155));
}

} // namespace recorder
