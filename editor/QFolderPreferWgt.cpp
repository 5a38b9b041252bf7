/*
 * Implements two preference pages that load folders and auto-save settings into controls and write
 * back what the user changed. Each constructor groups its child controls into FolderLine rows,
 * skins them, fills them from the settings and lays them out through retranslate(). From then on a
 * row's folder field holds the pending choice, altered by the Change button or resetDefault(), and
 * nothing is stored until apply() runs. The folder rows are compared with the values in force,
 * while the auto-save choice is compared with what the constructor read from the store.
 */
#include "editor/QFolderPreferWgt.h"

#include "editor/common/EditorSettings.h"
#include "editor/common/EditorSkins.h"
#include "editor/common/SettingsStore.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMLineEdit.h"
#include "editor/PageChildren.h"

#include <QLabel>

namespace {

using editorpages::makeChild;

// The label is resized at once because the layout code places the buttons and the combo box from
// its geometry.
void setLabelText(QLabel *label, const QString &text)
{
    label->setText(QStringLiteral("%1:").arg(text));
    label->adjustSize();
}

// A folder shown that differs from the one in force becomes the folder in force and is stored.
void applyFolder(const QString &shown, QString (*inForce)(), void (*setInForce)(const QString &),
                 void (*store)(const QString &))
{
    // Comparing as folders rather than as strings means that a different spelling, such as a
    // trailing separator, does not cause a write.
    if (QBasePreferWgt::sameFolder(shown, inForce()))
        return;
    setInForce(shown);
    store(shown);
}

// Minutes of the interval items; the last item ("Never") has none.
const int intervalMinutes[] = {1, 5, 10, 20, 30};
// Must equal the number of entries in intervalMinutes: it is both the position of the item added
// after them and the limit of the search loop in the constructor. Adding an interval means raising
// it too.
constexpr int neverIndex = 5;
// Has to point at the entry 5 in intervalMinutes, since it serves as the default and as the
// fallback for an unlisted interval.
constexpr int fiveMinutesIndex = 1;

} // namespace

QFolderPreferWgt::QFolderPreferWgt(QWidget *parent)
    : QBasePreferWgt(parent),
      m_labTemp(makeChild<QLabel>(this, "m_labTemp")),
      m_lineEditTemp(makeChild<QGMLineEdit>(this, "m_lineEditTemp")),
      m_btnChange(makeChild<QGMBaseButton>(this, "m_btnChange")),
      m_labRecord(makeChild<QLabel>(this, "m_labRecord")),
      m_lineEditRecord(makeChild<QGMLineEdit>(this, "m_lineEditRecord")),
      m_btnChangeRecord(makeChild<QGMBaseButton>(this, "m_btnChangeRecord")),
      m_labSnapshot(makeChild<QLabel>(this, "m_labSnapshot")),
      m_lineEditSnapshot(makeChild<QGMLineEdit>(this, "m_lineEditSnapshot")),
      m_btnChangeSnapshot(makeChild<QGMBaseButton>(this, "m_btnChangeSnapshot"))
{
    setObjectName(QStringLiteral("QFolderPreferWgt"));
    // The rows only borrow the child widgets, which belong to the page through their Qt parent.
    // They must be filled before lines() is used, as initFolderLine() dereferences their pointers.
    m_temp = {m_labTemp, m_lineEditTemp, m_btnChange, QString()};
    m_record = {m_labRecord, m_lineEditRecord, m_btnChangeRecord, QString()};
    m_snapshot = {m_labSnapshot, m_lineEditSnapshot, m_btnChangeSnapshot, QString()};
    for (FolderLine *line : lines())
        initFolderLine(*line);
    // After the skin, so that the labels are sized in their own font.
    retranslate();
    // The false argument asks for the path in use; resetDefault() passes true to get the default
    // one.
    setFolderLine(m_temp, tempPath(false));
    setFolderLine(m_record, recordPath(false));
    setFolderLine(m_snapshot, snapshotPath(false));
}

QFolderPreferWgt::~QFolderPreferWgt() = default;

QString QFolderPreferWgt::title() const { return tr("Folders"); }

