#pragma once

#include "editor/common/QGMStandardDialog.h"

#include <QBasicTimer>
#include <QImage>

class QLabel;
class QGMBaseProgress;
class QProjectLoadThread;

// The start-up splash: product name, version, the current load step and a progress bar. Showing it starts the
// load thread; the thread's finish closes it with result 1. Escape rejects it (result 0).
class QLibraryLoadingDlg : public QGMStandardDialog
{
    Q_OBJECT
public:
    explicit QLibraryLoadingDlg(QWidget *parent = nullptr);
    ~QLibraryLoadingDlg() override;

    void setLoadThread(QProjectLoadThread *thread) { m_loadThread = thread; }
    QGMBaseProgress *progressBar() const { return m_progressBar; }
    QLabel *loadTextLabel() const { return m_loadTextLabel; }

public slots:
    void OnFinishClose();
    void setLoadText(const QString &text);
    void setLoadProgress(double fraction);

protected:
    void layoutContent() override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QLabel *m_loadTextLabel = nullptr;
    QGMBaseProgress *m_progressBar = nullptr;
    QImage m_icon;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_taglineLabel = nullptr;
    QLabel *m_versionLabel = nullptr;
    QLabel *m_noticeLabel = nullptr;
    QBasicTimer m_closeTimer;
    QProjectLoadThread *m_loadThread = nullptr;
};
