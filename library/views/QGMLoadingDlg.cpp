/*
 * Shows the progress of adding files: the current path, a count text, a bar and a Cancel button.
 * The caller pushes each of these in through a setter, and the box answers with seedStopAddFile
 * when Close or Cancel is clicked. The constructor has setupUi create the children, styles them,
 * fits the captions to their translated texts and then calls updateDrawLayout, which places
 * everything from the caption sizes and the dialog size.
 */
#include "library/views/QGMLoadingDlg.h"

#include "editor/common/EditorSkins.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMHelpers.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>

namespace {
QFont tahoma8()
{
    QFont font;
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    return font;
}
} // namespace

QGMLoadingDlg::QGMLoadingDlg(QWidget *parent) : QGMDialog(parent)
{
    setupUi();
    initDialogBg2Style(this);

    m_btnClose->setStateImageFile(appFilePath() + QStringLiteral("/image/btn_close.png"), 1);
    m_btnMin->hide();
    m_btnMax->hide();
    m_btnMin->setToolTip(tr("Minimize"));
    m_btnMax->setToolTip(tr("Maximize"));
    m_btnClose->setToolTip(tr("Close"));

    initCommonButtonStyle(m_btnCancel, 60, 20);
    m_btnCancel->setText(tr("Cancel"));
    m_labAddingPath->setText(tr("Adding File(s):"));
    m_labAdded->setText(tr("Added:"));
    for (QLabel *label : {m_labAddingPath, m_labAdded, m_labAddingPath_2, m_labAdded_2})
        initLabelStyle(label, 13);

    // adjustSize fits both width and height to the text, but only the width is wanted, because the
    // values start right of the captions. The height is saved here and put back afterwards.
    const int captionHeight = m_labAddingPath->height();
    m_labAddingPath->adjustSize();
    m_labAdded->adjustSize();
    m_labAddingPath->setFixedHeight(captionHeight);
    m_labAdded->setFixedHeight(captionHeight);

    initProgressBarStyle(m_progressBar);
    m_progressBar->setMargins(1, 1);
    m_progressBar->setFormat(QString());
    m_progressBar->setValue(0.0);

    connect(m_btnClose, &QAbstractButton::clicked, this, &QGMLoadingDlg::OnCloseStop);
    connect(m_btnCancel, &QAbstractButton::clicked, this, &QGMLoadingDlg::OnCloseStop);

    setFixedSize(420, 176);
    // Comes last because it needs the final caption widths and the fixed size.
    updateDrawLayout();
}

QGMLoadingDlg::~QGMLoadingDlg() = default;

void QGMLoadingDlg::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QGMLoadingDlg"));
    resize(520, 300);
    setWindowTitle(tr("Dialog"));
    m_labAdded_2 = new QLabel(this);
    m_labAdded_2->setObjectName(QStringLiteral("m_labAdded_2"));
    m_labAdded_2->setGeometry(140, 120, 81, 20);
    m_labAdded_2->setFont(tahoma8());
    m_btnMax = new QGMBaseButton(this);
    m_btnMax->setObjectName(QStringLiteral("m_btnMax"));
    m_btnMax->setGeometry(386, 90, 31, 31);
    m_btnClose = new QGMBaseButton(this);
    m_btnClose->setObjectName(QStringLiteral("m_btnClose"));
    m_btnClose->setGeometry(410, 60, 41, 21);
    m_labAdded = new QLabel(this);
    m_labAdded->setObjectName(QStringLiteral("m_labAdded"));
    m_labAdded->setGeometry(36, 120, 68, 20);
    m_labAdded->setFont(tahoma8());
    m_labAdded->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_progressBar = new QGMBaseProgress(this);
    m_progressBar->setObjectName(QStringLiteral("m_progressBar"));
    m_progressBar->setGeometry(66, 146, 401, 20);
    m_btnCancel = new QGMBaseButton(this);
    m_btnCancel->setObjectName(QStringLiteral("m_btnCancel"));
    m_btnCancel->setGeometry(326, 210, 75, 23);
    m_labAddingPath_2 = new QLabel(this);
    m_labAddingPath_2->setObjectName(QStringLiteral("m_labAddingPath_2"));
    m_labAddingPath_2->setGeometry(146, 100, 241, 20);
    m_labAddingPath_2->setFont(tahoma8());
    m_labAddingPath = new QLabel(this);
    m_labAddingPath->setObjectName(QStringLiteral("m_labAddingPath"));
    m_labAddingPath->setGeometry(26, 100, 111, 20);
    m_labAddingPath->setFont(tahoma8());
    m_labAddingPath->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_btnMin = new QGMBaseButton(this);
    m_btnMin->setObjectName(QStringLiteral("m_btnMin"));
    m_btnMin->setGeometry(420, 90, 31, 31);

    // This count and the "UnKown" path below stay visible until the setters are called; the
    // constructor sets the other three texts again.
    m_labAdded_2->setText(tr("0/0"));
    m_labAdded->setText(tr("Added:"));
    m_btnCancel->setText(tr("Cancel"));
    m_labAddingPath_2->setText(tr("UnKown"));
    m_labAddingPath->setText(tr("Adding File(s):"));
}

