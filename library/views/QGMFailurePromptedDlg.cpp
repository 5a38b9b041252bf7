/*
 * Builds a fixed-size message box with an error text and a read-only numbered list, and places its
 * children by arithmetic instead of a Qt layout. The constructor has setupUi create the children,
 * then styles and connects them and lets layoutChildren give them their final places. That layout
 * runs again on a resize and whenever Cancel is shown or hidden. The texts can be set at any time
 * after construction and do not move anything.
 */
#include "library/views/QGMFailurePromptedDlg.h"

#include "editor/common/EditorSkins.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMScrollBar.h"

#include <QGroupBox>
#include <QLabel>
#include <QTextEdit>

namespace {
const QColor kText(240, 240, 240);
const QColor kPanel(24, 24, 24);
} // namespace

QGMFailurePromptedDlg::QGMFailurePromptedDlg(QWidget *parent) : QGMDialog(parent)
{
    // Must come first, since every child pointer used below is null until then.
    setupUi();
    setAttribute(Qt::WA_TranslucentBackground);
    initDialogBg1Style(this);
    setFixedSize(415, 295);

    m_btnClose->setStateImageFile(appFilePath() + QStringLiteral("/image/btn_close.png"), 1);
    m_btnMin->hide();
    m_btnMax->hide();
    m_btnMin->setToolTip(tr("Minimize"));
    m_btnMax->setToolTip(tr("Maximize"));
    m_btnClose->setToolTip(tr("Close"));

    initCommonButtonStyle(m_btnOk, 60, 25);
    m_btnOk->setTextColor(kText);
    m_btnOk->setText(tr("OK"));

    m_btnCancel->setStateImageFile(appFilePath() + QStringLiteral("/image/common/btn_common.png"), 1);
    m_btnCancel->setText(tr("Cancel"));
    m_btnCancel->setFixedSize(60, 22);
    m_btnCancel->setTextColor(kText);
    m_btnCancel->hide();

    m_reminders->setBackgroundImageFile(appFilePath() + QStringLiteral("/pic/warning.png"), false);

    // Closing a visible QDialog rejects it, which gives the result 0, while accept gives 1.
    connect(m_btnClose, &QAbstractButton::clicked, this, &QWidget::close);
    connect(m_btnCancel, &QAbstractButton::clicked, this, &QWidget::close);
    connect(m_btnOk, &QAbstractButton::clicked, this, &QDialog::accept);

    // Made without a parent because setVerticalScrollBar makes the text edit its parent and
    // deletes the bar the edit had before.
    m_scrollBar = new QGMScrollBar(Qt::Vertical, nullptr);
    initScrollBarStyle(m_scrollBar);
    m_teContent->setVerticalScrollBar(m_scrollBar);

    initTahomaFont(m_lblError, 12);
    initTahomaFont(m_teContent, 12);

    // QColor::name gives the "#rrggbb" form: the panel colour becomes "#181818" and the text
    // colour "#f0f0f0".
    m_teContent->setStyleSheet(QStringLiteral("QTextEdit{ background-color: %1; } QTextEdit{border:0px solid #b9babb;} "
                                              "QTextEdit{ color: %2; }")
                                   .arg(kPanel.name(), kText.name()));
    // One arg call is enough, as it replaces both places of %1, so border and background get the
    // same colour.
    m_groupBox->setStyleSheet(
        QStringLiteral("QGroupBox{ border:1px solid %1; border-radius:2px;  }QGroupBox { background-color: %1; } "
                       "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;left:25px;"
                       "padding:0px;}")
            .arg(kPanel.name()));

    initTextColor(m_lblError, QPalette::WindowText, kText);
    initTextColor(m_teContent, QPalette::Text, kText);
    layoutChildren();
}

QGMFailurePromptedDlg::~QGMFailurePromptedDlg()
{
    // The text edit took the bar as a child; deleting it first is safe, the edit drops a destroyed child.
    delete m_scrollBar;
    m_scrollBar = nullptr;
}

