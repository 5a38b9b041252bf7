#pragma once

// Image-framed line edit with a coloured placeholder mode and a painted hint.

#include "widgets/QGMBaseRectImageDraw.h"

#include <QLineEdit>

class QGMLineEdit : public QLineEdit, public QGMBaseRectImageDraw
{
    Q_OBJECT
public:
    explicit QGMLineEdit(QWidget *parent = nullptr);
    ~QGMLineEdit() override;

    // On success the platform frame becomes transparent.
    bool setBackgroundImageFile(const QString &file);
    void setMultiStateFrame(bool multiState);
    void setPaletteAndTextColor(const QPalette &palette);
    void setPlaceholder(const QString &text);
    void setPlaceholderStyle(const QColor &color, bool mode);
    void setHintText(const QString &text);
    void setHintColor(const QColor &color);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setTextColorRole(const QColor &color);

    struct Private;
    Private *d;
};

// Digits only, at least one of them not zero.
void setPositiveIntegerValidator(QLineEdit *edit);