void QFolderPreferWgt::retranslate()
{
    QBasePreferWgt::retranslate();
    for (QGMBaseButton *button : {m_btnChange, m_btnChangeRecord, m_btnChangeSnapshot})
        button->setText(tr("Change"));
    setLabelText(m_labTemp, tr("Temporary Files"));
    setLabelText(m_labRecord, tr("Recorded Files"));
    setLabelText(m_labSnapshot, tr("Snapshot Files"));
    // New texts change the label sizes, so the rows are placed again.
    updateDrawLayout();
}

void QFolderPreferWgt::updateDrawLayout()
{
    QBasePreferWgt::updateDrawLayout();
    // 40 is the height of the heading band, so the first row starts right under it.
    layoutFolderLines(lines(), 40);
}

void QFolderPreferWgt::apply()
{
    // Each row is handled on its own, so changing one folder does not rewrite the other two.
    applyFolder(m_temp.folder, &tempFolder, &setTempFolder, &setTempPath);
    applyFolder(m_record.folder, &recordFolder, &setRecordFolder, &setRecordPath);
    applyFolder(m_snapshot.folder, &snapshotFolder, &setSnapshotFolder, &setSnapshotPath);
}

void QFolderPreferWgt::resetDefault()
{
    setFolderLine(m_temp, tempPath(true));
    setFolderLine(m_record, recordPath(true));
    setFolderLine(m_snapshot, snapshotPath(true));
}

void QFolderPreferWgt::OnChangePath() { changeFolderOfSender(lines()); }

QSavePreferWgt::QSavePreferWgt(QWidget *parent)
    : QBasePreferWgt(parent),
      m_labBackup(makeChild<QLabel>(this, "m_labBackup")),
      m_cmbMin(makeChild<QGMComboBox>(this, "m_cmbMin")),
      m_labAuto(makeChild<QLabel>(this, "m_labAuto")),
      m_lineEditAuto(makeChild<QGMLineEdit>(this, "m_lineEditAuto")),
      m_btnChangeAuto(makeChild<QGMBaseButton>(this, "m_btnChangeAuto")),
      m_labProLocation(makeChild<QLabel>(this, "m_labProLocation")),
      m_lineEditDefault(makeChild<QGMLineEdit>(this, "m_lineEditDefault")),
      m_btnChangeDefault(makeChild<QGMBaseButton>(this, "m_btnChangeDefault")),
      m_labArchiveLocation(makeChild<QLabel>(this, "m_labArchiveLocation")),
      m_lineEditArchive(makeChild<QGMLineEdit>(this, "m_lineEditArchive")),
      m_btnChangeArchive(makeChild<QGMBaseButton>(this, "m_btnChangeArchive"))
{
    setObjectName(QStringLiteral("QSavePreferWgt"));
    m_backup = {m_labAuto, m_lineEditAuto, m_btnChangeAuto, QString()};
    m_project = {m_labProLocation, m_lineEditDefault, m_btnChangeDefault, QString()};
    m_archive = {m_labArchiveLocation, m_lineEditArchive, m_btnChangeArchive, QString()};

    initLabelStyle(m_labBackup, 13);
    initComboBoxScrollStyle(m_cmbMin, 100, 22);
    // The items must exist before an index can be selected below. These texts are provisional:
    // retranslate() at the end of the constructor replaces them and keeps the selection.
    fillIntervals(QStringLiteral("min"), QStringLiteral("Never"));
    for (FolderLine *line : lines())
        initFolderLine(*line);

    // What the file holds, not what is in force: OK compares with these.
    m_autoSaveOn = isSettingOn(
        readSetting(QStringLiteral("AutoSave_Enable_Key"), QStringLiteral("AutoSave_Enable_Value"), "Y"));
    if (m_autoSaveOn) {
        const int stored =
            readSetting(QStringLiteral("AutoSave_Time_Key"), QStringLiteral("AutoSave_Time_Value"), "5").toInt();
        // Stays at the 5-minute item unless a match is found. A stored 20 selects index 3, while a
        // stored 7, or text that toInt() turns into 0, ends at index 1.
        int index = fiveMinutesIndex;
        for (int i = 0; i < neverIndex; ++i)
            if (intervalMinutes[i] == stored)
                index = i;
        // An interval no item offers counts as 5 minutes, so it stays stored unless another item is chosen.
        m_interval = intervalMinutes[index];
        m_cmbMin->setCurrentIndex(index);
    } else {
        m_cmbMin->setCurrentIndex(neverIndex);
    }
    setFolderLine(m_backup, autoSavePath(false));
    setFolderLine(m_project, projectSavePath(false));
    setFolderLine(m_archive, archivePath(false));
    retranslate();
}

