#pragma once

// The Editing page of the Preferences: default durations of new photos, transitions, effects and texts, and two
// timeline options (the split button at the play head, a click on empty timeline moving the play head).

#include "editor/QBasePreferWgt.h"

#include <QList>

class QLabel;
class QGMBaseButton;
class QGMCheckBox;
class QGMDateTimeEdit;

// A caption and a duration shown as a time of day ("hh:mm:ss.zzz"). A duration the edit cannot show (a day or
// more) is kept as given until the user edits the field.
class QTimeEditWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QTimeEditWgt(QWidget *parent = nullptr);
    ~QTimeEditWgt() override;

    void setCaption(const QString &text);
    // Microseconds.
    void setDuration(qint64 duration);
    qint64 duration() const;

    QLabel *captionLabel() const { return m_caption; }
    QGMDateTimeEdit *timeEdit() const { return m_edit; }

protected:
    void updateDrawLayout() override;

private slots:
    void timeEdited();

private:
    QLabel *m_caption;
    QGMDateTimeEdit *m_edit;
    qint64 m_duration = 0;
    bool m_edited = false;
};

class QTimePreferWgt : public QBasePreferWgt
{
    Q_OBJECT
public:
    explicit QTimePreferWgt(QWidget *parent = nullptr);
    ~QTimePreferWgt() override;

    void retranslate() override;
    void apply() override;
    QString title() const override;

    // By kind: 1 photo, 2 transition, 3 effect, 4 text.
    QTimeEditWgt *durationEditor(int kind) const;
    QGMCheckBox *splitCheckBox() const { return m_chkSplit; }
    QGMCheckBox *cursorJumpCheckBox() const { return m_chkCursor; }

public slots:
    void OnReset();
    void resetDefault() override;

protected:
    void updateDrawLayout() override;

private:
    QLabel *m_labDuration;
    QTimeEditWgt *m_editors[4];
    QGMBaseButton *m_btnReset;
    QLabel *m_labSplit;
    QLabel *m_labSplitText;
    QGMCheckBox *m_chkSplit;
    QLabel *m_labCursor;
    QLabel *m_labCursorText;
    QGMCheckBox *m_chkCursor;
    QList<QTimeEditWgt *> m_laidOut;
};
