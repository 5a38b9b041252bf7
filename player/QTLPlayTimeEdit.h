/*
 * Declares the zero-padded spin box and the editor that joins four of them. The boxes and m_rest
 * together are the value, so there is no separate copy of the time to keep in step.
 */
#pragma once

// Editable time code hh:mm:ss.mmm made of four borderless spin boxes; holds a
// time in microseconds and keeps the part below one millisecond.

#include "widgets/QGMWidget.h"

#include <QList>
#include <QSpinBox>

class QTLPlaySpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit QTLPlaySpinBox(QWidget *parent = nullptr);

    void setDigits(int digits) { m_digits = digits; }
    int digits() const { return m_digits; }
    void setSeparator(const QString &text) { m_separator = text; }
    QString separator() const { return m_separator; }

protected:
    QString textFromValue(int value) const override;

private:
    int m_digits = 2;
    // Kept for the parent, which draws it after the box; the spin box itself does not show it.
    QString m_separator;
};

class QTLPlayTimeEdit : public QGMWidget
{
    Q_OBJECT
public:
    explicit QTLPlayTimeEdit(QWidget *parent = nullptr);

    qint64 time() const;
    void setSpacing(int spacing);
    void applyStyleToFields();
    void fitSize();

    QTLPlaySpinBox *hoursField() const { return m_hours; }
    QTLPlaySpinBox *minutesField() const { return m_minutes; }
    QTLPlaySpinBox *secondsField() const { return m_seconds; }
    QTLPlaySpinBox *millisecondsField() const { return m_milliseconds; }
    // The four fields as shown, joined by their separators.
    QString text() const;

    void updateDrawLayout() override;

signals:
    void emitChangedTime(qlonglong time);
    // Emitted after emitChangedTime, with the same time, when a box has the focus.
    void emitEditChangedTime(qlonglong time);

public slots:
    void setTime(qlonglong time);
    void OnValueChanged(int value);
    void OnTextEdited(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void initFields();

    // Microseconds below the last full millisecond, 0 to 999 for times from zero up. Editing a box
    // leaves it as it is.
    qint64 m_rest = 0;
    QTLPlaySpinBox *m_hours = nullptr;
    QTLPlaySpinBox *m_minutes = nullptr;
    QTLPlaySpinBox *m_seconds = nullptr;
    QTLPlaySpinBox *m_milliseconds = nullptr;
    QList<QTLPlaySpinBox *> m_fields;
    int m_left = 2;
    int m_top = 1;
    int m_right = 1;
    int m_bottom = 1;
    // Width between two boxes, where the separator is painted.
    int m_spacing = 3;
};
