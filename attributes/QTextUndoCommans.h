// Finished edits of the text page's modules: each keeps its area's values before and after the edit and
// hands one set back to the module's controller on undo and redo.
#pragma once

#include "attributes/QAttributeTextStyle.h"
#include "attributes/QBaseUndoCommands.h"
#include "attributes/QTextDecorationControllers.h"
#include "attributes/QTextFontController.h"
#include "attributes/QTextTransformController.h"

#include <QPointer>

class QTextCombinedSetWgt;

// Undo and redo of the text commands: the first redo (run by the push) does nothing.
template <typename Values>
class QTextValuesUndoCommand : public QBaseAttributeUndoCommands
{
public:
    QTextValuesUndoCommand(QAttributeModuleWgt *module, const Values &oldValues, const Values &newValues,
                           QUndoCommand *parent)
        : QBaseAttributeUndoCommands(module, parent), m_old(oldValues), m_new(newValues)
    {
    }

    void undo() override { applyValues(true); }
    void redo() override
    {
        if (passFirstRedo())
            applyValues(false);
    }

    const Values &oldValues() const { return m_old; }
    const Values &newValues() const { return m_new; }

protected:
    Values m_old;
    Values m_new;
};

class QTextFontUndoCommans : public QTextValuesUndoCommand<QTextFontEditorInfo>
{
public:
    QTextFontUndoCommans(QAttributeModuleWgt *module, const QTextFontEditorInfo &oldValues,
                         const QTextFontEditorInfo &newValues, QUndoCommand *parent = nullptr);

protected:
    void apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo) override;
};

class QTextTransformUndoCommans : public QTextValuesUndoCommand<QTextTransformValueData>
{
public:
    QTextTransformUndoCommans(QAttributeModuleWgt *module, const QTextTransformValueData &oldValues,
                              const QTextTransformValueData &newValues, QUndoCommand *parent = nullptr);

protected:
    void apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo) override;
};

class QTextOutlineUndoCommans : public QTextValuesUndoCommand<QTextOutlineValueData>
{
public:
    QTextOutlineUndoCommans(QAttributeModuleWgt *module, const QTextOutlineValueData &oldValues,
                            const QTextOutlineValueData &newValues, QUndoCommand *parent = nullptr);

protected:
    void apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo) override;
};

class QTextShadowUndoCommans : public QTextValuesUndoCommand<QTextShadowValueData>
{
public:
    QTextShadowUndoCommans(QAttributeModuleWgt *module, const QTextShadowValueData &oldValues,
                           const QTextShadowValueData &newValues, QUndoCommand *parent = nullptr);

protected:
    void apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo) override;
};

class QTextStyleUndoCommans : public QTextValuesUndoCommand<QTextStyleInfo>
{
public:
    QTextStyleUndoCommans(QAttributeModuleWgt *module, const QTextStyleInfo &oldValues, const QTextStyleInfo &newValues,
                          QUndoCommand *parent = nullptr);

protected:
    void apply(QBaseMediaInfoController *controller, QMediaBlockChunk *clip, bool undo) override;
};

// The words of a text clip inside a combined clip. The module is looked up by the text's number on the
// combined page, which rebuilds its modules on every settings change; without a module the words are
// written into the text clip directly.
class QCombinedTextFontUndoCommans : public QBaseAttributeUndoCommands
{
public:
    QCombinedTextFontUndoCommans(QAttributeModuleWgt *module, const QString &oldText, const QString &newText,
                                 QUndoCommand *parent = nullptr);

    void undo() override;
    void redo() override;
    QAttributeModuleWgt *module() const override;

    int textIndex() const { return m_index; }
    QString oldText() const { return m_old; }
    QString newText() const { return m_new; }

protected:
    void apply(QBaseMediaInfoController *, QMediaBlockChunk *, bool) override {}

private:
    void applyText(bool undo);

    QString m_old;
    QString m_new;
    int m_index = -1;
    QPointer<QTextCombinedSetWgt> m_panel;
};
