#pragma once

// The start-up project chooser: create a new project, open a project file, or pick a recent project. exec()
// returns 0 when the chooser is closed without a choice (close button or Escape); Return does nothing.

#include "editor/common/QGMStandardDialog.h"

class QLabel;
class QGMBaseButton;
class QGMCheckBox;
class QGMLineEdit;
class QProFileParserWgt;

class QProjectSelectDlg : public QGMStandardDialog
{
    Q_OBJECT
public:
    explicit QProjectSelectDlg(QWidget *parent = nullptr);
    ~QProjectSelectDlg() override;

    // The start-up check box is ticked.
    bool isShowAtLaunch() const;
    bool isRecentEmpty() const;
    // The project chosen; empty for Create.
    QString selectedPath() const { return m_selectedPath; }

    QGMBaseButton *createButton() const { return m_createButton; }
    QGMBaseButton *openButton() const { return m_openButton; }
    QGMLineEdit *searchEdit() const { return m_searchEdit; }
    QGMCheckBox *startupCheck() const { return m_startupCheck; }
    QProFileParserWgt *recentList() const { return m_recentList; }

    void updateDrawLayout() override;

public slots:
    void OnCreateProject();
    void OnOpenProject();
    void OnOpenFilePath(const QString &path);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void initActionButton(QGMBaseButton *button, const QString &iconPath);

    QString m_selectedPath;
    QLabel *m_openLabel = nullptr;
    QLabel *m_recentLabel = nullptr;
    QGMBaseButton *m_createButton = nullptr;
    QGMBaseButton *m_openButton = nullptr;
    QGMLineEdit *m_searchEdit = nullptr;
    QProFileParserWgt *m_recentList = nullptr;
    QGMCheckBox *m_startupCheck = nullptr;
};
