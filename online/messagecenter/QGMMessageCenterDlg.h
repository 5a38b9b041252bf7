/*
 * Declares a dialog whose current view is a single state value, changed by the answers of a query
 * thread and of the web widget rather than by callers.
 */
#pragma once

#include "editor/common/QGMStandardDialog.h"
#include "online/QGetMsgStateThread.h"

class QGMBaseButton;
class QGMCheckBox;
class QGMWebWgt;
class QLabel;
class QProgressIndicator;

// The message centre: asks the message service how many messages there are, then shows the product's message
// page, an empty state, or a no-network state from which F5 retries.
class QGMMessageCenterDlg : public QGMStandardDialog
{
    Q_OBJECT
public:
    // StateNone shows neither picture, text nor page; it holds until the first load().
    enum ViewState { StateNone = 0, StateEmpty = 1, StateNoNetwork = 2, StateLoading = 3, StatePage = 4 };

    explicit QGMMessageCenterDlg(QWidget *parent = nullptr);
    ~QGMMessageCenterDlg() override;

    // Returns at once; the outcome shows later in viewState(). It has to come before refreshWeb()
    // can do anything.
    void load(const QString &pageUrl, const QString &stateUrl);
    bool isShowAgain() const;
    void setShowAgain(bool show);
    QGMCheckBox *checkBox() const { return m_checkBox; }
    ViewState viewState() const { return m_state; }
    QGMWebWgt *webWidget() const { return m_web; }
    QLabel *statusLabel() const { return m_label; }
    // Null until the first load().
    QGetMsgStateThread *stateThread() const { return m_thread; }

public slots:
    void refreshWeb();
    void loadFinish(bool ok);
    void refreshMsgStateInfo();
    void onClose();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Runs on every state change and does nothing until the controls exist.
    void layoutContent() override;

private:
    void initWindow();
    void initControls();
    void setViewState(ViewState state);

    QGMCheckBox *m_checkBox = nullptr;
    QGMBaseButton *m_close = nullptr;
    QLabel *m_emptyPicture = nullptr;
    QLabel *m_noNetworkPicture = nullptr;
    QLabel *m_label = nullptr;
    QProgressIndicator *m_busy = nullptr;
    QGMWebWgt *m_web = nullptr;
    // Owned by the dialog and deleted in its destructor, as it has no QObject parent.
    QGetMsgStateThread *m_thread = nullptr;
    // Kept so that F5 can repeat the query without the caller.
    QString m_stateUrl;
    ViewState m_state = StateNone;
};
