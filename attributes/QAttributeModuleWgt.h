// The base of every attribute module: a titled group of property rows with a controller that reads and
// writes the clip's settings through the editor's data changer.
#pragma once

#include "widgets/QGMWidget.h"

#include <QList>
#include <QUndoStack>

class QLabel;
class QBaseMediaControl;
class QBaseMediaInfoController;
class QMediaDataChanger;

class QAttributeModuleWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QAttributeModuleWgt(QWidget *parent = nullptr);
    ~QAttributeModuleWgt() override;

    virtual void setTitle(const QString &title);
    virtual QString title() const { return m_title; }
    // Stores the changer, hands it to the controller (made on first use) and follows its settings changes.
    virtual void setDataChanger(QMediaDataChanger *changer);
    QMediaDataChanger *dataChanger() const { return m_dataChanger; }
    // Height of the title band.
    virtual int contentTop() const { return 40; }
    // Fixed height: title band, every row's controls and the bottom margin.
    virtual void adjustHeight();
    virtual int titleSpacing() const { return 7; }
    virtual int bottomMargin() const { return 5; }
    virtual void retranslate() {}

    // The module's controller, made on first use; null when the module has none.
    QBaseMediaInfoController *controller();
    // Appends the control to a row; a row index of 0 or less, or past the last row, starts a new row.
    void addControl(int row, QBaseMediaControl *control);
    // The control in a row of its own.
    void addControlRow(QBaseMediaControl *control);
    // Empties the rows, deleting the controls or only detaching their reset buttons.
    void clearRows(bool deleteControls);
    const QList<QList<QBaseMediaControl *>> &rows() const { return m_rows; }
    QLabel *titleLabel() const { return m_titleLabel; }

    void updateDrawLayout() override;

public slots:
    virtual void mediaAttributeRefresh() {}
    // The sender is a control's reset button; its control is reset.
    virtual void OnBtnDefault();
    virtual void OnChangeToDefault(QBaseMediaControl *control) { Q_UNUSED(control) }
    virtual void dataChangeSetToUi();
    virtual void mediaControllerChanger() {}
    virtual void mediaAttributeChange() {}
    virtual void runManagerMode(bool on) { Q_UNUSED(on) }

protected:
    virtual void connectResetButton(QBaseMediaControl *control);
    virtual QBaseMediaInfoController *createController() { return nullptr; }
    virtual void deleteController();
    // For modules that take rows out again (rows made at run time).
    QList<QList<QBaseMediaControl *>> &editableRows() { return m_rows; }

    // The editor's undo stack, or null while there is none: nothing is recorded then.
    static QUndoStack *valueUndoStack();
    // Records a value change of the module: a Command(page, before, after) named text, made only when
    // there is a stack to take it.
    template <class Command, class Page, class Data>
    static void pushValueCommand(Page *page, const Data &before, const Data &after, const QString &text)
    {
        QUndoStack *stack = valueUndoStack();
        if (!stack)
            return;
        auto *command = new Command(page, before, after);
        command->setText(text);
        stack->push(command);
    }

    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QLabel *m_titleLabel = nullptr;
    QList<QList<QBaseMediaControl *>> m_rows;
    QMediaDataChanger *m_dataChanger = nullptr; // the editor's, outlives its modules
    QBaseMediaInfoController *m_controller = nullptr;
};
