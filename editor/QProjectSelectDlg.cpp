/*
 * Builds the start-up chooser and turns the user's action into a path and a dialog result. Create,
 * Open and a pick from the recent list each set m_selectedPath and then call accept(), so the
 * caller reads selectedPath() once exec() has returned. The search field feeds the recent list
 * directly, without passing through the dialog's own slots. updateDrawLayout() places the
 * controls, and paintEvent() derives its dark panel from the list geometry set there.
 */
#include "editor/QProjectSelectDlg.h"

#include "editor/common/EditorSettings.h"
#include "editor/common/EditorSkins.h"
#include "editor/common/QEditorProduct.h"
#include "editor/QProFileParserWgt.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMLineEdit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

QProjectSelectDlg::QProjectSelectDlg(QWidget *parent) : QGMStandardDialog(parent)
{
    initDialogBg2Style(this);
    setWindowTitle(EditorProduct::title());
    setTitleText(EditorProduct::title());
    setFixedSize(816, 512);
    initCloseButton(appFilePath(QStringLiteral("/image/btn_close.png")), true);
    connect(closeButton(), &QAbstractButton::clicked, this, &QWidget::close);

    QFont bold;
    m_openLabel = new QLabel(tr("Open Project"), this);
    initLabelStyle(m_openLabel, 15);
    // The bold font is copied after initLabelStyle() has run, so it keeps the styled family and
    // size; the second label then reuses the same copy.
    bold = m_openLabel->font();
    bold.setBold(true);
    m_openLabel->setFont(bold);
    m_recentLabel = new QLabel(tr("Recent Project"), this);
    initLabelStyle(m_recentLabel, 15);
    m_recentLabel->setFont(bold);

    m_createButton = new QGMBaseButton(this);
    m_createButton->setObjectName(QStringLiteral("createButton"));
    m_createButton->setText(tr("Create"));
    initActionButton(m_createButton, QStringLiteral("/image/util/icon_create.png"));
    m_openButton = new QGMBaseButton(this);
    m_openButton->setObjectName(QStringLiteral("openButton"));
    m_openButton->setText(tr("Open"));
    initActionButton(m_openButton, QStringLiteral("/image/util/icon_open.png"));

    m_searchEdit = new QGMLineEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    initSearchEditStyle(m_searchEdit);
    setTahomaPixelFont(m_searchEdit, 13);
    m_searchEdit->setPlaceholder(tr("Search"));
    m_searchEdit->setFixedWidth(180);

    m_recentList = new QProFileParserWgt(this);
    m_recentList->setObjectName(QStringLiteral("recentList"));

    m_startupCheck = new QGMCheckBox(this);
    m_startupCheck->setObjectName(QStringLiteral("startupCheck"));
    initCheckBoxStyle(m_startupCheck);
    m_startupCheck->setText(tr("Show this window when %1 launches").arg(EditorProduct::programName()));
    m_startupCheck->setFixedSize(600, 20);
    m_startupCheck->setChecked(true);

    connect(m_createButton, &QAbstractButton::clicked, this, &QProjectSelectDlg::OnCreateProject);
    connect(m_openButton, &QAbstractButton::clicked, this, &QProjectSelectDlg::OnOpenProject);
    connect(m_recentList, &QProFileParserWgt::emitOpenFile, this, &QProjectSelectDlg::OnOpenFilePath);
    connect(m_searchEdit, &QLineEdit::textChanged, m_recentList, &QProFileParserWgt::searchStringChange);
    updateDrawLayout();
}

QProjectSelectDlg::~QProjectSelectDlg() = default;

