/*
 * Declares the dialog that joins the two parameter pages, the preview and the handle window. Its
 * public slots, apart from SetCtrlsHidden, are the targets of signals connected in the
 * constructor, and its event overrides keep the handle window placed and stacked.
 */
#pragma once

// The watermark editor: one text and one image item designed on a preview of the recorded area, moved,
// sized and turned with handles on the preview, and copied into the running design on OK.

#include "widgets/QGMWidget.h"

// These types belong to the global namespace; declared inside recorder they would be different
// types.
class QGestureEditWindow;
class QGMBaseButton;
class QGMRadioButton;
class QLabel;

namespace recorder {

class QGestureSubject;
class QImageWatermarkWgt;
class QTextWatermarkWgt;
class QWatermarkViewWgt;

class QWatermarkDlgEx : public QGMDialog
{
    Q_OBJECT
public:
    explicit QWatermarkDlgEx(QWidget *parent = nullptr);
    ~QWatermarkDlgEx() override;

    // The dialog keeps ownership of both objects and deletes them in its destructor, so callers
    // must neither delete them nor use them after that.
    QGestureSubject *gestureSubject() const { return m_subject; }
    QGestureEditWindow *gestureWindow() const { return m_gesture; }
    void updateDrawLayout() override;

public slots:
    void OnBtnOK();
    void OnBtnTabs();
    void OnBtnRemoveAll();
    void OnBtnFullScreen();
    void SetCtrlsHidden(bool hidden);
    void OnWatermarkGestureOperated(bool text);
    void OnUpdateGestureGeometry();
    void OnUpdateGestureRotate();
    void OnShowTextGestureRect();
    void OnSelectWatermarkGestureRect(bool text);
    void OnNewAddImageWatermark();
    void OnWatermarkGestureOperatedEnd(bool text);
    void on_m_rbTransparent_clicked();
    void on_m_rbLight_clicked();
    void on_m_rbDark_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showTab(bool text);
    void highlightMode(QGMRadioButton *checked);
    void setMode(int mode, QGMRadioButton *button);
    void linkHandleWindow();

    QGMBaseButton *m_btnOK, *m_btnCancel, *m_btnClose, *m_btnRemove, *m_btnFullScreen, *m_btnText, *m_btnImage;
    QGMBaseButton *m_btnMin, *m_btnRestore, *m_btnMax;
    QTextWatermarkWgt *m_wgtTextWMParams;
    QImageWatermarkWgt *m_wgtImgWMParams;
    QLabel *m_labPreview;
    QWatermarkViewWgt *m_wgtView;
    QGMRadioButton *m_rbTransparent, *m_rbLight, *m_rbDark;
    QGestureSubject *m_subject = nullptr;
    QGestureEditWindow *m_gesture = nullptr;
    // False from each showEvent until linkHandleWindow runs; changeEvent raises the handles only
    // while it is true.
    bool m_handlesLinked = false;
};

} // namespace recorder
