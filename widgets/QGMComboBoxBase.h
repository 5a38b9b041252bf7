#pragma once

// What the two image-skinned combo boxes have in common: a face drawn by the
// rect-image mix-in once a background image is set, an optional image arrow
// button that opens the popup, the display text and the mouse, wheel and
// state handling of the face.

#include "widgets/QGMBaseRectImageDraw.h"

#include <QComboBox>

class QGMBaseButton;

class QGMComboBoxBase : public QComboBox, public QGMBaseRectImageDraw
{
    Q_OBJECT
public:
    explicit QGMComboBoxBase(QWidget *parent = nullptr);
    ~QGMComboBoxBase() override;

    // On success the toolkit frame and popup background become transparent.
    bool setBackgroundImageFile(const QString &file);
    // Without the file no arrow button remains.
    void setArrowImageFile(const QString &file, bool keepSize);
    void setArrowGeometry(qint16 x, qint16 y, qint16 rightInset, qint16 bottomInset);
    QGMBaseButton *arrowButton() const;

    virtual void updateDisplayText(const QString &text);

signals:
    void emitShowPopup();
    void emitClicked();

public slots:
    void showPopup() override;
    void drawTextChange(const QString &text);

protected:
    void setArrowKeepsSize(bool keep);
    bool arrowKeepsSize() const;
    // Called when painting has moved the line edit into the text margins.
    virtual void editorPlaced() {}

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

    // Rules gathered for the combo box's style sheet.
    QString m_styleSheet;

private:
    void layoutArrow();

    QGMBaseButton *m_arrow = nullptr;
    qint16 m_arrowX = -1;
    qint16 m_arrowY = -1;
    qint16 m_arrowRight = 0;
    qint16 m_arrowBottom = 0;
    bool m_arrowKeepsSize = true;
};