QSavePreferWgt::~QSavePreferWgt() = default;

QString QSavePreferWgt::title() const { return tr("Save"); }

void QSavePreferWgt::fillIntervals(const QString &minutes, const QString &never)
{
    // clear() drops the selection, so it is remembered by position. This works because the items
    // are always added in the same order: index 3 is 20 minutes before and after a language
    // change.
    const int selected = m_cmbMin->currentIndex();
    m_cmbMin->clear();
    for (int value : intervalMinutes)
        m_cmbMin->addItem(QStringLiteral("%1 %2").arg(value).arg(minutes));
    m_cmbMin->addItem(never);
    if (selected >= 0)
        m_cmbMin->setCurrentIndex(selected);
}

void QSavePreferWgt::retranslate()
{
    QBasePreferWgt::retranslate();
    setLabelText(m_labBackup, tr("Back up my project every"));
    // Gives the label the height of the combo box beside it, so that both fill the same row.
    m_labBackup->resize(m_labBackup->width(), m_cmbMin->height());
    fillIntervals(tr("min"), tr("Never"));
    setLabelText(m_labAuto, tr("Backup project file to"));
    setLabelText(m_labProLocation, tr("Default project location"));
    setLabelText(m_labArchiveLocation, tr("Default archive project location"));
    for (QGMBaseButton *button : {m_btnChangeAuto, m_btnChangeDefault, m_btnChangeArchive})
        button->setText(tr("Change"));
    // Runs last because the combo box's position depends on the width of the translated label.
    updateDrawLayout();
}

void QSavePreferWgt::updateDrawLayout()
{
    QBasePreferWgt::updateDrawLayout();
    m_labBackup->move(50, 40);
    m_cmbMin->move(m_labBackup->geometry().right() + 1 + 10, 40);
    // The folder rows begin 15 px below the combo box: one 22 px high at y 40 ends at 62, so the
    // first label goes to 77.
    layoutFolderLines(lines(), m_cmbMin->geometry().bottom() + 1 + 15);
}

void QSavePreferWgt::apply()
{
    applyFolder(m_backup.folder, &autoSaveFolder, &setAutoSaveFolder, &setAutoSavePath);
    applyFolder(m_project.folder, &projectSaveFolder, &setProjectSaveFolder, &setProjectSavePath);
    applyFolder(m_archive.folder, &archiveFolder, &setArchiveFolder, &setArchivePath);
    const int index = m_cmbMin->currentIndex();
    // Auto-save has no check box of its own; choosing the last item is what turns it off.
    const bool on = index != neverIndex;
    if (on != m_autoSaveOn)
        setAutoSaveEnabled(on, true);
    // intervalMinutes is read only for a real interval item; with "Never" (5) or no selection (-1)
    // the index would fall outside the array, so 1 is used. Going from a stored 10 to the
    // 20-minute item gives 20, which differs from m_interval and is written, while the on state is
    // unchanged and is not.
    const int minutes = on && index >= 0 ? intervalMinutes[index] : 1;
    if (minutes != m_interval)
        setAutoSaveMinutes(minutes, true);
}

void QSavePreferWgt::resetDefault()
{
    // Selecting an interval also means that auto-save is on again at the next apply() if "Never"
    // had been chosen.
    m_cmbMin->setCurrentIndex(fiveMinutesIndex);
    setFolderLine(m_backup, autoSavePath(true));
    setFolderLine(m_project, projectSavePath(true));
    setFolderLine(m_archive, archivePath(true));
}

void QSavePreferWgt::OnChangePath() { changeFolderOfSender(lines()); }
