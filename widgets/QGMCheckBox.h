#pragma once

// Skinned check box and radio button. Without images both paint as Qt does.

#include "widgets/QGMBaseBoxDraw.h"
#include "widgets/QGMBaseButtonDraw.h"

#include <QCheckBox>
#include <QRadioButton>

class QGMCheckBox : public QCheckBox, public QGMBaseBoxDraw
{
    Q_OBJECT
public:
    explicit QGMCheckBox(QWidget *parent = nullptr);
    ~QGMCheckBox() override;

    void setBoxImageFiles(const QString &checked, const QString &unchecked, const QString &partlyChecked,
                          bool twoFrames);
    void adjustToText();

protected:
    void paintEvent(QPaintEvent *event) override;
    // The whole widget is clickable, also right of the text.
    bool hitButton(const QPoint &pos) const override;
};

class QGMRadioButton : public QRadioButton, public QGMBaseBoxDraw, public QGMBaseButtonDraw
{
    Q_OBJECT
public:
    explicit QGMRadioButton(QWidget *parent = nullptr);
    ~QGMRadioButton() override;

    using QGMBaseButtonDraw::setUserData;
    using QGMBaseButtonDraw::userData;

    // Button mode: the first path is a four-frame strip and the control draws as a button.
    void setImageFiles(const QString &first, const QString &second, bool buttonMode, bool twoFrames);
    void setTextRect(int left, int top, int right, int bottom);
    bool isButtonMode() const;

    void focusInHook(QFocusEvent *event) override;
    void focusOutHook(QFocusEvent *event) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_buttonMode = false;
};
