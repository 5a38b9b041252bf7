#pragma once

// The recorder's modal history window: the history list on the right, a preview on the left (the player with
// its control bar, or the snapshot viewer) and a button row along the bottom. It owns the kind filter, the
// sort menu and its stored choice, maximise/restore, full screen, trim mode, the missing-file notice and the
// audio-tag dialog. GUI thread.

#include "widgets/QGMWidget.h"

#include <QImage>
#include <QIcon>

class QAction;
class QLabel;
class QTimer;
class QGMBaseButton;
class QGMLineEdit;
class QGMMenu;
class QGMSDComboBox;
class QBaseAudioDataWidget;
class QHistoryListWgt;
class QHistoryPlayWgt;
class QHistoryPlayControlWgt;
class QImageShowWgt;
class QImageControlWgt;

class QHistoryDlgEx : public QGMDialog
{
    Q_OBJECT

public:
    struct SortItem
    {
        int mode;
        bool ascending;
    };

    explicit QHistoryDlgEx(QWidget *parent = nullptr);
    ~QHistoryDlgEx() override;

    // 1 video, 2 audio, 3 screenshots; anything else all.
    void setType(int kind);
    void selectItem(const QString &path);

    bool isTrimMode() const { return m_trimMode; }
    bool isFullScreenMode() const { return m_fullScreen; }
    bool isFileMissing() const { return m_fileMissing; }
    int currentSortMode() const { return m_sortMode; }
    const SortItem &sortItem(int mode) const { return m_sortItems[mode]; }
    QGMMenu *sortMenu() const { return m_sortMenu; }
    QAction *sortAction(int mode) const { return m_sortActions[mode]; }

    QGMBaseButton *closeButton() const { return m_btnClose; }
    QGMBaseButton *locationButton() const { return m_btnLocation; }
    QGMBaseButton *deleteButton() const { return m_btnDelete; }
    QGMBaseButton *sortButton() const { return m_btnSort; }
    QGMBaseButton *tagButton() const { return m_btnTag; }
    QGMBaseButton *maxButton() const { return m_btnMax; }
    QGMBaseButton *restoreButton() const { return m_btnRestore; }
    QGMLineEdit *searchEdit() const { return m_leSearch; }
    QGMSDComboBox *typeCombo() const { return m_cmbType; }
    QHistoryListWgt *listWidget() const { return m_pHistoryListWgt; }
    QHistoryPlayWgt *player() const { return m_wgtPlay; }
    QHistoryPlayControlWgt *playControl() const { return m_wgtPlayControl; }
    QImageShowWgt *imageView() const { return m_wgtImageView; }
    QImageControlWgt *imageControl() const { return m_wgtImageViewCtrl; }

    void updateDrawLayout() override;

public slots:
    void OnBtnSort();
    void OnActSort();
    void OnBtnAudioTag();
    void OnMaxShow();
    void OnRestoreShow();
    void OnFullScreen();
    void OnChangedType(int index);
    void OnCurrentItemChanged(bool single, bool hasVideo, bool isImage);
    void OnPlayFile(const QString &path, bool isImage, bool play, qlonglong start);
    void OnPlayFile(const QString &path, bool isImage, bool play);
    void OnActTrimMode(bool on);
    void OnActTrimMode();
    void OnShowTrimMode(bool on);
    void OnCancelSelect();
    void OnCheckCursorPos();
    void OnDeleteAll();
    void ClosePlayer(bool keepTime);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void updateFullScreenVisibility();
    // Where the full-screen control bar belongs: the bottom strip of the window, in screen coordinates.
    QRect floatingBarRect() const;
    void showSortIcon(QAction *action, bool ascending);
    int trimHeight() const { return m_trimMode ? 108 : 60; }

    QGMBaseButton *m_btnClose;
    QGMBaseButton *m_btnLocation;
    QGMBaseButton *m_btnDelete;
    QGMBaseButton *m_btnSort;
    QGMLineEdit *m_leSearch;
    QGMSDComboBox *m_cmbType;
    QLabel *m_labType;
    QGMBaseButton *m_btnTag;
    QGMBaseButton *m_btnMax;
    QGMBaseButton *m_btnMin;
    QGMBaseButton *m_btnRestore;
    QHistoryListWgt *m_pHistoryListWgt;
    QHistoryPlayWgt *m_wgtPlay;
    QHistoryPlayControlWgt *m_wgtPlayControl;
    QImageShowWgt *m_wgtImageView;
    QImageControlWgt *m_wgtImageViewCtrl;

    QGMMenu *m_sortMenu;
    QAction *m_sortActions[3];
    SortItem m_sortItems[3] = {{0, false}, {1, true}, {2, false}};
    int m_sortMode = 0;
    QIcon m_iconAscend;
    QIcon m_iconDescend;
    bool m_trimMode = false;
    bool m_fullScreen = false;
    bool m_fileMissing = false;
    QTimer *m_cursorTimer;
    QImage m_noFileImage;
    QBaseAudioDataWidget *m_audioData;
};
