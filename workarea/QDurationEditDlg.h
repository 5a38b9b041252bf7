/*
 * Adds a duration field to the standard dialog with OK and Cancel; a caller sets the value first
 * and reads it back afterwards.
 */
#pragma once

#include "workarea/QGMStandardDlg.h"

class QLabel;

// "Set Duration": one time field in microseconds.
class QDurationEditDlg : public QGMStandardDlg
{
    Q_OBJECT
public:
    explicit QDurationEditDlg(QWidget *parent = nullptr);

    void setDuration(qint64 duration);
    // Returns what the field holds now, however the dialog was closed.
    qint64 duration() const;

    QLabel *inputLabel() const { return m_inputLabel; }
    QTLPlayTimeEdit *timeEdit() const { return m_timeEdit; }

    void updateDrawLayout() override;

private:
    QLabel *m_inputLabel = nullptr;
    QTLPlayTimeEdit *m_timeEdit = nullptr;
};
