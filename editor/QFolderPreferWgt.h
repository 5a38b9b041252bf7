/*
 * Declares two pages with the same structure: public control pointers, private FolderLine rows
 * built from those controls, and a lines() helper that feeds the rows to the shared code in the
 * base class. The save page adds an interval choice and the values it had when the page was built.
 */
#pragma once

// The Folders and Save pages of the Preferences. Folders: where temporary files, recordings and snapshots go (the
// recorder reads the same settings). Save: how often the project is backed up, and the backup, project and archive
// folders.

#include "editor/QBasePreferWgt.h"

class QGMComboBox;

class QFolderPreferWgt : public QBasePreferWgt
{
    Q_OBJECT
public:
    explicit QFolderPreferWgt(QWidget *parent = nullptr);
    ~QFolderPreferWgt() override;

    void retranslate() override;
    void apply() override;
    QString title() const override;

    // The controls are children of the page, which deletes them; each carries its member name as
    // object name for the style sheet.
    QLabel *m_labTemp;
    QGMLineEdit *m_lineEditTemp;
    QGMBaseButton *m_btnChange;
    QLabel *m_labRecord;
    QGMLineEdit *m_lineEditRecord;
    QGMBaseButton *m_btnChangeRecord;
    QLabel *m_labSnapshot;
    QGMLineEdit *m_lineEditSnapshot;
    QGMBaseButton *m_btnChangeSnapshot;

public slots:
    void OnChangePath() override;
    void resetDefault() override;

protected:
    void updateDrawLayout() override;

private:
    // Points at the page's own members, so edits through the list change the rows themselves. The
    // order is the layout order from top to bottom.
    QList<FolderLine *> lines() { return {&m_temp, &m_record, &m_snapshot}; }

    FolderLine m_temp;
    FolderLine m_record;
    FolderLine m_snapshot;
};

class QSavePreferWgt : public QBasePreferWgt
{
    Q_OBJECT
public:
    explicit QSavePreferWgt(QWidget *parent = nullptr);
    ~QSavePreferWgt() override;

    void retranslate() override;
    void apply() override;
    QString title() const override;

    QLabel *m_labBackup;
    QGMComboBox *m_cmbMin;
    QLabel *m_labAuto;
    QGMLineEdit *m_lineEditAuto;
    QGMBaseButton *m_btnChangeAuto;
    QLabel *m_labProLocation;
    QGMLineEdit *m_lineEditDefault;
    QGMBaseButton *m_btnChangeDefault;
    QLabel *m_labArchiveLocation;
    QGMLineEdit *m_lineEditArchive;
    QGMBaseButton *m_btnChangeArchive;

public slots:
    void OnChangePath() override;
    void resetDefault() override;

protected:
    void updateDrawLayout() override;

private:
    QList<FolderLine *> lines() { return {&m_backup, &m_project, &m_archive}; }
    void fillIntervals(const QString &minutes, const QString &never);

    FolderLine m_backup;
    FolderLine m_project;
    FolderLine m_archive;
    // The on state read by the constructor; apply() writes only if the choice differs.
    bool m_autoSaveOn = true;
    // The interval read by the constructor, in minutes, with 5 standing for a value that no item
    // offers.
    int m_interval = 5;
};
