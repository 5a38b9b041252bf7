#pragma once

// The panel that holds a player above its control bar, or a placeholder with a reattach button while
// the preview lives elsewhere; it can turn itself into a full-screen window and back. The canvas
// window is the separate "Play" window into which the editor's preview is detached.

#include "editor/common/QGMStandardDialog.h"
#include "widgets/QGMWidget.h"

#include <QPointer>
#include <QRect>

class QGMBaseButton;
class QLabel;

class QPlayAreaWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QPlayAreaWgt(QWidget *parent = nullptr);
    ~QPlayAreaWgt() override;

    void initPlaceholder();
    // Takes a player and its bar (neither owned), or two nulls to show the placeholder.
    void setPlayWidget(QWidget *player, QWidget *controlBar);
    virtual void retranslate();

    QWidget *playWidget() const { return m_player; }
    QWidget *controlBar() const { return m_controlBar; }
    QLabel *placeholderLabel() const { return m_label; }
    QGMBaseButton *reattachButton() const { return m_attachButton; }
    QRect savedGeometry() const { return m_savedGeometry; }
    int controlBarHeight() const { return m_controlBarHeight; }

    void updateDrawLayout() override;

signals:
    void emitDetach(bool detach);
    void emitExitFullScreen();

public slots:
    void OnBtnAttach();
    void saveLocation();
    void playFullScreen();
    void playExitFullScreen();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placePlaceholder();

    QPointer<QWidget> m_player;
    QPointer<QWidget> m_controlBar;
    QLabel *m_label = nullptr;
    QGMBaseButton *m_attachButton = nullptr;
    QRect m_savedGeometry;
    int m_controlBarHeight = 85;
};

class QPlayCanvasDlg : public QGMDialogEx
{
    Q_OBJECT
public:
    explicit QPlayCanvasDlg(QWidget *parent = nullptr);

    QPlayAreaWgt *playArea() const { return m_playArea; }

    void updateDrawLayout() override;

signals:
    void emitDetach(bool detach);

protected:
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placeGestureWindow();

    QPlayAreaWgt *m_playArea = nullptr;
};
