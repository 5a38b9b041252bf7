#pragma once

// Skinned text input: QGMBaseTextEdit reports the start and end of editing and
// paints a placeholder; QGMTextEdit is an image-drawn frame holding a
// transparent QGMBaseTextEdit inside margins.

#include "widgets/QGMBaseRectImageDraw.h"

#include <QColor>
#include <QTextEdit>
#include <QWidget>

class QGMBaseTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit QGMBaseTextEdit(QWidget *parent = nullptr);

    // Shown while the edit is empty and has no focus.
    void setPlaceholder(const QString &text);
    QString placeholder() const { return m_placeholder; }
    void setPlaceholderColor(const QColor &color);
    QColor placeholderColor() const { return m_placeholderColor; }

signals:
    void emitStartEditing();
    void editingFinished();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_placeholder;
    QColor m_placeholderColor{Qt::black};
};

class QGMTextEdit : public QWidget, public QGMBaseRectImageDraw
{
    Q_OBJECT
public:
    explicit QGMTextEdit(QWidget *parent = nullptr);
    ~QGMTextEdit() override;

    QGMBaseTextEdit *textEdit() const { return m_edit; }
    // On success the inner edit becomes transparent.
    bool setBackgroundImageFile(const QString &file);
    // The inner edit moves at the next show or resize.
    void setTextMargins(qint16 left, qint16 top, qint16 right, qint16 bottom);

    bool controlHasFocus() const override;

signals:
    void textChanged(const QString &text);

public slots:
    void textEditChange();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placeEdit();

    qint16 m_margins[4] = {0, 0, 0, 0};
    QGMBaseTextEdit *m_edit = nullptr;
};
