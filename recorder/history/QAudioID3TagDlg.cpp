/*
 * Shows a fixed-size dialog around a tag form that is laid out by hand. setSettings hands the
 * settings to the form and loads the tags; OK closes with result 1, while the cancelling paths
 * meet in reject(), which reverts the form first. The form places its inherited fields in
 * resizeEvent at fixed pixel columns, and updateDrawLayout gives the form its size and places the
 * buttons around it, so the two sets of numbers have to fit each other.
 */
#include "recorder/history/QAudioID3TagDlg.h"

#include "recorder/app/common/RecorderHelpers.h"
#include "recorder/app/common/RecorderStyle.h"
#include "recorder/playback/QGMButtonExtend.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseRectImageDraw.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMTextEdit.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>

// ---- QID3InfoWidget

QID3InfoWidget::QID3InfoWidget(QWidget *parent) : QAudioTagForm(parent)
{
    setComboBoxStyle(m_editGenre, 110, 21);
    // A combo box has a line edit only while it is editable, hence the null test.
    if (QLineEdit *line = m_editGenre->lineEdit()) {
        QFont font = line->font();
        font.setPixelSize(12);
        line->setFont(font);
        QPalette p = line->palette();
        p.setColor(QPalette::Text, Qt::white);
        line->setPalette(p);
    }
    m_editGenre->setDrawTextMargins(3, 0, 4, 1);
}

void QID3InfoWidget::resizeEvent(QResizeEvent *event)
{
    QAudioTagForm::resizeEvent(event);
    // Puts a field and its label in one row: the label ends at labelRight and is centred on a 21
    // pixel row. adjustSize comes first because the label's width and height are used next; a
    // label 15 high in the row at 30 lands at 33.
    const auto place = [](QWidget *field, QLabel *label, int fieldX, int labelRight, int y, int w, int h) {
        field->setGeometry(fieldX, y, w, h);
        label->adjustSize();
        label->move(labelRight - label->width(), y + (21 - label->height()) / 2);
    };
    int y = 30;
    const std::pair<QWidget *, QLabel *> left[] = {{m_editTitle, m_labTitle},       {m_editAlbum, m_labAlbum},
                                                   {m_editArtist, m_labArtist},     {m_editComposer, m_labComposer},
                                                   {m_editGrouping, m_labGrouping}, {m_editCopyright, m_labCopyright}};
    for (const auto &row : left) {
        place(row.first, row.second, 94, 86, y, 110, 21);
        // QRect::bottom() is the last row inside the field, so + 1 steps past it and 12 is the
        // gap: a field at 30 with height 21 has its bottom at 50, and the next starts at 63.
        y = row.first->geometry().bottom() + 1 + 12;
    }
    // With six rows of 33 pixels above, the comments start at 228. Their label is aligned to the
    // top, as the field is taller than one row.
    m_editComments->setGeometry(94, y, 155, 48);
    m_labComments->adjustSize();
    m_labComments->move(86 - m_labComments->width(), y);

    y = 30;
    place(m_editDisc1, m_labDisc, 306, 298, y, 42, 21);
    m_labDiscOf->adjustSize();
    // Placed from the field before it: 306 + 42 + 8 puts the label at 356, and the second field
    // follows the label's width plus 8, so a longer translation pushes it right.
    m_labDiscOf->move(m_editDisc1->geometry().right() + 1 + 8, y + (21 - m_labDiscOf->height()) / 2);
    m_editDisc2->setGeometry(m_labDiscOf->geometry().right() + 1 + 8, y, 42, 21);
    y = m_editDisc1->geometry().bottom() + 1 + 12;
    place(m_editTrack1, m_labTrack, 306, 298, y, 42, 21);
    m_labTrackOf->adjustSize();
    m_labTrackOf->move(m_editTrack1->geometry().right() + 1 + 8, y + (21 - m_labTrackOf->height()) / 2);
    m_editTrack2->setGeometry(m_labTrackOf->geometry().right() + 1 + 8, m_editTrack1->y(), 42, 21);
    y = m_editTrack1->geometry().bottom() + 1 + 12;
    place(m_editYear, m_labYear, 306, 298, y, 110, 21);
    y = m_editYear->geometry().bottom() + 1 + 12;
    place(m_editGenre, m_labGenre, 306, 298, y, 110, 21);
    y = m_editGenre->geometry().bottom() + 1 + 12;
    m_btnTagImg->move(306, y);
    m_labCover->adjustSize();
    m_labCover->move(298 - m_labCover->width(), y);
    // right() is the last column inside the picture button, so + 1 makes both right edges
    // coincide; raise() then keeps the overlapping delete button on top.
    m_btnDelete->move(m_btnTagImg->geometry().right() - m_btnDelete->width() + 1, y);
    m_btnDelete->raise();
}