void QGMLoadingDlg::setAddingPath(const QString &path)
{
    const QFontMetrics metrics(m_labAddingPath_2->font());
    const int available = m_labAddingPath_2->width();
    // A path exactly as wide as the label is shown whole, and one pixel more gets it shortened.
    // The cut is made at the end, so the start of the path stays readable. Only the shortened text
    // is kept, so a later change of width does not bring the rest back.
    if (metrics.horizontalAdvance(path) - available >= 1)
        m_labAddingPath_2->setText(metrics.elidedText(path, Qt::ElideRight, available));
    else
        m_labAddingPath_2->setText(path);
}

void QGMLoadingDlg::setAddedText(const QString &text)
{
    m_labAdded_2->setText(text);
}

void QGMLoadingDlg::setProgressValue(float value)
{
    // The value is passed on as given, without scaling or a range check here.
    m_progressBar->setValue(double(value));
}

void QGMLoadingDlg::OnCloseStop()
{
    // The box is closed before the signal goes out, so directly connected slots run when it is
    // already hidden. Closing it by other means does not pass through here and sends no signal.
    close();
    emit seedStopAddFile();
}

void QGMLoadingDlg::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject on Escape and hide the box without seedStopAddFile, leaving whoever
    // adds the files without word of it. Other keys keep their usual handling.
    if (event->key() == Qt::Key_Escape)
        return;
    QGMDialog::keyPressEvent(event);
}

void QGMLoadingDlg::updateDrawLayout()
{
    QGMDialog::updateDrawLayout();
    // The minimize button is the last child that setupUi creates, so a call that comes before it
    // exists has nothing complete to place.
    if (!m_btnMin)
        return;
    const int w = width(), h = height();
    m_btnClose->move(w - m_btnClose->width() - 8, 8);
    m_btnCancel->move(w - m_btnCancel->width() - 28, h - m_btnCancel->height() - 23);
    m_labAddingPath->move(28, 48);
    // QRect::bottom is the last row inside: with labels 20 high the first line ends at 67, so the
    // second starts at 77 and the bar at 106.
    m_labAdded->move(28, m_labAddingPath->geometry().bottom() + 10);
    const int right = m_labAddingPath->geometry().right();
    // The width makes the label end 56 pixels before the right edge whatever the caption's length.
    // In a 420 wide dialog a caption 100 wide has its right at 127, so the path runs from 132 over
    // 232 pixels to 364.
    m_labAddingPath_2->setGeometry(right + 5, 48, w - right - 61, m_labAddingPath_2->height());
    m_labAdded_2->setGeometry(m_labAdded->geometry().right() + 5, m_labAddingPath_2->geometry().bottom() + 10,
                              m_labAddingPath_2->width(), m_labAdded_2->height());
    // The x expression comes to 28, half of the 56 taken off the width, so the bar has equal
    // margins on both sides.
    m_progressBar->setGeometry((w - (w - 56)) / 2, m_labAdded_2->geometry().bottom() + 10, w - 56,
                               m_progressBar->height());
}
