/*
 * Shows four preferences as rows of a label and a control, starting from the values in the
 * settings store. The constructor keeps the loaded values as a baseline, and apply() writes only
 * the settings whose controls differ from it. Picking a language emits sendLanguageName at once,
 * before anything is stored. retranslate() renews the texts and then runs updateDrawLayout(),
 * because the position of each control depends on the width of its translated label.
 */
#include "editor/GeneralWidget.h"

#include "editor/common/EditorSettings.h"
#include "editor/common/EditorSkins.h"
#include "editor/common/LanguageTables.h"
#include "editor/common/SettingsStore.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMCheckBox.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMHelpers.h"
#include "editor/PageChildren.h"

#include <QLabel>

namespace {

QString languageListFile() { return appFilePath(QStringLiteral("/Language/Language.xml")); }

using editorpages::makeChild;

// A row's label: its text and width, and the height of the control beside it.
void setRowLabel(QLabel *label, const QString &text, const QWidget *beside)
{
    label->setText(text);
    label->adjustSize();
    // adjustSize() has just set the width from the text; only the height is replaced, so the text
    // lines up with the control beside it.
    label->resize(label->width(), beside->height());
}

} // namespace

GeneralWidget::GeneralWidget(QWidget *parent)
    : QBasePreferWgt(parent),
      m_labLang(makeChild<QLabel>(this, "m_labLang")),
      m_cmbLan(makeChild<QGMComboBox>(this, "m_cmbLan")),
      m_labUpdates(makeChild<QLabel>(this, "m_labUpdates")),
      m_chkUpdates(makeChild<QGMCheckBox>(this, "m_chkUpdates")),
      m_labClose(makeChild<QLabel>(this, "m_labClose")),
      m_cmbClose(makeChild<QGMComboBox>(this, "m_cmbClose")),
      m_labReset(makeChild<QLabel>(this, "m_labReset")),
      m_btnReset(makeChild<QGMBaseButton>(this, "m_btnReset"))
{
    setObjectName(QStringLiteral("GeneralWidget"));

    initComboBoxScrollStyle(m_cmbLan, 130, 22);
    m_cmbLan->clear();
    // activated fires only when the user picks an entry, so the setCurrentIndex calls in this
    // class preview nothing by themselves.
    connect(m_cmbLan, qOverload<int>(&QComboBox::activated), this, &GeneralWidget::languageChange);
    const QString stored =
        readSetting(QStringLiteral("Language_item"), QStringLiteral("Language_Name"), QStringLiteral("English"));
    m_cmbLan->addItems(readLanguageNames(languageListFile()));
    const int match = m_cmbLan->findText(stored, Qt::MatchExactly);
    // A stored name missing from the list leaves the box on its first entry and m_languageIndex at
    // 0, so languageChanged() reports no change and apply() keeps the stored name.
    if (match >= 0) {
        m_cmbLan->setCurrentIndex(match);
        m_languageIndex = match;
    }

    setMinimumHeight(220);
    for (QLabel *label : {m_labLang, m_labUpdates, m_labClose})
        initLabelStyle(label, 13);
    initSwitchButtonStyle(m_chkUpdates);
    initComboBoxScrollStyle(m_cmbClose, 120, 22);
    // The order of these entries carries meaning: index 0 minimizes, index 1 exits. apply(),
    // resetDefault() and retranslate() all rely on it.
    m_cmbClose->addItem(QStringLiteral("Minimize to Tray"));
    m_cmbClose->addItem(QStringLiteral("Exit"));

    m_btnReset->setText(QStringLiteral("Reset"));
    initCommonButton3Style(m_btnReset, 80, 24);
    connect(m_btnReset, &QAbstractButton::clicked, this, &GeneralWidget::OnBtnReset);
    m_labReset->setText(QStringLiteral("Reset all program warnings:"));
    initLabelStyle(m_labReset, 13);
    m_labReset->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_autoUpdate = isSettingOn(readSetting(QStringLiteral("UPDATES_ITEM"), QStringLiteral("bIsAutoUpdate"), "N"));
    m_chkUpdates->setChecked(m_autoUpdate);
    m_exitOnClose = isSettingOn(readSetting(QStringLiteral("CLOSE_ITEM"), QStringLiteral("bIsCloseDlg"), "Y"));
    m_cmbClose->setCurrentIndex(m_exitOnClose ? 1 : 0);

    // Has to come last: the row labels copy the heights of the controls styled above, and the
    // close box must already hold its choice for retranslate() to carry over.
    retranslate();
}

