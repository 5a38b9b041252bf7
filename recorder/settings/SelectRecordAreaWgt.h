#pragma once

// The area panel of the recorder's main window in area mode: the area size in two edits with a keep-ratio
// toggle between them, the large "Select Area" button with a small screen chooser at its corner, and a
// drop-down of full screen, free selection, the size presets and the recently used regions. Every change goes
// straight into the recording-area model and is announced by a signal.

#include "widgets/QGMWidget.h"

#include <QList>
#include <QRect>

class QCheckboxCombobox;
class QGMBaseButton;
class QGMComboBox;
class QGMLineEdit;
class QGMMenu;
class QLabel;
class QMultiMonitorEnumerator;

class SelectRecordAreaWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit SelectRecordAreaWgt(QWidget *parent = nullptr);
    ~SelectRecordAreaWgt() override;

    void setSizeEdits(const QSize &size);
    void setAreaButtonText(const QString &text);
    void resetAreaButtonText();
    // The name of the current area on the size button: "Full Screen" (when asked for) for the whole screen,
    // else the preset or recent region of its size, else "Select area to record".
    void showAreaName(bool fullScreenByName = true);
    void setAddAreaBlink(bool on);
    bool isWindowBlocked() const { return m_windowBlocked; }
    void rebuildRecentMenu();
    void selectCurrentScreenByName();
    void selectScreen(int index);
    QList<QRect> screenRects() const;

    void updateDrawLayout() override;

    // The controls, by their object names.
    QGMBaseButton *m_btnAddArea;
    QGMComboBox *m_cmbAraeCustom;
    QLabel *m_labW;
    QLabel *m_labH;
    QGMLineEdit *m_editW;
    QGMLineEdit *m_editH;
    QGMBaseButton *m_btnKeepRatio;
    QLabel *m_labArea;
    QGMWidget *m_widgetH;
    QGMWidget *m_widgetW;
    QCheckboxCombobox *m_cmbScreen;
    QGMBaseButton *m_btnRecordArea;
    QGMMenu *areaMenu() const { return m_areaMenu; }
    QGMMenu *recentMenu() const { return m_recentMenu; }

signals:
    void emitAreaChange();
    void emitShowPointAreaDlg();
    void emitOnShowAreaDlg();
    void emitKeepScaleChange(bool keep);
    void emitScreenGeometry(QRect geometry);

public slots:
    void OnBtnRatio();
    void OnBtnAddArea();
    void OnBtnFullScreen();
    void EditReturnPressed();
    void setEnabled(bool enabled);
    void OnCurScreenChanged(int index);
    void OnRefreshScreensInfo();
    void OnSizeItemChanged();
    void OnPopUpMenu(bool checked);
    void OnMenuHide();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildMenus();
    void fillScreenList();
    void updateRatioPicture();
    void applyPresetSize(const QSize &size);
    void applyEditedSize(bool widthEdit);

    bool m_windowBlocked = false;
    QMultiMonitorEnumerator *m_monitors = nullptr;
    QGMMenu *m_areaMenu = nullptr;
    QGMMenu *m_recentMenu = nullptr;
    QString m_areaButtonText;
};
