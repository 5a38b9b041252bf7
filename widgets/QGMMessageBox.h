#pragma once

// Modal message dialog of both programs: a frameless skinned dialog with a
// title bar, close button, optional status icon, a word-wrapped message and
// one or two skinned buttons. exec() returns the Qt standard-button code of
// the clicked button (Ok, Cancel, Yes, No; Close for the close button).

#include "widgets/QGMWidget.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPalette>
#include <QString>

class QGMBaseButton;

// Texts, colours, fonts, sizes and image folder of a box; every box copies it
// at construction, after the process-wide creation hook has adjusted it.
struct QGMMessageBoxResource
{
    QGMMessageBoxResource();

    QString okText;
    QString cancelText;
    QString yesText;
    QString noText;
    QFont buttonFont;
    QColor buttonTextColors[4];      // normal, hover, pressed, disabled
    QColor highlightedTextColors[4]; // of a highlighted button
    QString highlightedImage;        // state strip of a highlighted button
    int buttonRightInset;
    int buttonSpacing;
    QPalette palette;
    QFont titleFont;
    QFont messageFont;
    int titleBarHeight;
    int buttonBarHeight;
    int marginLeft, marginTop, marginRight, marginBottom;
    int closeOffsetX, closeOffsetY;
    int closeEnabled;
    int fixedWidth, fixedHeight;
    int iconOffset;
    QString imageFolder;
};

class QGMMessageBox : public QGMDialog
{
    Q_OBJECT
public:
    enum ButtonSet { OkSet = 1, CancelSet = 2, YesNoSet = 4, HighlightFirst = 0x8, HighlightSecond = 0x10 };
    enum IconType { NoIcon = 0, WarningIcon = 1, SuccessIcon = 3, ErrorIcon = 4, HelpIcon = 5 };
    enum Result {
        OkResult = 0x400, CancelResult = 0x400000, YesResult = 0x4000, NoResult = 0x10000, CloseResult = 0x200000
    };
    using CreationHook = void (*)(QGMMessageBoxResource &);

    explicit QGMMessageBox(QWidget *parent = nullptr);
    ~QGMMessageBox() override;

    static int showMessage(QWidget *parent, const QString &text, const QString &title, int iconType, int buttons);
    static void setCreationHook(CreationHook hook);

    void setTitle(const QString &title);
    void setText(const QString &text);
    // Lines are wrapped to this width (500 px by default); set it before the text.
    void setMaxTextWidth(int width);
    QString wrappedText() const;
    QSize textSize() const;
    void setIconType(int type);
    void setButtons(int set);
    // One more button that ends the box with code; a highlighted one takes the prominent look.
    void addButton(const QString &text, int code, bool highlighted);
    QList<QGMBaseButton *> buttons() const;
    QGMBaseButton *closeButton() const;
    void setResource(const QGMMessageBoxResource &resource);
    QGMMessageBoxResource resource() const;
    QFont messageFont() const;

    void updateDrawLayout() override;

public slots:
    void OnBtnClose();
    void OnBtnDone();

protected:
    virtual void drawIcon(QPainter *painter);
    virtual void drawText(QPainter *painter);
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString imagePath(const QString &fileName) const;
    QString wrapLine(const QString &line) const;
    void computeLayout();

    struct Private;
    Private *d;
};
