#pragma once

#include "workarea/QGMStandardDlg.h"

class QGMDateTimeEdit;
class QGMLineEdit;
class QGMTextEdit;
class QLabel;

// "Marker Editor": name and comment are edited, the time is shown to the millisecond.
class QMarkerDlg : public QGMStandardDlg
{
    Q_OBJECT
public:
    explicit QMarkerDlg(QWidget *parent = nullptr);

    void setName(const QString &name);
    QString name() const;
    void setComment(const QString &comment);
    QString comment() const;
    // Microseconds; the part below one millisecond is not kept.
    void setTime(qint64 time);
    qint64 time() const;

    QLabel *nameLabel() const { return m_nameLabel; }
    QGMLineEdit *nameEdit() const { return m_nameEdit; }
    QLabel *timeLabel() const { return m_timeLabel; }
    QGMDateTimeEdit *timeEdit() const { return m_timeEdit; }
    QLabel *commentLabel() const { return m_commentLabel; }
    QGMTextEdit *commentEdit() const { return m_commentEdit; }

    void updateDrawLayout() override;

private:
    QLabel *m_nameLabel = nullptr;
    QGMLineEdit *m_nameEdit = nullptr;
    QLabel *m_timeLabel = nullptr;
    QGMDateTimeEdit *m_timeEdit = nullptr;
    QLabel *m_commentLabel = nullptr;
    QGMTextEdit *m_commentEdit = nullptr;
    // A time the edit's day clock cannot hold (a day or more, or negative) is handed back unchanged.
    qint64 m_outOfDayTime = 0;
    bool m_outOfDay = false;
};