void QGMFailurePromptedDlg::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QGMFailurePromptedDlg"));
    resize(568, 462);
    setWindowTitle(tr("Dialog"));
    m_btnOk = new QGMBaseButton(this);
    m_btnOk->setObjectName(QStringLiteral("m_btnOk"));
    m_btnOk->setGeometry(390, 380, 75, 23);
    m_groupBox = new QGroupBox(this);
    m_groupBox->setObjectName(QStringLiteral("m_groupBox"));
    m_groupBox->setGeometry(90, 160, 401, 211);
    // A child of the group box, so its position is relative to the box and not to the dialog.
    m_teContent = new QTextEdit(m_groupBox);
    m_teContent->setObjectName(QStringLiteral("m_teContent"));
    m_teContent->setGeometry(0, 0, 391, 191);
    m_teContent->setReadOnly(true);
    m_btnClose = new QGMBaseButton(this);
    m_btnClose->setObjectName(QStringLiteral("m_btnClose"));
    m_btnClose->setGeometry(480, 60, 31, 31);
    QFont closeFont;
    closeFont.setFamily(QStringLiteral("Tahoma"));
    m_btnClose->setFont(closeFont);
    m_btnMax = new QGMBaseButton(this);
    m_btnMax->setObjectName(QStringLiteral("m_btnMax"));
    m_btnMax->setGeometry(410, 60, 31, 31);
    m_btnMin = new QGMBaseButton(this);
    m_btnMin->setObjectName(QStringLiteral("m_btnMin"));
    m_btnMin->setGeometry(444, 60, 31, 31);
    m_reminders = new QGMWidget(this);
    m_reminders->setObjectName(QStringLiteral("m_reminders"));
    m_reminders->setGeometry(80, 70, 42, 56);
    m_lblError = new QLabel(this);
    m_lblError->setObjectName(QStringLiteral("m_lblError"));
    m_lblError->setGeometry(150, 70, 251, 56);
    m_lblError->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lblError->setWordWrap(true);
    m_btnCancel = new QGMBaseButton(this);
    m_btnCancel->setObjectName(QStringLiteral("m_btnCancel"));
    m_btnCancel->setGeometry(470, 380, 75, 23);

    // Starting texts only: the constructor sets both button texts again, while the error text
    // stays until setErrorText replaces it.
    m_btnOk->setText(tr("Ok"));
    m_lblError->setText(tr("Failed to import files."));
    m_btnCancel->setText(tr("Cancel"));
    m_groupBox->setTitle(QString());
    m_btnClose->setText(QString());
    m_btnMax->setText(QString());
    m_btnMin->setText(QString());
}

void QGMFailurePromptedDlg::setErrorText(const QString &text)
{
    m_lblError->setText(text);
}

void QGMFailurePromptedDlg::setFailedFiles(const QStringList &files)
{
    QString text;
    for (int i = 0; i < files.size(); ++i)
        text += QStringLiteral("%1. ").arg(i + 1) + files.at(i) + QLatin1Char('\n');
    // Plain text keeps characters such as "<" and "&" in a path literal. The former list is
    // replaced, and an empty list clears it.
    m_teContent->setPlainText(text);
}

void QGMFailurePromptedDlg::setCancelHidden(bool hidden)
{
    // Set before layoutChildren, which places OK by this flag.
    m_cancelHidden = hidden;
    m_btnCancel->setHidden(hidden);
    layoutChildren();
}

void QGMFailurePromptedDlg::resizeEvent(QResizeEvent *event)
{
    QGMDialog::resizeEvent(event);
    layoutChildren();
}

void QGMFailurePromptedDlg::layoutChildren()
{
    // Cancel is the last child that setupUi creates, so once it exists the others do too. A resize
    // that arrives earlier is ignored.
    if (!m_btnCancel)
        return;
    const int w = width(), h = height();
    // At 415 x 295 the box is 355 x 125 and the text edit 351 x 121, which leaves a rim of 2
    // pixels on each side.
    m_groupBox->resize(w - 60, h - 170);
    m_groupBox->move(30, 98);
    m_teContent->resize(w - 64, h - 174);
    m_teContent->move((m_groupBox->width() - m_teContent->width()) / 2,
                      (m_groupBox->height() - m_teContent->height()) / 2);
    m_btnClose->move(w - m_btnClose->width() - 8, 8);
    m_reminders->move(35, 48);
    // QRect::right is the last pixel inside the icon: 35 + 42 - 1 = 76 for a 42 pixel wide icon,
    // so the label starts at 86. Its middle lies 6 pixels above the icon's.
    m_lblError->move(m_reminders->geometry().right() + 10,
                     m_reminders->y() + (m_reminders->height() - m_lblError->height()) / 2 - 6);
    // Centres the button in a band 50 pixels high that starts 58 above the bottom edge. For a
    // height of 25 in a 295 high dialog that is 295 + 12 - 58 = 249.
    const int y = h + (50 - m_btnOk->height()) / 2 - 58;
    if (m_cancelHidden) {
        m_btnOk->move(w - m_btnOk->width() - 23, y);
    } else {
        // Cancel takes the right-hand place and OK moves to its left with a gap of 15. With both
        // 60 wide in 415, Cancel is at 332 and OK at 257; with Cancel hidden, OK itself is at 332.
        m_btnCancel->move(w - m_btnCancel->width() - 23, h + (50 - m_btnCancel->height()) / 2 - 58);
        m_btnOk->move(m_btnCancel->x() - m_btnOk->width() - 15, y);
    }
}
