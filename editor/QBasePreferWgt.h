#pragma once

// Base of the pages of the editor's Preferences dialog: the heading label with a line beside it, the operations
// through which the dialog drives a page, and the read-only folder rows that two of the pages share.

#include "widgets/QGMWidget.h"

class QLabel;
class QGMBaseButton;
class QGMLineEdit;

class QBasePreferWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QBasePreferWgt(QWidget *parent = nullptr);
    ~QBasePreferWgt() override;

    // Sets the heading to title(); overrides call this first, then set their own texts.
    virtual void retranslate();
    // Writes the values that differ from those in force to the settings store.
    virtual void apply() = 0;
    virtual QString title() const = 0;
    virtual void setHeadingText(const QString &text);

    QLabel *headingLabel() const { return m_labHeading; }
    // Whether two paths name one folder (separators and a trailing separator aside).
    static bool sameFolder(const QString &a, const QString &b);

public slots:
    // Fills the controls with the defaults without storing them; nothing by default.
    virtual void resetDefault();
    // A folder row's "Change" button: the pages with folder rows ask for the folder; nothing by default.
    virtual void OnChangePath() {}

protected:
    // A folder row: its label, a read-only line and the "Change" button; the folder shown is the row's value.
    struct FolderLine
    {
        QLabel *label = nullptr;
        QGMLineEdit *edit = nullptr;
        QGMBaseButton *button = nullptr;
        QString folder;
    };

    // Skins the row's controls and connects its button to the page's OnChangePath().
    void initFolderLine(FolderLine &line);
    void setFolderLine(FolderLine &line, const QString &folder);
    // The row whose button sent the signal asks for a folder; one that cannot be written to is refused quietly.
    void changeFolderOfSender(const QList<FolderLine *> &lines);
    // Rows one below the other, the first label at y top; returns the bottom of the last button.
    int layoutFolderLines(const QList<FolderLine *> &lines, int top);

    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_labHeading;
};
