/*
 * Lets the user edit the words of one text clip and writes them to that clip's settings as they
 * are typed. Typing runs from textEditChange to the controller's setText, which stores the text,
 * emits emitText and asks the data changer for a refresh; the signal comes back to the editor,
 * where an equality test ends the loop. Undo works on whole edits: textEditStarted keeps the old
 * text and textEditFinished pushes one command if the text differs. setCombinedTextData is the way
 * to change a given clip from outside the editor, whether or not it is the one shown.
 */
#include "attributes/QAttributeCombinedText.h"

#include "attributes/QBaseMediaControl.h"
#include "attributes/QMediaDataChanger.h"
#include "attributes/QTextUndoCommans.h"
#include "attributes/QUndoManager.h"
#include "engine/QBaseMediaSettings.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "widgets/QGMTextEdit.h"

#include <QUndoStack>

// Handing over the clip already held does nothing, not even a reload. Null is accepted, since the
// code that uses m_clip tests it first.
void QCombinedTextController::setTextClip(QMediaBlockChunk *clip)
{
    if (clip == m_clip)
        return;
    m_clip = clip;
    mediaDataChanged();
}

// Reads the clip's text and its default text; the flag passed to textSetting selects the default.
// A read that fails leaves the text held so far in place.
void QCombinedTextController::mediaDataSettingChanged()
{
    QBaseMediaSettings *settings = m_clip ? m_clip->mediaSettings() : nullptr;
    if (!settings)
        return;
    QTextSettingData record;
    if (settings->textSetting(record, false))
        m_text = QString::fromUtf8(record.text);
    if (settings->textSetting(record, true))
        m_defaultText = QString::fromUtf8(record.text);
}

// The equality test comes first so that a text already held causes no write, signal or refresh.
void QCombinedTextController::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    QBaseMediaSettings *settings = m_clip ? m_clip->mediaSettings() : nullptr;
    QTextSettingData record;
    if (!settings || !settings->textSetting(record, false))
        return;
    // The record was filled from the clip just above, so its other fields go back unchanged; only
    // the words and the relayout flag are new.
    record.text = text.toUtf8();
    record.relayout = true;
    settings->setTextSetting(record, false);
    emit emitText(text);
    // Re-renders the combined clip that holds the text.
    if (QMediaDataChanger *changer = dataChanger())
        emit changer->emitUiSynchrRefreshData(m_clip);
}

// Writes to the clip and nothing more: m_text stays as it was and no signal is sent. False means
// there were no settings or no text record to write to.
bool QCombinedTextController::applyCombinedTextData(QMediaBlockChunk *clip, const QString &text)
{
    QBaseMediaSettings *settings = clip ? clip->mediaSettings() : nullptr;
    QTextSettingData record;
    if (!settings || !settings->textSetting(record, false))
        return false;
    record.text = text.toUtf8();
    record.relayout = true;
    settings->setTextSetting(record, false);
    return true;
}

bool QCombinedTextController::setCombinedTextData(QMediaBlockChunk *clip, const QString &text)
{
    const bool applied = applyCombinedTextData(clip, text);
    QMediaDataChanger *changer = dataChanger();
    if (!changer)
        return false;
    if (applied)
        emit changer->emitUiSynchrRefreshData(clip);
    // m_text has to be set before the signal, because the signal leads to mediaAttributeRefresh,
    // which fills the editor from currentText(). For another clip the editor must stay as it is.
    if (clip && clip == m_clip) {
        m_text = text;
        emit emitRefrshMediaToUi();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------

QAttributeCombinedText::QAttributeCombinedText(QWidget *parent)
    : QAttributeModuleWgt(parent)
{
    setTitle(tr("Font"));
    m_text = new QTextEditCtrl(this);
    if (QCombinedTextController *c = textController()) {
        connect(c, &QCombinedTextController::emitText, this, &QAttributeCombinedText::sourceChangeText);
        connect(c, &QCombinedTextController::emitRefrshMediaToUi, this, &QAttributeCombinedText::undoRefrshMediaToUi);
    }
    // QTextEdit sends textChanged for setPlainText as well as for typing, which is why
    // textEditChange tests the focus.
    connect(m_text->textEdit()->textEdit(), &QTextEdit::textChanged, this, &QAttributeCombinedText::textEditChange);
    connect(m_text, &QTextEditCtrl::emitTextEditStart, this, &QAttributeCombinedText::textEditStarted);
    connect(m_text, &QTextEditCtrl::emitTextEditFinished, this, &QAttributeCombinedText::textEditFinished);
    addControlRow(m_text);
    adjustHeight();
}

QBaseMediaInfoController *QAttributeCombinedText::createController()
{
    return new QCombinedTextController(this);
}

QCombinedTextController *QAttributeCombinedText::textController()
{
    return qobject_cast<QCombinedTextController *>(controller());
}

void QAttributeCombinedText::mediaAttributeRefresh()
{
    if (QCombinedTextController *c = textController())
        sourceChangeText(c->currentText());
}

void QAttributeCombinedText::undoRefrshMediaToUi()
{
    mediaAttributeRefresh();
}

void QAttributeCombinedText::sourceChangeText(const QString &text)
{
    QGMBaseTextEdit *editor = m_text->textEdit()->textEdit();
    // setPlainText moves the caret to the start and clears the editor's own undo history, so an
    // equal text must not be set again, least of all while the user is typing.
    if (editor->toPlainText() != text)
        editor->setPlainText(text);
}

void QAttributeCombinedText::textEditChange()
{
    QGMBaseTextEdit *editor = m_text->textEdit()->textEdit();
    // Without focus the change came from code, such as sourceChangeText showing another clip's
    // words, and must not be written back as an edit.
    if (!editor->hasFocus())
        return;
    if (QCombinedTextController *c = textController())
        c->setText(editor->toPlainText());
}

void QAttributeCombinedText::textEditStarted(const QString &text)
{
    m_startText = text;
}

void QAttributeCombinedText::textEditFinished(const QString &text)
{
    QCombinedTextController *c = textController();
    UndoContext *context = undoContext();
    if (!c || !sender() || !context->undoManager || text == m_startText)
        return;
    if (sender() == m_text && context->undoManager->undoStack()) {
        auto *command = new QCombinedTextFontUndoCommans(this, m_startText, c->currentText());
        command->setText(QStringLiteral("Undo Commans:combined Text content"));
        // The stack takes ownership of the command and runs its redo() at once, although the
        // typing has already put the text on the clip.
        context->undoManager->undoStack()->push(command);
    }
    // Moves the starting point on, so a second finish with the same text pushes nothing: after
    // "abc" became "abcd", another finish with "abcd" returns at the test above.
    m_startText = text;
}
