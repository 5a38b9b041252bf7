#pragma once

// Image-drawn date-time edit with two image step buttons that repeat while held.
// Every step, by key, wheel or button, reports the new text.

#include "widgets/QGMStepBox.h"

#include <QDateTimeEdit>

class QGMBaseButton;

class QGMDateTimeEdit : public QGMStepBox<QDateTimeEdit, QGMDateTimeEdit>
{
    Q_OBJECT
public:
    explicit QGMDateTimeEdit(QWidget *parent = nullptr);
    ~QGMDateTimeEdit() override;

    // On success the platform frame becomes transparent.
    bool setBackgroundImageFile(const QString &file);
    // Replaces both buttons; without the up image there are none.
    void setStepButtonImageFiles(const QString &upFile, const QString &downFile, bool pinButtons);
    QGMBaseButton *upButton() const;
    QGMBaseButton *downButton() const;

    void stepBy(int steps) override;

signals:
    void emitTimeEdited(const QString &text);
    void emitStartEditing();

public slots:
    void pressBtn();
    void releseBtn();
};
