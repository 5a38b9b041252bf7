/*
 * Holds the inputs and the displayed figures of the export panel, using the widgets of a generated
 * form. Name, folder and thread count live in the widgets themselves: the setters write there and
 * the getters read back from there. The translated captions are set by retranslate, which the
 * constructor does not call, so the owner has to. One flag, m_resolutionShown, ties three methods
 * together: setResolutionShown changes it, while retranslate and updateDrawLayout read it to
 * choose the caption and the place of the Settings button.
 */
#include "export/dialogs/QExportSettingWgt.h"

#include "editor/common/EditorSettings.h"
#include "editor/common/EditorSkins.h"
#include "editor/common/LanguageTables.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMMessageBox.h"
#include "widgets/QGMSDComboBox.h"
#include "widgets/QGMTextEdit.h"

#include "ui_QExportSettingWgt.h"

#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>

QExportSettingWgt::QExportSettingWgt(QWidget *parent) : QGMWidget(parent), ui(new Ui::QExportSettingWgt)
{
    ui->setupUi(this);
    setBackgroundColor(QColor(36, 36, 36));

    initLabelStyle(ui->m_labTitle, 15);
    QFont bold = ui->m_labTitle->font();
    bold.setBold(true);
    ui->m_labTitle->setFont(bold);
    for (QLabel *caption : {ui->m_labName, ui->m_labSava, ui->m_labThread, ui->m_labResolution, ui->m_labSize,
                            ui->m_labDuration}) {
        initLabelStyle(caption, 12);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (QLabel *value : {ui->m_labResolutionValue, ui->m_labSizeV, ui->m_labDurationV}) {
        initLabelStyle(value, 12);
        value->clear();
    }
    initLineEditStyle(ui->m_editName, 230, 22);
    ui->m_editName->setFixedSize(230, 22);
    initTextEditStyle(ui->m_editOutput);
    ui->m_editOutput->setFixedSize(230, 76);
    // The folder comes from the chooser or from setOutputFolder. Typing is blocked because a typed
    // path would bypass the write test in OnBtnSelPath.
    ui->m_editOutput->textEdit()->setReadOnly(true);
    initComboBoxStyle(ui->m_cmbThread, 140, 22);
    initTahomaFont(ui->m_cmbThread, 12);
    // "Auto" must stay at index 0, which threadCount reports as 0 and setThreadCount falls back
    // to. The other items must be plain numbers, because threadCount converts their text.
    ui->m_cmbThread->addItems({"Auto", "1", "2", "4", "6", "8", "12", "16", "20"});
    initCommonButtonStyle(ui->m_btnSelFolder, 60, 25);
    initCommonButtonStyle(ui->m_btnSetting, 60, 25);
    connect(ui->m_btnSetting, &QGMBaseButton::clicked, this, &QExportSettingWgt::emitShowSetting);
    connect(ui->m_btnSelFolder, &QGMBaseButton::clicked, this, &QExportSettingWgt::OnBtnSelPath);
    // From here on updateDrawLayout may touch the widgets; layout calls made earlier stop at this
    // flag.
    m_built = true;
}

QExportSettingWgt::~QExportSettingWgt() { delete ui; }

void QExportSettingWgt::retranslate()
{
    ui->m_labTitle->setText(tr("Export and Save"));
    ui->m_labName->setText(tr("Output Name:"));
    ui->m_labSava->setText(tr("Output Path:"));
    ui->m_btnSelFolder->setText(tr("Change"));
    ui->m_labThread->setText(tr("Thread Count:"));
    if (languageType() == 5)
        initTahomaFont(ui->m_labThread, 11);
    ui->m_labResolution->setText(m_resolutionShown ? tr("Resolution:") : tr("Quality:"));
    ui->m_btnSetting->setText(tr("Settings"));
    ui->m_labSize->setText(tr("Size:"));
    ui->m_labDuration->setText(tr("Duration:"));
    // The button grows with its translated text: 70 pixels of text give a width of 90, while 30
    // pixels keep the minimum of 60.
    const int textWidth = QFontMetrics(ui->m_btnSetting->font()).horizontalAdvance(ui->m_btnSetting->text());
    ui->m_btnSetting->setFixedWidth(std::max(60, textWidth + 20));
    updateDrawLayout();
}

void QExportSettingWgt::setOutputName(const QString &name) { ui->m_editName->setText(name); }

QString QExportSettingWgt::outputName() const { return ui->m_editName->text(); }

void QExportSettingWgt::setOutputFolder(const QString &folder) { ui->m_editOutput->textEdit()->setPlainText(folder); }

QString QExportSettingWgt::outputFolder() const { return ui->m_editOutput->textEdit()->toPlainText(); }

void QExportSettingWgt::setThreadCount(int count)
{
    if (count >= 1 && count <= 8) {
        // The match has to be exact: a prefix or substring search for "1" could also hit "12" or
        // "16".
        const int i = ui->m_cmbThread->findText(QString::number(count), Qt::MatchExactly);
        if (i >= 0)
            ui->m_cmbThread->setCurrentIndex(i);
        return;
    }
    ui->m_cmbThread->setCurrentIndex(0);
}

int QExportSettingWgt::threadCount() const
{
    // An index of -1, meaning no selection, counts as automatic too.
    return ui->m_cmbThread->currentIndex() <= 0 ? 0 : ui->m_cmbThread->currentText().toInt();
}

void QExportSettingWgt::setMediaDurtion(QString text) { ui->m_labDurationV->setText(text); }

void QExportSettingWgt::setMediaResolution(QString text) { ui->m_labResolutionValue->setText(text); }

void QExportSettingWgt::setResolutionShown(bool shown)
{
    // Stored before updateDrawLayout runs, which reads it to place the Settings button.
    m_resolutionShown = shown;
    ui->m_labResolution->setText(shown ? tr("Resolution:") : tr("Quality:"));
    ui->m_labResolutionValue->setVisible(shown);
    updateDrawLayout();
}

void QExportSettingWgt::setMediaSize(QString text) { ui->m_labSizeV->setText(text); }

void QExportSettingWgt::OnBtnSelPath()
{
    const QString dir =
        QFileDialog::getExistingDirectory(this, tr("Save to"), outputFolder(), QFileDialog::ShowDirsOnly);
    // An empty result means the user cancelled, and the present folder stays.
    if (dir.isEmpty())
        return;
    // The stored folder ends with a slash: "D:/Video" becomes "D:/Video/", while a root such as
    // "D:/" is left alone.
    const QString folder = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
    // A folder that cannot be written is not taken; the user learns why the choice did not stick.
    if (isFolderWritable(folder)) {
        setOutputFolder(folder);
        return;
    }
    QGMMessageBox::showMessage(this,
                               tr("The folder \"%1\" cannot be written to. Please choose another folder.")
                                   .arg(QDir::toNativeSeparators(dir)),
                               QString(), QGMMessageBox::ErrorIcon, QGMMessageBox::OkSet);
}

void QExportSettingWgt::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    if (!m_built)
        return;
    const int w = width();
    const int h = ui->m_editName->height();
    const int hs = ui->m_btnSetting->height();
    auto right = [](QWidget *widget) { return widget->geometry().right() + 1; };
    auto bottom = [](QWidget *widget) { return widget->geometry().bottom() + 1; };
    // Rows are placed from top to bottom, each from the geometry of the one above, so the order
    // matters. The title ends at 60, the name row starts at 90 and, being 22 high, puts the path
    // row at 132.
    ui->m_labTitle->setGeometry(20, 40, w - 40, 20);
    ui->m_labName->setGeometry(5, bottom(ui->m_labTitle) + 30, 125, h);
    ui->m_editName->move(right(ui->m_labName) + 30, ui->m_labName->y());
    ui->m_labSava->setGeometry(5, bottom(ui->m_labName) + 20, 125, h);
    ui->m_editOutput->move(right(ui->m_labSava) + 30, ui->m_labSava->y());
    ui->m_btnSelFolder->move(right(ui->m_editOutput) + 30, ui->m_labSava->y());
    int y = bottom(ui->m_editOutput) + 20;
    // isHidden is true only after an explicit hide. isVisible would also be false before the panel
    // is first shown, and the row would then lose its place. When it is hidden, the rows below
    // move up.
    if (!ui->m_labThread->isHidden()) {
        ui->m_labThread->setGeometry(5, y, 125, h);
        ui->m_cmbThread->move(right(ui->m_labThread) + 30, y);
        y = bottom(ui->m_labThread) + 20;
    }
    ui->m_labResolution->setGeometry(5, y, 125, hs);
    ui->m_labResolutionValue->setGeometry(right(ui->m_labResolution) + 30, y, 80, hs);
    // Without the value the button stands where the value would, beside its caption.
    ui->m_btnSetting->move(m_resolutionShown ? right(ui->m_labResolutionValue) : ui->m_labResolutionValue->x(), y);
    ui->m_labSize->setGeometry(5, bottom(ui->m_labResolution) + 20, 125, h);
    ui->m_labSizeV->setGeometry(right(ui->m_labSize) + 30, ui->m_labSize->y(), 100, h);
    ui->m_labDuration->setGeometry(5, bottom(ui->m_labSize) + 20, 125, h);
    ui->m_labDurationV->setGeometry(right(ui->m_labDuration) + 30, ui->m_labDuration->y(), 100, h);
}
