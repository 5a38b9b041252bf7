// The editor's single undo stack and the title's changed mark, the cut button's shortcut text, manager mode, the
// reset of the two reminder questions and the feedback form.

#include "attributes/QAttributeEditor.h"
#include "attributes/QUndoManager.h"
#include "editor/EditorOnline.h"
#include "editor/common/QEditorProduct.h"
#include "editor/QUIStTextObj.h"
#include "editor/common/SettingsStore.h"
#include "editor/QMenuController.h"
#include "engine/QTLPlayManager.h"
#include "online/DeviceIdentity.h"
#include "online/feedback/QGMFeedbackDialog.h"
#include "project/QAutoSaveFileMgr.h"
#include "project/QProjectFileManager.h"
#include "timeline/edit/QTLCutEventFilter.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMMessageBox.h"
#include "workarea/QMainWorkWgt.h"
#include "workarea/common/QManagerMode.h"
#include "workarea/QTLOperateToolWgt.h"
#include "workarea/QTimelineMenuMgr.h"

#include <QDebug>
#include <QFontMetrics>
#include <QUndoStack>
#include <QUrl>
#include <QUrlQuery>

namespace {
// Command id under which refreshTLBtnShortcutText looks up the shortcut shown on the cut button.
constexpr int kSplitCommand = 14;

// The form's issue types; the id is the place in the list plus one.
const char *const kIssueTypes[] = {
    QT_TRANSLATE_NOOP("QMainWorkWgt", "Crash"),
    QT_TRANSLATE_NOOP("QMainWorkWgt", "Interface/Playback lagging"),
    QT_TRANSLATE_NOOP("QMainWorkWgt", "Fail to download/load resource"),
    QT_TRANSLATE_NOOP("QMainWorkWgt", "Draft disappears"),
    QT_TRANSLATE_NOOP("QMainWorkWgt", "Imported file gets black/blurry/flickering screen"),
    QT_TRANSLATE_NOOP("QMainWorkWgt", "File format not supported"),
    QT_TRANSLATE_NOOP("QMainWorkWgt", "Sound effects/Text templates/Transitions/Filters/Effects fail to show"),
    QT_TRANSLATE_NOOP("QMainWorkWgt", "Fail to export files"),
    QT_TRANSLATE_NOOP("QMainWorkWgt",
                      "Exported file gets black/blurry/flickering screen/blurs/chromatic aberration"),
    QT_TRANSLATE_NOOP("QMainWorkWgt", "Software launches slowly"),
    QT_TRANSLATE_NOOP("QMainWorkWgt", "Other issues"),
    QT_TRANSLATE_NOOP("QMainWorkWgt", "Other suggestions"),
};
// From here on the user must describe the issue.
constexpr int kFirstDescribedType = 10;
} // namespace

// ---- undo ---------------------------------------------------------------------------------------------------

void QMainWorkWgt::buildUndo()
{
    // The stack is created and connected once, so a repeated call cannot double the signals. The
    // lines after this block run every time and hand the same stack to the current timeline and
    // the managers.
    if (!m_undoStack) {
        m_undoStack = new QUndoStack(this);
        connect(m_undoStack, &QUndoStack::canUndoChanged, this, &QMainWorkWgt::canUndoOperate);
        connect(m_undoStack, &QUndoStack::canRedoChanged, this, &QMainWorkWgt::canRedoOperate);
        // Both signals end in the same recalculation of the changed mark; operateChanged drops the
        // second one when the result is the same.
        connect(m_undoStack, &QUndoStack::indexChanged, this, &QMainWorkWgt::updateUndoActions);
        connect(m_undoStack, &QUndoStack::cleanChanged, this, &QMainWorkWgt::updateUndoActions);
    }
    if (m_timeline && m_timeline->undoManager())
        m_timeline->undoManager()->setUndoStack(m_undoStack);
    undoManager()->setUndoStack(m_undoStack);
    UndoContext *context = undoContext();
    context->undoManager = m_undoManager;
    context->timeline = m_timeline;
}

