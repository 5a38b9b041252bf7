#pragma once

#include "widgets/QGMWidget.h"

class QGMBaseButton;

// Base of the editor's small dialogs: a frameless QGMDialog with a drawn close button in the title band, placed
// inside the application's content margins. The dialog is not resizable.
class QGMStandardDialog : public QGMDialog
{
    Q_OBJECT
public:
    explicit QGMStandardDialog(QWidget *parent = nullptr);
    ~QGMStandardDialog() override;

    // (Re)creates the close button from a four-state image strip; the caller connects its clicked().
    virtual void initCloseButton(const QString &imagePath, bool visible);
    virtual void setTitleButton1(const QString &imagePath, bool visible);
    virtual void setTitleButton2(const QString &imagePath, bool visible);
    virtual void setUseContentMargins(bool use);

    QGMBaseButton *closeButton() const { return m_closeButton; }
    QGMBaseButton *titleButton1() const { return m_titleButton1; }
    QGMBaseButton *titleButton2() const { return m_titleButton2; }

    void updateDrawLayout() override;

    // WindowText of the widget's palette becomes the shared text colour of the style registry.
    static void applyTextColor(QWidget *widget);

protected:
    // Runs at the end of updateDrawLayout, for the derived dialog's own placement.
    virtual void layoutContent() {}

private:
    QGMBaseButton *m_closeButton = nullptr;
    QGMBaseButton *m_titleButton1 = nullptr;
    QGMBaseButton *m_titleButton2 = nullptr;
    bool m_useContentMargins = true;
};

// Base of the editor's larger dialogs: close button at a fixed 8 px inset, optional maximise and restore buttons
// to its left (at one place; the dialog shows one of them).
class QGMDialogEx : public QGMDialog
{
    Q_OBJECT
public:
    explicit QGMDialogEx(QWidget *parent = nullptr);
    ~QGMDialogEx() override;

    void initCloseButton(const QString &imagePath, bool visible);
    void setMaximizeButton(const QString &imagePath, bool visible);
    void setRestoreButton(const QString &imagePath, bool visible);
    void setUseContentMargins(bool use);

    QGMBaseButton *closeButton() const { return m_closeButton; }
    QGMBaseButton *maximizeButton() const { return m_maximizeButton; }
    QGMBaseButton *restoreButton() const { return m_restoreButton; }

    void updateDrawLayout() override;

private:
    QGMBaseButton *m_closeButton = nullptr;
    QGMBaseButton *m_maximizeButton = nullptr;
    QGMBaseButton *m_restoreButton = nullptr;
    bool m_useContentMargins = true;
};

// A title-band button of a dialog: replaces *slot by a new button with the image strip, hidden unless visible.
QGMBaseButton *replaceTitleButton(QWidget *dialog, QGMBaseButton *&slot, const QString &imagePath, bool visible);