// ---- QAudioID3TagDlg

QAudioID3TagDlg::QAudioID3TagDlg(QWidget *parent)
    : QGMDialog(parent)
    , m_btnMin(new QGMBaseButton(this))
    , m_btnCancel(new QGMBaseButton(this))
    , m_btnRestore(new QGMBaseButton(this))
    , m_btnClose(new QGMBaseButton(this))
    , m_btnMax(new QGMBaseButton(this))
    , m_btnOK(new QGMBaseButton(this))
    , m_wgtTag(new QID3InfoWidget(this))
{
    setObjectName(QStringLiteral("QAudioID3TagDlg"));
    m_btnOK->setObjectName(QStringLiteral("m_btnOK"));
    m_btnCancel->setObjectName(QStringLiteral("m_btnCancel"));
    m_btnClose->setObjectName(QStringLiteral("m_btnClose"));
    m_wgtTag->setObjectName(QStringLiteral("m_wgtTag"));
    setDialogBackground4(this);
    setFixedSize(474, 383);
    setTitleText(tr("Tags"));
    setWindowTitle(tr("Tags"));

    setColorButtonStyle(m_btnOK);
    m_btnOK->setText(tr("OK"));
    connect(m_btnOK, &QAbstractButton::clicked, this, &QAudioID3TagDlg::OnBtnOK);
    setCommonButtonStyleSized(m_btnCancel, 0, 24);
    m_btnCancel->setText(tr("Cancel"));
    connect(m_btnCancel, &QAbstractButton::clicked, this, &QAudioID3TagDlg::OnCancel);
    const QString closeImage = recorderResDir() + QStringLiteral("/image/btn_Close.png");
    m_btnClose->setStateImageFile(closeImage, 0);
    const QImage strip(closeImage);
    // The button takes a quarter of the strip's width; an image that does not load leaves its size
    // as it was.
    if (!strip.isNull())
        m_btnClose->resize(strip.width() / 4, strip.height());
    m_btnClose->setText(QString());
    m_btnClose->setToolTip(tr("Close"));
    connect(m_btnClose, &QAbstractButton::clicked, this, &QAudioID3TagDlg::OnCancel);
    m_btnMax->hide();
    m_btnRestore->hide();
    m_btnMin->hide();
    // Repeated here because the positions depend on the button sizes set above.
    updateDrawLayout();
}

void QAudioID3TagDlg::setSettings(QVideoEditingSettings *settings)
{
    m_wgtTag->setSettings(settings);
    m_wgtTag->loadTags();
}

void QAudioID3TagDlg::updateDrawLayout()
{
    QGMDialog::updateDrawLayout();
    const int w = width();
    const int h = height();
    m_btnClose->move(w - m_btnClose->width() - 8, 8);
    // Centres the button in 50 pixels starting 58 above the bottom: at height 383 a button 24 high
    // lands at 13 + 325 = 338.
    m_btnCancel->move(w - m_btnCancel->width() - 28, (50 - m_btnCancel->height()) / 2 + h - 58);
    m_btnOK->move(m_btnCancel->x() - 16 - m_btnOK->width(), m_btnCancel->y());
    // At 474 x 383 the form gets 458 x 287 and ends at 38 + 287 = 325, where the button area
    // starts.
    m_wgtTag->setGeometry(8, 38, w - 16, h - 96);
}

void QAudioID3TagDlg::OnBtnOK()
{
    // Does not pass through reject(), so the form's edits are not reverted.
    done(1);
}

void QAudioID3TagDlg::OnCancel()
{
    reject();
}

void QAudioID3TagDlg::reject()
{
    // Escape and closing the window are a Cancel too.
    m_wgtTag->revert();
    QGMDialog::reject();
}