void QMainWorkWgt::OnUndo()
{
    if (m_undoStack && m_undoStack->canUndo())
        m_undoStack->undo();
}

void QMainWorkWgt::OnRedo()
{
    if (m_undoStack && m_undoStack->canRedo())
        m_undoStack->redo();
}

// Driven by the stack's canUndoChanged signal, so menu and button follow the stack rather than the
// click. Without a menu controller neither of them is touched.
void QMainWorkWgt::canUndoOperate(bool can)
{
    if (!m_menuController)
        return;
    setMenuEditFlags({{QMenuController::EditUndo, can}});
    if (m_operateToolBar && m_operateToolBar->undoButton())
        m_operateToolBar->undoButton()->setEnabled(can);
}

void QMainWorkWgt::canRedoOperate(bool can)
{
    if (!m_menuController)
        return;
    setMenuEditFlags({{QMenuController::EditRedo, can}});
    if (m_operateToolBar && m_operateToolBar->redoButton())
        m_operateToolBar->redoButton()->setEnabled(can);
}

void QMainWorkWgt::updateUndoActions()
{
    // A clean stack is not enough to drop the mark: after noteChangeWithoutUndo, undoing every
    // command back to the clean state still reports a change.
    if (m_undoStack)
        operateChanged(!m_undoStack->isClean() || m_changedOutsideUndo);
}

void QMainWorkWgt::noteChangeWithoutUndo()
{
    // Remembered apart from the stack because no undo can take such a change back. Set it before
    // the call below, so that a later updateUndoActions agrees with it.
    m_changedOutsideUndo = true;
    operateChanged(true);
}

void QMainWorkWgt::binChanged()
{
    // Restoring a project changes the bin too, and that must not mark the project as changed.
    if (!m_restoring)
        noteChangeWithoutUndo();
}

void QMainWorkWgt::operateChanged(bool changed)
{
    // The title is sent out only when the mark flips, so repeated edits on a changed project emit
    // nothing from here. A new duration alone does not pass this check either.
    if (changed == m_modified)
        return;
    m_modified = changed;
    emit emitProjectName(projectTitle());
}

// ---- title --------------------------------------------------------------------------------------------------

bool QMainWorkWgt::isFormatChanged() const
{
    // Compares the live format with the saved one, so setting the old format again clears this
    // reason for the mark. Without a play manager there is no change.
    return m_playManager && m_playManager->mediaFormatInfo() != m_savedFormat;
}

QString QMainWorkWgt::projectDurationText() const
{
    // The end time is in microseconds and is cut to whole milliseconds. For example 3723456789
    // gives 3723456 ms, shown as 01:02:03.456. Hours are not wrapped, and the width is a minimum,
    // so 100 hours takes three digits.
    const qint64 duration = m_playManager ? m_playManager->endTime() : 0;
    const qint64 ms = qint64(duration / 1000.0);
    const auto field = [](qint64 value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); };
    return QStringLiteral("%1:%2:%3.%4")
        .arg(field(ms / 3600000, 2), field(ms / 60000 % 60, 2), field(ms / 1000 % 60, 2), field(ms % 1000, 3));
}

QString QMainWorkWgt::projectTitle() const
{
    QString name = m_fileManager ? m_fileManager->projectName() : QString();
    // Only the name is shortened, to 400 pixels in the parent's font where there is a parent. The
    // star and the duration are added afterwards, so a long name cannot push them out of the text.
    const QFont font = parentWidget() ? parentWidget()->font() : this->font();
    name = QFontMetrics(font).elidedText(name, Qt::ElideMiddle, 400);
    // While a project loads its format arrives before the saved state is taken: no mark until it is whole.
    if (!m_restoring && (m_modified || isFormatChanged() || (m_autoSaveMgr && m_autoSaveMgr->isRecoveredUnsaved())))
        name += QLatin1Char('*');
    return QStringLiteral("%1 - %2").arg(name, projectDurationText());
}

// ---- shortcut texts -----------------------------------------------------------------------------------------

