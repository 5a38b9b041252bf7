/*
 * Shows a destination path in a read-only text field and lets the user replace it through a
 * save-file dialog. The text field is the only store of the path: setPath writes it in native
 * form, path reads it back, and onChangePath feeds the chosen file through setPath.
 */
#include "workarea/QOutPathSelectDlg.h"

#include "editor/common/EditorSettings.h"
#include "editor/common/EditorSkins.h"
#include "editor/common/QEditorProduct.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMTextEdit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

QOutPathSelectDlg::QOutPathSelectDlg(QWidget *parent) : QGMStandardDlg(parent)
{
    setTitleText(EditorProduct::title());
    addTitleCloseButton();

    m_hintLabel = new QLabel(this);
    initLabelStyle(m_hintLabel, 13);
    m_hintLabel->setText(tr("Parse and save the archived file to:"));
    m_hintLabel->adjustSize();

    m_pathEdit = new QGMTextEdit(this);
    initTextEditStyle(m_pathEdit);
    m_pathEdit->textEdit()->setReadOnly(true);

    m_changeButton = new QGMBaseButton(this);
    initCommonButtonStyle(m_changeButton, 80, 25);
    // Otherwise Enter in the dialog could press this button and open the file dialog.
    m_changeButton->setAutoDefault(false);
    m_changeButton->setText(tr("Change"));
    connect(m_changeButton, &QAbstractButton::clicked, this, &QOutPathSelectDlg::onChangePath);
}

void QOutPathSelectDlg::setPath(const QString &path)
{
    QString shown = path;
    normalizeNativePath(shown);
    m_pathEdit->textEdit()->setPlainText(shown);
}

QString QOutPathSelectDlg::path() const { return m_pathEdit->textEdit()->toPlainText(); }

void QOutPathSelectDlg::onChangePath()
{
    const QString file = QFileDialog::getSaveFileName(this, QString(), path(), m_fileFilter);
    // Cancelling gives an empty name, which leaves both the shown path and the remembered folder
    // as they were.
    if (file.isEmpty())
        return;
    setOpenPath(QFileInfo(file).path());
    setPath(file);
}

void QOutPathSelectDlg::updateDrawLayout()
{
    QGMStandardDlg::updateDrawLayout();
    // Centres the hint in the height left after 151 pixels, then shifts it down 38: height 200 and
    // a 17-pixel label give 16 + 38 = 54.
    m_hintLabel->setGeometry(28, (height() - m_hintLabel->height() - 151) / 2 + 38, width() - 56,
                             m_hintLabel->height());
    m_pathEdit->setGeometry(m_hintLabel->x(), m_hintLabel->geometry().bottom() + 10, width() - 56, 45);
    placeInButtonBand(m_changeButton, 28, height());
}