// Gives Create and Open the same look, so they differ just in icon and caption. The text rectangle
// is computed from the button's size at this moment and does not follow a later resize.
void QProjectSelectDlg::initActionButton(QGMBaseButton *button, const QString &iconPath)
{
    button->setStateImageFile(appFilePath(QStringLiteral("/image/util/btn_open.png")), 0);
    button->setIconImageFile(appFilePath(iconPath));
    button->setIconMultiState(true);
    setTahomaPixelFont(button, 13);
    button->setTextColors(QColor(240, 240, 240), QColor(24, 24, 24), QColor(24, 24, 24), QColor(102, 102, 102));
    // The icon centred 24 px from the top, the text below it from 60 px on.
    button->setIconRect(-1, 24, -2, 23);
    button->setTextFlags(Qt::AlignHCenter | Qt::AlignTop);
    button->setTextRect(0, 60, button->width() - 1, button->height() - 1);
}

bool QProjectSelectDlg::isShowAtLaunch() const { return m_startupCheck->isChecked(); }

bool QProjectSelectDlg::isRecentEmpty() const { return m_recentList->rowCount() == 0; }

void QProjectSelectDlg::updateDrawLayout()
{
    QGMStandardDialog::updateDrawLayout();
    // The check box is the last control the constructor creates. While it is null, a layout call
    // arriving during construction must stop here, because the pointers used below may still be
    // null.
    if (!m_startupCheck)
        return;
    const int w = width(), h = height();
    // Centres the button in a 266 px wide column shifted right by 8: a button 100 px wide would
    // land at x = 91. The Open button and both captions take their positions from this one, so it
    // has to be moved first.
    m_createButton->move((266 - m_createButton->width()) / 2 + 8, 104);
    m_openButton->move(m_createButton->x(), m_createButton->geometry().bottom() + 1 + 20);
    m_openLabel->setGeometry(m_openButton->x(), 61, 256 - m_openButton->x(), 20);
    // At the fixed 816 by 512 size the list spans x 284 to 808 and y 104 to 454, which leaves 8 px
    // on the right and a 58 px strip below.
    m_recentList->setGeometry(284, m_createButton->y(), w - 292, h - m_createButton->y() - 58);
    m_recentLabel->setGeometry(m_recentList->x(), m_openLabel->y(), 200, 20);
    m_searchEdit->move(w - m_searchEdit->width() - 20, (66 - m_searchEdit->height()) / 2 + 38);
    // Centres the box in a 50 px band that starts 58 px above the bottom edge; with its height of
    // 20 that gives y = 469.
    m_startupCheck->move(28, h + (50 - m_startupCheck->height()) / 2 - 58);
}

void QProjectSelectDlg::paintEvent(QPaintEvent *event)
{
    QGMStandardDialog::paintEvent(event);
    QPainter painter(this);
    // Extends 10 px beyond the list on the left and top to form a margin. Child widgets paint
    // after their parent, so the list covers the rest of this fill.
    painter.fillRect(m_recentList->geometry().adjusted(-10, -10, 0, 0), QColor(24, 24, 24));
}

void QProjectSelectDlg::keyPressEvent(QKeyEvent *event)
{
    // Return would otherwise press the default button; only Escape ends the chooser from the keyboard.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QGMStandardDialog::keyPressEvent(event);
}

void QProjectSelectDlg::OnCreateProject()
{
    // An empty path is what tells the caller that Create was chosen, so a path from an earlier
    // choice must not survive.
    m_selectedPath.clear();
    accept();
}

void QProjectSelectDlg::OnOpenProject()
{
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), openPath(), QStringLiteral("%1 (*.%2)").arg(tr("Project Files"), QStringLiteral("qvproj")));
    // Cancelling the file dialog leaves the chooser open, with the remembered folder and the
    // selection unchanged.
    if (file.isEmpty())
        return;
    // Remembers the folder, not the file, because openPath() supplies the starting directory of
    // the next file dialog.
    setOpenPath(QFileInfo(file).absolutePath());
    m_selectedPath = file;
    accept();
}

void QProjectSelectDlg::OnOpenFilePath(const QString &path)
{
    m_selectedPath = path;
    accept();
}