void QMainWorkWgt::refreshTLBtnShortcutText()
{
    // The filter hangs off the timeline's track view, and with any link missing there is no tool
    // tip to update.
    QTLCutEventFilter *cut = m_timeline && m_timeline->trackView() ? m_timeline->trackView()->cutEventFilter() : nullptr;
    if (!cut)
        return;
    // The brackets are added only around a real shortcut; without one the tool tip goes straight
    // from the first sentence to the second line.
    QString text = QUIStTextObj::instance()->shortcutText(kSplitCommand);
    if (!text.isEmpty())
        text = QStringLiteral("(%1)").arg(text);
    cut->setCutButtonToolTip(tr("Click to split") + text + tr("\nDrag to move playhead"));
}

void QMainWorkWgt::setKeybordShortcut(int id, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The timeline menu takes the new key first; the tool tip and the tool bar texts are rebuilt
    // only after that.
    if (m_timelineMenu)
        m_timelineMenu->setKeybordShortcut(id, key, modifiers);
    refreshTLBtnShortcutText();
    if (m_operateToolBar)
        m_operateToolBar->retranslate();
}

// ---- manager mode and warnings ------------------------------------------------------------------------------

void QMainWorkWgt::showMangerMode(bool on)
{
    // The shared flag and the library are switched before the attribute editor, so code run by the
    // editor already reads the new mode from workAreaManagerMode.
    setWorkAreaManagerMode(on);
    if (m_attributeEditor)
        m_attributeEditor->runManagerMode(on);
    QGMMessageBox::showMessage(nullptr, QStringLiteral("Manarger Mode: %1").arg(on ? "open" : "close"), QString(),
                               QGMMessageBox::NoIcon, QGMMessageBox::OkSet);
}

void QMainWorkWgt::resetWarnings()
{
    // Both answers are overwritten whatever they held, so calling this again changes nothing more.
    writeSetting(QStringLiteral("REMIND_ITEM"), QStringLiteral("isAskResolution"), QStringLiteral("Y"));
    writeSetting(QStringLiteral("REMIND_ITEM"), QStringLiteral("isRecordReset"), QStringLiteral("Y"));
}

// ---- feedback -----------------------------------------------------------------------------------------------

void QMainWorkWgt::OnFeedback()
{
    QGMFeedbackDialog dialog(this);
    // Asked once per run: deriving it reads the network adapters.
    static const QString device = QString::fromLatin1(deviceIdString());
    // Paths are appended to the base without a separator, so a configured base has to end with a
    // slash.
    const QString base = editorWebApiBase();
    const QString pid = editorProductId();
    dialog.setSignFunction([](const QByteArray &parameters) {
        const QByteArray signature = signTextUtf8(parameters);
        qDebug() << "-------ParameSign--------" << parameters << "signature" << signature;
        return signature;
    });
    // Without a configured web API there is no address, and the form reports its send as failed.
    dialog.setRequestParams(base.isEmpty() ? QString() : base + QStringLiteral("feedback/store"), pid, device,
                            EditorProduct::fullVersion());
    // Each type is passed both translated and in its English source text, so the second stays the
    // same in every interface language. The limit is compared with the index, not the id: index
    // 10, "Other issues", has id 11 and is the first that needs a description. Inserting a type
    // earlier in the list shifts the later ids and calls for a new kFirstDescribedType.
    for (int i = 0; i < int(sizeof(kIssueTypes) / sizeof(kIssueTypes[0])); ++i)
        dialog.addIssueType(tr(kIssueTypes[i]), QString::fromLatin1(kIssueTypes[i]), i + 1, i >= kFirstDescribedType);
    dialog.resetIssueCombo();
    // The support link needs the web API as well; without it the dialog gets no link at all.
    if (!base.isEmpty()) {
        QUrl support(base + QStringLiteral("product/redirect"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("pid"), pid);
        query.addQueryItem(QStringLiteral("page_type"), QStringLiteral("support"));
        support.setQuery(query);
        dialog.setSupportUrl(support.toString());
    }
    // Blocks until the form is closed; the dialog lives on the stack and is gone when this method
    // returns.
    dialog.exec();
}