GeneralWidget::~GeneralWidget() = default;

QString GeneralWidget::title() const { return tr("General"); }

void GeneralWidget::retranslate()
{
    QBasePreferWgt::retranslate();
    setRowLabel(m_labLang, QStringLiteral("%1:").arg(tr("Language")), m_cmbLan);
    setRowLabel(m_labUpdates, QStringLiteral("%1:").arg(tr("Automatically update to the newest version")),
                m_chkUpdates);
    setRowLabel(m_labClose, QStringLiteral("%1:").arg(tr("When close the main interface")), m_cmbClose);

    // clear() loses the selection, so the index is saved first and set again on the translated
    // entries.
    const int closeIndex = m_cmbClose->currentIndex();
    m_cmbClose->clear();
    m_cmbClose->addItem(tr("Minimize to Tray"));
    m_cmbClose->addItem(tr("Exit"));
    m_cmbClose->setCurrentIndex(closeIndex);

    m_btnReset->setText(tr("Reset"));
    // The width follows the text but never drops below 80: a text 50 wide gives 80, one 75 wide
    // gives 95.
    m_btnReset->setFixedWidth(qMax(80, m_btnReset->fontMetrics().horizontalAdvance(m_btnReset->text()) + 20));
    setRowLabel(m_labReset, tr("Reset all program warnings:"), m_btnReset);
    updateDrawLayout();
}

void GeneralWidget::updateDrawLayout()
{
    QBasePreferWgt::updateDrawLayout();
    int top = 40;
    const QList<QPair<QLabel *, QWidget *>> rows{
        {m_labLang, m_cmbLan}, {m_labUpdates, m_chkUpdates}, {m_labClose, m_cmbClose}, {m_labReset, m_btnReset}};
    for (const auto &row : rows) {
        row.first->move(50, top);
        // QRect::right() and bottom() lie one pixel inside the edge, hence the + 1. A label 100
        // wide at x 50 puts its control at 160; one 22 high at y 40 starts the next row at 77.
        row.second->move(row.first->geometry().right() + 1 + 10, top);
        top = row.first->geometry().bottom() + 1 + 15;
    }
}

// An empty list (no language file) has nothing to change.
bool GeneralWidget::languageChanged() const
{
    return m_cmbLan->count() > 0 && m_cmbLan->currentIndex() != m_languageIndex;
}

void GeneralWidget::languageChange(int)
{
    // The entry is looked up by the name shown, not by the index passed in, so resetDefault() can
    // call this right after changing the selection.
    const LanguageEntry entry = readLanguageEntry(languageListFile(), m_cmbLan->currentText());
    emit sendLanguageName(appFilePath(QStringLiteral("/Language/")) + entry.file);
}

void GeneralWidget::apply()
{
    const bool update = m_chkUpdates->isChecked();
    if (update != m_autoUpdate) {
        // Stored before the signal goes out, so a receiver that reads the setting back finds the
        // new value.
        writeSetting(QStringLiteral("UPDATES_ITEM"), QStringLiteral("bIsAutoUpdate"), settingFlag(update));
        emit sendUpdate(update);
    }
    const bool exitOnClose = m_cmbClose->currentIndex() == 1;
    if (exitOnClose != m_exitOnClose)
        writeSetting(QStringLiteral("CLOSE_ITEM"), QStringLiteral("bIsCloseDlg"), settingFlag(exitOnClose));
    if (languageChanged())
        writeSetting(QStringLiteral("Language_item"), QStringLiteral("Language_Name"), m_cmbLan->currentText());
}

void GeneralWidget::resetDefault()
{
    if (m_cmbLan->count() > 0) {
        m_cmbLan->setCurrentIndex(0);
        // Setting the index in code does not fire activated, so the preview is requested by hand.
        // The other controls are only changed on screen; storing any of this is left to apply().
        languageChange(0);
    }
    m_chkUpdates->setChecked(false);
    m_cmbClose->setCurrentIndex(1);
}

void GeneralWidget::OnBtnReset()
{
    // The request goes out at most once in the life of the page; later clicks do nothing.
    if (m_warningsReset)
        return;
    m_warningsReset = true;
    emit emitResetAllWarning();
}
