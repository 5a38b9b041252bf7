#pragma once

#include "workarea/QGMStandardDlg.h"

class QGMTextEdit;
class QLabel;

// Where an opened archive is unpacked to: the proposed path, changeable through a save-file dialog. The caller
// sizes it.
class QOutPathSelectDlg : public QGMStandardDlg
{
    Q_OBJECT
public:
    explicit QOutPathSelectDlg(QWidget *parent = nullptr);

    void setPath(const QString &path);
    QString path() const;
    void setFilter(const QString &filter) { m_fileFilter = filter; }
    QString filter() const { return m_fileFilter; }

    QLabel *hintLabel() const { return m_hintLabel; }
    QGMTextEdit *pathEdit() const { return m_pathEdit; }
    QGMBaseButton *changeButton() const { return m_changeButton; }

    void updateDrawLayout() override;

public slots:
    virtual void onChangePath();

private:
    QLabel *m_hintLabel = nullptr;
    QGMTextEdit *m_pathEdit = nullptr;
    QGMBaseButton *m_changeButton = nullptr;
    QString m_fileFilter;
};
