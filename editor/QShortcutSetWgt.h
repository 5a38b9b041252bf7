#pragma once

// The page of the keyboard settings dialog: one row per command of the shortcut table, each with its name, a
// field that captures a key combination and a button back to the default. The page edits only the entries'
// edited pairs; applying them is the main window's business once the dialog is confirmed.

#include "widgets/QGMLineEdit.h"
#include "widgets/QGMWidget.h"

#include <QList>

class QGMAppShortcutManager;
class QGMBaseButton;
class QGMShortCutItem;
class QLabel;

// The key-capture field of a row: reports the combination pressed instead of typing it.
class QSTLineEdit : public QGMLineEdit
{
    Q_OBJECT
public:
    explicit QSTLineEdit(QWidget *parent = nullptr);

    // Remembers the text and shows it.
    void setShortcutText(const QString &text);
    QString shortcutText() const { return m_text; }
    void setCommandId(int id) { m_commandId = id; }
    int commandId() const { return m_commandId; }
    QGMBaseButton *deleteButton() const { return m_deleteButton; }

signals:
    void eimtShortcutChange(Qt::Key key, Qt::KeyboardModifiers modifiers);
    void emitInvalidKey();
    void emitDeleteKey();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QGMBaseButton *m_deleteButton = nullptr;
    QString m_text;
    int m_commandId = 0;
};

// One command's row.
class QSTItemWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QSTItemWgt(QWidget *parent = nullptr);

    void setItem(QGMShortCutItem *item) { m_item = item; }
    QGMShortCutItem *item() const { return m_item; }
    // Adds ":" when missing; a title wider than its room is elided in the middle, whole in the tool tip.
    void setTitle(const QString &title);
    QString title() const { return m_title; }
    void setShortcutText(const QString &text);

    QLabel *titleLabel() const { return m_label; }
    QSTLineEdit *lineEdit() const { return m_edit; }
    QGMBaseButton *resetButton() const { return m_resetButton; }

signals:
    void emitReset();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutTitle();

    QLabel *m_label = nullptr;
    QSTLineEdit *m_edit = nullptr;
    QGMBaseButton *m_resetButton = nullptr;
    QGMShortCutItem *m_item = nullptr; // not owned
    QString m_title;
};

class QShortcutSetWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QShortcutSetWgt(QWidget *parent = nullptr);

    // Fills the page from the manager's table (every entry's edited pair starts as its applied pair).
    void setManager(QGMAppShortcutManager *manager);
    QGMAppShortcutManager *manager() const { return m_manager; }
    QList<QSTItemWgt *> rows() const { return m_rows; }
    QSTItemWgt *rowForId(int id) const;
    void updateResetButton(QSTItemWgt *row);

public slots:
    void InvalidKey();
    void shortcutChange(Qt::Key key, Qt::KeyboardModifiers modifiers);
    void editDeleteKey();
    void OnReset();
    void resetAllStToDefault();
    void clearItemSt(QGMShortCutItem *item);
    void setShortcut(QSTItemWgt *row, Qt::Key key, Qt::KeyboardModifiers modifiers, bool ask = true);
    void resetShortcut(QSTItemWgt *row, bool ask = true);
    void saveShortcut();
    void saveXml();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QSTItemWgt *rowOfField(QObject *field) const;
    void layoutRows();

    QGMAppShortcutManager *m_manager = nullptr; // not owned
    QList<QSTItemWgt *> m_rows;
    QGMBaseButton *m_saveXmlButton = nullptr;
};
